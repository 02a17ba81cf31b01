#pragma once

#include "video/decodercomplaints.h"
#include "video/chunkcheck.h"
#include "video/demuxedpictures.h"
#include "video/ffmpeghandles.h"
#include "video/frameindex.h"
#include "video/videoerror.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One reader and decoder of the first video stream of a recording (AVI, MP4,
// MOV or Matroska), with its frame index. Used from one thread at a time; a second thread gets a session
// of its own sharing the same index.
class DecodeSession {
public:
    // What a decode towards frame n decodes on the way.
    enum class Pace {
        Everything,         // every picture, so that neighbours of n can be kept
        OnlyWhatFrameNeeds, // skips pictures nothing refers to (one-off extraction)
        // Skips the pictures shown before frame n that nothing refers to,
        // and decodes every picture from n on, so that the frames after it
        // follow without a new start (a replay from n).
        FromFrame,
    };

    // How the length of a stream indexed on opening is settled.
    enum class Length {
        // The frames that can be delivered: the last frame is decoded, and
        // frames at the end that come out broken are no frames. Files other
        // than AVI whose index found every picture whole are taken as
        // indexed: their header lists each picture's place and size.
        Delivered,
        // As indexed wherever the index found every picture whole, for taking
        // out one frame (which is decoded and judged on its own).
        Indexed,
    };

    // Called with every picture that comes out whole, and its frame number.
    using Sink = std::function<void(int64_t frame, const AVFrame& picture)>;

    // Opens the file as AVI, MP4, MOV or Matroska and its first video stream
    // for decoding, and indexes the stream unless an index is given. Fails
    // with "There was an error working with the file:" when the file opens as
    // none of them, has no
    // video stream or cannot be indexed, and with "No suitable decompressor
    // found for this video stream!" when no decoder takes the stream.
    static std::expected<std::unique_ptr<DecodeSession>, VideoError>
    open(const QString& path, std::shared_ptr<const FrameIndex> index = nullptr, Length length = Length::Delivered);

    ~DecodeSession();
    DecodeSession(const DecodeSession&) = delete;
    DecodeSession& operator=(const DecodeSession&) = delete;

    const FrameIndex& index() const { return *m_index; }
    std::shared_ptr<const FrameIndex> sharedIndex() const { return m_index; }
    const QString& path() const { return m_path; }
    // The picture size the stream declares, as shown (turned upright).
    QSize frameSize() const;
    // Bytes a decoded picture of the stream takes, from the pixel format the
    // file states or, failing that, the one of the pictures decoded so far;
    // none before either is known.
    std::optional<int64_t> pictureBytes() const;
    // Quarter turns clockwise that show the decoded pictures upright.
    int quarterTurns() const { return m_quarterTurns; }
    // Frames per second as an AVI stream declares them (rate / scale); for
    // other files the average rate of the presentation times.
    AVRational frameRate() const;

    // Pictures decoded at 1 / 2^shift of their width and height where the
    // decoder can do so cheaply (MJPEG to 1/8), for a quick look over a whole
    // recording. Returns the shift the decoder takes: 0 for codecs that
    // cannot. Applies from the next decode on.
    int reduceDecoding(int shift);

    // Decodes on this thread alone from the next run on: a reading whose
    // cost is counted in one core's time gains nothing from threads, which
    // only add their own work.
    void decodeOnOneThread();

    // Pictures handed to a decoder since the session opened, for telling
    // how often a reading decodes the same picture.
    int64_t picturesDecoded() const { return m_picturesDecoded; }

    // Decodes until frame n (0 <= n < frameCount) has come out, continuing the
    // current run of decoding when that reaches n sooner than a seek. Only
    // pictures that come out whole reach the sink. Fails with "Frame n of
    // this recording is damaged" when the index knows the frame damaged, or
    // when the decoder, given what the frame needs, shows it broken, not at
    // all or out of the file's order; with "There was an error working with
    // the file:" when no decoder can be had or memory runs out. Stops early
    // (without error) when cancel becomes true.
    std::expected<void, VideoError> decodeThrough(int64_t n, const Sink& sink, Pace pace,
                                                  const std::atomic<bool>* cancel = nullptr);

private:
    DecodeSession() = default;

