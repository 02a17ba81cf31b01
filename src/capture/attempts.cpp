/*
 * Finds the highest attempt a skier has already taken, from three sources. These are the
 * recordings in the video directory (of any day), and today's lines in both the results file and
 * the measurement log. AttemptRecords::of collects those paths from ConfigState.
 * HighestAttemptTaken takes the maximum over all three sources. NextAttemptText adds one to it and
 * lets a higher typed number win.
 */
#include "capture/attempts.h"

#include "common/datetext.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "measure/measurementlog.h"
#include "settings/configstate.h"

#include <QDir>

#include <algorithm>

namespace {

// Example: " Ann " and "ann" match.
bool sameSkier(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A whole attempt number: digits only, blanks around allowed; 0 otherwise.
int64_t attemptOf(const QString& text)
{
    // Text such as "+5", "3a" or "-2" fails the digit check and gives 0; a value too large for
    // toLongLong sets ok false and also gives 0.
    const QString digits = text.trimmed();
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c.isDigit(); }))
        return 0;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return ok ? value : 0;
}

// An empty path returns early because QDir with an empty path lists the working directory. File
// names that ParseRecordedVideoPath cannot parse are skipped.
int64_t highestRecorded(const QString& skier, const QString& videoDirectory)
{
    if (videoDirectory.isEmpty())
        return 0;
    int64_t highest = 0;
    const QStringList names = QDir(videoDirectory).entryList({QStringLiteral("*.avi")}, QDir::Files);
    for (const QString& name : names) {
        const auto recorded = ParseRecordedVideoPath(name);
        if (recorded && sameSkier(recorded->skier, skier))
            highest = std::max(highest, attemptOf(recorded->jump));
    }
    return highest;
}

// A missing or unreadable file gives no lines. Only lines starting with today's DateText are kept,
// so earlier days in the same file are ignored.
QStringList linesOfToday(const QString& path, QDate today)
{
    if (path.isEmpty())
        return {};
    const auto lines = ReadLines(path);
    if (!lines)
        return {};
    const QString date = DateText(today);
    QStringList kept;
    for (const QString& line : *lines)
        if (line.startsWith(date))
            kept << line;
    return kept;
}

// "MM-DD-YYYY hh:mm:ss <skier>  jump <attempt> - ...": the skier runs up to
// the first "  jump " that a number and " - " follow.
int64_t attemptInResultLine(const QString& line, const QString& skier)
{
    // "MM-DD-YYYY hh:mm:ss " is 10 + 1 + 8 + 1 = 20 characters, so the name starts at index 20,
    // and a line of 20 characters or fewer holds no name.
    constexpr qsizetype nameStart = 20;
    const QString marker = QStringLiteral("  jump ");
    if (line.size() <= nameStart)
        return 0;
    // A marker followed by something other than a whole number before " - " (a name that itself
    // contains "  jump ", say) is passed over. The first marker followed by a positive number
    // decides the result: that attempt when the name before it matches, otherwise 0.
    for (qsizetype at = line.indexOf(marker, nameStart); at >= 0; at = line.indexOf(marker, at + 1)) {
        const qsizetype numberStart = at + marker.size();
        const qsizetype end = line.indexOf(QStringLiteral(" - "), numberStart);
        // With no " - " after this marker, no later marker can have one either.
        if (end < 0)
            return 0;
        const int64_t attempt = attemptOf(line.mid(numberStart, end - numberStart));
        if (attempt > 0)
            return sameSkier(line.mid(nameStart, at - nameStart), skier) ? attempt : 0;
    }
    return 0;
}

// Log lines of the print zones: "Skier: <skier>" then "Jump: <attempt>",
// each padded with blanks to the next zone.
int64_t attemptInLogLine(const QString& line, const QString& skier)
{
    const QString skierItem = QStringLiteral("Skier: ");
    const QString jumpItem = QStringLiteral("Jump: ");
    // Only the first "Skier: " is used; the name runs up to the next "Jump: ", and sameSkier
    // ignores the blank padding around it.
    const qsizetype s = line.indexOf(skierItem);
    if (s < 0)
        return 0;
    const qsizetype nameStart = s + skierItem.size();
    const qsizetype j = line.indexOf(jumpItem, nameStart);
    if (j < 0 || !sameSkier(line.mid(nameStart, j - nameStart), skier))
        return 0;
    // Only the leading digits count: "Jump: 12   Distance" gives 12.
    const QString rest = line.mid(j + jumpItem.size()).trimmed();
    qsizetype digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit())
        ++digits;
    return attemptOf(rest.left(digits));
}

} // namespace

AttemptRecords AttemptRecords::of(const ConfigState& config, QDate today)
{
    return {config.videoDirectory, config.resultsFilePath, MeasurementLogPath(config), today};
}

// The result is 0 when no source names the skier.
int64_t HighestAttemptTaken(const QString& skier, const AttemptRecords& records)
{
    int64_t highest = highestRecorded(skier, records.videoDirectory);
    for (const QString& line : linesOfToday(records.resultsFilePath, records.today))
        highest = std::max(highest, attemptInResultLine(line, skier));
    for (const QString& line : linesOfToday(records.logFilePath, records.today))
        highest = std::max(highest, attemptInLogLine(line, skier));
    return highest;
}

QString NextAttemptText(const QString& skier, const AttemptRecords& records, const QString& typed)
{
    // Example: with highest 3, a typed "2" gives 4, a typed "7" gives 7, and a typed "abc" (read
    // as 0) gives 4.
    const int64_t next = std::max(HighestAttemptTaken(skier, records) + 1, attemptOf(typed));
    return QString::number(next);
}
