/*
 * Shrinks decoded pictures to a size limit as YUV 4:2:0 planes, optionally packed further as a
 * single-frame JPEG, and turns either form back into a BGR image. PictureShrinker::shrink scales
 * with a cached swscale context, then kept() encodes with a cached MJPEG encoder.
 * PictureExpander::toBgr converts planes directly or decodes the JPEG with a lazily opened
 * decoder. Each CompactPicture carries its own range and matrix, and the expander restores them on
 * the decoded frame, so the JPEG step does not change the levels.
 */
#include "video/compactpicture.h"

#include "video/pictureconverter.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// JPEG quality as ffmpeg's -q:v 3: the painted numbers and a skier's edges
// stay sharp, at a few per cent of the planes' bytes.
constexpr int jpegQuality = 3;

} // namespace

CompactPicture CompactPicture::share() const
{
    CompactPicture copy;
    // Only the planes go through ShareFrame; the JPEG bytes, range and matrix are assigned as
    // values.
    copy.planes = planes ? ShareFrame(planes.get()) : nullptr;
    copy.jpeg = jpeg;
    copy.range = range;
    copy.matrix = matrix;
    return copy;
}

int64_t CompactPicture::bytes() const
{
    // A JPEG copy is counted by its encoded length, and plane copies by the YUV 4:2:0 buffer their
    // size needs.
    if (planes)
        return CompactPlaneBytes(QSize(planes->width, planes->height));
    return jpeg.size();
}

