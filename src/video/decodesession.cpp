#include "video/decodesession.h"

#include "video/displayrotation.h"
#include "video/recordingformat.h"

#include <QFile>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <climits>

namespace {

// Decoded pictures of a file are held to a size its bytes can account for: a
// damaged header that declares a vast picture must not take the machine's
// memory. Pictures up to 16.7 million pixels (an action camera's 5.3K, a
// 4K camera's pictures with room to spare) are always allowed: a short or
// still 4K recording compresses to very few bytes.
int64_t pixelLimit(int64_t fileSize)
{
    constexpr int64_t floor = int64_t{1} << 24;
    constexpr int64_t ceiling = INT_MAX;
    if (fileSize <= 0)
        return floor;
    return std::clamp(fileSize * 64, floor, ceiling);
}

} // namespace

DecodeSession::~DecodeSession() = default;

std::expected<std::unique_ptr<DecodeSession>, VideoError>
DecodeSession::open(const QString& path, std::shared_ptr<const FrameIndex> index, Length length)
{
    const VideoError working{VideoMessages::WithPath(VideoMessages::errorWorkingWithFile, path),
                             OperatorDialogs::Icon::Information};
    std::unique_ptr<DecodeSession> session(new DecodeSession);
    session->m_path = path;
    session->m_packet.reset(av_packet_alloc());
    session->m_picture.reset(av_frame_alloc());
    if (!session->m_packet || !session->m_picture || !session->openFormat())
        return std::unexpected(working);

    AVFormatContext* format = session->m_format.get();
    session->m_streamIndex = FirstVideoStream(format);
    if (session->m_streamIndex < 0)
        return std::unexpected(working);
    session->discardOtherStreams();
    session->m_quarterTurns = QuarterTurnsOf(format->streams[session->m_streamIndex]);

    std::shared_ptr<FrameIndex> fresh;
    if (index) {
        session->m_index = std::move(index);
    } else {
        auto built = FrameIndex::build(format, session->m_streamIndex);
        if (!built)
            return std::unexpected(working);
        fresh = std::make_shared<FrameIndex>(std::move(*built));
        session->m_index = fresh;
    }
    if (IsAviRecording(format)) {
        // Pictures are read from the file by the index, not by the demuxer:
        // its reading goes astray after a damaged chunk.
        session->m_file = std::make_unique<ChunkFile>(format->pb);
        session->m_fileSize = session->m_file->size();
    } else {
        session->m_demuxed = std::make_unique<DemuxedPictures>(format, session->m_streamIndex, session->m_index);
        session->m_fileSize = format->pb ? avio_size(format->pb) : -1;
    }

    session->takeStreamHeaders();
    const AVStream* stream = session->m_format->streams[session->m_streamIndex];
    const VideoError noDecoder{VideoMessages::noDecompressor, OperatorDialogs::Icon::Information};
    session->m_decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!session->m_decoder || !session->openDecoder(false))
        return std::unexpected(noDecoder);
    const AVCodecID codec = stream->codecpar->codec_id;
    session->m_pictureThreadsAllowed
        = (codec == AV_CODEC_ID_H264 || codec == AV_CODEC_ID_HEVC) && session->m_index->orderKnown();
    // MP4 and MOV store each unit with its length in front (the size of
    // that length is in the stream's configuration record); AVI stores
    // start codes.
    const uint8_t* config = stream->codecpar->extradata;
    const int configSize = stream->codecpar->extradata_size;
    if (config && configSize >= 7 && config[0] == 1) {
        if (codec == AV_CODEC_ID_H264)
            session->m_nalLengthBytes = (config[4] & 3) + 1;
        else if (codec == AV_CODEC_ID_HEVC && configSize >= 23)
            session->m_nalLengthBytes = (config[21] & 3) + 1;
    }

    const bool asIndexed = fresh && fresh->intact() && (length == Length::Indexed || !IsAviRecording(format));
    if (fresh && !asIndexed) {
        // The length is the frames that can be delivered: a last frame whose
        // picture decodes broken is no frame, nor one that ends early. Past
        // a few such frames the end is sought in growing steps back, so a
        // file broken over a long stretch costs few decodes.
        constexpr int framesTriedOneByOne = 8;
        int64_t step = 1;
        for (int tried = 0; fresh->frameCount() > 0; ++tried) {
            const int64_t last = fresh->frameCount() - 1;
            const auto decoded = session->decodeThrough(last, [](int64_t, const AVFrame&) {}, Pace::OnlyWhatFrameNeeds);
            if (decoded || decoded.error().text != VideoMessages::FrameDamaged(last))
                break;
            if (tried < framesTriedOneByOne) {
                fresh->markFrameDamaged(last);
            } else {
                step *= 2;
                fresh->endBefore(std::max<int64_t>(0, last + 1 - step));
            }
        }
    }
    if (fresh && fresh->frameCount() == 0)
        return std::unexpected(working);
    return session;
}

