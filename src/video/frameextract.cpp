/*
 * Takes one frame out of a recording and writes it as a 24-bit bitmap file. ExtractFrameToFile
 * opens a FrameDecoder, asks it for the frame and passes the picture to WriteFrameBitmap. Every
 * failure from opening, decoding or writing is returned as a VideoError.
 */
#include "video/frameextract.h"

#include "common/paths.h"
#include "video/cdib.h"
#include "video/framedecoder.h"

namespace {

VideoError workingError(const QString& path)
{
    return {VideoMessages::WithPath(VideoMessages::errorWorkingWithFile, path), OperatorDialogs::Icon::Information};
}

VideoError writeError(const QString& bitmapPath, const FileError& error)
{
    // The reason the write failed follows the message on its own line.
    return {VideoMessages::WithPath(VideoMessages::cannotWriteBitmap, bitmapPath) + QStringLiteral("\r\n")
                + error.reason,
            OperatorDialogs::Icon::Critical};
}

} // namespace

std::expected<void, VideoError> ExtractFrameToFile(const QString& fileName, int64_t frame, const QString& bitmapPath)
{
    // These settings give the frame at full size rather than scaled to the display limit.
    auto decoder = FrameDecoder::open(fileName, FrameDecoder::singleFrame());
    if (!decoder)
        return std::unexpected(decoder.error());
    // Written as it is shown.
    const auto shown = (*decoder)->frame(frame);
    if (!shown)
        return std::unexpected(shown.error());
    return WriteFrameBitmap(*shown, bitmapPath);
}

std::expected<void, VideoError> ExtractFrameToBitmap(const QString& fileName, int64_t frame,
                                                     const QString& applicationDirectory)
{
    return ExtractFrameToFile(fileName, frame, JoinPath(applicationDirectory, currentCaptureFileName));
}

std::expected<void, VideoError> WriteFrameBitmap(const QImage& picture, const QString& bitmapPath)
{
    // Pictures from frame() are already in this format, so only pictures from other callers are
    // converted.
    const QImage image = picture.format() == QImage::Format_BGR888 ? picture
                                                                   : picture.convertToFormat(QImage::Format_BGR888);
    cDIB dib;
    if (image.isNull() || !dib.Create24Bit(image.width(), image.height()))
        return std::unexpected(workingError(bitmapPath));
    // The row length, padding included, is the image size divided by the height, and a bitmap
    // stores its bottom row first.
    CopyRowsBottomUp(image, dib.Bits(), dib.SizeImage() / dib.Height());
    if (auto written = dib.WriteToFile(bitmapPath); !written)
        return std::unexpected(writeError(bitmapPath, written.error()));
    return {};
}
