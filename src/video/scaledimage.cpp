#include "video/scaledimage.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Several times what the scaler has been seen to write past a row.
constexpr qsizetype slack = 256;

void freeRows(void* rows)
{
    std::free(rows);
}

} // namespace

QImage NewScalerTarget(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return {};
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows padded to 4 bytes, as QImage's own.
    const int64_t rowBytes = (int64_t{width} * depth + 31) / 32 * 4;
    if (rowBytes > std::numeric_limits<int>::max()
        || rowBytes * height > std::numeric_limits<qsizetype>::max() - slack)
        return {};
    auto* rows = static_cast<uchar*>(std::malloc(static_cast<size_t>(rowBytes * height + slack)));
    if (!rows)
        return {};
    QImage image(rows, width, height, static_cast<qsizetype>(rowBytes), format, freeRows, rows);
    if (image.isNull())
        std::free(rows);
    return image;
}
