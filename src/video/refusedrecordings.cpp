/*
 * Keeps the on-disk list of refused recordings and deletes the files it names. `mark` and `remove`
 * read the whole list, change it in memory and write it back through `write`, as does
 * `removeLeftOvers`, which writes back only the lines it keeps; `write` drops the file once no
 * lines remain. `read` is lenient: a missing or unreadable list, or a malformed row, gives fewer
 * lines instead of an error. Every deletion goes through `deleteFile`, which first restores the
 * owner's read and write permission so that a read-only recording can still be removed.
 */
#include "video/refusedrecordings.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The file goes even when it was made read-only.
std::expected<void, FileError> deleteFile(const QString& path)
{
    QFile file(path);
    // A file that is already gone counts as deleted, so `remove` still drops its line.
    if (!file.exists())
        return {};
    file.setPermissions(file.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!file.remove())
        return std::unexpected(FileError{path, file.errorString()});
    return {};
}

} // namespace

QList<RefusedRecordings::Line> RefusedRecordings::read() const
{
    QList<Line> lines;
    // With no path or no list yet, the result is empty, so `mark` begins a fresh list.
    if (m_listPath.isEmpty() || !QFileInfo::exists(m_listPath))
        return lines;
    const auto bytes = ReadWholeFile(m_listPath);
    if (!bytes)
        return lines;
    const QString text = QString::fromUtf8(*bytes);
    // Splitting on CR LF with empty parts skipped also drops the empty piece after the final line
    // end.
    for (const QString& row : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        // The path is last: it may hold the separator itself.
        const QStringList fields = row.split(QLatin1Char('|'));
        if (fields.size() < 3)
            continue;
        bool sizeRead = false;
        bool timeRead = false;
        // Only the first two fields are numbers; the rest is joined back, so
        // "1024|5000|D:\a|b.avi" gives 1024, 5000 and the path "D:\a|b.avi".
        Line line{fields[0].toLongLong(&sizeRead), fields[1].toLongLong(&timeRead),
                  fields.mid(2).join(QLatin1Char('|'))};
        // Rows with a non-numeric size or time, or an empty path, are skipped.
        if (sizeRead && timeRead && !line.path.isEmpty())
            lines.append(line);
    }
    return lines;
}

std::expected<void, FileError> RefusedRecordings::write(const QList<Line>& lines) const
{
    // An empty list is stored as no file at all; a list that is already absent is success.
    if (lines.isEmpty()) {
        if (QFile::exists(m_listPath) && !QFile::remove(m_listPath))
            return std::unexpected(FileError{m_listPath, QStringLiteral("the list could not be removed")});
        return {};
    }
    QByteArray bytes;
    for (const Line& line : lines)
        bytes += QStringLiteral("%1|%2|%3\r\n").arg(line.bytes).arg(line.modifiedMs).arg(line.path).toUtf8();
    return ReplaceFile(m_listPath, bytes);
}

std::expected<void, FileError> RefusedRecordings::mark(const QString& videoPath)
{
    // With no list path there is nothing to note, and the refusal is kept only by the caller.
    if (m_listPath.isEmpty())
        return {};
    const QFileInfo video(videoPath);
    if (!video.isFile())
        return std::unexpected(FileError{videoPath, QStringLiteral("the recording is not there")});
    QList<Line> lines = read();
    // A path refused again keeps a single line, with its current size and time, moved to the end.
    lines.removeIf([&](const Line& line) { return line.path == videoPath; });
    lines.append({video.size(), video.lastModified().toMSecsSinceEpoch(), videoPath});
    return write(lines);
}

std::expected<void, FileError> RefusedRecordings::remove(const QString& videoPath)
{
    // The file is deleted before the list is touched, so a failed deletion leaves its line in
    // place.
    if (auto deleted = deleteFile(videoPath); !deleted)
        return deleted;
    if (m_listPath.isEmpty())
        return {};
    QList<Line> lines = read();
    // When no line matched, the list is left unwritten.
    if (lines.removeIf([&](const Line& line) { return line.path == videoPath; }) == 0)
        return {};
    return write(lines);
}

QList<FileError> RefusedRecordings::removeLeftOvers()
{
    QList<FileError> failures;
    QList<Line> kept;
    for (const Line& line : read()) {
        const QFileInfo video(line.path);
        if (!video.exists())
            continue;
        // Size and time are compared to the millisecond; any difference means a newer recording
        // under the same name, which is left on disk while its line is dropped.
        if (video.size() != line.bytes || video.lastModified().toMSecsSinceEpoch() != line.modifiedMs)
            continue; // no longer the recording that was refused
        if (auto deleted = deleteFile(line.path); !deleted) {
            failures.append(deleted.error());
            kept.append(line);
        }
    }
    // When every file went, `kept` is empty and `write` removes the list.
    if (auto written = write(kept); !written)
        failures.append(written.error());
    return failures;
}

QStringList RefusedRecordings::marked() const
{
    QStringList paths;
    for (const Line& line : read())
        paths.append(line.path);
    return paths;
}

QString RecordingNotDeletedMessage(const FileError& error)
{
    return QStringLiteral("The video capture could not be deleted:\r\n%1\r\n%2").arg(error.path, error.reason);
}

QString RefusalNotNotedMessage(const FileError& error)
{
    return QStringLiteral("The station could not note that the video capture you did not keep is to be deleted "
                          "(%1: %2). It is deleted once its jump is recorded, the next capture starts or the program "
                          "ends; should the program stop before that, delete it by hand.")
        .arg(error.path, error.reason);
}