void DecodeSession::takeStreamHeaders()
{
    // An MPEG-4 Visual stream may carry its headers (object layer, the
    // writer's notes on packed B-pictures) only in front of its first
    // picture, and an AVI file need not repeat them in its stream format. A
    // decode that starts at a later key picture needs them all the same, or
    // it shows wrong pictures without noticing.
    const AVCodecParameters* parameters = m_format->streams[m_streamIndex]->codecpar;
    if (parameters->codec_id != AV_CODEC_ID_MPEG4 || parameters->extradata_size > 0 || m_index->packetCount() == 0)
        return;
    const FrameIndex::Packet& first = m_index->packet(0);
    const bool read = m_demuxed ? m_demuxed->read(0, m_packet.get())
                                : m_file->readPicture(first.pos, first.size, m_packet.get());
    if (!read)
        return;
    const uint8_t* data = m_packet->data;
    for (int i = 0; i + 3 < m_packet->size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6) {
            m_streamHeaders.assign(data, data + i);
            break;
        }
    }
    av_packet_unref(m_packet.get());
}

bool DecodeSession::openDecoder(bool pictureThreads)
{
    const AVStream* stream = m_format->streams[m_streamIndex];
    m_codec.reset(avcodec_alloc_context3(m_decoder));
    if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0)
        return false;
    if (!m_streamHeaders.empty() && m_codec->extradata_size == 0) {
        const size_t size = m_streamHeaders.size();
        m_codec->extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!m_codec->extradata)
            return false;
        std::copy(m_streamHeaders.begin(), m_streamHeaders.end(), m_codec->extradata);
        m_codec->extradata_size = static_cast<int>(size);
    }
    // Alone, slices of one picture in parallel; with picture threads,
    // several pictures in flight as well (m_runThreaded).
    m_codec->thread_count = m_oneThread ? 1 : 0; // 0: as many as the machine has
    m_codec->thread_type = pictureThreads ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    // Side by side, what the decoder marks on a patched-up picture depends on
    // which thread got there first; its complaints about the stream do not.
    // So any complaint stops the side-by-side decode, and the decode of one
    // picture at a time gives the verdict. (The decoder is not told to give
    // up at the first fault: it would give up where a run starting at a
    // recovery point is told to forget pictures it never had.)
    if (pictureThreads) {
        m_complaints.forget();
        m_complaints.attach(m_codec.get());
    }
    m_codec->pkt_timebase = stream->time_base;
    m_codec->max_pixels = pixelLimit(m_fileSize);
    m_codec->lowres = m_reduction;
    if (avcodec_open2(m_codec.get(), m_decoder, nullptr) < 0) {
        m_codec.reset();
        return false;
    }
    return true;
}

int DecodeSession::reduceDecoding(int shift)
{
    const int reduction = std::clamp(shift, 0, m_decoder ? int(m_decoder->max_lowres) : 0);
    if (reduction != m_reduction) {
        m_reduction = reduction;
        m_runActive = false; // the next decode opens a decoder of the new size
    }
    return m_reduction;
}

