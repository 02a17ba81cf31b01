#pragma once

#include "video/compactpicture.h"
#include "video/decodesession.h"
#include "video/pictureconverter.h"
#include "video/videoerror.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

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

    // While the screen replays at the file's rate the worker stays out of
    // its way: the frames of a replay are decoded in order by frame() with
    // both cores, and the worker goes on once the replay stops.
    void holdBackground(bool held);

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
    bool m_replaying = false;                 // holdBackground
    std::optional<Range> m_fillGroup;    // the frames the worker is decoding now
    std::atomic<bool> m_cancelFill{false};
    std::jthread m_worker; // last: started once everything above exists, joined first
};