    bool openFormat();
    void takeStreamHeaders();
    bool openDecoder(bool pictureThreads);
    void discardOtherStreams();
    bool canContinueTo(int64_t n, Pace pace) const;
    bool startRun(int64_t startPacket, bool pictureThreads);
    // Feeds the current run until frame n has reached the sink.
    std::expected<void, VideoError> runTo(int64_t n, const Sink& sink, const std::atomic<bool>* cancel);
    // The picture of packet m_nextPacket read from the file, or null when it
    // is damaged or cannot be read whole.
    AVPacket* nextPacket();
    bool feed(AVPacket* packet, int64_t target, const Sink& sink, bool& found);
    bool receive(int64_t target, const Sink& sink, bool& found);
    // Pictures decoded side by side: hands on the held pictures whose
    // every earlier packet has come out whole.
    void releaseHeld(int64_t target, const Sink& sink, bool& found);
    // What the units of an H.264 or HEVC packet say: whether nothing refers
    // to its picture (the decoder leaves it out at AVDISCARD_NONREF),
    // whether the packet holds nothing else the decoder keeps (parameter
    // sets, or in H.264 messages such as a recovery point), and whether
    // decoding starts afresh at it (an IDR picture; in HEVC any random
    // access picture).
    struct Units {
        bool nothingRefersTo = false;
        bool onlyThePicture = false;
        bool freshStart = false;
    };
    Units unitsOf(const AVPacket* packet) const;
    VideoError failure() const;
    VideoError damaged(int64_t n) const;

    QString m_path;
    FormatContextPtr m_format;
    const AVCodec* m_decoder = nullptr;
    DecoderComplaints m_complaints; // outlives the decoder that reports to it
    CodecContextPtr m_codec;
    int m_streamIndex = -1;
    int m_quarterTurns = 0;
    AVPixelFormat m_pictureFormat = AV_PIX_FMT_NONE; // of the pictures decoded so far
    std::shared_ptr<const FrameIndex> m_index;
    std::unique_ptr<ChunkFile> m_file;             // AVI: pictures read by their chunks
    std::unique_ptr<DemuxedPictures> m_demuxed;    // others: read through the demuxer
    int64_t m_fileSize = -1;
    std::vector<uint8_t> m_streamHeaders; // given to the decoder when the file's stream format has none
    PacketPtr m_packet;
    FramePtr m_picture;

    // The current run: decoding started at packet m_runStart and has been fed
    // up to (not including) m_nextPacket.
    bool m_runActive = false;
    bool m_drained = false;
    bool m_skipped = false;
    int64_t m_skipBefore = -1; // Pace::FromFrame: pictures shown before it may have been left out
    int64_t m_runStart = 0;
    int64_t m_nextPacket = 0;
    int64_t m_outputs = 0;
    int64_t m_lastOutput = -1;
    bool m_freshStart = false;    // the run's first picture owes nothing to earlier ones
    bool m_targetDamaged = false; // the frame sought came out broken
    int m_reduction = 0;          // decoded at 1 / 2^m_reduction of the size
    bool m_outOfMemory = false;
    bool m_oneThread = false;
    int64_t m_picturesDecoded = 0;

    // Valid streams are decoded with several pictures in flight (both
    // cores). How far damage spreads between pictures decoded side by side
    // depends on their timing, so a run that meets any sign of damage is
    // decoded again one picture at a time, and that decode gives the
    // verdict. Until then a picture is handed on only once every packet
    // before it in decode order has come out whole.
    bool m_pictureThreadsAllowed = false; // H.264 and HEVC with a known display order
    bool m_runThreaded = false;
    bool m_threadFault = false;   // the threaded run saw damage: decode it again alone
    int m_nalLengthBytes = 0;     // 0: start codes (AVI); else the length prefix of MP4 and MOV
    enum class Expect : uint8_t { Nothing, Picture, CameOut };
    std::vector<Expect> m_expected; // per packet from m_runStart, fed so far
    int64_t m_cleanThrough = -1;     // packets up to this one have come out whole or owe nothing
    int64_t m_lastSunk = -1;         // the latest frame handed on in this run
    bool m_targetOut = false;
    struct Held {
        int64_t packet;
        int64_t first;
        int64_t last;
        FramePtr picture;
    };
    std::deque<Held> m_held;
};