void DecodeSession::decodeOnOneThread()
{
    if (!m_oneThread) {
        m_oneThread = true;
        m_runActive = false; // the next decode opens a decoder without threads
    }
}

bool DecodeSession::openFormat()
{
    m_format = OpenRecording(m_path);
    return m_format != nullptr;
}

void DecodeSession::discardOtherStreams()
{
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (static_cast<int>(i) != m_streamIndex)
            m_format->streams[i]->discard = AVDISCARD_ALL;
}

QSize DecodeSession::frameSize() const
{
    const AVCodecParameters* p = m_format->streams[m_streamIndex]->codecpar;
    return m_quarterTurns % 2 ? QSize(p->height, p->width) : QSize(p->width, p->height);
}

std::optional<int64_t> DecodeSession::pictureBytes() const
{
    const AVCodecParameters* p = m_format->streams[m_streamIndex]->codecpar;
    const AVPixelFormat stated = static_cast<AVPixelFormat>(p->format);
    const int bytes
        = av_image_get_buffer_size(stated != AV_PIX_FMT_NONE ? stated : m_pictureFormat, p->width, p->height, 1);
    if (bytes <= 0)
        return std::nullopt;
    return bytes;
}

AVRational DecodeSession::frameRate() const
{
    if (m_index->order() == FrameIndex::Order::Presentation && m_index->timing().averageRate.num > 0)
        return m_index->timing().averageRate;
    const AVStream* s = m_format->streams[m_streamIndex];
    return av_inv_q(s->time_base);
}

VideoError DecodeSession::damaged(int64_t n) const
{
    return {VideoMessages::FrameDamaged(n), OperatorDialogs::Icon::Information};
}

VideoError DecodeSession::failure() const
{
    return {VideoMessages::WithPath(VideoMessages::errorWorkingWithFile, m_path), OperatorDialogs::Icon::Information};
}

bool DecodeSession::canContinueTo(int64_t n, Pace pace) const
{
    if (!m_runActive || m_drained || m_skipped || n <= m_lastSunk)
        return false;
    // A picture that came out and is held back still comes.
    const bool held = std::any_of(m_held.begin(), m_held.end(),
                                  [n](const Held& h) { return n >= h.first && n <= h.last; });
    if (n <= m_lastOutput && !held)
        return false;
    // Once a picture nothing refers to is skipped the run cannot show it.
    if (pace == Pace::OnlyWhatFrameNeeds || n < m_skipBefore)
        return false;
    if (m_index->startPacketFor(n) > m_nextPacket)
        return false; // a seek passes over packets that continuing would decode
    return m_index->decodableFrom(m_runStart, m_index->decodeIndexOfFrame(n));
}

bool DecodeSession::startRun(int64_t startPacket, bool pictureThreads)
{
    // A decoder keeps more than a flush clears (some keep the timing of the
    // pictures before); a fresh one makes frame n the same picture whatever
    // was decoded before it, also in a damaged file.
    m_runActive = false;
    m_held.clear();
    if (!openDecoder(pictureThreads))
        return false;
    m_drained = false;
    m_skipped = false;
    m_outputs = 0;
    m_lastOutput = -1;
    m_lastSunk = -1;
    m_runActive = true;
    m_runStart = startPacket;
    m_nextPacket = startPacket;
    m_runThreaded = pictureThreads;
    m_threadFault = false;
    m_freshStart = false;
    m_expected.clear();
    m_cleanThrough = startPacket - 1;
    return true;
}

