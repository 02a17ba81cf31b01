/*
 * Reads a camera or test source through an FFmpeg device layer on a thread of its own. start()
 * opens the device with the requested size, rate, pixel format and input under a five-second
 * deadline, and starts run() only once stream 0 proves to be video. run() passes JPEG packets on
 * as they came, decodes other codecs, and hands each picture to the sink until stop() sets the
 * thread's stop token.
 */
#include "capture/libavsource.h"

#include "capture/camerafaults.h"
#include "capture/ffmpegerror.h"
#include "capture/libavdevices.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <chrono>

namespace {

// How long a camera may take to open and send its first picture.
constexpr int openSeconds = 5;

// FFmpeg's name for a Video4Linux2 pixel format, as its device layer takes
// it in "input_format".
QByteArray InputFormatName(const QString& pixelFormat)
{
    static const std::pair<const char*, const char*> names[] = {
        {"MJPG", "mjpeg"}, {"JPEG", "mjpeg"}, {"YUYV", "yuyv422"}, {"UYVY", "uyvy422"},
        {"NV12", "nv12"},  {"YU12", "yuv420p"}, {"RGB3", "rgb24"}, {"BGR3", "bgr24"},
        {"GREY", "gray"},  {"H264", "h264"},
    };
    for (const auto& [fourcc, name] : names)
        if (pixelFormat == QLatin1String(fourcc))
            return name;
    // An unknown code gives an empty name, and start() then leaves input_format to the device
    // layer.
    return {};
}

} // namespace

LibavSource::LibavSource(QByteArray deviceFormat, QByteArray url, QList<Format> formats, QStringList inputs)
    : deviceFormat_(std::move(deviceFormat)), url_(std::move(url)), formats_(std::move(formats)),
      inputs_(std::move(inputs))
{
}

LibavSource::~LibavSource()
{
    stop();
}

std::expected<void, QString> LibavSource::start(const Format& format, int rate, int input, Sink sink, Ended ended)
{
    // A repeated start() ends the running thread first, so one source never has two readers of the
    // device.
    stop();
    RegisterLibavDevices();
    const AVInputFormat* layer = av_find_input_format(deviceFormat_.constData());
    if (!layer)
        return std::unexpected(QStringLiteral("FFmpeg has no %1 device layer").arg(QString::fromLatin1(deviceFormat_)));

    AVDictionary* options = nullptr;
    // A test source is described by url_ alone, so no device option is set for lavfi.
    if (deviceFormat_ != "lavfi") {
        if (format.size.isValid())
            av_dict_set(&options, "video_size",
                        QByteArray::number(format.size.width()) + 'x' + QByteArray::number(format.size.height()), 0);
        if (rate > 0)
            av_dict_set(&options, "framerate", QByteArray::number(rate).constData(), 0);
        if (const QByteArray name = InputFormatName(format.pixelFormat); !name.isEmpty())
            av_dict_set(&options, "input_format", name.constData(), 0);
        if (input > 0)
            av_dict_set_int(&options, "channel", input, 0);
    }
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        av_dict_free(&options);
        return std::unexpected(QStringLiteral("out of memory"));
    }
    // Reads that would wait answer "again" instead; opening gives up after
    // a few seconds of a camera that sends nothing.
    context->flags |= AVFMT_FLAG_NONBLOCK;
    auto giveUpAt = std::chrono::steady_clock::now() + std::chrono::seconds(openSeconds);
    context->interrupt_callback = {[](void* at) {
                                       const auto deadline = *static_cast<std::chrono::steady_clock::time_point*>(at);
                                       return std::chrono::steady_clock::now() > deadline ? 1 : 0;
                                   },
                                   &giveUpAt};
    // On failure avformat_open_input frees the context itself, so only the options are left to
    // free.
    const int opened = avformat_open_input(&context, url_.constData(), layer, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::unexpected(FfmpegErrorText(opened));
    // run() reads stream 0 alone, so that stream has to be video.
    if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams < 1
        || context->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        avformat_close_input(&context);
        return std::unexpected(QStringLiteral("the camera delivers no pictures"));
    }
    // giveUpAt lives only while start() runs, so the callback that reads it must not outlast this
    // function.
    context->interrupt_callback = {}; // the camera's thread sets its own
    ended_ = false;
    thread_ = std::jthread([this, context, sink = std::move(sink), ended = std::move(ended)](std::stop_token stop) {
        run(stop, context, sink, ended);
    });
    return {};
}

void LibavSource::run(std::stop_token stop, AVFormatContext* context, const Sink& sink, const Ended& ended)
{
    // input takes charge of the context for the rest of the thread.
    FormatContextPtr input(context);
    // The stop token as interrupt lets stop() break into any FFmpeg call that would otherwise wait
    // for the camera.
    input->interrupt_callback = {
        [](void* token) { return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0; }, &stop};
    // ended_ is set before the callback runs, so running() already answers false inside it.
    const auto end = [&](const QString& reason) {
        ended_ = true;
        if (ended)
            ended(reason);
    };
    const AVStream* stream = input->streams[0];
    const bool jpeg = stream->codecpar->codec_id == AV_CODEC_ID_MJPEG;
    CodecContextPtr decoder;
    if (!jpeg) {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (codec)
            decoder.reset(avcodec_alloc_context3(codec));
        if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0
            || avcodec_open2(decoder.get(), codec, nullptr) < 0)
            return end(QStringLiteral("the camera's pictures cannot be decoded"));
    }
    // Test sources produce pictures as fast as they are read, so pacing holds each back to its
    // timestamp: at 25 frames a second, the fourth picture after the first (160000 us later) is
    // let go 160 ms after began.
    const bool paced = deviceFormat_ == "lavfi";
    const auto began = std::chrono::steady_clock::now();
    int64_t firstUs = AV_NOPTS_VALUE;

    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return end(FfmpegErrorText(AVERROR(ENOMEM)));
    while (!stop.stop_requested()) {
        const int read = av_read_frame(input.get(), packet.get());
        // Nonblocking reads answer EAGAIN when the device has nothing yet; a 4 ms pause keeps the
        // loop from spinning while it still checks the stop token.
        if (read == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            continue;
        }
        if (read < 0) {
            // A read broken off by stop() is no camera fault, so no reason is reported then.
            if (!stop.stop_requested())
                end(CameraReadFailedReason(read));
            return;
        }
        if (packet->stream_index != 0) {
            av_packet_unref(packet.get());
            continue;
        }
        // A packet without a presentation time falls back to its decoding time, and times are
        // turned into microseconds.
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t timeUs = av_rescale_q(pts, stream->time_base, {1, 1000000});
        if (firstUs == AV_NOPTS_VALUE)
            firstUs = timeUs;
        if (paced)
            std::this_thread::sleep_until(began + std::chrono::microseconds(timeUs - firstUs));
        CapturedFrame frame;
        frame.timeUs = timeUs;
        if (jpeg) {
            frame.jpeg.reset(av_packet_clone(packet.get()));
            frame.width = stream->codecpar->width;
            frame.height = stream->codecpar->height;
            if (frame.jpeg)
                sink(std::move(frame));
        } else if (avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
            FramePtr picture(av_frame_alloc());
            while (picture && avcodec_receive_frame(decoder.get(), picture.get()) >= 0) {
                CapturedFrame decoded;
                decoded.timeUs = timeUs;
                decoded.picture = std::move(picture);
                sink(std::move(decoded));
                picture.reset(av_frame_alloc());
            }
        }
        av_packet_unref(packet.get());
    }
}

void LibavSource::stop()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}
