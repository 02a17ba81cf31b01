#include "video/framedecoder.h"

#include "video/displayrotation.h"

#include <algorithm>

namespace {

// How far frame f is from the operator at position p: a frame behind counts
// half as far as one ahead (the contact frame is found by stepping back).
int64_t farness(int64_t p, int64_t f)
{
    return f <= p ? p - f : 2 * (f - p);
}

} // namespace

bool ReplayCanStartAt(int64_t frames, int64_t ready, int64_t kept, double seconds, double rate)
{
    if (ready >= frames)
        return true;
    // The worker's pace since it kept the first frame of the replay, with
    // room for the screen's own share of the processor while it shows them;
    // measured over a few frames and half a second at least.
    constexpr double room = 0.5;
    constexpr int64_t sampleFrames = 8;
    constexpr double sampleSeconds = 0.5;
    if (rate <= 0 || ready <= 0 || kept < sampleFrames || seconds < sampleSeconds)
        return false;
    const double pace = room * static_cast<double>(kept - 1) / seconds;
    // Frame k of the replay (from 0) is due k / rate seconds after the
    // start and, those before it kept, ready (k - ready + 1) / pace seconds
    // from now. Both grow in step with k, so the first and the last frame
    // still to come decide, and with one frame ready the last one decides
    // for both.
    const double lastDue = static_cast<double>(frames - 1) / rate;
    return static_cast<double>(frames - ready) / pace <= lastDue;
}

FrameDecoder::Options FrameDecoder::singleFrame()
{
    Options o;
    o.keepBehind = 0;
    o.keepAhead = 0;
    o.fillInBackground = false;
    o.displayLimit = QSize();
    o.pace = DecodeSession::Pace::OnlyWhatFrameNeeds;
    o.length = DecodeSession::Length::Indexed;
    return o;
}

FrameDecoder::Options FrameDecoder::player()
{
    Options o;
    // What a jump to a frame keeps behind it (3 s at 30 fps) covers the
    // steps back while the worker decodes the frames before.
    o.decodeAhead = true;
    return o;
}

std::expected<std::unique_ptr<FrameDecoder>, VideoError> FrameDecoder::open(const QString& path)
{
    return open(path, Options());
}

std::expected<std::unique_ptr<FrameDecoder>, VideoError> FrameDecoder::open(const QString& path, Options options)
{
    return open(path, options, nullptr);
}

std::expected<std::unique_ptr<FrameDecoder>, VideoError>
FrameDecoder::open(const QString& path, Options options, std::shared_ptr<const FrameIndex> index)
{
    auto session = DecodeSession::open(path, std::move(index), options.length);
    if (!session)
        return std::unexpected(session.error());
    return std::unique_ptr<FrameDecoder>(new FrameDecoder(std::move(*session), options));
}

FrameDecoder::FrameDecoder(std::unique_ptr<DecodeSession> session, Options options)
    : m_session(std::move(session))
    , m_options(options)
{
    m_options.keepBehind = std::max(0, m_options.keepBehind);
    m_options.keepAhead = std::max(0, m_options.keepAhead);
    if (m_options.displayLimit.isEmpty()) {
        m_options.keepBehind = 0;
        m_options.keepAhead = 0;
        m_options.fillInBackground = false;
        m_options.decodeAhead = false;
    }
    // The pictures as decoded, before they are turned upright.
    QSize decoded = m_session->frameSize();
    if (m_session->quarterTurns() % 2)
        decoded.transpose();
    const int64_t planeBytes = std::max<int64_t>(1, CompactPlaneBytes(CompactSize(decoded, m_options.displayLimit)));
    if (m_options.decodeAhead) {
        m_compress = frameCount() * planeBytes > m_options.keepBytes;
    } else {
        // Both sides shrink in proportion until the window fits the budget.
        const int64_t wanted = int64_t{m_options.keepBehind} + m_options.keepAhead + 1;
        const int64_t fits = std::max<int64_t>(1, m_options.keepBytes / planeBytes);
        if (fits < wanted) {
            m_options.keepBehind = static_cast<int>(fits * m_options.keepBehind / wanted);
            m_options.keepAhead = static_cast<int>(fits * m_options.keepAhead / wanted);
        }
    }
    m_shrinker = std::make_unique<PictureShrinker>(m_options.displayLimit, m_compress);
    if (m_options.decodeAhead || m_options.fillInBackground)
        m_worker = std::jthread([this](std::stop_token stop) { workerLoop(stop); });
}

FrameDecoder::~FrameDecoder()
{
    m_cancelFill = true;
    m_worker.request_stop();
    if (m_worker.joinable())
        m_worker.join();
}