DecodeSession::Units DecodeSession::unitsOf(const AVPacket* packet) const
{
    const bool h264 = m_format->streams[m_streamIndex]->codecpar->codec_id == AV_CODEC_ID_H264;
    const uint8_t* data = packet->data;
    const int size = packet->size;
    Units units;
    bool pictureSeen = false;
    bool onlyThePicture = true;
    const auto unit = [&](int at) {
        if (at >= size)
            return;
        if (h264) {
            const int type = data[at] & 0x1F;
            if (type == 1 || type == 5) {
                if (!pictureSeen) {
                    units.nothingRefersTo = (data[at] & 0x60) == 0;
                    units.freshStart = type == 5;
                    pictureSeen = true;
                }
                onlyThePicture = onlyThePicture && (data[at] & 0x60) == 0;
            } else if (type != 9 && type != 12) { // access unit delimiter, filler
                onlyThePicture = false;
            }
            return;
        }
        const int type = (data[at] >> 1) & 0x3F;
        const bool otherLayer = at + 1 < size && ((data[at] & 1) != 0 || (data[at + 1] & 0xF8) != 0);
        if (type < 32) {
            const bool unreferenced = type <= 14 && type % 2 == 0;
            if (!pictureSeen) {
                units.nothingRefersTo = unreferenced;
                units.freshStart = type >= 16 && type <= 21;
                pictureSeen = true;
            }
            onlyThePicture = onlyThePicture && unreferenced && !otherLayer;
        } else if (type != 35 && type != 38 && type != 39 && type != 40) { // delimiter, filler, messages
            onlyThePicture = false;
        }
    };
    if (m_nalLengthBytes > 0) {
        for (int at = 0; at + m_nalLengthBytes < size;) {
            int64_t length = 0;
            for (int i = 0; i < m_nalLengthBytes; ++i)
                length = (length << 8) | data[at + i];
            unit(at + m_nalLengthBytes);
            at += m_nalLengthBytes + static_cast<int>(std::min<int64_t>(length, size));
        }
    } else {
        for (int at = 0; at + 3 < size; ++at)
            if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1)
                unit(at + 3);
    }
    units.onlyThePicture = pictureSeen && onlyThePicture && units.nothingRefersTo;
    return units;
}

AVPacket* DecodeSession::nextPacket()
{
    // A damaged picture is never fed: nothing the run is for needs it, and
    // its bytes would only lead the decoder astray.
    const FrameIndex::Packet& want = m_index->packet(m_nextPacket);
    if (want.damaged)
        return nullptr;
    if (m_demuxed ? !m_demuxed->read(m_nextPacket, m_packet.get())
                  : !m_file->readPicture(want.pos, want.size, m_packet.get()))
        return nullptr;
    if (want.key)
        m_packet->flags |= AV_PKT_FLAG_KEY;
    return m_packet.get();
}

std::expected<void, VideoError> DecodeSession::decodeThrough(int64_t n, const Sink& sink, Pace pace,
                                                             const std::atomic<bool>* cancel)
{
    const FrameIndex& index = *m_index;
    if (n < 0 || n >= index.frameCount())
        return std::unexpected(failure());
    if (index.frameDamaged(n))
        return std::unexpected(damaged(n));
    if (!canContinueTo(n, pace)) {
        // A run for one picture, its start picture, gains nothing from
        // pictures in flight, and setting them up delays that picture.
        const int64_t start = index.startPacketFor(n);
        const bool onePicture = pace == Pace::OnlyWhatFrameNeeds && index.decodeIndexOfFrame(n) == start;
        if (!startRun(start, m_pictureThreadsAllowed && !onePicture && !m_oneThread))
            return std::unexpected(failure());
        m_skipped = pace == Pace::OnlyWhatFrameNeeds && index.orderKnown();
        m_skipBefore = pace == Pace::FromFrame && index.orderKnown() ? n : -1;
    }
    auto result = runTo(n, sink, cancel);
    if (m_threadFault) {
        // The verdict on a damaged picture is the one of a decode that
        // takes one picture at a time.
        const bool skipped = m_skipped;
        if (!startRun(m_runStart, false))
            return std::unexpected(failure());
        m_skipped = skipped;
        result = runTo(n, sink, cancel);
    }
    return result;
}

