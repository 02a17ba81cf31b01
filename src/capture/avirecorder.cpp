/*
 * Writes an MJPEG AVI file, with optional PCM sound, on a thread of its own. start() checks the
 * settings and opens the file through the Writer, and the constructor then starts run() on the
 * jthread. submit(), submitPreroll() and submitSound() queue their data under mutex_ and wake the
 * writer. run() takes one picture at a time, puts it in the slot for its time since the file's
 * first picture, and then writes the sound heard up to the end of that slot. end() ends the
 * recording from the writer's thread when the time limit is reached or a write is refused; stop()
 * joins the thread and closes the file, only once.
 */
#include "capture/avirecorder.h"

#include "capture/ffmpegerror.h"
#include "capture/mjpegencoder.h"
#include "capture/soundtrack.h"

#include <QFile>

#include <chrono>
#include <cmath>

namespace {

// A steady clock, so timeMs_ is not affected when the wall clock is changed.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// The file, its encoder and where the recording stands; touched only by the
// writer's thread once the recording runs.
struct AviRecorder::Writer {
    Settings settings;
    OutputContextPtr file;
    AVStream* stream = nullptr;
    AVStream* soundStream = nullptr;
    std::unique_ptr<SoundTrack> sound;
    std::unique_ptr<MjpegEncoder> encoder;
    bool started = false;
    // The camera time of the picture in slot 0; all slots count from it.
    int64_t firstTimeUs = 0;
    // Stays -1 until a picture is written; every later picture must land in a slot above it.
    int64_t lastSlot = -1;
    int64_t liveFirstSlot = -1; // the first slot after the pre-roll, once known
    int64_t startMs = 0;
    int64_t cutAt = -1; // where the last whole frame ends, after a refused write

    std::expected<void, QString> open()
    {
        AVFormatContext* raw = nullptr;
        // The "file:" prefix makes FFmpeg treat the whole path as a plain file, even when it
        // contains a colon.
        const QByteArray target = QByteArrayLiteral("file:") + QFile::encodeName(settings.path);
        if (avformat_alloc_output_context2(&raw, nullptr, "avi", target.constData()) < 0 || !raw)
            return std::unexpected(QStringLiteral("the AVI writer is missing"));
        file.reset(raw);
        // Every frame reaches the system as soon as it is written, so a
        // recording cut short keeps all its whole frames.
        file->flags |= AVFMT_FLAG_FLUSH_PACKETS;

        auto opened = MjpegEncoder::open({settings.width, settings.height, settings.rate, settings.jpegQuality});
        if (!opened)
            return std::unexpected(opened.error());
        encoder = std::move(*opened);

        stream = avformat_new_stream(file.get(), nullptr);
        if (!stream)
            return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
        // With a time base of 1/rate, a picture's pts equals its slot number.
        stream->time_base = {1, settings.rate};
        stream->avg_frame_rate = {settings.rate, 1};
        encoder->describe(*stream->codecpar);
        stream->codecpar->codec_tag = MKTAG('M', 'J', 'P', 'G');

        // The sound stream must be added before the header is written, because the header fixes
        // the streams.
        if (settings.sound.sampleRate > 0) {
            if (auto added = addSoundStream(); !added)
                return added;
        }

        if (const int e = avio_open(&file->pb, target.constData(), AVIO_FLAG_WRITE); e < 0)
            return std::unexpected(FfmpegErrorText(e));
        if (const int e = avformat_write_header(file.get(), nullptr); e < 0)
            return std::unexpected(FfmpegErrorText(e));
        return {};
    }

    // PCM sound beside the pictures: 8-bit unsigned or 16-bit signed.
    std::expected<void, QString> addSoundStream()
    {
        const AudioFormat& format = settings.sound;
        if ((format.bits != 8 && format.bits != 16) || (format.channels != 1 && format.channels != 2))
            return std::unexpected(QStringLiteral("the sound format is not usable"));
        soundStream = avformat_new_stream(file.get(), nullptr);
        if (!soundStream)
            return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
        AVCodecParameters& p = *soundStream->codecpar;
        p.codec_type = AVMEDIA_TYPE_AUDIO;
        p.codec_id = format.bits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
        p.sample_rate = format.sampleRate;
        av_channel_layout_default(&p.ch_layout, format.channels);
        p.bits_per_coded_sample = format.bits;
        // For example, 16-bit stereo gives 4 bytes per sample frame; at 48000 Hz that is a bit
        // rate of 48000 × 4 × 8 = 1,536,000.
        p.block_align = format.channels * format.bits / 8;
        p.bit_rate = int64_t{format.sampleRate} * p.block_align * 8;
        // A time base of 1/sampleRate makes a sound packet's pts a count of samples.
        soundStream->time_base = {1, format.sampleRate};
        sound = std::make_unique<SoundTrack>(format);
        return {};
    }

