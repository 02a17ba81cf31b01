/*
 * Converts decoded frames into BGR888 QImages through libswscale, optionally shrinking them in the
 * same pass. Both toBgr overloads end in convertInto: the first asks for the frame's own size, the
 * second allocates the target image and hands its rows to convertInto. convertInto keeps one
 * scaler and rebuilds it only when the frame's size, format, range, matrix or target size differs
 * from the stored Setup.
 */
#include "video/pictureconverter.h"

#include "video/scaledimage.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

// The "J" formats of Motion JPEG are the plain ones in full range; naming
// them so keeps the scaler from warning and picks the right levels.
AVPixelFormat WithoutFullRangeAlias(AVPixelFormat format, bool& fullRange)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = true;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = true;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = true;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = true;
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        fullRange = true;
        return AV_PIX_FMT_YUV411P;
    // Other formats leave fullRange as the caller set it, here from the frame's colour range.
    default:
        return format;
    }
}

QImage PictureConverter::toBgr(const AVFrame& picture)
{
    return toBgr(picture, QSize(picture.width, picture.height));
}

QImage PictureConverter::toBgr(const AVFrame& picture, QSize size)
{
    // A frame without pixels or an empty target gives a null image, not an error.
    if (picture.width <= 0 || picture.height <= 0 || size.isEmpty())
        return {};
    QImage image = NewScalerTarget(size.width(), size.height(), QImage::Format_BGR888);
    if (image.isNull() || !convertInto(picture, image.bits(), static_cast<int>(image.bytesPerLine()), size))
        return {};
    return image;
}

bool PictureConverter::convertInto(const AVFrame& picture, uint8_t* destination, int stride, QSize size)
{
    const int width = picture.width;
    const int height = picture.height;
    if (width <= 0 || height <= 0 || size.isEmpty() || !destination)
        return false;
    // Same size converts with bilinear filtering; a smaller target uses area averaging.
    const bool whole = size == QSize(width, height);
    bool fullRange = picture.color_range == AVCOL_RANGE_JPEG;
    const AVPixelFormat source = WithoutFullRangeAlias(static_cast<AVPixelFormat>(picture.format), fullRange);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(source);
    if (!descriptor)
        return false;
    const bool isRgb = (descriptor->flags & AV_PIX_FMT_FLAG_RGB) != 0;
    const int matrix = picture.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const Setup setup{width, height, source, fullRange, matrix, size};
    // Setup's defaulted equality compares every field, so any change forces a new scaler.
    if (!m_scaler || !(setup == m_setup)) {
        m_scaler.reset(sws_getContext(width, height, source, size.width(), size.height(), AV_PIX_FMT_BGR24,
                                      whole ? SWS_BILINEAR : SWS_AREA, nullptr, nullptr, nullptr));
        if (!m_scaler)
            return false;
        // RGB sources skip the YUV matrix; the output is full range, with brightness 0 and
        // contrast and saturation at the neutral 1<<16.
        if (!isRgb)
            sws_setColorspaceDetails(m_scaler.get(), sws_getCoefficients(matrix), fullRange ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        m_setup = setup;
    }
    // BGR24 is packed, so only the first plane and stride are used.
    uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    // Success means every target row was written, e.g. 240 for a 320x240 target.
    return sws_scale(m_scaler.get(), picture.data, picture.linesize, 0, height, planes, strides) == size.height();
}
