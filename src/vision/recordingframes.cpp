#include "vision/recordingframes.h"

#include "video/decodesession.h"
#include "video/pictureconverter.h"

#include <QTransform>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace {

// Whole decoded pictures kept for going back: the latest that fit in a
// bounded room. References to what the decoder made.
class KeptPictures {
public:
    explicit KeptPictures(std::int64_t budgetBytes) : m_budgetBytes(budgetBytes) {}

    void setBudget(std::int64_t budgetBytes) { m_budgetBytes = budgetBytes; }

    void keep(std::int64_t frame, const AVFrame& picture)
    {
        if (m_pictures.contains(frame))
            return;
        const int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(picture.format), picture.width,
                                                   picture.height, 1);
        if (bytes <= 0 || bytes > m_budgetBytes)
            return;
        FramePtr shared = ShareFrame(&picture);
        if (!shared)
            return;
        while (!m_order.empty() && m_bytes + bytes > m_budgetBytes) {
            const auto oldest = m_pictures.find(m_order.front());
            m_order.pop_front();
            m_bytes -= oldest->second.bytes;
            m_pictures.erase(oldest);
        }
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
    struct Kept {
        FramePtr picture;
        std::int64_t bytes = 0;
    };
    std::map<std::int64_t, Kept> m_pictures;
    std::deque<std::int64_t> m_order; // frames kept, oldest first
    std::int64_t m_bytes = 0;
    std::int64_t m_budgetBytes;
};

class DecodedRecording final : public RecordingFrames {
public:
    DecodedRecording(std::unique_ptr<DecodeSession> session, std::int64_t keptBytes)
        : m_session(std::move(session))
        , m_keptBytes(keptBytes)
        , m_kept(keptBytes)
    {
        // The analysis is counted in one core's time, decoder threads and all.
        m_session->decodeOnOneThread();
        // Before any picture is decoded its form may be unknown: 4:2:0, as
        // nearly every camera writes.
        const QSize size = m_session->frameSize();
        const std::int64_t bytes
            = m_session->pictureBytes().value_or(std::int64_t{size.width()} * size.height() * 3 / 2);
        // A recording that fits in the room is kept whole. Of a longer one
        // the latest 0.6 s: time for the quick look to see which frames the
        // close look will read (see expectParts) before it has passed them
        // by far. Assumed: it sees the flight within 0.6 s of passing the
        // first of them (0.2 to 0.35 s on generated courses); seen later, the
        // frames missed are decoded again from their key frame, never wrong.
        // Each whole picture kept is one the decoder cannot reuse, so a room
        // any larger only costs fresh memory.
        const auto latest = static_cast<std::int64_t>(std::ceil(0.6 * framesPerSecond()));
        if (bytes * frameCount() > keptBytes)
            m_kept.setBudget(std::min(keptBytes, bytes * latest));
    }

    std::int64_t frameCount() const override { return m_session->index().frameCount(); }
    double framesPerSecond() const override { return av_q2d(m_session->frameRate()); }
    QSize frameSize() const override { return m_session->frameSize(); }
    std::int64_t picturesDecoded() const override { return m_session->picturesDecoded(); }

    void expectParts(std::int64_t first, std::int64_t last, QRect part) override
    {
        m_expectedFirst = first;
        m_expectedLast = last;
        m_expectedPart = part.intersected(QRect(QPoint(0, 0), frameSize()));
        // Parts kept of frames no longer expected go; those of frames still
        // expected stay, and serve wherever they hold the part asked for.
        std::erase_if(m_parts, [&](const auto& kept) {
            if (kept.first >= first && kept.first <= last)
                return false;
            m_partBytes -= kept.second.sizeInBytes();
            return true;
        });
        // Frames passed before they were expected are still among the whole
        // pictures kept.
        for (std::int64_t n = std::max<std::int64_t>(first, 0); n <= last; ++n)
            if (const AVFrame* kept = m_kept.find(n))
                keepPart(n, *kept);
    }

    std::expected<QImage, QString> frame(std::int64_t n, int shift) override { return read(n, shift, QRect()); }

    std::expected<QImage, QString> framePart(std::int64_t n, QRect part) override
    {
        if (!QRect(QPoint(0, 0), frameSize()).contains(part) || part.isEmpty())
            return std::unexpected(QStringLiteral("frame %1 has no such part").arg(n));
        return read(n, 0, part);
    }

private:
    struct Part {
        QRect rect;
        QImage picture;
        qsizetype sizeInBytes() const { return picture.sizeInBytes(); }
    };