VideoError FrameDecoder::failure() const
{
    return {VideoMessages::WithPath(VideoMessages::errorWorkingWithFile, m_session->path()),
            OperatorDialogs::Icon::Information};
}

FrameDecoder::Range FrameDecoder::windowAround(int64_t n) const
{
    return {std::max<int64_t>(0, n - m_options.keepBehind),
            std::min<int64_t>(frameCount() - 1, n + m_options.keepAhead)};
}

void FrameDecoder::keep(int64_t n, CompactPicture picture)
{
    {
        std::lock_guard lock(m_mutex);
        const int64_t bytes = picture.bytes();
        if (auto it = m_kept.find(n); it != m_kept.end()) {
            m_keptBytes -= it->second.bytes();
            it->second = std::move(picture);
        } else {
            m_kept.emplace(n, std::move(picture));
        }
        m_keptBytes += bytes;
        if (m_replay && m_replay->contains(n)) {
            const auto now = std::chrono::steady_clock::now();
            if (m_replayKept++ == 0)
                m_replayFirstKept = now;
            m_replayLastKept = now;
        }
        if (m_options.decodeAhead) {
            // Over the budget the frames farthest from the operator go; the
            // frames of a replay stay while it lasts.
            while (m_keptBytes > m_options.keepBytes && m_kept.size() > 1) {
                auto far = m_kept.end();
                for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
                    if (!(m_replay && m_replay->contains(it->first))
                        && (far == m_kept.end() || farness(m_position, it->first) > farness(m_position, far->first)))
                        far = it;
                if (far == m_kept.end())
                    break;
                m_keptBytes -= far->second.bytes();
                m_kept.erase(far);
            }
        }
    }
    m_changed.notify_all();
}

void FrameDecoder::evictOutside(const Range& window)
{
    // The caller holds m_mutex.
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (window.contains(it->first)) {
            ++it;
        } else {
            m_keptBytes -= it->second.bytes();
            it = m_kept.erase(it);
        }
    }
}

void FrameDecoder::startReplay(int64_t first, int64_t last)
{
    if (!m_worker.joinable())
        return; // nothing decodes ahead: frame() decodes each frame when asked
    {
        std::lock_guard lock(m_mutex);
        const int64_t end = frameCount() - 1;
        m_replay = Range{std::clamp<int64_t>(first, 0, end), std::clamp<int64_t>(last, 0, end)};
        m_replayKept = 0;
        // Whatever the worker decodes now waits until the replay's frames
        // are kept.
        m_cancelFill = true;
    }
    m_changed.notify_all();
}

void FrameDecoder::endReplay()
{
    {
        std::lock_guard lock(m_mutex);
        m_replay.reset();
    }
    m_changed.notify_all();
}

int64_t FrameDecoder::replayReady() const
{
    // The caller holds m_mutex. A frame the worker could not decode counts
    // as ready: the replay stops on it with its message.
    int64_t f = m_replay->first;
    while (f <= m_replay->last && (m_kept.contains(f) || m_failed.contains(f)))
        ++f;
    return f - m_replay->first;
}

bool FrameDecoder::replayCanStart(double rate) const
{
    std::lock_guard lock(m_mutex);
    if (!m_replay)
        return true;
    const int64_t frames = m_replay->last - m_replay->first + 1;
    const int64_t ready = replayReady();
    if (ready >= frames || (!m_workerBusy && !nextToFill()))
        return true;
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_replayFirstKept).count();
    return ReplayCanStartAt(frames, ready, m_replayKept, seconds, rate);
}

std::optional<std::expected<QImage, VideoError>> FrameDecoder::replayFrame(int64_t n)
{
    {
        std::lock_guard lock(m_mutex);
        const bool coming = !m_kept.contains(n) && m_replay && m_replay->contains(n) && !m_failed.contains(n)
            && (m_workerBusy || nextToFill());
        if (coming)
            return std::nullopt;
    }
    return frame(n);
}

bool FrameDecoder::isKept(int64_t n) const
{
    std::lock_guard lock(m_mutex);
    return m_kept.contains(n);
}

void FrameDecoder::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    if (!m_worker.joinable())
        return;
    m_changed.wait(lock, [this] { return !m_workerBusy && !nextToFill(); });
}

