/*
 * Opens a sound input through FFmpeg's device layer and reads it on a thread of its own until the
 * SoundSource is destroyed. start does all the opening and checking on the caller's thread, so
 * every failure comes back as a reason. The input must deliver 16-bit little-endian samples at
 * exactly the asked rate and channel count. Only an input that passes is released to the thread,
 * where run takes ownership of it again. Each packet becomes a SoundBlock stamped on the steady
 * clock, and a lavfi test source is held back to real time.
 */
#include "capture/soundsource.h"

#include "capture/ffmpegerror.h"
#include "capture/libavdevices.h"
#include "video/ffmpeghandles.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <chrono>

// The count starts at steady_clock's epoch, not at wall time, so only differences between two of
// these values mean anything.
int64_t SoundSource::SteadyNowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::expected<std::unique_ptr<SoundSource>, QString> SoundSource::start(const QByteArray& deviceFormat,
                                                                       const QByteArray& url,
                                                                       const AudioFormat& format, Sink sink,
                                                                       Ended ended)
{
    // Only mono or stereo at a positive rate is accepted, and this is checked before any device is
    // touched.
    if (format.sampleRate <= 0 || (format.channels != 1 && format.channels != 2))
        return std::unexpected(QStringLiteral("the sound format is not usable"));
    RegisterLibavDevices();
    const AVInputFormat* layer = av_find_input_format(deviceFormat.constData());
    if (!layer)
        return std::unexpected(QStringLiteral("FFmpeg has no %1 device layer").arg(QString::fromLatin1(deviceFormat)));

    // A test source is told the format by its filter graph; a sound card by
    // the device layer's options (ALSA's "plug" devices convert to them).
    QByteArray source = url;
    AVDictionary* options = nullptr;
    // For example, a url of "sine" at 48000 Hz mono becomes
    // "sine,aformat=sample_fmts=s16:sample_rates=48000:channel_layouts=mono".
    if (deviceFormat == "lavfi") {
        source += ",aformat=sample_fmts=s16:sample_rates=" + QByteArray::number(format.sampleRate)
            + ":channel_layouts=" + (format.channels == 1 ? "mono" : "stereo");
    } else {
        av_dict_set_int(&options, "sample_rate", format.sampleRate, 0);
        av_dict_set_int(&options, "channels", format.channels, 0);
    }
    // The source exists before its thread does, so the thread can be handed its pointer; the
    // unique_ptr still owns it.
    std::unique_ptr<SoundSource> sound(new SoundSource);
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        av_dict_free(&options);
        return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
    }
    // avformat_open_input frees the context itself when it fails, so nothing else has to be
    // released on that path. The options are freed either way.
    const int opened = avformat_open_input(&context, source.constData(), layer, &options);
    av_dict_free(&options);
    if (opened < 0)
        return std::unexpected(FfmpegErrorText(opened));
    // From here on, every early return closes the input through the FormatContextPtr.
    FormatContextPtr input(context);
    if (avformat_find_stream_info(input.get(), nullptr) < 0 || input->nb_streams < 1)
        return std::unexpected(QStringLiteral("the sound input delivers no sound"));
    const AVCodecParameters* sound16 = input->streams[0]->codecpar;
    // The match must be exact: a card that opens at another rate or channel count is refused, not
    // resampled.
    if (sound16->codec_type != AVMEDIA_TYPE_AUDIO || sound16->codec_id != AV_CODEC_ID_PCM_S16LE
        || sound16->sample_rate != format.sampleRate || sound16->ch_layout.nb_channels != format.channels)
        return std::unexpected(QStringLiteral("the sound input cannot give %1 Hz, %2 channel(s)")
                                   .arg(format.sampleRate)
                                   .arg(format.channels));
    // Only a test source needs pacing; a card delivers samples at its own rate.
    const bool paced = deviceFormat == "lavfi";
    // The context leaves input's ownership so that run can own it. The thread starts at once, so
    // the sink may be called before start returns.
    sound->thread_ = std::jthread([s = sound.get(), raw = input.release(), sink = std::move(sink),
                                   ended = std::move(ended), paced](std::stop_token stop) {
        s->run(stop, raw, sink, ended, paced);
    });
    return sound;
}

SoundSource::~SoundSource()
{
    // Asking for a stop makes the interrupt callback abort a read that is waiting. run then
    // returns without telling ended, and the join means no block reaches the sink after the
    // destructor has returned.
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void SoundSource::run(std::stop_token stop, AVFormatContext* context, const Sink& sink, const Ended& ended,
                      bool paced)
{
    FormatContextPtr input(context);
    // The token points at stop, which lives in this frame; the input is closed when run returns,
    // so the callback never outlives it.
    input->interrupt_callback = {
        [](void* token) { return static_cast<const std::stop_token*>(token)->stop_requested() ? 1 : 0; }, &stop};
    const AVStream* stream = input->streams[0];
    const auto began = std::chrono::steady_clock::now();
    // These are the bytes of one sample per channel: 2 for mono, 4 for stereo.
    const int bytesPerSample = 2 * stream->codecpar->ch_layout.nb_channels;
    const int64_t rate = stream->codecpar->sample_rate;
    int64_t firstUs = AV_NOPTS_VALUE;
    PacketPtr packet(av_packet_alloc());
    while (packet && !stop.stop_requested()) {
        if (const int read = av_read_frame(input.get(), packet.get()); read < 0) {
            // A read that fails because a stop was asked comes from the destructor and is not
            // reported.
            if (!stop.stop_requested() && ended)
                ended(QStringLiteral("the sound input could not be read: %1").arg(FfmpegErrorText(read)));
            return;
        }
        if (packet->stream_index == 0 && packet->size > 0) {
            if (paced && packet->pts != AV_NOPTS_VALUE) {
                // A test source runs ahead of the clock: each block is let
                // go when its last sample would have been heard.
                const int64_t startUs = av_rescale_q(packet->pts, stream->time_base, {1, 1000000});
                // Worked example: at 48000 Hz stereo, a 4096-byte packet holds 1024 samples (21333
                // µs). The first packet is released at began + 21333 µs; a packet whose pts is
                // 1024 samples later is released at began + 42666 µs.
                const int64_t samples = packet->size / bytesPerSample;
                if (firstUs == AV_NOPTS_VALUE)
                    firstUs = startUs;
                std::this_thread::sleep_until(
                    began + std::chrono::microseconds(startUs - firstUs + samples * 1000000 / rate));
            }
            // The block is stamped after any pacing, so a paced block reads as arriving when its
            // last sample would have been heard.
            sink({SteadyNowUs(), QByteArray(reinterpret_cast<const char*>(packet->data), packet->size)});
        }
        // The packet is emptied so the next av_read_frame can reuse it.
        av_packet_unref(packet.get());
    }
}
