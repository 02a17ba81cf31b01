#include "vision/rampwatch.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <chrono>
#include <utility>

namespace {

constexpr std::int64_t longestGapUs = 1000000;

std::pair<AVPixelFormat, int> plainFormat(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return {AV_PIX_FMT_YUV420P, 1};
    case AV_PIX_FMT_YUVJ422P: return {AV_PIX_FMT_YUV422P, 1};
    case AV_PIX_FMT_YUVJ444P: return {AV_PIX_FMT_YUV444P, 1};
    case AV_PIX_FMT_YUVJ440P: return {AV_PIX_FMT_YUV440P, 1};
    case AV_PIX_FMT_YUVJ411P: return {AV_PIX_FMT_YUV411P, 1};
    default: return {format, 0};
    }
}

} // namespace

struct TriggerPictures::State {
    QSize pictureSize;
    int shift = 0;
    QRect watched; // full-size pixels
    QRect reduced;
    CodecContextPtr jpegDecoder;
    int jpegReduction = 0;
    FramePtr decoded;
    SwsContextPtr converter;
    int convertsFullRange = -1;
    std::vector<std::uint8_t> out; // the watched part reduced, blue green red

    bool openJpeg()
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        if (!codec)
            return false;
        jpegDecoder.reset(avcodec_alloc_context3(codec));
        if (!jpegDecoder)
            return false;
        // Decoded small: the reduced picture comes straight out of the
        // transform, at a fraction of the work of a whole one.
        jpegReduction = std::min(shift, int(codec->max_lowres));
        jpegDecoder->lowres = jpegReduction;
        jpegDecoder->thread_count = 1;
        if (avcodec_open2(jpegDecoder.get(), codec, nullptr) < 0) {
            jpegDecoder.reset();
            return false;
        }
        decoded.reset(av_frame_alloc());
        return decoded != nullptr;
    }

    // The watched part of `picture` (already reduced by 2^reduction),
    // reduced the rest of the way and turned into blue, green and red.
    std::optional<RampTrigger::Picture> cut(const AVFrame& picture, int reduction)
    {
        const auto format = static_cast<AVPixelFormat>(picture.format);
        const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
        const int step = 1 << reduction;
        const int x = watched.x() / step, y = watched.y() / step;
        const int width = watched.width() / step, height = watched.height() / step;
        if (!description || (description->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM))
            || x + width > picture.width || y + height > picture.height || width < 1 || height < 1)
            return std::nullopt;
        // The watched part's first pixel in every plane: as many bytes in as
        // a row of x pixels takes there. Its corners lie on even pixels, so
        // chroma planes and packed pairs start on whole samples.
        const std::uint8_t* planes[4] = {};
        for (int p = 0; p < 4 && picture.data[p]; ++p) {
            const bool chroma = (p == 1 || p == 2) && !(description->flags & AV_PIX_FMT_FLAG_RGB);
            const int row = chroma ? y >> description->log2_chroma_h : y;
            const int bytesIn = x > 0 ? av_image_get_linesize(format, x, p) : 0;
            if (bytesIn < 0)
                return std::nullopt;
            planes[p] = picture.data[p] + std::ptrdiff_t(row) * picture.linesize[p] + bytesIn;
        }
        const int outWidth = reduced.width(), outHeight = reduced.height();
        // JPEG pictures use the whole range of values: told as such, not by
        // the old pixel format names the scaler warns about.
        const auto [source, fullRange] = plainFormat(format);
        SwsContext* const before = converter.get();
        converter.reset(sws_getCachedContext(converter.release(), width, height, source, outWidth, outHeight,
                                             AV_PIX_FMT_BGR24, SWS_AREA, nullptr, nullptr, nullptr));
        if (!converter)
            return std::nullopt;
        if (converter.get() != before || fullRange != convertsFullRange) {
            const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
            sws_setColorspaceDetails(converter.get(), coefficients, fullRange, coefficients, 1, 0, 1 << 16, 1 << 16);
            convertsFullRange = fullRange;
        }
        const int outLine = (outWidth * 3 + 31) / 32 * 32;
        // The scaler's fast paths write up to a row's worth past the last one.
        out.resize(std::size_t(outLine) * (outHeight + 1));
        std::uint8_t* target[4] = {out.data(), nullptr, nullptr, nullptr};
        const int targetLine[4] = {outLine, 0, 0, 0};
        if (sws_scale(converter.get(), planes, picture.linesize, 0, height, target, targetLine) != outHeight)
            return std::nullopt;
        return RampTrigger::Picture{out.data(), outWidth, outHeight, outLine};
    }

    std::optional<RampTrigger::Picture> fromJpeg(const AVPacket& packet)
    {
        if (!jpegDecoder && !openJpeg())
            return std::nullopt;
        if (avcodec_send_packet(jpegDecoder.get(), &packet) < 0)
            return std::nullopt;
        av_frame_unref(decoded.get());
        if (avcodec_receive_frame(jpegDecoder.get(), decoded.get()) < 0)
            return std::nullopt;
        return cut(*decoded, jpegReduction);
    }
};

