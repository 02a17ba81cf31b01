#include "vision/recordingframes.h"

#include "video/decodesession.h"
#include "video/pictureconverter.h"

#include <QTransform>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <list>
#include <map>

namespace {

// Whole decoded pictures kept for going back: the close look at full size
// comes after the quick look has passed its frames, and on a long group of
// pictures each of them would otherwise be decoded again from its key frame.
// A bounded room whatever the recording's length (96 MB holds 70 pictures of
// 1280 x 720, 30 of 1920 x 1080): the frames expected whole first, then the
// latest passed. References to what the decoder made.
class KeptPictures {
public:
    explicit KeptPictures(std::int64_t budgetBytes) : m_budgetBytes(budgetBytes) {}

    // Frames from `first` to `last` give way to none that is not.
    void expect(std::int64_t first, std::int64_t last)
    {
        m_expectedFirst = first;
        m_expectedLast = last;
    }

    void keep(std::int64_t frame, const AVFrame& picture)
    {
        if (m_pictures.contains(frame))
            return;
        const int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(picture.format), picture.width,
                                                   picture.height, 1);
        if (bytes <= 0 || bytes > m_budgetBytes)
            return;
        // The oldest first, but an expected frame only for another.
        const bool wanted = expected(frame);
        auto oldest = m_order.begin();
        while (m_bytes + bytes > m_budgetBytes) {
            while (oldest != m_order.end() && !wanted && expected(*oldest))
                ++oldest;
            if (oldest == m_order.end())
                return;
            const auto kept = m_pictures.find(*oldest);
            m_bytes -= kept->second.bytes;
            m_pictures.erase(kept);
            oldest = m_order.erase(oldest);
        }
        FramePtr shared = ShareFrame(&picture);
        if (!shared)
            return;
        m_pictures.emplace(frame, Kept{std::move(shared), bytes});
        m_order.push_back(frame);
        m_bytes += bytes;
    }

    // Frame n's picture when kept.
    const AVFrame* find(std::int64_t frame) const
    {
        const auto kept = m_pictures.find(frame);
        return kept == m_pictures.end() ? nullptr : kept->second.picture.get();
    }

private:
    bool expected(std::int64_t frame) const { return frame >= m_expectedFirst && frame <= m_expectedLast; }

    struct Kept {
        FramePtr picture;
        std::int64_t bytes = 0;
    };
    std::map<std::int64_t, Kept> m_pictures;
    std::list<std::int64_t> m_order; // frames kept, oldest first
    std::int64_t m_bytes = 0;
    std::int64_t m_expectedFirst = 0;
    std::int64_t m_expectedLast = -1;
    const std::int64_t m_budgetBytes;
};

class DecodedRecording final : public RecordingFrames {
public:
    DecodedRecording(std::unique_ptr<DecodeSession> session, std::int64_t keptBytes)
        : m_session(std::move(session))
        , m_kept(keptBytes)
    {
        // The analysis is counted in one core's time, decoder threads and all.
        m_session->decodeOnOneThread();
    }

    std::int64_t frameCount() const override { return m_session->index().frameCount(); }
    double framesPerSecond() const override { return av_q2d(m_session->frameRate()); }
    QSize frameSize() const override { return m_session->frameSize(); }
    std::int64_t picturesDecoded() const override { return m_session->picturesDecoded(); }
    void expectWhole(std::int64_t first, std::int64_t last) override { m_kept.expect(first, last); }

    std::expected<QImage, QString> frame(std::int64_t n, int shift) override
    {
        if (n < 0 || n >= frameCount())
            return std::unexpected(QStringLiteral("frame %1 is outside the recording").arg(n));
        const int reduced = m_session->reduceDecoding(shift);
        // A codec that cannot decode small (all but MJPEG) is made small in
        // the conversion.
        const int factor = 1 << std::max(0, shift - reduced);
        const auto convert = [&](const AVFrame& decoded) {
            return factor == 1 ? m_converter.toBgr(decoded)
                               : m_converter.toBgr(decoded, QSize((decoded.width + factor - 1) / factor,
                                                                  (decoded.height + factor - 1) / factor));
        };
        QImage picture;
        if (const AVFrame* kept = reduced == 0 ? m_kept.find(n) : nullptr) {
            picture = convert(*kept);
        } else {
            // A frame ahead of the last goes on decoding the run, which the
            // session continues when that reaches it sooner than a new start.
            // Any other starts a run at its key frame that skips what nothing
            // refers to before it and then decodes every picture, so the
            // frames after it follow (every MJPEG frame starts its own).
            // Whole pictures passed on the way are kept, also those the
            // decoder lets out ahead of frame n.
            const bool ahead = n > m_last && reduced == m_lastReduction;
            const auto decoded = m_session->decodeThrough(
                n,
                [&](std::int64_t shown, const AVFrame& decodedPicture) {
                    if (reduced == 0)
                        m_kept.keep(shown, decodedPicture);
                    if (shown == n)
                        picture = convert(decodedPicture);
                },
                ahead ? DecodeSession::Pace::Everything : DecodeSession::Pace::FromFrame);
            if (!decoded)
                return std::unexpected(decoded.error().text);
            m_last = n;
            m_lastReduction = reduced;
        }
        if (picture.isNull())
            return std::unexpected(QStringLiteral("frame %1 could not be converted").arg(n));
        if (const int turns = m_session->quarterTurns() % 4)
            picture = picture.transformed(QTransform().rotate(90.0 * turns));
        return picture;
    }

private:
    std::unique_ptr<DecodeSession> m_session;
    PictureConverter m_converter;
    KeptPictures m_kept;
    std::int64_t m_last = -2;
    int m_lastReduction = -1;
};

} // namespace

std::expected<std::unique_ptr<RecordingFrames>, QString> OpenRecordingFrames(const QString& path,
                                                                             std::int64_t keptBytes)
{
    // Taken as indexed where the index found every picture whole: settling
    // an AVI file's length by decoding its last frame would decode a long
    // group of pictures once more before the reading starts. A last frame
    // that still comes out broken fails the reading of that frame.
    auto session = DecodeSession::open(path, nullptr, DecodeSession::Length::Indexed);
    if (!session)
        return std::unexpected(session.error().text);
    return std::make_unique<DecodedRecording>(std::move(*session), keptBytes);
}
