/*
 * Turns the frame selection screen's choices into plain values: frame counts rounded half to even,
 * the run's end offset, the replay windows with their timer waits, the held seconds boxes, the
 * free-space display and the .info companion. The before-start and before-end windows share the
 * 300 ms margin of ReplayIntervalMs, and every window rounds through RoundFrameHalfEven. Writer
 * and reader of the companion both go through InfoCompanionPath, so the line WriteInfoCompanion
 * writes is the one ReadInfoCompanionFrame reads back. No state is kept between calls.
 */
#include "video/frameselection.h"

#include "common/numbertext.h"
#include "common/val.h"

#include <QLatin1Char>

#include <cmath>
#include <limits>

int64_t RoundFrameHalfEven(double frames)
{
    // Casting NaN to an integer is undefined behaviour, so it becomes frame 0.
    if (std::isnan(frames))
        return 0;
    // Beyond what a frame counter holds there is no frame to play anyway.
    constexpr double largest = 9.0e18;
    // Clamping first keeps the cast within int64_t range, where an out-of-range conversion would
    // be undefined.
    if (frames >= largest)
        return static_cast<int64_t>(largest);
    if (frames <= -largest)
        return -static_cast<int64_t>(largest);
    // Under the default rounding mode, ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(frames));
}

int64_t EndOffsetFrames(double frameRate, bool barefootTiming)
{
    if (barefootTiming)
        return RoundFrameHalfEven(frameRate * 15.0);
    // Only an exact 30.0 takes this branch; 29.97 goes on to round 599.4 to 599.
    if (frameRate == 30.0)
        return 599;
    return RoundFrameHalfEven(frameRate * 20.0);
}

std::optional<QString> HeldSecondsText(const QString& text, int lowest, int highest)
{
    const double value = Val(text);
    // A value within the bounds, the bounds included, returns nothing, so "2.5" in a 1 to 5 box
    // stays as typed.
    if (value < lowest)
        return QString::number(lowest);
    if (value > highest)
        return QString::number(highest);
    return std::nullopt;
}

namespace {

int wholeMilliseconds(double milliseconds)
{
    // Written as a negation so that NaN also gives 0.
    if (!(milliseconds > 0))
        return 0;
    if (milliseconds >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(milliseconds);
}

int64_t notBelowFirstFrame(int64_t frame)
{
    return frame < 0 ? 0 : frame;
}

} // namespace

int ReplayIntervalMs(double seconds)
{
    // For example, 3 seconds gives floor(3000 + 300) = 3300 ms.
    return wholeMilliseconds(std::floor(seconds * 1000.0 + 300.0));
}

ReplayWindow BeforeStartWindow(int64_t startFrame, double seconds, double frameRate)
{
    ReplayWindow window;
    window.timerIntervalMs = ReplayIntervalMs(seconds);
    const double from = static_cast<double>(startFrame) - seconds * frameRate;
    // Start 60, 3 s at 25 fps: from = -15, so the window starts at 0 and waits round(60 / 25 *
    // 1000 + 300) = 2700 ms.
    if (from <= 1.0) {
        window.selectionStart = 0;
        // Only the frames from 0 are played, so the wait is shorter; without
        // a rate there is no time to compute and the full wait stands.
        if (frameRate > 0.0)
            window.timerIntervalMs = wholeMilliseconds(
                std::nearbyint(static_cast<double>(startFrame) / frameRate * 1000.0 + 300.0));
    } else {
        // Start 100, 3 s at 25 fps: from = 25, so the window plays frames 25 to 100.
        window.selectionStart = RoundFrameHalfEven(from);
    }
    // The player plays the whole file unless the end is after the start, so a start frame of 0
    // still gets an end of 1.
    window.selectionEnd = startFrame == 0 ? 1 : startFrame;
    return window;
}

ReplayWindow BeforeEndWindow(int64_t endFrame, double seconds, double frameRate)
{
    // End 700, 5 s at 30 fps: 700 - 150 = 550; a negative start is held at frame 0.
    return {notBelowFirstFrame(RoundFrameHalfEven(static_cast<double>(endFrame) - seconds * frameRate)), endFrame,
            ReplayIntervalMs(seconds)};
}

ReplayWindow AfterEndWindow(int64_t endFrame, double frameRate)
{
    // End 700 at 25 fps gives frames 700 to 750.
    return {endFrame, RoundFrameHalfEven(static_cast<double>(endFrame) + 2.0 * frameRate), 2100};
}

QString FileTooShortMessage(int64_t lengthFrames, int64_t endFrame, bool barefootTiming)
{
    return QStringLiteral("I am sorry, but the file is only ") + QString::number(lengthFrames)
        + QStringLiteral(" frames long and the ")
        + QStringLiteral("start position you have selected means that the end should be at frame ")
        + QString::number(endFrame) + QStringLiteral(" which is not possible with this file.")
        + QStringLiteral(" You may have to recapture from the video recorder if you did not capture a ")
        + (barefootTiming ? QStringLiteral("full 15 seconds from the start of the run.")
                          : QStringLiteral("full 20 seconds from the start of the run."));
}

QString DiskDriveOf(const QString& videoDirectory)
{
    // "D:\video" gives "D:"; a path without a drive letter falls back to "C:".
    if (videoDirectory.size() >= 2 && videoDirectory.at(1) == QLatin1Char(':'))
        return videoDirectory.left(2);
    return QStringLiteral("C:");
}

DiskSpaceDisplay DiskSpaceDisplayFor(const QString& driveName, uint64_t freeBytes)
{
    // Decimal megabytes, truncated: 199,999,999 bytes shows 199 MB and counts as low.
    const uint64_t megabytes = freeBytes / 1000000u;
    return {QStringLiteral("Disk Space Available ") + driveName, QString::number(megabytes) + QStringLiteral(" MB"),
            megabytes < 200u};
}

QString InfoCompanionPath(const QString& videoPath)
{
    return videoPath + QStringLiteral(".info");
}

QString InfoCompanionLine(const QString& videoPath, int64_t contactFrame)
{
    return videoPath + QLatin1Char(',') + NumberText(static_cast<double>(contactFrame));
}

std::expected<void, FileError> WriteInfoCompanion(const QString& videoPath, int64_t contactFrame)
{
    return ReplaceLines(InfoCompanionPath(videoPath), {InfoCompanionLine(videoPath, contactFrame)});
}

std::optional<QString> ReadInfoCompanionFrame(const QString& videoPath)
{
    const auto lines = ReadLines(InfoCompanionPath(videoPath));
    if (!lines || lines->isEmpty())
        return std::nullopt;
    const QString& line = lines->first();
    const qsizetype comma = line.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    // Trimming accepts both "path,frame" and "path, frame"; the text is returned unparsed.
    const QString frame = line.mid(comma + 1).trimmed();
    if (frame.isEmpty())
        return std::nullopt;
    return frame;
}

QString FreshRecordingWaitsMessage(const QString& recordingPath)
{
    return QStringLiteral("The recording %1 has no contact frame yet. It stays in the video directory, and goes into "
                          "the measurement log once its contact frame is chosen: open it again to choose it.")
        .arg(recordingPath);
}
