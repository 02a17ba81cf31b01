/*
 * Opens an output for the path's container, with an x264 or x265 encoder, a pixel-format converter
 * and one reused frame and packet, all held in Handles. write converts each picture into that
 * frame, numbers it, sends it and drains the ready packets through send. finish flushes the
 * encoder with a null frame, drains it to its end and writes the trailer. The code expects open
 * first, then any number of writes, then finish.
 */
#include "capture/codecwriter.h"

#include "capture/ffmpegerror.h"
#include "video/ffmpeghandles.h"

#include <QFile>

extern "C" {
#include <libavutil/opt.h>
}

struct CodecWriter::Handles {
    Settings settings;
    OutputContextPtr file;
    CodecContextPtr encoder;
    SwsContextPtr scaler;
    FramePtr picture;
    PacketPtr packet;
    AVStream* stream = nullptr;
    // The pts of the next picture, counted in frames: the nth picture written gets n-1.
    std::int64_t next = 0;
};

CodecWriter::~CodecWriter() = default;

std::expected<std::unique_ptr<CodecWriter>, QString> CodecWriter::open(const Settings& settings)
{
    // The extension is compared without case, so "Take.MP4" gives mp4. Any other name is refused
    // before anything is allocated.
    const QString lower = settings.path.toLower();
    const char* container = lower.endsWith(QLatin1String(".mp4")) ? "mp4"
        : lower.endsWith(QLatin1String(".avi"))                    ? "avi"
                                                                   : nullptr;
    if (!container)
        return std::unexpected(QStringLiteral("the file's name ends in neither .avi nor .mp4: ") + settings.path);
    // 4:2:0 pictures keep one colour sample per 2x2 block of pixels, so sides of odd length are
    // refused here.
    if (settings.size.width() < 16 || settings.size.height() < 16 || settings.size.width() % 2
        || settings.size.height() % 2 || settings.rate <= 0 || settings.keyFrameInterval < 1)
        return std::unexpected(QStringLiteral("the recording's size, rate or key frames are not usable"));
    // From here on, each early return destroys the writer and, with it, the parts of Handles made
    // so far.
    std::unique_ptr<CodecWriter> writer(new CodecWriter);
    writer->m = std::make_unique<Handles>();
    Handles& h = *writer->m;
    h.settings = settings;

    // The "file:" prefix makes libavformat read the whole path as a local file, even when it holds
    // a colon that would otherwise be taken for a protocol name.
    const QByteArray target = QByteArrayLiteral("file:") + QFile::encodeName(settings.path);
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, container, target.constData()) < 0 || !raw)
        return std::unexpected(QStringLiteral("the %1 writer is missing").arg(QLatin1String(container)));
    h.file.reset(raw);

    const bool hevc = settings.codec == CourseCodec::Hevc;
    const char* name = hevc ? "libx265" : "libx264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return std::unexpected(QStringLiteral("the %1 encoder is missing").arg(QLatin1String(name)));
    h.encoder.reset(avcodec_alloc_context3(codec));
    if (!h.encoder)
        return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
    AVCodecContext& e = *h.encoder;
    e.width = settings.size.width();
    e.height = settings.size.height();
    e.pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per frame: at rate 30, pts 45 falls at 1.5 s.
    e.time_base = {1, settings.rate};
    e.framerate = {settings.rate, 1};
    // With the minimum interval equal to the maximum and scene cuts off, an interval of 60 gives
    // key frames at frames 0, 60, 120 and nowhere else.
    e.gop_size = settings.keyFrameInterval;
    e.keyint_min = settings.keyFrameInterval;
    // B-frames make the encoder hold pictures back, so packets lag the writes. That is why send
    // stops on EAGAIN and why finish must flush.
    e.max_b_frames = 2;
    // One thread: the same seed gives the same bytes on every machine.
    e.thread_count = 1;
    // Containers such as mp4 want the codec's headers once, in the file header. The flag must be
    // set before avcodec_open2 reads it.
    if (h.file->oformat->flags & AVFMT_GLOBALHEADER)
        e.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e.priv_data, "preset", "veryfast", 0);
    av_opt_set_double(e.priv_data, "crf", settings.quality, 0);
    // Key frames where the interval says, none at changes of scene.
    if (hevc)
        av_opt_set(e.priv_data, "x265-params", "log-level=none:scenecut=0:open-gop=0", 0);
    else
        av_opt_set(e.priv_data, "x264-params", "scenecut=0", 0);
    if (const int error = avcodec_open2(&e, codec, nullptr); error < 0)
        return std::unexpected(QStringLiteral("the %1 encoder refuses the settings: ").arg(QLatin1String(name))
                               + FfmpegErrorText(error));

    // The stream is made after the encoder is opened, so the parameters copied into it carry the
    // encoder's headers.
    h.stream = avformat_new_stream(h.file.get(), nullptr);
    if (!h.stream || avcodec_parameters_from_context(h.stream->codecpar, &e) < 0)
        return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
    // A request only: avformat_write_header may choose another time base, which is why send
    // rescales each packet.
    h.stream->time_base = e.time_base;
    h.stream->avg_frame_rate = e.framerate;
    // hvc1 replaces the mp4 muxer's default hev1 tag for HEVC.
    if (hevc && QLatin1String(container) == QLatin1String("mp4"))
        h.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');

    // Both sides have the same size, so only the pixel form changes. Format_RGB32 lies in memory
    // as B, G, R, A bytes on little-endian machines.
    h.scaler.reset(sws_getContext(e.width, e.height, AV_PIX_FMT_BGRA, e.width, e.height, AV_PIX_FMT_YUV420P,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
    h.picture.reset(av_frame_alloc());
    h.packet.reset(av_packet_alloc());
    if (!h.scaler || !h.picture || !h.packet)
        return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
    h.picture->format = e.pix_fmt;
    h.picture->width = e.width;
    h.picture->height = e.height;
    if (const int error = av_frame_get_buffer(h.picture.get(), 0); error < 0)
        return std::unexpected(FfmpegErrorText(error));

    // The file is created only after every encoder step has worked, so a refused setting leaves
    // nothing on disk.
    if (const int error = avio_open(&h.file->pb, target.constData(), AVIO_FLAG_WRITE); error < 0)
        return std::unexpected(FfmpegErrorText(error) + QStringLiteral(": ") + settings.path);
    if (const int error = avformat_write_header(h.file.get(), nullptr); error < 0)
        return std::unexpected(FfmpegErrorText(error) + QStringLiteral(": ") + settings.path);
    return writer;
}

std::expected<void, QString> CodecWriter::write(const QImage& picture)
{
    Handles& h = *m;
    if (picture.size() != h.settings.size || picture.format() != QImage::Format_RGB32)
        return std::unexpected(QStringLiteral("a picture of another size or form"));
    // The encoder may still hold the last picture's buffers. If so, this gives the frame fresh
    // ones, so that picture is not overwritten.
    if (const int error = av_frame_make_writable(h.picture.get()); error < 0)
        return std::unexpected(FfmpegErrorText(error));
    const uint8_t* source[] = {picture.constBits()};
    const int stride[] = {static_cast<int>(picture.bytesPerLine())};
    sws_scale(h.scaler.get(), source, stride, 0, picture.height(), h.picture->data, h.picture->linesize);
    // A picture refused by the size check uses no number; one refused by avcodec_send_frame has
    // already used its number.
    h.picture->pts = h.next++;
    if (const int error = avcodec_send_frame(h.encoder.get(), h.picture.get()); error < 0)
        return std::unexpected(FfmpegErrorText(error));
    return send(false);
}

std::expected<void, QString> CodecWriter::send(bool last)
{
    Handles& h = *m;
    while (true) {
        const int status = avcodec_receive_packet(h.encoder.get(), h.packet.get());
        // EAGAIN means the encoder needs more pictures, which is normal. EOF counts as the end
        // only after finish's flush; before that it is an error.
        if (status == AVERROR(EAGAIN) || (last && status == AVERROR_EOF))
            return {};
        if (status < 0)
            return std::unexpected(FfmpegErrorText(status));
        av_packet_rescale_ts(h.packet.get(), h.encoder->time_base, h.stream->time_base);
        h.packet->stream_index = h.stream->index;
        // av_interleaved_write_frame takes the packet's data and resets the packet, which lets the
        // same packet be reused on the next pass.
        const int error = av_interleaved_write_frame(h.file.get(), h.packet.get());
        if (error < 0)
            return std::unexpected(FfmpegErrorText(error) + QStringLiteral(": ") + h.settings.path);
    }
}

std::expected<void, QString> CodecWriter::finish()
{
    Handles& h = *m;
    // A null frame puts the encoder into draining: send(true) then takes the held-back packets out
    // until EOF. The trailer writes the file's index, which an mp4 needs before it can be read.
    if (const int error = avcodec_send_frame(h.encoder.get(), nullptr); error < 0)
        return std::unexpected(FfmpegErrorText(error));
    if (auto sent = send(true); !sent)
        return sent;
    if (const int error = av_write_trailer(h.file.get()); error < 0)
        return std::unexpected(FfmpegErrorText(error) + QStringLiteral(": ") + h.settings.path);
    return {};
}
