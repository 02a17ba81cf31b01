#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

struct ConfigState;

// An attempt number never repeats for a skier on a day. The attempts a
// skier has already taken are found wherever the station wrote them: the
// recordings in the video directory (skier + "jump" + attempt + ".avi", of
// any day, as a recording is never overwritten) and today's lines of the
// results file (" <skier>  jump <attempt> - ") and of the measurement log
// ("Skier: <skier>", "Jump: <attempt>"). Names are compared without the
// blanks around them and without regard to case, so "ann" is not given
// Ann's attempt again.
struct AttemptRecords {
    QString videoDirectory;
    QString resultsFilePath;
    QString logFilePath;
    QDate today;

    static AttemptRecords of(const ConfigState& config, QDate today);
};

// The highest attempt of the skier found; 0 when there is none. Files that
// cannot be read count as holding none.
int64_t HighestAttemptTaken(const QString& skier, const AttemptRecords& records);

// The attempt the skier's next recording takes: past every attempt already
// taken, and the number the operator typed when that is higher still (a
// jump filmed on another station, say).
QString NextAttemptText(const QString& skier, const AttemptRecords& records, const QString& typed = {});
