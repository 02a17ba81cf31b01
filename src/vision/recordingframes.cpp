#include "vision/recordingframes.h"

#include "video/decodesession.h"
#include "video/pictureconverter.h"

#include <QTransform>

#include <opencv2/imgproc.hpp>

namespace {

class DecodedRecording final : public RecordingFrames {
public:
    explicit DecodedRecording(std::unique_ptr<DecodeSession> session) : m_session(std::move(session)) {}

    std::int64_t frameCount() const override { return m_session->index().frameCount(); }
    double framesPerSecond() const override { return av_q2d(m_session->frameRate()); }
    QSize frameSize() const override { return m_session->frameSize(); }

    std::expected<QImage, QString> frame(std::int64_t n, int shift) override
    {
        if (n < 0 || n >= frameCount())
            return std::unexpected(QStringLiteral("frame %1 is outside the recording").arg(n));
        const int reduced = m_session->reduceDecoding(shift);
        // A frame ahead of the last goes on decoding the run, which the
        // session continues when that reaches it sooner than a new start: a
        // long group of pictures is then decoded once, not again from its
        // key frame for every frame looked at. Any other starts at its own
        // picture (every MJPEG frame is one).
        const bool ahead = n > m_last && reduced == m_lastReduction;
        QImage picture;
        const auto decoded = m_session->decodeThrough(
            n,
            [&](std::int64_t shown, const AVFrame& decodedPicture) {
                if (shown == n)
                    picture = m_converter.toBgr(decodedPicture);
            },
            ahead ? DecodeSession::Pace::Everything : DecodeSession::Pace::OnlyWhatFrameNeeds);
        if (!decoded)
            return std::unexpected(decoded.error().text);
        if (picture.isNull())
            return std::unexpected(QStringLiteral("frame %1 could not be converted").arg(n));
        m_last = n;
        m_lastReduction = reduced;
        if (const int turns = m_session->quarterTurns() % 4)
            picture = picture.transformed(QTransform().rotate(90.0 * turns));
        if (shift > reduced) {
            // A codec that cannot decode small: made small after decoding.
            const QSize full = picture.size();
            const int factor = 1 << (shift - reduced);
            const cv::Mat from(full.height(), full.width(), CV_8UC3, picture.bits(), picture.bytesPerLine());
            QImage small((full.width() + factor - 1) / factor, (full.height() + factor - 1) / factor,
                         QImage::Format_BGR888);
            cv::Mat to(small.height(), small.width(), CV_8UC3, small.bits(), small.bytesPerLine());
            cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);
            picture = small;
        }
        return picture;
    }

private:
    std::unique_ptr<DecodeSession> m_session;
    PictureConverter m_converter;
    std::int64_t m_last = -2;
    int m_lastReduction = -1;
};

} // namespace

std::expected<std::unique_ptr<RecordingFrames>, QString> OpenRecordingFrames(const QString& path)
{
    auto session = DecodeSession::open(path);
    if (!session)
        return std::unexpected(session.error().text);
    return std::make_unique<DecodedRecording>(std::move(*session));
}
