#pragma once

#include "video/ffmpeghandles.h"
#include "video/pictureconverter.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>

// A decoded picture kept for stepping and replaying: scaled down to fit the
// display (a tournament laptop's screen, where the replays run full screen),
// in 8-bit 4:2:0 at full range, and held either as its planes or, where a
// whole recording's worth of planes would not fit in memory, as a JPEG
// picture (a 4K phone picture of 12 MB keeps in about 0.2 MB). The picture
// written out for measuring is always decoded afresh at full size.
struct CompactPicture {
    FramePtr planes;  // 4:2:0 planes, or null when compressed
    QByteArray jpeg;  // the compressed picture, or empty
    int64_t bytes() const;
};

// The size a picture of the given size is kept at: scaled down, aspect kept,
// to fit within limit; never scaled up.
QSize CompactSize(QSize picture, QSize limit);

// Bytes the planes of a picture kept at the given size take.
int64_t CompactPlaneBytes(QSize kept);

// Makes compact pictures; keeps its scaler and encoder between pictures of
// one size. One per thread.
class PictureShrinker {
public:
    PictureShrinker(QSize limit, bool compress);
    ~PictureShrinker();
    PictureShrinker(const PictureShrinker&) = delete;
    PictureShrinker& operator=(const PictureShrinker&) = delete;

    // Null when the picture's format cannot be converted or memory runs out.
    std::optional<CompactPicture> shrink(const AVFrame& picture);
    // The same, always as planes (a picture to show at once).
    std::optional<CompactPicture> shrinkToPlanes(const AVFrame& picture);
    // The planes compressed as this shrinker keeps them; null when encoding
    // fails.
    std::optional<CompactPicture> kept(const CompactPicture& planes);

private:
    bool encode(const AVFrame& planes, QByteArray& jpeg);

    QSize m_limit;
    bool m_compress = false;
    SwsContextPtr m_scaler;
    AVPixelFormat m_scalerFormat = AV_PIX_FMT_NONE;
    QSize m_scalerSize;
    CodecContextPtr m_encoder;
    PacketPtr m_packet;
};

// Turns compact pictures into 24-bit pictures (QImage::Format_BGR888). One
// per thread.
class PictureExpander {
public:
    // A null image when the picture cannot be decoded or memory runs out.
    QImage toBgr(const CompactPicture& picture);

private:
    CodecContextPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;
    PictureConverter m_converter;
};
