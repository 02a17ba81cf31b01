/*
 * Decides whether a jump may be recorded from three inputs: a folder state handed in by
 * ProbeVideoFolder, a recording shape sized by RecordingBytes, and whether a camera is connected.
 * CheckBeforeRecording gathers refusals and warnings as paragraphs and sets the level from the
 * worst of them. SizeOfResolution turns the resolution list's names into the size a shape needs.
 */
#include "capture/preflight.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cmath>

namespace {

// Before the station has recorded at a picture size: MJPEG at the
// recorder's quality takes about a fifth of a byte a pixel on the lake, a
// camera's own JPEG pictures up to twice that. Half a byte keeps the first
// estimate on the safe side of both.
constexpr double firstBytesPerPixel = 0.5;
// Once it has, its own recordings tell: a quarter more than the largest of
// them, for a busier picture (spray, a skier filling more of it).
constexpr double recordedMargin = 1.25;
constexpr int recordingsWanted = 10;

// Rounds up to whole megabytes: 1 byte shows as 1, and 1000001 bytes as 2.
QString Megabytes(int64_t bytes)
{
    return QString::number((bytes + 999'999) / 1'000'000);
}

} // namespace

VideoFolder ProbeVideoFolder(const QString& directory)
{
    VideoFolder folder;
    const QFileInfo info(directory);
    // An empty path counts as no directory.
    folder.exists = !directory.isEmpty() && info.isDir();
    if (!folder.exists)
        return folder;
    folder.writable = info.isWritable();
    const QStorageInfo volume(directory);
    // A volume the system cannot report leaves bytesFree unknown, and the disk check is then
    // skipped.
    if (volume.isValid() && volume.isReady())
        folder.bytesFree = volume.bytesAvailable();
    return folder;
}

int64_t RecordingBytes(const RecordingShape& shape)
{
    if (!shape.size.isValid() || shape.rate <= 0 || shape.seconds <= 0)
        return 0;
    // Frames are rounded up, so 25 a second for 12.5 s gives 313. Without history, 1280 x 720 at
    // 25 a second for 12 s needs 300 x 460800 = 138240000 bytes.
    const double frames = std::ceil(shape.rate * shape.seconds);
    const double bytesPerFrame = shape.recordedBytesPerFrame
        ? *shape.recordedBytesPerFrame * recordedMargin
        : double(shape.size.width()) * shape.size.height() * firstBytesPerPixel;
    return int64_t(std::ceil(bytesPerFrame * frames));
}

QSize SizeOfResolution(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*x\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return {};
    // Spaces around the numbers and the x are allowed, so "1280x720" matches too.
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

PreflightVerdict CheckBeforeRecording(const QString& directory, const VideoFolder& folder,
                                      const RecordingShape& shape, bool cameraConnected)
{
    QStringList refusals;
    QStringList warnings;
    // Only the first folder fault is reported; the disk is looked at only for a usable folder
    // whose free space is known.
    if (!folder.exists) {
        refusals << QStringLiteral("The video directory %1 does not exist, so no jump can be recorded. Create it, "
                                   "or choose another with \"Change Video File Directory\" on the main screen.")
                        .arg(directory);
    } else if (!folder.writable) {
        refusals << QStringLiteral("The video directory %1 does not take new files, so no jump can be recorded. "
                                   "Choose another with \"Change Video File Directory\" on the main screen.")
                        .arg(directory);
    } else if (const int64_t needed = RecordingBytes(shape); folder.bytesFree && needed > 0) {
        const int64_t free = *folder.bytesFree;
        const QString what = QStringLiteral("%1 s at %2 x %3, %4 frames a second")
                                 .arg(shape.seconds)
                                 .arg(shape.size.width())
                                 .arg(shape.size.height())
                                 .arg(shape.rate);
        // Under one recording refuses and under ten warns: 1000000000 bytes free against 138240000
        // needed warns of room for 7 more (free / needed, rounded down).
        if (free < needed)
            refusals << QStringLiteral("The disk of the video directory %1 has %2 MB free, less than one recording "
                                       "needs (about %3 MB for %4), so no jump can be recorded. Free some space "
                                       "or choose another video directory.")
                            .arg(directory, Megabytes(free), Megabytes(needed), what);
        else if (free < needed * recordingsWanted)
            warnings << QStringLiteral("The disk of the video directory %1 has %2 MB free: room for %3 more "
                                       "recordings of %4. Free some space or choose another video directory soon.")
                            .arg(directory, Megabytes(free))
                            .arg(free / needed)
                            .arg(what);
    }
    // The camera is checked whatever the folder's state, so both faults can be listed together.
    if (!cameraConnected)
        refusals << QStringLiteral("No camera is connected, so no jump can be recorded. Press Reconnect Camera, or "
                                   "connect a camera in the main screen's video configuration.");
    PreflightVerdict verdict;
    if (!refusals.isEmpty())
        verdict.level = PreflightVerdict::Level::Refuse;
    else if (!warnings.isEmpty())
        verdict.level = PreflightVerdict::Level::Warn;
    // Refusals come before warnings in the message, with a blank line between paragraphs.
    verdict.message = (refusals + warnings).join(QStringLiteral("\n\n"));
    return verdict;
}
