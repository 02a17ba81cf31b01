/*
 * Reads the display matrix a stream carries, through whichever side-data call the linked
 * libavcodec offers, and turns it into whole clockwise quarter turns; pictures are then turned by
 * that many with Qt. A matrix that mirrors, holds no angle or asks for a turn that is not a whole
 * quarter gives 0, so the picture is shown as stored.
 */
#include "video/displayrotation.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QTransform>

#include <cmath>

namespace {

const int32_t* displayMatrixOf(const AVStream* stream)
{
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    const AVPacketSideData* data = av_packet_side_data_get(stream->codecpar->coded_side_data,
                                                           stream->codecpar->nb_coded_side_data,
                                                           AV_PKT_DATA_DISPLAYMATRIX);
    // Fewer than nine 32-bit numbers cannot be a display matrix, so the stream counts as saying
    // nothing.
    if (!data || data->size < 9 * sizeof(int32_t))
        return nullptr;
    return reinterpret_cast<const int32_t*>(data->data);
#else
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return nullptr;
    return reinterpret_cast<const int32_t*>(data);
#endif
}

} // namespace

int QuarterTurnsOf(const AVStream* stream)
{
    return QuarterTurnsOf(stream ? displayMatrixOf(stream) : nullptr);
}

int QuarterTurnsOf(const int32_t* matrix)
{
    if (!matrix)
        return 0;
    // A mirrored picture is shown as stored: turning alone cannot set it right.
    const double determinant = static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3];
    if (determinant <= 0)
        return 0;
    // The matrix's angle is counterclockwise; NaN for a matrix of zeros.
    const double clockwise = -av_display_rotation_get(matrix);
    if (!std::isfinite(clockwise))
        return 0;
    const double quarters = clockwise / 90;
    const double whole = std::round(quarters);
    // A tolerance of 0.01 of a quarter is under one degree; 45 degrees gives 0.5 quarters and is
    // refused.
    if (std::abs(quarters - whole) > 0.01)
        return 0;
    // Wraps any whole count into 0 to 3: a counterclockwise angle of 90 gives -1 quarter, and (-1
    // % 4 + 4) % 4 = 3.
    return ((static_cast<int>(whole) % 4) + 4) % 4;
}

QImage TurnedClockwise(const QImage& picture, int quarterTurns)
{
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0 || picture.isNull())
        return picture;
    QImage turned = picture.transformed(QTransform().rotate(90.0 * turns));
    // If the rotation hands back a different format, the picture is converted back to the original
    // format.
    return turned.format() == picture.format() ? turned : turned.convertToFormat(picture.format());
}
