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
        if (m_options.decodeAhead) {
            // Over the budget the frames farthest from the operator go.
            while (m_keptBytes > m_options.keepBytes && m_kept.size() > 1) {
                const auto first = m_kept.begin();
                const auto last = std::prev(m_kept.end());
                const auto far = farness(m_position, first->first) > farness(m_position, last->first) ? first : last;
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

void FrameDecoder::holdBackground(bool held)
{
    {
        std::lock_guard lock(m_mutex);
        m_replaying = held;
        if (held)
            m_cancelFill = true;
    }
    m_changed.notify_all();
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
    m_changed.wait(lock, [this] { return !m_workerBusy && (m_replaying || !nextToFill()); });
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
        // The operator has moved away from what the worker decodes.
        if (away(m_fillGroup))
            m_cancelFill = true;
        // A frame the worker is decoding right now is waited for rather than
        // decoded twice.
        m_changed.wait(lock, [&] { return m_kept.contains(n) || !(m_fillGroup && m_fillGroup->contains(n)); });
        if (auto it = m_kept.find(n); it != m_kept.end()) {
            compact.emplace();
            compact->jpeg = it->second.jpeg;
            if (it->second.planes)
                compact->planes = ShareFrame(it->second.planes.get());
        }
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
        auto decoded = m_session->decodeThrough(n, sink, m_options.pace);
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
    // the screen decodes or replays, which is what it must not slow down.
    std::unique_ptr<DecodeSession> session;
    PictureShrinker shrinker(m_options.displayLimit, m_compress);
    while (!stop.stop_requested()) {
        int64_t target = 0;
        Range fill;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, stop, [this] { return !m_screenDecoding && !m_replaying && nextToFill(); });
            if (stop.stop_requested())
                break;
            target = *nextToFill();
            fill = m_options.decodeAhead ? Range{0, frameCount() - 1} : *m_pendingFill;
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
                        || (!m_options.decodeAhead && !windowAround(m_position).contains(frame)))
                        return;
                }
                if (auto shrunk = shrinker.shrink(picture))
                    keep(frame, std::move(*shrunk));
            };
            decoded = session->decodeThrough(target, sink, DecodeSession::Pace::Everything, &m_cancelFill).has_value();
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
            }
        }
        m_changed.notify_all();
    }
}
