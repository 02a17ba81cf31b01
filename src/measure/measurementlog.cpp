/*
 * Builds the lines that the measurement screen writes to the measurement log and the results file,
 * and appends some of them. Log lines are laid out in print zones by ZoneLine, while results-file
 * lines are date, time and text joined by single spaces. WriteContactFrameLine refuses a jump that
 * names no skier and attempt. Otherwise it appends the contact-frame line to the log in the video
 * directory and reports a failed write through the operator dialogs. The clock supplies the moment
 * stamped on each line.
 */
#include "measure/measurementlog.h"

#include "settings/configstate.h"
#include "common/clock.h"
#include "common/datetext.h"
#include "common/numbertext.h"
#include "common/operatordialogs.h"
#include "common/paths.h"
#include "common/zoneline.h"
#include "measure/jump.h"

#include <algorithm>

namespace {

QString datedLine(const QDateTime& moment, const QString& text)
{
    return DateText(moment.date()) + QLatin1Char(' ') + TimeText(moment.time()) + QLatin1Char(' ') + text;
}

// Index of the last separator, or -1 when there is none, so the caller's skierStart of -1 + 1 = 0
// takes the skier from the path's start.
qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (IsPathSeparator(path.at(i)))
            return i;
    return -1;
}

} // namespace

std::optional<RecordedVideoName> ParseRecordedVideoPath(const QString& path)
{
    const qsizetype avi = path.indexOf(QLatin1String(".avi"));
    if (avi < 0)
        return std::nullopt;
    // A path shorter than seven characters before ".avi" is searched from
    // its start rather than from before it.
    const qsizetype jump = path.indexOf(QLatin1String("jump"), std::max<qsizetype>(0, avi - 7));
    if (jump < 0)
        return std::nullopt;
    const qsizetype skierStart = lastSeparator(path) + 1;
    // "jump" in a folder name, or after ".avi", is not the recorded pattern.
    if (jump < skierStart || jump + 4 > avi)
        return std::nullopt;
    // Continuing the example: the skier is mid(5, 8 - 5) = "Ann" and the jump is mid(12, 14 - 8 -
    // 4) = "12"; an empty skier or jump number is still accepted.
    return RecordedVideoName{path.mid(skierStart, jump - skierStart), path.mid(jump + 4, avi - jump - 4)};
}

QString MeasurementLogPath(const ConfigState& config)
{
    return JoinPath(config.videoDirectory, config.logFileName);
}

QString ContactFrameLine(const QDateTime& moment, const RecordedVideoName& name, int64_t contactFrame,
                         const QString& videoPath)
{
    return ZoneLine()
        .item(DateText(moment.date()))
        .item(TimeText(moment.time()))
        .item(QStringLiteral("Skier: ") + name.skier)
        .item(QStringLiteral("Jump: ") + name.jump)
        .item(QStringLiteral("Contact Frame: ") + NumberText(static_cast<double>(contactFrame)))
        .item(QStringLiteral("File: ") + videoPath)
        .text();
}

QString NotStandardVideoWarning()
{
    return QStringLiteral(
        "Warning, this is not a  standard ZPT file so it will not be saved in the Log for future reference");
}

ContactFrameEntry WriteContactFrameLine(const ConfigState& config, const Jump& jump, OperatorDialogs& dialogs,
                                        const Clock& clock)
{
    if (!jump.named()) {
        dialogs.message(NotStandardVideoWarning(), {}, OperatorDialogs::Icon::Warning);
        return ContactFrameEntry::NotAJumpRecording;
    }
    // A jump without a contact frame is logged with frame 0.
    const QString line = ContactFrameLine(clock.now(), {jump.skier, jump.attempt}, jump.contactFrame.value_or(0),
                                          jump.recordingPath);
    if (auto appended = AppendLines(MeasurementLogPath(config), {line}); !appended) {
        // The log lives in the video directory, which the main screen changes.
        dialogs.message(QStringLiteral("The contact frame was not entered in the measurement log %1 (%2). Choose "
                                       "a video directory that exists with \"Change Video File Directory\" on the "
                                       "main screen.")
                            .arg(appended.error().path, appended.error().reason),
                        {}, OperatorDialogs::Icon::Critical);
        // Only the log write failed; the caller decides what else is still worth writing.
        return ContactFrameEntry::LogNotWritten;
    }
    return ContactFrameEntry::Entered;
}

QString PictureSavedResultsLine(const QDateTime& moment, const QString& picturePath)
{
    return datedLine(moment, QStringLiteral("Saved picture: ") + picturePath);
}

QString LoadedPictureResultsLine(const QDateTime& moment, const QString& pictureName)
{
    return datedLine(moment, QStringLiteral("Loaded picture: ") + pictureName);
}

std::expected<void, FileError> AppendLoadedPictureLine(const ConfigState& config, const QString& pictureName,
                                                       const Clock& clock)
{
    // The results file's path is taken from the configuration as it stands now, and any failure
    // goes back to the caller unreported.
    return AppendLines(config.resultsFilePath, {LoadedPictureResultsLine(clock.now(), pictureName)});
}

QString PictureSavedLogLine(const QDateTime& moment, const QString& skier, const QString& jumpItemText,
                            const QString& distanceText, const QString& picturePath)
{
    return ZoneLine()
        .item(DateText(moment.date()))
        .item(TimeText(moment.time()))
        .item(QStringLiteral("Skier: ") + skier)
        .item(QStringLiteral("Jump: ") + jumpItemText)
        .item(QStringLiteral("Distance: ") + distanceText)
        .item(QStringLiteral("File: ") + picturePath)
        .text();
}

QString PictureLineFailureMessage(const FileError& error)
{
    // The first argument fills %1 with the path and the second fills %2 with the reason.
    return QStringLiteral("The picture line was not written to the results file %1 (%2).")
        .arg(error.path, error.reason);
}