std::expected<QImage, VideoError> FrameDecoder::frame(int64_t n)
{
    const int64_t count = frameCount();
    if (n < 0 || n >= count)
        return std::unexpected(VideoError{
            VideoMessages::WithPath(VideoMessages::FrameOutsideStream(n, count), m_session->path()),
            OperatorDialogs::Icon::Information});

    if (m_options.displayLimit.isEmpty()) {
        // Full size, nothing kept: the picture written out for measuring.
        FramePtr picture;
        const auto sink = [&](int64_t frame, const AVFrame& decoded) {
            if (frame == n)
                picture = ShareFrame(&decoded);
        };
        if (auto decoded = m_session->decodeThrough(n, sink, m_options.pace); !decoded)
            return std::unexpected(decoded.error());
        if (!picture)
            return std::unexpected(failure());
        QImage image = TurnedClockwise(m_converter.toBgr(*picture), m_session->quarterTurns());
        if (image.isNull())
            return std::unexpected(failure());
        return image;
    }

    const Range window = windowAround(n);
    std::optional<CompactPicture> compact;
    {
        std::unique_lock lock(m_mutex);
        m_position = n;
        const auto away = [&](const std::optional<Range>& fill) {
            return fill && !(fill->last >= window.first && fill->first <= window.last);
        };
        if (!m_options.decodeAhead) {
            evictOutside(window);
            if (away(m_pendingFill))
                m_pendingFill.reset();
        }
        // The operator has moved away from what the worker decodes (unless
        // that is the replay running on screen, or still the nearest frames
        // missing: stepping back towards a group being decoded must not
        // start it again from its key frame at every step).
        if (away(m_fillGroup) && !(m_replay && m_replay->contains(m_fillGroup->last))) {
            const auto next = nextToFill();
            if (!next || !m_fillGroup->contains(*next))
                m_cancelFill = true;
        }
        // A frame the worker is decoding right now is waited for rather than
        // decoded twice.
        m_changed.wait(lock, [&] { return m_kept.contains(n) || !(m_fillGroup && m_fillGroup->contains(n)); });
        if (auto it = m_kept.find(n); it != m_kept.end())
            compact = it->second.share();
        m_screenDecoding = !compact;
    }
    m_changed.notify_all();

    if (!compact) {
        const auto sink = [&](int64_t frame, const AVFrame& decoded) {
            if (frame != n && !window.contains(frame))
                return;
            if (frame != n) {
                if (auto shrunk = m_shrinker->shrink(decoded))
                    keep(frame, std::move(*shrunk));
                return;
            }
            // The frame asked for is shown from its planes, and kept as the
            // others are.
            compact = m_shrinker->shrinkToPlanes(decoded);
            if (compact)
                if (auto kept = m_shrinker->kept(*compact))
                    keep(frame, std::move(*kept));
        };
        // The first picture on screen, when it is its key frame's own, is
        // decoded on its own, one picture at a time: nothing is kept on the
        // way to it, and waiting for the pictures after it would only delay
        // it (the worker decodes them).
        const FrameIndex& index = m_session->index();
        const bool alone = m_previous < 0 && index.orderKnown() && index.decodeIndexOfFrame(n) == index.startPacketFor(n);
        const DecodeSession::Pace pace = alone ? DecodeSession::Pace::OnlyWhatFrameNeeds : m_options.pace;
        auto decoded = m_session->decodeThrough(n, sink, pace);
        {
            std::lock_guard lock(m_mutex);
            m_screenDecoding = false;
        }
        m_changed.notify_all();
        if (!decoded)
            return std::unexpected(decoded.error());
        if (!compact)
            return std::unexpected(failure());
    }
    QImage image = TurnedClockwise(m_expander.toBgr(*compact), m_session->quarterTurns());
    if (image.isNull())
        return std::unexpected(failure());

    if (m_options.fillInBackground && !m_options.decodeAhead && m_previous >= 0 && n < m_previous)
        scheduleFillBelow(n);
    m_previous = n;
    return image;
}

void FrameDecoder::scheduleFillBelow(int64_t n)
{
    // Stepping back: once fewer than half the frames behind the position
    // are kept, decode the missing ones before the operator reaches them.
    const Range window = windowAround(n);
    {
        std::lock_guard lock(m_mutex);
        int64_t missing = n - 1;
        while (missing >= window.first && m_kept.contains(missing))
            --missing;
        if (missing < window.first || n - missing > (m_options.keepBehind + 1) / 2)
            return;
        m_pendingFill = Range{window.first, missing};
    }
    m_changed.notify_all();
}

