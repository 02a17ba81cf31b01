/*
 * Formats the lines the scoring system reads and drives the small files in the shared exchange
 * folder. A recording's status picks either the measured "OK" line or a fixed Fall/Pass prefix,
 * and the raw line wraps that same result line with time and skier. FirstInputField is the single
 * parser for both qxskier.nam and clipflag.txt. Every ExchangeDirectory method builds its paths
 * from the one folder given at construction, and ExchangeFolderRefusal keeps that folder apart
 * from the station's own folders.
 */
#include "measure/exchangedirectory.h"

#include "common/datetext.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>

namespace {

// The prefix ends in a comma and the jump text follows with no blank, so jump "7" gives "Fall, 0,
// 0,7"; OK yields an empty prefix because OK lines are built in full by QxResultLine.
QString statusPrefix(ExchangeStatus status)
{
    switch (status) {
    case ExchangeStatus::Fall: return QStringLiteral("Fall, 0, 0,");
    case ExchangeStatus::Pass: return QStringLiteral("Pass, 0, 0,");
    case ExchangeStatus::OK: break;
    }
    return {};
}

bool isFieldBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// The match is exact and case-sensitive: "fall" or "Fall " counts as OK.
ExchangeStatus ExchangeStatusFromComment(const QString& comment)
{
    if (comment == QLatin1String("Fall"))
        return ExchangeStatus::Fall;
    if (comment == QLatin1String("Pass"))
        return ExchangeStatus::Pass;
    return ExchangeStatus::OK;
}

QString QxResultLine(const ExchangeResult& r)
{
    if (r.status != ExchangeStatus::OK)
        return statusPrefix(r.status) + r.jumpNumberText;
    // With metres "42.5", feet "139" and jump "7" this gives "OK, 42.5, 139, 7".
    return QStringLiteral("OK, ") + r.metresText + QStringLiteral(", ") + r.feetText + QStringLiteral(", ")
        + r.jumpNumberText;
}

QString QxRawLine(const ExchangeResult& r)
{
    // The raw file is comma-separated: a name with a comma would shift the
    // fields, so only the part before the first comma is handed over.
    const QString skier = r.skierName.section(QLatin1Char(','), 0, 0);
    return TimeText(r.time) + QStringLiteral(" ,") + skier + QLatin1Char(',') + QxResultLine(r);
}

std::optional<QString> FirstInputField(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // Blank lines and indentation before the first field are skipped, so "\r\n  Ready" still
    // yields "Ready".
    while (i < n && (isFieldBlank(bytes.at(i)) || isLineEnd(bytes.at(i))))
        ++i;
    if (i == n)
        return std::nullopt;
    // A quote with no closing partner runs to the end of the bytes, commas and line ends included;
    // an empty pair of quotes gives an empty string, not nothing.
    if (bytes.at(i) == '"') {
        const qsizetype close = bytes.indexOf('"', i + 1);
        const qsizetype end = close < 0 ? n : close;
        return QString::fromLatin1(bytes.mid(i + 1, end - i - 1));
    }
    // Only leading blanks are skipped: "Ready ," yields "Ready " with its trailing blank, which
    // the flag poll does not accept.
    qsizetype end = i;
    while (end < n && bytes.at(end) != ',' && !isLineEnd(bytes.at(end)))
        ++end;
    return QString::fromLatin1(bytes.mid(i, end - i));
}

ExchangeDirectory::ExchangeDirectory(QString directory) : m_directory(std::move(directory)) {}

QString ExchangeDirectory::defaultDirectory([[maybe_unused]] const QString& applicationDirectory)
{
#ifdef Q_OS_WIN
    // The drive of the program ("C:"), whatever folder it is installed in.
    return applicationDirectory.left(2) + QStringLiteral("\\qxio");
#else
    return QStringLiteral("/qxio");
#endif
}

QString ExchangeDirectory::filePath(const QString& name) const
{
    return JoinPath(m_directory, name);
}

std::expected<QString, QString> ExchangeDirectory::readSkierName() const
{
    const QString prefix = QStringLiteral("Error while reading SCORIX name file: ");
    const auto bytes = ReadWholeFile(filePath(QStringLiteral("qxskier.nam")));
    if (!bytes)
        return std::unexpected(prefix + bytes.error().reason);
    // An empty quoted field is returned as a successful, empty name.
    auto name = FirstInputField(*bytes);
    if (!name)
        return std::unexpected(prefix + QStringLiteral("the file holds no skier name"));
    return *name;
}

std::expected<void, FileError> ExchangeDirectory::writeResultFiles(const ExchangeResult& result) const
{
    // qxresult.dst always holds just the last jump; replacing it whole means
    // the scoring system never reads half a line.
    auto replaced = ReplaceLines(filePath(QStringLiteral("qxresult.dst")), {QxResultLine(result)});
    if (!replaced)
        return replaced;
    // Reached only once qxresult.dst was replaced, so a failed append leaves the new result line
    // there without its raw line.
    return AppendLines(filePath(QStringLiteral("qxraw.dst")), {QxRawLine(result)});
}

QString ExchangeDirectory::writeFailureMessage(const FileError& error)
{
    return QStringLiteral("Error while writing SCORIX result: ") + error.reason;
}

bool ExchangeDirectory::pollClipboardFlag(const std::function<bool()>& takePicture) const
{
    const QString flagPath = filePath(QStringLiteral("clipflag.txt"));
    const auto bytes = ReadWholeFile(flagPath);
    if (!bytes)
        return false;
    // The comparison is exact, so a flag with trailing blanks or other case is ignored.
    const auto field = FirstInputField(*bytes);
    if (!field || *field != QLatin1String("Ready"))
        return false;
    if (!takePicture())
        return false; // raised before the picture reached the clipboard: tried again next tick
    // Two blanks are anything but "Ready": the next tick leaves the screen
    // alone until the supplier raises the flag again.
    (void)ReplaceLines(flagPath, {QStringLiteral("  ")});
    return true;
}

void ExchangeDirectory::deleteConsumedPictures() const
{
    if (m_directory.isEmpty() || !QDir(m_directory).exists())
        return;
    QFile::remove(snapshotPath());
}

std::optional<QString> ExchangeFolderRefusal(const QString& folder, const std::vector<StationFolder>& stationFolders,
                                             const QString& kept)
{
    // The first station folder that matches is the one named in the message.
    for (const StationFolder& station : stationFolders) {
        if (!SameFolder(folder, station.path))
            continue;
        return QStringLiteral("The scoring exchange folder cannot be the %1 (%2): the scoring system's files are "
                              "written and removed there, and the station's own files must stay apart from them. "
                              "Choose a folder of its own; the scoring link keeps using %3.")
            .arg(station.role, QDir::toNativeSeparators(station.path), QDir::toNativeSeparators(kept));
    }
    return std::nullopt;
}
