#pragma once

#include "video/ffmpeghandles.h"

#include <QImage>

// The "J" formats of Motion JPEG are the plain ones in full range: the plain
// format, with fullRange set where the alias said so.
AVPixelFormat WithoutFullRangeAlias(AVPixelFormat format, bool& fullRange);

// Turns decoded pictures into 24-bit pictures with the bytes of each pixel in
// blue, green, red order (QImage::Format_BGR888): the layout of an
// uncompressed bitmap's rows. Keeps its scaler between pictures of one size.
class PictureConverter {
public:
    // Returns a null image when the picture's format cannot be converted or
    // memory runs out.
    QImage toBgr(const AVFrame& picture);
    // The same made `size` (smaller) on the way, each pixel the average of
    // the area it covers: one pass instead of converting the whole picture
    // and then shrinking it.
    QImage toBgr(const AVFrame& picture, QSize size);

private:
    // Writes the picture's rows into destination, one row every stride
    // bytes; the scaler may write past the last row (scaledimage.h).
    bool convertInto(const AVFrame& picture, uint8_t* destination, int stride, QSize size);

    struct Setup {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        bool fullRange = false;
        int matrix = 0;
        QSize size;
        bool operator==(const Setup&) const = default;
    };

    SwsContextPtr m_scaler;
    Setup m_setup;
};