    // Sound that came from the input, laid on the file's timeline.
    void hear(const std::deque<SoundBlock>& heard)
    {
        if (sound)
            for (const SoundBlock& block : heard)
                sound->add(block);
    }

    // Hands the file the sound heard up to the end of the last picture written.
    std::expected<void, QString> writeSound()
    {
        // Writes nothing until the sound has been placed on the timeline and at least one picture
        // is written.
        if (!sound || !sound->started() || lastSlot < 0)
            return {};
        const int64_t first = sound->samplesTaken();
        // For example, with lastSlot 29, rate 30 and 48000 Hz, this asks for the samples up to 30
        // × 48000 / 30 = 48000, which is exactly one second.
        const QByteArray bytes = sound->take((lastSlot + 1) * settings.sound.sampleRate / settings.rate);
        if (bytes.isEmpty())
            return {};
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), int(bytes.size())) < 0)
            return std::unexpected(FfmpegErrorText(AVERROR(ENOMEM)));
        std::copy(bytes.begin(), bytes.end(), packet->data);
        packet->stream_index = soundStream->index;
        // The pts is the count of samples written before this packet, so the packets follow each
        // other without gaps.
        packet->pts = packet->dts = first;
        packet->duration = sound->samplesTaken() - first;
        packet->flags |= AV_PKT_FLAG_KEY;
        return writePacket(*packet);
    }

    std::expected<void, QString> writePacket(AVPacket& packet)
    {
        // The file position before the write is where the last whole frame ends.
        const int64_t wholeFrames = avio_tell(file->pb);
        const int e = av_write_frame(file.get(), &packet);
        av_packet_unref(&packet);
        // av_write_frame can succeed while the I/O layer has still recorded an error, so both
        // results are checked.
        const int failed = e < 0 ? e : file->pb->error;
        if (failed < 0) {
            cutAt = wholeFrames;
            return std::unexpected(FfmpegErrorText(failed));
        }
        return {};
    }

    std::expected<void, QString> write(AVPacket& picture, int64_t slot)
    {
        picture.stream_index = 0;
        // Because the time base is 1/rate, this rescale leaves the slot number unchanged.
        picture.pts = picture.dts = av_rescale_q(slot, {1, settings.rate}, stream->time_base);
        picture.duration = av_rescale_q(1, {1, settings.rate}, stream->time_base);
        picture.flags |= AV_PKT_FLAG_KEY;
        // The AVI writer fills the slots between the last picture and this
        // one with empty chunks.
        return writePacket(picture);
    }

    QString finish()
    {
        if (!file)
            return {};
        int e = av_write_trailer(file.get());
        // Writes made by the trailer can fail inside the I/O context without av_write_trailer
        // reporting it.
        if (e >= 0 && file->pb->error < 0)
            e = file->pb->error;
        if (e >= 0)
            e = avio_closep(&file->pb);
        file.reset();
        // A frame the disk took only in part goes: the file ends with the
        // last whole frame.
        if (cutAt > 0)
            QFile::resize(settings.path, cutAt);
        return e < 0 ? FfmpegErrorText(e) : QString();
    }
};

std::expected<std::unique_ptr<AviRecorder>, QString> AviRecorder::start(const Settings& settings)
{
    // The quantiser must be 2 to 31, and a time limit of 0 means no limit.
    if (settings.width <= 0 || settings.height <= 0 || settings.rate <= 0 || settings.timeLimitSeconds < 0
        || settings.jpegQuality < 2 || settings.jpegQuality > 31)
        return std::unexpected(QStringLiteral("the recording's size, rate or time limit is not usable"));
    auto writer = std::make_unique<Writer>();
    writer->settings = settings;
    if (auto opened = writer->open(); !opened) {
        // The output context is released before the half-made file is removed.
        writer->file.reset();
        QFile::remove(settings.path);
        return std::unexpected(opened.error());
    }
    return std::unique_ptr<AviRecorder>(new AviRecorder(std::move(writer)));
}

