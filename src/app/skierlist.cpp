/*
 * Turns skier list files into names for the capture screen. An import reduces the chosen file to
 * text (rich text through RtfToText, anything else decoded as plain text), splits it into lines
 * and replaces the stored list. The readers decode the stored list as plain text only and fold
 * commas in each line. ListInputFields is separate: it splits the text of a skier name file into
 * fields.
 */
#include "app/skierlist.h"

#include "common/rtftext.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Strict UTF-8 is tried first; on any decoding error the whole input is decoded again as Latin-1,
// which maps each byte to one character and cannot fail.
QString decodePlainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a byte-order mark is not part of the first name
    return text;
}

// "\r\n" comes first in the alternation so a CR LF pair ends one line instead of leaving an empty
// line between. For example, "Ann\r\nBob\r\n" splits to "Ann", "Bob", "" and the last empty entry
// is dropped; empty text gives an empty list.
QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // a final line end starts no further line
    return lines;
}

} // namespace

QString FoldCommas(QString line)
{
    line.replace(QLatin1Char(','), QLatin1Char(' '));
    return line;
}

// Only the rich-text path can fail; plain text always yields a string.
std::expected<QString, QString> SkierListText(const QByteArray& bytes)
{
    if (LooksLikeRtf(bytes))
        return RtfToText(bytes);
    return decodePlainText(bytes);
}

// The chosen file is read and converted before ReplaceLines runs, so a read or conversion failure
// leaves the stored list untouched; the conversion's bare reason is paired with chosenPath here.
std::expected<QString, FileError> ImportSkierList(const QString& chosenPath, const QString& listPath)
{
    const auto bytes = ReadWholeFile(chosenPath);
    if (!bytes)
        return std::unexpected(bytes.error());
    const auto text = SkierListText(*bytes);
    if (!text)
        return std::unexpected(FileError{chosenPath, text.error()});
    const QStringList lines = splitLines(*text);
    if (auto written = ReplaceLines(listPath, lines); !written)
        return std::unexpected(written.error());
    return lines.isEmpty() ? QString() : FoldCommas(lines.front());
}

// Empty lines are skipped, so an entry's index in the picker need not match its line number in the
// file.
std::expected<QStringList, FileError> ReadSkierList(const QString& listPath)
{
    const auto bytes = ReadWholeFile(listPath);
    if (!bytes)
        return std::unexpected(bytes.error());
    QStringList entries;
    for (const QString& line : splitLines(decodePlainText(*bytes))) {
        if (!line.isEmpty())
            entries.append(FoldCommas(line));
    }
    return entries;
}

// Unlike ReadSkierList, empty lines are not skipped: a blank first line gives an empty name.
std::expected<QString, FileError> ReadFirstSkier(const QString& listPath)
{
    const auto bytes = ReadWholeFile(listPath);
    if (!bytes)
        return std::unexpected(bytes.error());
    const QStringList lines = splitLines(decodePlainText(*bytes));
    return lines.isEmpty() ? QString() : FoldCommas(lines.front());
}

// Example: the text ` "Smith, Ann" x, Bob` gives "Smith, Ann" (kept as quoted, with its comma) and
// "Bob". The " x" after the closing quote is dropped, and the blank before Bob is trimmed.
QStringList ListInputFields(const QString& text)
{
    QStringList fields;
    QString field;
    bool quoted = false;    // inside "..."
    bool wasQuoted = false; // the field was a quoted one: its blanks are its own
    // A quoted field keeps its blanks; any empty value, including "" or the gap that a CR LF pair
    // leaves, is not added.
    const auto endField = [&] {
        const QString value = wasQuoted ? field : field.trimmed();
        if (!value.isEmpty())
            fields.append(value);
        field.clear();
        wasQuoted = false;
    };
    for (const QChar c : text) {
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else
                field.append(c);
            continue;
        }
        if (c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endField();
        } else if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
            quoted = true;
            wasQuoted = true;
            field.clear();
        } else if (!wasQuoted) {
            field.append(c);
        }
    }
    // Closes the last field, which has no separator after it; with an unclosed quote, everything
    // after the quote is that field.
    endField();
    return fields;
}