std::optional<int64_t> FrameDecoder::nextToFill() const
{
    // The caller holds m_mutex.
    if (m_position < 0)
        return std::nullopt;
    const auto missing = [this](int64_t f) { return !m_kept.contains(f) && !m_failed.contains(f); };
    if (m_replay) {
        // The replay's frames in order, and nothing else while it lasts: the
        // screen is not to wait for the processor while it shows them.
        for (int64_t f = m_replay->first; f <= m_replay->last; ++f)
            if (missing(f))
                return f;
        return std::nullopt;
    }
    if (!m_options.decodeAhead) {
        // Frames further back, nearest first, as far as they are still
        // kept once decoded.
        if (!m_pendingFill)
            return std::nullopt;
        const Range window = windowAround(m_position);
        for (int64_t f = std::min(m_pendingFill->last, window.last); f >= std::max(m_pendingFill->first, window.first);
             --f)
            if (missing(f))
                return f;
        return std::nullopt;
    }
    // The whole recording, nearest the position first.
    const int64_t count = frameCount();
    const int64_t p = std::min(m_position, count - 1);
    const auto cost = [p](int64_t f) { return farness(p, f); };
    std::optional<int64_t> best;
    for (int64_t f = p; f >= 0; --f)
        if (missing(f)) {
            best = f;
            break;
        }
    for (int64_t f = p + 1; f < count; ++f)
        if (missing(f)) {
            if (!best || cost(f) < cost(*best))
                best = f;
            break;
        }
    const int64_t oneMore = m_kept.empty() ? 0 : m_keptBytes / static_cast<int64_t>(m_kept.size());
    if (best && m_keptBytes + oneMore > m_options.keepBytes && !m_kept.empty()) {
        // Full: only a frame nearer than the farthest kept one is worth
        // decoding, or the two would push each other out for ever.
        const int64_t farthest = std::max(cost(m_kept.begin()->first), cost(std::prev(m_kept.end())->first));
        if (cost(*best) >= farthest)
            return std::nullopt;
    }
    return best;
}

void FrameDecoder::workerLoop(std::stop_token stop)
{
    // The worker keeps its place beside other programs: it waits whenever
    // the screen decodes, which is what it must not slow down.
    std::unique_ptr<DecodeSession> session;
    PictureShrinker shrinker(m_options.displayLimit, m_compress);
    while (!stop.stop_requested()) {
        int64_t target = 0;
        Range fill;
        DecodeSession::Pace pace = DecodeSession::Pace::Everything;
        std::optional<int64_t> approach; // decoded from first, on the way to the target
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, stop, [this] { return !m_screenDecoding && nextToFill(); });
            if (stop.stop_requested())
                break;
            target = *nextToFill();
            if (m_replay && m_replay->contains(target)) {
                // Only the replay's frames are kept, and those a jump to
                // its first frame keeps behind it, so that stepping back
                // from there finds them too; the way there decodes only
                // what they need.
                fill = Range{std::max<int64_t>(0, m_replay->first - m_options.keepBehind), m_replay->last};
                pace = DecodeSession::Pace::FromFrame;
                for (int64_t f = fill.first; f < m_replay->first && !approach; ++f)
                    if (!m_kept.contains(f) && !m_failed.contains(f))
                        approach = f;
            } else {
                fill = m_options.decodeAhead ? Range{0, frameCount() - 1} : *m_pendingFill;
            }
            // The frames of the target's group below it come out on the way.
            const FrameIndex& index = m_session->index();
            const int64_t start = index.startPacketFor(target);
            int64_t low = target;
            while (low > fill.first && index.startPacketFor(low - 1) == start)
                --low;
            m_fillGroup = Range{low, target};
            m_workerBusy = true;
            m_cancelFill = false;
        }
        if (!session) {
            // The worker's own reader and decoder, on the index already built.
            auto opened = DecodeSession::open(m_session->path(), m_session->sharedIndex());
            if (opened)
                session = std::move(*opened);
        }
        bool decoded = false;
        if (session) {
            const auto sink = [&](int64_t frame, const AVFrame& picture) {
                {
                    std::lock_guard lock(m_mutex);
                    if (m_kept.contains(frame) || !fill.contains(frame)
                        || (!m_options.decodeAhead && !m_replay && !windowAround(m_position).contains(frame)))
                        return;
                }
                if (auto shrunk = shrinker.shrink(picture))
                    keep(frame, std::move(*shrunk));
            };
            if (approach) {
                decoded = session->decodeThrough(*approach, sink, pace, &m_cancelFill).has_value();
                pace = DecodeSession::Pace::Everything;
            }
            if (!approach || (decoded && !m_cancelFill))
                decoded = session->decodeThrough(target, sink, pace, &m_cancelFill).has_value();
        }
        {
            std::lock_guard lock(m_mutex);
            m_fillGroup.reset();
            m_workerBusy = false;
            // A frame that cannot be decoded is left to the screen, which
            // reports it when the operator gets there; stepping back, it
            // ends this round of filling.
            if (!decoded && !m_cancelFill) {
                m_failed.insert(target);
                m_pendingFill.reset();
            } else if (!m_cancelFill && !m_kept.contains(target)) {
                // Decoded but not kept (it could not be scaled, or the store
                // had no room for it): the screen decodes it when asked.
                m_failed.insert(target);
            }
        }
        m_changed.notify_all();
    }
}
