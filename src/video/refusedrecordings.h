#pragma once

#include "common/textfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <utility>

// Recordings the operator chose not to keep ("Do you want to save this video
// capture?" answered No, or the video-save mode "NoSave") wait while their
// frame can still be chosen again, and go once their jump is recorded, the
// next capture starts or the program ends. So that one left by a crash goes
// too, each is noted, as it is refused, in a list in the station's data
// folder that outlives the run: a line per recording with its size in bytes,
// the time of its last change (milliseconds since 1970 UTC) and its path,
// "bytes|time|path", UTF-8 with CR LF line ends. The list is gone when empty.
//
// Nothing that is not on the list is ever deleted, and a recording left over
// from an earlier run is deleted only while it is still the file that was
// refused (the same size and time of last change): a recording made since
// under the same name stays.
class RefusedRecordings {
public:
    // An empty path keeps no list: refusals then last only for this run.
    explicit RefusedRecordings(QString listPath) : m_listPath(std::move(listPath)) {}

    // Notes the recording as refused. Fails, with nothing noted, when the
    // recording cannot be looked at or the list cannot be written.
    std::expected<void, FileError> mark(const QString& videoPath);

    // Deletes a recording refused in this run (even one made read-only) and
    // drops its line. Fails, keeping the line, when the file stays.
    std::expected<void, FileError> remove(const QString& videoPath);

    // The start of a run: deletes every recording on the list that is still
    // as it was refused and drops the lines of the others. The files that
    // could not be deleted keep their lines, for the next start.
    QList<FileError> removeLeftOvers();

    // The recordings on the list, in the order refused.
    QStringList marked() const;

private:
    struct Line {
        qint64 bytes = 0;
        qint64 modifiedMs = 0;
        QString path;
    };
    QList<Line> read() const;
    std::expected<void, FileError> write(const QList<Line>& lines) const;

    QString m_listPath;
};

// The list's name in the station's data folder.
inline QString RefusedRecordingsFileName()
{
    return QStringLiteral("RefusedRecordings.txt");
}

// The operator's messages: a refused recording that could not be deleted;
// one whose refusal could not be noted in the list.
QString RecordingNotDeletedMessage(const FileError& error);
QString RefusalNotNotedMessage(const FileError& error);
