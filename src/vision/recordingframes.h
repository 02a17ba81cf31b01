#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

// The frames of a recording as the analysis reads them: all of them once
// at a reduced size for a quick look, then a few at full size where the
// jump came down.
class RecordingFrames {
public:
    virtual ~RecordingFrames() = default;

    virtual std::int64_t frameCount() const = 0;
    virtual double framesPerSecond() const = 0;
    // The full size, as the screens show the frames.
    virtual QSize frameSize() const = 0;

    // Frame n (from 0) at 1 / 2^shift of the full width and height (rounded
    // up), shift 0 the full size, as QImage::Format_BGR888. Fails with the
    // reason when the frame cannot be had.
    virtual std::expected<QImage, QString> frame(std::int64_t n, int shift) = 0;

    // Pictures decoded so far in reading the frames, each time one is
    // decoded: the reading's cost, to tell it from the frames asked for.
    virtual std::int64_t picturesDecoded() const = 0;

    // Frame n at full size, the part `part` of it alone (inside the frame):
    // the pixels of frame(n, 0) there. Fails as frame() does, and when the
    // part is not inside the frame.
    virtual std::expected<QImage, QString> framePart(std::int64_t n, QRect part)
    {
        if (!QRect(QPoint(0, 0), frameSize()).contains(part) || part.isEmpty())
            return std::unexpected(QStringLiteral("frame %1 has no such part").arg(n));
        auto whole = frame(n, 0);
        if (!whole)
            return whole;
        return whole->copy(part);
    }

    // Frames `first` to `last` are to be asked for in `part` later: the
    // reading keeps that part of them as it passes them, so that going back
    // to them decodes nothing again. A later call replaces an earlier one.
    // Only a saving: a frame not kept is decoded again when asked for.
    virtual void expectParts(std::int64_t first, std::int64_t last, QRect part)
    {
        (void)first;
        (void)last;
        (void)part;
    }
};

// A recorded video read through the station's frame-exact decoding: frame n
// is the frame the frame selection screen shows as n, turned upright as
// there. Reduced frames of MJPEG recordings are decoded small, which is
// several times quicker than decoding them whole; those of other codecs are
// made small in the conversion. Read in order, each picture is decoded once,
// exactly, on one thread; the frames expected whole and the latest pictures
// are kept (`keptBytes`, about 100 MB), so going back to them decodes nothing
// again, whatever the codec's groups of pictures. Going back to a frame not
// kept decodes from its key frame once.
//
// Fails with the station's message for a file that cannot be opened or
// decoded. `keptBytes` bounds the whole pictures kept for going back.
constexpr std::int64_t recordingFramesKeptBytes = std::int64_t{96} << 20;
std::expected<std::unique_ptr<RecordingFrames>, QString>
OpenRecordingFrames(const QString& path, std::int64_t keptBytes = recordingFramesKeptBytes);