std::expected<void, VideoError> DecodeSession::runTo(int64_t n, const Sink& sink,
                                                     const std::atomic<bool>* cancel)
{
    const FrameIndex& index = *m_index;
    const bool skip = m_skipped;
    m_targetDamaged = false;
    m_outOfMemory = false;
    m_targetOut = std::any_of(m_held.begin(), m_held.end(),
                              [n](const Held& h) { return n >= h.first && n <= h.last; });
    const int64_t targetPacket = index.decodeIndexOfFrame(n);
    // From a fresh start the decoder can be drained right after the frame's
    // own packet; after an H.264 recovery point it only lets pictures out
    // while packets keep coming.
    const bool naturalUnits = m_pictureThreadsAllowed;

    bool found = false;
    bool ok = true;
    if (m_runThreaded)
        releaseHeld(n, sink, found);
    while (!found && ok && !m_threadFault) {
        if (cancel && cancel->load())
            break;
        // Pictures come out in display order: once a later one is out, frame
        // n was damaged beyond decoding and will not come.
        if (m_drained || (m_lastOutput > n && !m_targetOut) || m_targetDamaged)
            break;
        const bool drainAfterTarget = skip && (index.startsAfresh(m_runStart) || m_freshStart);
        const bool wanted
            = m_nextPacket < index.packetCount() && !(drainAfterTarget && m_nextPacket > targetPacket);
        AVPacket* packet = wanted ? nextPacket() : nullptr;
        if (!packet) {
            // Nothing more to feed: the decoder gives up the pictures it holds.
            avcodec_send_packet(m_codec.get(), nullptr);
            m_drained = true;
            ok = receive(n, sink, found);
            break;
        }
        const Units units = naturalUnits ? unitsOf(packet) : Units{};
        if (m_nextPacket == m_runStart)
            m_freshStart = units.freshStart;
        if (skip || m_skipBefore >= 0) {
            // Leading pictures of an open group are decoded as a sequential
            // decode meets them, or the decoder loses its footing.
            const bool leading = !index.decodableFrom(m_runStart, m_nextPacket);
            const bool needed = m_nextPacket == targetPacket || leading
                || (!skip && index.frameOfDecodeIndex(m_nextPacket) >= m_skipBefore);
            m_codec->skip_frame = needed ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
        }
        const bool left = m_codec->skip_frame == AVDISCARD_NONREF && units.nothingRefersTo;
        if (m_runThreaded) {
            const FrameIndex::Packet& p = index.packet(m_nextPacket);
            const bool shown = !p.hidden && index.frameOfDecodeIndex(m_nextPacket) >= 0
                && index.decodableFrom(m_runStart, m_nextPacket);
            m_expected.push_back(shown && !left ? Expect::Picture : Expect::Nothing);
        }
        if (left && units.onlyThePicture) {
            // The decoder would read past the picture and keep nothing of
            // it; not handing it over at all keeps every decoding thread on
            // a picture that is needed.
            ++m_nextPacket;
            av_packet_unref(packet);
            if (m_runThreaded)
                releaseHeld(n, sink, found);
            continue;
        }
        // The packet's place in decode order travels with its picture, so a
        // reordered picture is recognised when it comes out.
        packet->pts = m_nextPacket;
        packet->dts = m_nextPacket;
        ++m_nextPacket;
        ok = feed(packet, n, sink, found);
        av_packet_unref(packet);
    }
    m_codec->skip_frame = AVDISCARD_DEFAULT;
    if (found || (ok && cancel && cancel->load() && !m_threadFault))
        return {};
    // Side by side, anything short of the frame coming out whole is decided
    // again one picture at a time.
    if (m_runThreaded && !m_outOfMemory) {
        m_threadFault = true;
        return std::unexpected(damaged(n));
    }
    // Everything frame n needs was there to be read, and the decoder did not
    // show it whole or showed the pictures in another order than the file
    // says: the file is damaged there.
    if (!m_outOfMemory)
        return std::unexpected(damaged(n));
    return std::unexpected(failure());
}

bool DecodeSession::feed(AVPacket* packet, int64_t target, const Sink& sink, bool& found)
{
    ++m_picturesDecoded;
    int status = 0;
    while ((status = avcodec_send_packet(m_codec.get(), packet)) == AVERROR(EAGAIN)) {
        if (!receive(target, sink, found))
            return false;
    }
    // A damaged picture is left out as a sequential decode leaves it out;
    // only running out of memory stops the decode.
    if (status == AVERROR(ENOMEM)) {
        m_outOfMemory = true;
        return false;
    }
    if (status < 0 && m_runThreaded) {
        m_threadFault = true;
        return false;
    }
    return receive(target, sink, found);
}