AviRecorder::AviRecorder(std::unique_ptr<Writer> writer) : writer_(std::move(writer))
{
    // The jthread passes its stop token to run(); stop() uses that token to end the loop.
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

AviRecorder::~AviRecorder()
{
    stop();
}

void AviRecorder::setEndedHandler(std::function<void()> handler)
{
    std::lock_guard lock(mutex_);
    endedHandler_ = std::move(handler);
}

void AviRecorder::submit(CapturedFrame frame)
{
    {
        std::lock_guard lock(mutex_);
        // About a second of pictures may wait for the disk; beyond that the
        // picture is dropped rather than the camera held up.
        const size_t room = size_t(std::max(writer_->settings.rate, 8));
        if (stopped_ || ended_ || queue_.size() - prerollQueued_ >= room)
            return;
        // The first live picture sets the arrival time used to place the sound, and the pre-roll
        // length in slots: a first pre-roll picture at 0 µs and a first live one at 2,000,000 µs
        // at rate 30 give 60.
        if (!liveStarted_) {
            liveStarted_ = true;
            liveArrivalUs_ = SoundSource::SteadyNowUs();
            if (prerollFirstTimeUs_ >= 0)
                prerollFrames_ = std::llround(double(frame.timeUs - prerollFirstTimeUs_) * writer_->settings.rate / 1e6);
        }
        queue_.push_back(std::move(frame));
    }
    wake_.notify_one();
}

void AviRecorder::submitPreroll(std::vector<CapturedFrame> frames)
{
    {
        std::lock_guard lock(mutex_);
        // The pre-roll is accepted only once, before any live picture and into an empty queue; an
        // empty vector is ignored.
        if (stopped_ || ended_ || liveStarted_ || !queue_.empty() || frames.empty())
            return;
        prerollFirstTimeUs_ = frames.front().timeUs;
        prerollQueued_ = frames.size();
        for (CapturedFrame& frame : frames)
            queue_.push_back(std::move(frame));
    }
    wake_.notify_one();
}

void AviRecorder::submitSound(SoundBlock block)
{
    // writer_->sound is set only while the file is opened, so it is read here without the lock.
    if (!writer_->sound)
        return;
    {
        std::lock_guard lock(mutex_);
        if (stopped_ || ended_)
            return;
        soundQueue_.push_back(std::move(block));
        // Before the first frame only the last moments can be needed.
        if (!liveStarted_ && soundQueue_.size() > 64)
            soundQueue_.pop_front();
    }
    wake_.notify_one();
}

void AviRecorder::run(std::stop_token stop)
{
    Writer& w = *writer_;
    // For example, 10 seconds at rate 30 gives 300 slots; 0 gives no limit.
    const int64_t limitSlots = int64_t{w.settings.timeLimitSeconds} * w.settings.rate;
    for (;;) {
        CapturedFrame frame;
        bool live = false; // taken after the pre-roll
        std::deque<SoundBlock> heard;
        {
            std::unique_lock lock(mutex_);
            // A stop request also ends the wait; if nothing is queued at that point, the loop
            // below exits.
            wake_.wait(lock, stop, [&] { return !queue_.empty() || (soundPlaced_ && !soundQueue_.empty()); });
            // Sound is only taken once it has been placed; until then it stays queued, trimmed by
            // submitSound().
            if (soundPlaced_)
                heard.swap(soundQueue_);
            if (queue_.empty() && heard.empty())
                break;
            if (!queue_.empty()) {
                frame = std::move(queue_.front());
                queue_.pop_front();
                // The first prerollQueued_ pictures taken from the queue are pre-roll; every
                // picture after them is live.
                if (prerollQueued_ > 0)
                    --prerollQueued_;
                else
                    live = true;
            }
        }
        // After end(), the queues are cleared and new data is refused, so the loop only waits for
        // stop().
        if (ended_)
            continue;
        w.hear(heard);
        // A default frame with no picture means only sound woke the writer, so only sound is
        // written.
        if (!frame.jpeg && !frame.picture) {
            if (auto written = writeSound(); !written)
                end(written.error());
            continue;
        }
        if (!w.started) {
            w.started = true;
            w.firstTimeUs = frame.timeUs;
            w.startMs = NowMs();
        }
        // For example, at rate 30 a picture 1,034,000 µs after the first lands in slot
        // round(31.02) = 31.
        const int64_t slot = std::llround(double(frame.timeUs - w.firstTimeUs) * w.settings.rate / 1e6);
        if (live && w.liveFirstSlot < 0) {
            w.liveFirstSlot = slot;
            if (w.sound) {
                // The file's first frame began liveFirstSlot slots before
                // the first live picture came.
                std::lock_guard lock(mutex_);
                // The file's first frame began slot/rate seconds before the first live picture
                // arrived: slot 60 at rate 30 puts it 2,000,000 µs earlier.
                w.sound->setStart(liveArrivalUs_ - slot * 1000000 / w.settings.rate);
                soundPlaced_ = true;
            }
        }
        std::expected<void, QString> written;
        // The limit counts from the first live slot: with liveFirstSlot 60 and a limit of 300,
        // slot 360 ends the recording.
        if (limitSlots > 0 && w.liveFirstSlot >= 0 && slot - w.liveFirstSlot >= limitSlots) {
            written = std::unexpected(QString()); // the time limit: ends without a failure
        } else if (slot <= w.lastSlot) {
            // A picture whose slot is already written is skipped.
            continue; // the camera sends more pictures than the rate asks for
        } else {
            if (frame.jpeg) {
                written = w.write(*frame.jpeg, slot);
            } else {
                auto packet = w.encoder->encode(*frame.picture);
                written = packet ? w.write(**packet, slot) : std::unexpected(packet.error());
            }
            if (written) {
                // The slots skipped in between count as dropped: going from lastSlot 10 to slot 13
                // adds 2.
                framesDropped_ += slot - w.lastSlot - 1;
                ++framesCaptured_;
                w.lastSlot = slot;
                // Writes the sound up to the end of the slot just written.
                written = writeSound();
            }
        }
        // Elapsed wall time since the first picture, not the length covered by the slots.
        timeMs_ = NowMs() - w.startMs;
        if (!written)
            end(written.error());
    }
    // Sound that came with the last pictures, up to their end.
    std::deque<SoundBlock> heard;
    {
        std::lock_guard lock(mutex_);
        if (soundPlaced_)
            heard.swap(soundQueue_);
    }
    if (!ended_) {
        w.hear(heard);
        if (auto written = writeSound(); !written)
            end(written.error());
    }
}

std::expected<void, QString> AviRecorder::writeSound()
{
    auto written = writer_->writeSound();
    // The sample count is updated even when the write failed.
    if (writer_->sound)
        samples_ = writer_->sound->samplesTaken();
    return written;
}

void AviRecorder::end(const QString& failure)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // An empty failure marks the time limit; failure() then reports no failure.
        failure_ = failure;
        ended_ = true;
        queue_.clear();
        soundQueue_.clear();
        prerollQueued_ = 0;
        // The handler is copied under the lock and called after releasing it, so it can call
        // failure() or statistics() without a deadlock.
        handler = endedHandler_;
    }
    if (handler)
        handler();
}

AviRecorder::Statistics AviRecorder::stop()
{
    {
        std::lock_guard lock(mutex_);
        // A second call returns the saved figures without doing anything more.
        if (stopped_)
            return final_;
        stopped_ = true;
    }
    // The wait on wake_ takes the stop token, so this request wakes the writer even when nothing
    // is queued.
    thread_.request_stop(); // wakes the writer, which writes what is queued and ends
    if (thread_.joinable())
        thread_.join();
    // The file is closed only after the join, so the Writer is never touched by two threads at
    // once.
    const QString closing = writer_->finish();
    std::lock_guard lock(mutex_);
    // A write failure recorded earlier takes precedence over a failure to close the file.
    if (failure_.isEmpty() && !closing.isEmpty())
        failure_ = closing;
    final_ = {framesCaptured_, framesDropped_, timeMs_, samples_};
    return final_;
}

AviRecorder::Statistics AviRecorder::statistics() const
{
    // Each figure is read atomically on its own, so while the writer runs the four figures may
    // come from different moments.
    return {framesCaptured_, framesDropped_, timeMs_, samples_};
}

QString AviRecorder::failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}
