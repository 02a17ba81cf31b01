#pragma once

#include "video/compactpicture.h"
#include "video/decodesession.h"
#include "video/pictureconverter.h"
#include "video/videoerror.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

// Whether a replay of `frames` frames at `rate` frames a second can start
// now and show each frame before the next is due, with `ready` of them kept
// in a row from its first and the worker having kept `kept` of them in the
// `seconds` since it kept the first.
bool ReplayCanStartAt(int64_t frames, int64_t ready, int64_t kept, double seconds, double rate);

// Frame-exact random access to the first video stream of a recording, for
// the frame player and for frame extraction. Frame n is the nth picture a
// sequential decode shows (0-based).
//
// For showing, pictures are kept small (compactpicture.h): those decoded on
// the way to a frame stay, so stepping either way does not decode a group of
// pictures again. A worker thread decodes ahead: the frames further back when
// the operator steps backwards or, for the player, the whole recording from
// the moment it is opened (jump recordings are short), nearest the position
// first, so that every step finds its frame ready.
//
// frame() is called from one thread (the screen's); the worker only fills
// the store of kept pictures.
class FrameDecoder {
public:
    struct Options {
        int keepBehind = 90;          // frames kept before the position (3 s at 30 fps)
        int keepAhead = 30;           // frames kept after it
        // The kept pictures hold at most this many bytes.
        int64_t keepBytes = int64_t{256} << 20;
        bool fillInBackground = true; // decode earlier frames ahead of backward steps
        // Decode the whole recording in the background from the start, as
        // JPEG pictures where their planes would not all fit in keepBytes.
        bool decodeAhead = false;
        // Pictures are shown and kept scaled down to fit this; an empty size
        // gives every picture at full size and keeps none.
        QSize displayLimit{1280, 720};
        DecodeSession::Pace pace = DecodeSession::Pace::Everything;
        DecodeSession::Length length = DecodeSession::Length::Delivered;
    };

    // Settings for taking out one frame at full size and closing again.
    static Options singleFrame();
    // Settings of the frame player: the whole recording ready for stepping.
    static Options player();

    // Opens the file; fails with the messages of DecodeSession::open.
    static std::expected<std::unique_ptr<FrameDecoder>, VideoError> open(const QString& path);
    static std::expected<std::unique_ptr<FrameDecoder>, VideoError> open(const QString& path, Options options);
    // Opens the file with the frame index it was given (ReadAviFileInfo's,
    // just now), or indexes it when none is given.
    static std::expected<std::unique_ptr<FrameDecoder>, VideoError>
    open(const QString& path, Options options, std::shared_ptr<const FrameIndex> index);

    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    int64_t frameCount() const { return m_session->index().frameCount(); }
    QSize frameSize() const { return m_session->frameSize(); }
    AVRational frameRate() const { return m_session->frameRate(); }
    const FrameIndex& index() const { return m_session->index(); }

    // Frame n as 24-bit pixels in blue, green, red order (QImage::Format_BGR888,
    // rows padded to 4 bytes like a bitmap's), turned upright as a player
    // shows it, scaled down to the display limit. Fails with
    // FrameOutsideStream when the stream has no frame n, with "Frame n of
    // this recording is damaged" when it cannot be decoded whole, and with
    // "There was an error working with the file:" when memory runs out.
    std::expected<QImage, VideoError> frame(int64_t n);

    // A replay of frames first to last at the file's rate: the worker
    // decodes them before anything else, in order, reaching the first by
    // the pictures it needs only, and otherwise rests while the replay
    // runs. endReplay() lets it go on with the rest of the recording.
    void startReplay(int64_t first, int64_t last);
    void endReplay();
    // True when the replay can start now at `rate` frames a second and show
    // every frame on time: all are kept, or those still to come will be, at
    // the pace the worker keeps them, before they are due. Also true when
    // the worker has nothing left to decode for it.
    bool replayCanStart(double rate) const;
    // Frame n of the replay when it is kept, or when nothing is going to
    // keep it (as frame(n)); nothing while the worker is still to decode it,
    // so that the screen never waits for a frame of a replay.
    std::optional<std::expected<QImage, VideoError>> replayFrame(int64_t n);

    // True when frame n is decoded and kept.
    bool isKept(int64_t n) const;
    // Waits until the worker has nothing to do (tests and measurements).
    void waitUntilIdle();

private:
    struct Range {
        int64_t first = 0;
        int64_t last = -1;
        bool contains(int64_t n) const { return n >= first && n <= last; }
    };

    FrameDecoder(std::unique_ptr<DecodeSession> session, Options options);

    Range windowAround(int64_t n) const;
    // The frames the worker is to fill, given the position (m_mutex held).
    std::optional<int64_t> nextToFill() const;
    void keep(int64_t n, CompactPicture picture);
    // Frames kept in a row from the replay's first (m_mutex held).
    int64_t replayReady() const;
    void evictOutside(const Range& window);
    void scheduleFillBelow(int64_t n);
    void workerLoop(std::stop_token stop);
    VideoError failure() const;

    std::unique_ptr<DecodeSession> m_session; // the caller's thread only
    Options m_options;
    bool m_compress = false;
    PictureConverter m_converter;              // full size
    std::unique_ptr<PictureShrinker> m_shrinker; // the caller's thread
    PictureExpander m_expander;
    int64_t m_previous = -1;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::map<int64_t, CompactPicture> m_kept;
    int64_t m_keptBytes = 0;
    int64_t m_position = -1;
    std::optional<Range> m_pendingFill;  // frames further back (stepping backwards)
    std::set<int64_t> m_failed;          // frames the worker could not decode
    bool m_workerBusy = false;
    bool m_screenDecoding = false;       // the worker waits for the screen's own decode
    // The replay's frames and how fast the worker keeps them: when it kept
    // the first frame of the replay it decoded, how many since, and when the
    // latest.
    std::optional<Range> m_replay;
    int64_t m_replayKept = 0;
    std::chrono::steady_clock::time_point m_replayFirstKept;
    std::chrono::steady_clock::time_point m_replayLastKept;
    std::optional<Range> m_fillGroup;    // the frames the worker is decoding now
    std::atomic<bool> m_cancelFill{false};
    std::jthread m_worker; // last: started once everything above exists, joined first
};