bool DecodeSession::receive(int64_t target, const Sink& sink, bool& found)
{
    const FrameIndex& index = *m_index;
    int errors = 0;
    while (true) {
        const int status = avcodec_receive_frame(m_codec.get(), m_picture.get());
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) {
            if (m_runThreaded && status == AVERROR_EOF)
                releaseHeld(target, sink, found);
            return true;
        }
        if (status < 0) {
            m_outOfMemory = status == AVERROR(ENOMEM);
            if (m_runThreaded && !m_outOfMemory) {
                m_threadFault = true;
                return false;
            }
            if (m_outOfMemory || ++errors > 64)
                return false;
            continue;
        }
        int64_t frame = -1;
        int64_t lastFrame = -1; // later than frame where empty slots repeat the picture
        const int64_t d = m_picture->pts;
        if (index.orderKnown()) {
            if (d >= 0 && d < index.packetCount() && index.decodableFrom(m_runStart, d)) {
                frame = index.frameOfDecodeIndex(d);
                lastFrame = index.lastFrameOfDecodeIndex(d);
            }
        } else {
            // Counted from the start point's own picture: a decode that
            // starts there shows nothing stored before it.
            frame = index.frameOfDecodeIndex(m_runStart) + m_outputs++;
            lastFrame = frame;
            if (frame >= index.frameCount())
                frame = -1;
        }
        m_pictureFormat = static_cast<AVPixelFormat>(m_picture->format);
        // A picture the decoder says it patched up is no picture to measure on.
        const bool corrupt = (m_picture->flags & AV_FRAME_FLAG_CORRUPT) != 0 || m_picture->decode_error_flags != 0;
        if (m_runThreaded) {
            if (m_complaints.heard() || (frame >= 0 && corrupt)) {
                m_threadFault = true;
                av_frame_unref(m_picture.get());
                return false;
            }
            if (frame >= 0) {
                m_lastOutput = std::max(m_lastOutput, lastFrame);
                m_targetOut = m_targetOut || (target >= frame && target <= lastFrame);
                const size_t slot = static_cast<size_t>(d - m_runStart);
                if (slot < m_expected.size())
                    m_expected[slot] = Expect::CameOut;
                m_held.push_back({d, frame, lastFrame, ShareFrame(m_picture.get())});
                if (!m_held.back().picture) {
                    m_outOfMemory = true;
                    av_frame_unref(m_picture.get());
                    return false;
                }
                releaseHeld(target, sink, found);
            }
            av_frame_unref(m_picture.get());
            continue;
        }
        for (int64_t shown = frame; frame >= 0 && shown <= lastFrame; ++shown) {
            m_lastOutput = std::max(m_lastOutput, shown);
            if (shown == target) {
                found = !corrupt;
                m_targetDamaged = corrupt;
            }
            if (!corrupt)
                sink(shown, *m_picture);
        }
        av_frame_unref(m_picture.get());
    }
}

void DecodeSession::releaseHeld(int64_t target, const Sink& sink, bool& found)
{
    while (m_cleanThrough + 1 - m_runStart < static_cast<int64_t>(m_expected.size())
           && m_expected[static_cast<size_t>(m_cleanThrough + 1 - m_runStart)] != Expect::Picture)
        ++m_cleanThrough;
    // Pictures after the target wait for the next call, as they would in a
    // decoder that has not yet shown them.
    while (!found && !m_held.empty() && m_held.front().packet <= m_cleanThrough) {
        const Held held = std::move(m_held.front());
        m_held.pop_front();
        for (int64_t shown = held.first; shown <= held.last; ++shown) {
            m_lastSunk = std::max(m_lastSunk, shown);
            if (shown == target)
                found = true;
            sink(shown, *held.picture);
        }
    }
}
