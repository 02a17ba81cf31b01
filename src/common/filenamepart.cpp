/*
 * Checks and cleans operator text that becomes part of a file name. UnsafeFileNamePiece finds the
 * first forbidden piece, FileNamePieceRefusal turns that piece into the operator's message, and
 * WithoutUnsafeFileNamePieces repairs text instead of refusing it. The checker and the cleaner
 * share isControl, so both treat the same characters as control characters.
 */
#include "common/filenamepart.h"

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

std::optional<QString> UnsafeFileNamePiece(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QString(c);
        if (isControl(c))
            return QStringLiteral("a control character");
        // Pieces are reported in text order: for "a..b/" the ".." at index 1 comes before the "/"
        // at index 4.
        if (c == QLatin1Char('.') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('.'))
            return QStringLiteral("..");
    }
    return std::nullopt;
}

QString FileNamePieceRefusal(const QString& piece)
{
    const QString what = piece.size() == 1 ? QStringLiteral("the \"%1\" character").arg(piece)
        : piece == QLatin1String("..")     ? QStringLiteral("\"..\"")
                                           : piece;
    return QStringLiteral("Sorry, you cannot use %1 in this box: its text becomes part of a file name, where \"/\", "
                          "\"\\\", \"..\" and control characters are not allowed")
        .arg(what);
}

QString WithoutUnsafeFileNamePieces(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || isControl(c))
            safe += QLatin1Char(' ');
        else if (c != QLatin1Char('.') || !safe.endsWith(QLatin1Char('.')))
            safe += c;
    }
    return safe;
}
