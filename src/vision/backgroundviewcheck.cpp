#include "vision/backgroundviewcheck.h"

#include "vision/recordingframes.h"

#include <utility>

namespace {

// The recording's frames until the check is called off: then every frame
// asked for fails, which ends the check at once.
class StoppableFrames final : public RecordingFrames {
public:
    StoppableFrames(RecordingFrames& frames, std::stop_token stop) : m_frames(frames), m_stop(std::move(stop)) {}

    std::int64_t frameCount() const override { return m_frames.frameCount(); }
    double framesPerSecond() const override { return m_frames.framesPerSecond(); }
    QSize frameSize() const override { return m_frames.frameSize(); }
    std::int64_t picturesDecoded() const override { return m_frames.picturesDecoded(); }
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

} // namespace

BackgroundViewCheck::BackgroundViewCheck(QString videoPath, GridRecord grid, std::function<void(ViewCheck)> done)
{
    m_thread = std::jthread([path = std::move(videoPath), grid = std::move(grid),
                             done = std::move(done)](std::stop_token stop) {
        auto opened = OpenRecordingFrames(path);
        if (!opened) {
            if (!stop.stop_requested()) {
                ViewCheck unread;
                unread.unsure = opened.error();
                done(std::move(unread));
            }
            return;
        }
        StoppableFrames frames(**opened, stop);
        ViewCheck check = CheckRecordingView(frames, grid);
        if (!stop.stop_requested())
            done(std::move(check));
    });
}