TriggerPictures::TriggerPictures(const RampTrigger& trigger) : m(std::make_unique<State>())
{
    m->pictureSize = trigger.pictureSize();
    m->shift = trigger.shift();
    m->watched = trigger.watchedRect();
    m->reduced = trigger.reducedRect();
}

TriggerPictures::~TriggerPictures() = default;

std::optional<RampTrigger::Picture> TriggerPictures::reduce(const CapturedFrame& frame)
{
    // A picture of another size would put the ramp elsewhere: the camera
    // was set to another resolution after the trigger was made.
    if (frame.jpeg && QSize(frame.width, frame.height) == m->pictureSize)
        return m->fromJpeg(*frame.jpeg);
    if (frame.picture && QSize(frame.picture->width, frame.picture->height) == m->pictureSize)
        return m->cut(*frame.picture, 0);
    return std::nullopt;
}

RampWatch::RampWatch(RampTrigger trigger)
    : trigger_(std::move(trigger))
    , pictures_(trigger_)
    , thread_([this](std::stop_token stop) { run(stop); })
{
}

RampWatch::~RampWatch()
{
    thread_.request_stop();
    wake_.notify_all();
    thread_.join();
}

void RampWatch::offer(const CapturedFrame& frame)
{
    CapturedFrame shared;
    shared.timeUs = frame.timeUs;
    shared.width = frame.width;
    shared.height = frame.height;
    if (frame.jpeg)
        shared.jpeg.reset(av_packet_clone(frame.jpeg.get()));
    else if (frame.picture)
        shared.picture = ShareFrame(frame.picture.get());
    if (!shared.jpeg && !shared.picture)
        return;
    {
        std::lock_guard lock(mutex_);
        if (waiting_)
            ++figures_.skipped;
        waiting_ = std::move(shared);
    }
    wake_.notify_one();
}

void RampWatch::setListener(Listener listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

void RampWatch::relearn()
{
    std::lock_guard lock(mutex_);
    relearn_ = true;
}

RampWatch::Figures RampWatch::figures() const
{
    std::lock_guard lock(mutex_);
    return figures_;
}

void RampWatch::run(std::stop_token stop)
{
    bool learned = false;
    std::optional<std::int64_t> lastTimeUs;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, stop, [&] { return waiting_.has_value(); });
        if (stop.stop_requested())
            return;
        CapturedFrame frame = std::move(*waiting_);
        waiting_.reset();
        // A camera started again counts its time afresh, and after a gap
        // the light and the boats are not what they were: the lake is
        // learned anew.
        const bool timeBroken = lastTimeUs && (frame.timeUs <= *lastTimeUs || frame.timeUs - *lastTimeUs > longestGapUs);
        if (std::exchange(relearn_, false) || timeBroken)
            trigger_.forget();
        lastTimeUs = frame.timeUs;
        const Listener listener = listener_;
        lock.unlock();

        const auto began = std::chrono::steady_clock::now();
        const auto picture = pictures_.reduce(frame);
        std::optional<RampFiring> firing;
        if (picture)
            firing = trigger_.look(*picture, frame.timeUs);
        const bool nowLearned = trigger_.learned();
        const std::int64_t timeUs = frame.timeUs;
        frame = {}; // the camera's buffers go back before the lock is taken again
        const double busy = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (listener && nowLearned != learned)
            listener(nowLearned ? News::Learned : News::Learning, timeUs);
        learned = nowLearned;
        if (listener && firing)
            listener(News::Fired, firing->timeUs);

        lock.lock();
        ++(picture ? figures_.looked : figures_.unreadable);
        figures_.busySeconds += busy;
    }
}