QSize CompactSize(QSize picture, QSize limit)
{
    // An empty picture or limit leaves the size as it is.
    if (picture.isEmpty() || limit.isEmpty())
        return picture;
    // The smaller ratio wins and is capped at 1, so pictures are never enlarged. For example,
    // 1920x1080 under a 640x480 limit gives min(1, 0.333, 0.444) = 0.333, hence 640x360.
    const double scale = std::min({1.0, double(limit.width()) / picture.width(),
                                   double(limit.height()) / picture.height()});
    return QSize(std::max(1, static_cast<int>(std::lround(picture.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(picture.height() * scale))));
}

int64_t CompactPlaneBytes(QSize kept)
{
    // An alignment of 1 counts tightly packed rows: 640x360 gives 640*360 + 2*320*180 = 345600
    // bytes. A negative error code from the call becomes 0.
    return std::max(0, av_image_get_buffer_size(AV_PIX_FMT_YUV420P, kept.width(), kept.height(), 1));
}

PictureShrinker::PictureShrinker(QSize limit, bool compress)
    : m_limit(limit)
    , m_compress(compress)
    , m_packet(av_packet_alloc())
{
}

PictureShrinker::~PictureShrinker() = default;

std::optional<CompactPicture> PictureShrinker::shrink(const AVFrame& picture)
{
    auto planes = shrinkToPlanes(picture);
    // A failed scaling, or a shrinker without compression, returns the planes as they are.
    if (!planes || !m_compress)
        return planes;
    return kept(*planes);
}

std::optional<CompactPicture> PictureShrinker::kept(const CompactPicture& planes)
{
    if (!m_compress)
        return planes.share();
    // The range and matrix are copied from the planes because the JPEG alone does not keep them
    // for PictureExpander.
    CompactPicture compact;
    compact.range = planes.range;
    compact.matrix = planes.matrix;
    if (!planes.planes || !encode(*planes.planes, compact.jpeg))
        return std::nullopt;
    return compact;
}

std::optional<CompactPicture> PictureShrinker::shrinkToPlanes(const AVFrame& picture)
{
    // Without the packet allocated in the constructor, the later encode could not run, so the
    // picture is refused here.
    if (picture.width <= 0 || picture.height <= 0 || !m_packet)
        return std::nullopt;
    const QSize size = CompactSize(QSize(picture.width, picture.height), m_limit);
    bool fullRange = picture.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = WithoutFullRangeAlias(static_cast<AVPixelFormat>(picture.format), fullRange);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
    if (!descriptor)
        return std::nullopt;
    const QSize sourceSize(picture.width, picture.height);
    // The output size follows from the source size and the fixed limit, so the source format and
    // size are enough to decide whether the cached scaler can be reused.
    if (!m_scaler || m_scalerFormat != source || m_scalerSize != sourceSize) {
        m_scaler.reset(sws_getContext(picture.width, picture.height, source, size.width(), size.height(),
                                      AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!m_scaler)
            return std::nullopt;
        m_scalerFormat = source;
        m_scalerSize = sourceSize;
    }
    // Pictures in YUV keep their levels and matrix: a conversion here would
    // cost more than the scaling, and the planes are converted for showing
    // anyway. Pictures in RGB become full-range YUV in the JPEG matrix.
    const bool rgb = (descriptor->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    const AVColorRange range = rgb || fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    const AVColorSpace matrix = rgb ? AVCOL_SPC_BT470BG : picture.colorspace;
    // Both sides are marked full range (the 1 arguments) with default coefficients, and
    // brightness, contrast and saturation are left neutral, so RGB input fills the whole 0-255 YUV
    // range.
    if (rgb)
        sws_setColorspaceDetails(m_scaler.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    FramePtr planes(av_frame_alloc());
    if (!planes)
        return std::nullopt;
    planes->format = AV_PIX_FMT_YUV420P;
    planes->width = size.width();
    planes->height = size.height();
    planes->color_range = range;
    planes->colorspace = matrix;
    if (av_frame_get_buffer(planes.get(), 0) < 0)
        return std::nullopt;
    // sws_scale returns the number of output rows written, so a short result means the scaling
    // failed.
    if (sws_scale(m_scaler.get(), picture.data, picture.linesize, 0, picture.height, planes->data, planes->linesize)
        != size.height())
        return std::nullopt;

    CompactPicture compact;
    compact.planes = std::move(planes);
    compact.range = range;
    compact.matrix = matrix;
    return compact;
}

bool PictureShrinker::encode(const AVFrame& planes, QByteArray& jpeg)
{
    // The encoder is rebuilt whenever the picture's size or range changes, because these are fixed
    // when the codec context is opened.
    if (!m_encoder || m_encoder->width != planes.width || m_encoder->height != planes.height
        || m_encoderRange != planes.color_range) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_encoder)
            return false;
        m_encoder->width = planes.width;
        m_encoder->height = planes.height;
        // Video levels are kept as they are; the picture says which they
        // are when it is read back.
        m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        m_encoder->color_range = planes.color_range == AVCOL_RANGE_JPEG ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        // Unofficial compliance lets the MJPEG encoder accept plain YUV420P rather than only the
        // full-range YUVJ formats.
        m_encoder->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        m_encoder->time_base = AVRational{1, 30};
        m_encoder->flags |= AV_CODEC_FLAG_QSCALE;
        m_encoder->global_quality = jpegQuality * FF_QP2LAMBDA;
        m_encoder->thread_count = 1;
        if (avcodec_open2(m_encoder.get(), codec, nullptr) < 0) {
            m_encoder.reset();
            return false;
        }
        m_encoderRange = planes.color_range;
    }
    FramePtr frame(av_frame_alloc());
    // A new reference shares the plane buffers, so quality and picture type can be set without
    // touching the caller's frame.
    if (!frame || av_frame_ref(frame.get(), &planes) < 0)
        return false;
    frame->quality = m_encoder->global_quality;
    frame->pict_type = AV_PICTURE_TYPE_I;
    if (avcodec_send_frame(m_encoder.get(), frame.get()) < 0)
        return false;
    // MJPEG returns one packet per frame without delay. The bytes are copied out and the packet is
    // unreferenced so it can be reused on the next call.
    if (avcodec_receive_packet(m_encoder.get(), m_packet.get()) < 0)
        return false;
    jpeg = QByteArray(reinterpret_cast<const char*>(m_packet->data), m_packet->size);
    av_packet_unref(m_packet.get());
    return true;
}

QImage PictureExpander::toBgr(const CompactPicture& picture)
{
    if (picture.planes)
        return m_converter.toBgr(*picture.planes);
    if (picture.jpeg.isEmpty())
        return {};
    if (!m_decoder) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        m_decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        if (!m_decoder || !m_packet || !m_frame || avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
            // Resetting only the decoder makes the next call try to set it up again.
            m_decoder.reset();
            return {};
        }
    }
    // The decoder reads a little past the end of what it is given.
    if (av_new_packet(m_packet.get(), static_cast<int>(picture.jpeg.size())) < 0)
        return {};
    std::memcpy(m_packet->data, picture.jpeg.constData(), static_cast<size_t>(picture.jpeg.size()));
    const bool sent = avcodec_send_packet(m_decoder.get(), m_packet.get()) >= 0;
    av_packet_unref(m_packet.get());
    if (!sent || avcodec_receive_frame(m_decoder.get(), m_frame.get()) < 0)
        return {};
    // The JPEG format states full range; the picture knows its own.
    if (m_frame->format == AV_PIX_FMT_YUVJ420P)
        m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->color_range = picture.range;
    m_frame->colorspace = picture.matrix;
    QImage image = m_converter.toBgr(*m_frame);
    av_frame_unref(m_frame.get());
    return image;
}
