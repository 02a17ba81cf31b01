#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <expected>
#include <memory>

// The codecs a generated course is filmed in: the station's own MJPEG, or
// H.264 and HEVC with a key frame every few seconds, as phones write them.
enum class CourseCodec { Mjpeg, H264, Hevc };

// Writes generated pictures as H.264 or HEVC through libavcodec into the
// container the file's name says (.avi or .mp4): a key frame every
// `keyFrameInterval` frames and nowhere else, the pictures between them
// predicted from each other (B-pictures too), at a constant quality.
class CodecWriter {
public:
    struct Settings {
        QString path;
        QSize size;
        int rate = 30;             // frames per second
        CourseCodec codec = CourseCodec::H264;
        int keyFrameInterval = 60; // frames
        int quality = 22;          // the encoder's constant rate factor: lower is finer
    };

    // Fails with the reason when the name's container, the codec or the file
    // cannot be had.
    static std::expected<std::unique_ptr<CodecWriter>, QString> open(const Settings& settings);
    ~CodecWriter();
    CodecWriter(const CodecWriter&) = delete;
    CodecWriter& operator=(const CodecWriter&) = delete;

    // The next frame, QImage::Format_RGB32 of the settings' size.
    std::expected<void, QString> write(const QImage& picture);
    // Writes what the encoder holds back and ends the file.
    std::expected<void, QString> finish();

private:
    CodecWriter() = default;
    std::expected<void, QString> send(bool last);

    struct Handles;
    std::unique_ptr<Handles> m;
};
