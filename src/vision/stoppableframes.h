/*
 * Wraps another RecordingFrames and forwards the counts, size and expectParts to it unchanged.
 * Once its stop token has been asked to stop, framePart and frame return the error "stopped"
 * without reaching the wrapped frames.
 */
#pragma once

#include "vision/recordingframes.h"

#include <stop_token>
#include <utility>

// The recording's frames until a background look at them is called off:
// then every frame asked for fails, which ends the look at once.
class StoppableFrames final : public RecordingFrames {
public:
    // Keeps only a reference, so the wrapped frames must outlive this object.
    StoppableFrames(RecordingFrames& frames, std::stop_token stop) : m_frames(frames), m_stop(std::move(stop)) {}

    std::int64_t frameCount() const override { return m_frames.frameCount(); }
    double framesPerSecond() const override { return m_frames.framesPerSecond(); }
    QSize frameSize() const override { return m_frames.frameSize(); }
    std::int64_t picturesDecoded() const override { return m_frames.picturesDecoded(); }
    // Still forwarded after a stop; only the two frame requests are cut off.
    void expectParts(std::int64_t first, std::int64_t last, QRect part) override
    {
        m_frames.expectParts(first, last, part);
    }
    std::expected<QImage, QString> framePart(std::int64_t n, QRect part) override
    {
        // Checked on each request, so a stop takes effect at the next frame asked for; a request
        // already passed on runs to its end.
        if (m_stop.stop_requested())
            return std::unexpected(QStringLiteral("stopped"));
        return m_frames.framePart(n, part);
    }
    std::expected<QImage, QString> frame(std::int64_t n, int shift) override
    {
        if (m_stop.stop_requested())
            return std::unexpected(QStringLiteral("stopped"));
        return m_frames.frame(n, shift);
    }

private:
    RecordingFrames& m_frames;
    std::stop_token m_stop;
};
