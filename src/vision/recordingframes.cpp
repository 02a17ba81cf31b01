#include "vision/recordingframes.h"

#include "video/decodesession.h"
#include "video/pictureconverter.h"

#include <QTransform>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <deque>
#include <map>

namespace {

// Whole decoded pictures kept for going back: the close look at full size
// comes after the quick look has passed its frames, and on a long group of
// pictures each of them would otherwise be decoded again from its key frame.
// A bounded window whatever the recording's length (96 MB holds the latest
// 70 pictures of 1280 x 720, 30 of 1920 x 1080): references to what the
// decoder made.
class KeptPictures {
public:
    explicit KeptPictures(std::int64_t budgetBytes) : m_budgetBytes(budgetBytes) {}

    // A rough picture gives way to an exact one of the same frame.
    void keep(std::int64_t frame, const AVFrame& picture, bool rough)
    {
        if (const auto kept = m_pictures.find(frame); kept != m_pictures.end()) {
            if (rough || !kept->second.rough)
                return;
            m_bytes -= kept->second.bytes;
            m_pictures.erase(kept);
        }
        const int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(picture.format), picture.width,
                                                   picture.height, 1);
        if (bytes <= 0 || bytes > m_budgetBytes)
            return;
        FramePtr shared = ShareFrame(&picture);
        if (!shared)
            return;
        while (!m_order.empty() && m_bytes + bytes > m_budgetBytes) {
            const auto [oldest, at] = m_order.front();
            m_order.pop_front();
            if (const auto kept = m_pictures.find(oldest); kept != m_pictures.end() && kept->second.keptAt == at) {
                m_bytes -= kept->second.bytes;
                m_pictures.erase(kept);
            }
        }
        m_pictures.emplace(frame, Kept{std::move(shared), bytes, rough, ++m_kept});
        m_order.emplace_back(frame, m_kept);
        m_bytes += bytes;
    }

    // Frame n's picture when kept, a rough one only where `rough` allows it.
    const AVFrame* find(std::int64_t frame, bool rough) const
    {
        const auto kept = m_pictures.find(frame);
        return kept == m_pictures.end() || (kept->second.rough && !rough) ? nullptr : kept->second.picture.get();
    }

private:
    struct Kept {
        FramePtr picture;
        std::int64_t bytes = 0;
        bool rough = false;
        std::int64_t keptAt = 0;
    };
    std::map<std::int64_t, Kept> m_pictures;
    std::deque<std::pair<std::int64_t, std::int64_t>> m_order; // frame and when kept, oldest first
    std::int64_t m_bytes = 0;
    std::int64_t m_kept = 0;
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
        // Before any picture is decoded its form may be unknown: 4:2:0, as
        // nearly every camera writes.
        const QSize size = m_session->frameSize();
        const std::int64_t bytes
            = m_session->pictureBytes().value_or(std::int64_t{size.width()} * size.height() * 3 / 2);
        m_allKept = bytes * m_session->index().frameCount() <= keptBytes;
    }

    std::int64_t frameCount() const override { return m_session->index().frameCount(); }
    double framesPerSecond() const override { return av_q2d(m_session->frameRate()); }
    QSize frameSize() const override { return m_session->frameSize(); }
    std::int64_t picturesDecoded() const override { return m_session->picturesDecoded(); }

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
        // Pictures made small anyway need not be exact where the close look
        // cannot find its frames kept anyway: decoded without the loop
        // filter, which would not show at that size. Only exact pictures
        // serve a frame asked for whole.
        const bool rough = factor > 1 && !m_allKept;
        QImage picture;
        if (const AVFrame* kept = reduced == 0 ? m_kept.find(n, rough) : nullptr) {
            picture = convert(*kept);
        } else {
            // A frame ahead of the last goes on decoding the run, which the
            // session continues when that reaches it sooner than a new start.
            // Any other starts a run at its key frame that skips what nothing
            // refers to before it and then decodes every picture, so the
            // frames after it follow (every MJPEG frame starts its own).
            // Whole pictures passed on the way are kept, also those the
            // decoder lets out ahead of frame n.
            m_session->decodeRoughly(rough);
            const bool ahead = n > m_last && reduced == m_lastReduction && rough == m_lastRough;
            const auto decoded = m_session->decodeThrough(
                n,
                [&](std::int64_t shown, const AVFrame& decodedPicture) {
                    if (reduced == 0)
                        m_kept.keep(shown, decodedPicture, rough);
                    if (shown == n)
                        picture = convert(decodedPicture);
                },
                ahead ? DecodeSession::Pace::Everything : DecodeSession::Pace::FromFrame);
            if (!decoded)
                return std::unexpected(decoded.error().text);
            m_last = n;
            m_lastReduction = reduced;
            m_lastRough = rough;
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
    bool m_lastRough = false;
    bool m_allKept = false; // every picture of the recording fits in the room kept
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