    // Frame n at 1 / 2^shift of the full size, or the part `part` of it at
    // full size when that is not empty.
    std::expected<QImage, QString> read(std::int64_t n, int shift, QRect part)
    {
        if (n < 0 || n >= frameCount())
            return std::unexpected(QStringLiteral("frame %1 is outside the recording").arg(n));
        if (!part.isEmpty()) {
            if (const auto kept = m_parts.find(n); kept != m_parts.end() && kept->second.rect.contains(part))
                return kept->second.picture.copy(part.translated(-kept->second.rect.topLeft()));
        }
        const int reduced = m_session->reduceDecoding(shift);
        // A codec that cannot decode small (all but MJPEG) is made small in
        // the conversion.
        const int factor = 1 << std::max(0, shift - reduced);
        const auto convert = [&](const AVFrame& decoded) {
            if (!part.isEmpty())
                return partOf(decoded, part);
            QImage whole = factor == 1
                ? m_converter.toBgr(decoded)
                : m_converter.toBgr(decoded, QSize((decoded.width + factor - 1) / factor,
                                                   (decoded.height + factor - 1) / factor));
            if (const int turns = m_session->quarterTurns() % 4; turns && !whole.isNull())
                whole = whole.transformed(QTransform().rotate(90.0 * turns));
            return whole;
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
            // decoder lets out ahead of frame n, and the expected part of
            // frames expected.
            const bool ahead = n > m_last && reduced == m_lastReduction;
            const auto decoded = m_session->decodeThrough(
                n,
                [&](std::int64_t shown, const AVFrame& decodedPicture) {
                    if (reduced == 0) {
                        m_kept.keep(shown, decodedPicture);
                        keepPart(shown, decodedPicture);
                    }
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
        return picture;
    }

    // The expected part of a frame expected, as it passes, within the room.
    void keepPart(std::int64_t frame, const AVFrame& decoded)
    {
        if (frame < m_expectedFirst || frame > m_expectedLast || m_expectedPart.isEmpty() || m_parts.contains(frame))
            return;
        QImage picture = partOf(decoded, m_expectedPart);
        if (picture.isNull() || m_partBytes + picture.sizeInBytes() > m_keptBytes)
            return;
        m_partBytes += picture.sizeInBytes();
        m_parts.emplace(frame, Part{m_expectedPart, std::move(picture)});
    }

    // The part `part` of a decoded picture as shown, converted alone: the
    // decoder's planes are cut a few pixels wider than the part, at whole
    // chroma samples, so that the part's pixels are those of the whole
    // picture converted.
    QImage partOf(const AVFrame& decoded, QRect part)
    {
        const auto wholeThenPart = [&] {
            QImage whole = m_converter.toBgr(decoded);
            if (const int turns = m_session->quarterTurns() % 4; turns && !whole.isNull())
                whole = whole.transformed(QTransform().rotate(90.0 * turns));
            return whole.isNull() ? whole : whole.copy(part);
        };
        const AVPixFmtDescriptor* form = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(decoded.format));
        if (m_session->quarterTurns() % 4 != 0 || !form)
            return wholeThenPart();
        const int alignX = 1 << form->log2_chroma_w;
        const int alignY = 1 << form->log2_chroma_h;
        constexpr int beside = 8; // further than any conversion's filter reaches
        const int left = std::max(0, (part.left() - beside) / alignX * alignX);
        const int top = std::max(0, (part.top() - beside) / alignY * alignY);
        const int right = std::min(decoded.width, (part.right() + 1 + beside + alignX - 1) / alignX * alignX);
        const int bottom = std::min(decoded.height, (part.bottom() + 1 + beside + alignY - 1) / alignY * alignY);
        FramePtr cut = ShareFrame(&decoded);
        if (!cut)
            return {};
        cut->crop_left = static_cast<size_t>(left);
        cut->crop_top = static_cast<size_t>(top);
        cut->crop_right = static_cast<size_t>(decoded.width - right);
        cut->crop_bottom = static_cast<size_t>(decoded.height - bottom);
        if (av_frame_apply_cropping(cut.get(), AV_FRAME_CROP_UNALIGNED) < 0)
            return wholeThenPart();
        const QImage around = m_partConverter.toBgr(*cut);
        return around.isNull() ? around : around.copy(part.translated(-left, -top));
    }

    std::unique_ptr<DecodeSession> m_session;
    PictureConverter m_converter;
    PictureConverter m_partConverter; // keeps its own scaler for the parts' size
    const std::int64_t m_keptBytes;
    KeptPictures m_kept;
    std::int64_t m_last = -2;
    int m_lastReduction = -1;
    std::int64_t m_expectedFirst = 0;
    std::int64_t m_expectedLast = -1;
    QRect m_expectedPart;
    std::map<std::int64_t, Part> m_parts;
    std::int64_t m_partBytes = 0;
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
