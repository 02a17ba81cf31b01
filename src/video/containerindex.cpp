/*
 * Indexes one video stream by presentation time, taking its packets either from the demuxer's
 * index matched against the file's own sample table, without reading any picture, or by reading
 * every packet of the file when that matching fails. The packets are ranked by presentation time
 * into each one's poc, and the times of the pictures that are shown give the index its rate and
 * spacing. The sample-table path gives up on any mismatch, so the full read is the fallback for
 * every MP4 or MOV whose tables disagree.
 */
#include "video/containerindex.h"

#include "video/ffmpeghandles.h"
#include "video/sampletable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <optional>
#include <unordered_map>

FrameIndex::Timing PresentationTiming(const std::vector<int64_t>& shownTimes, AVRational timeBase,
                                      AVRational declared)
{
    FrameIndex::Timing timing;
    const bool declaredValid = declared.num > 0 && declared.den > 0;
    if (declaredValid)
        timing.averageRate = declared;
    const size_t count = shownTimes.size();
    if (count < 2 || timeBase.num <= 0 || timeBase.den <= 0)
        return timing;
    const int64_t span = shownTimes.back() - shownTimes.front();
    if (span <= 0)
        return timing;
    const double meanStep = static_cast<double>(span) / static_cast<double>(count - 1);
    // At least one tick is allowed, because timestamps are whole ticks. For example, 1/30 s in
    // milliseconds alternates steps of 33 and 34 around a mean of 33.33.
    const double allowed = std::max(1.0, meanStep / 10);
    for (size_t i = 1; i < count && !timing.variable; ++i)
        timing.variable = std::abs(static_cast<double>(shownTimes[i] - shownTimes[i - 1]) - meanStep) > allowed;

    // Frames per second, traced: times 0, 33, 67 and 100 in a 1/1000 time base give (3 × 1000) /
    // (100 × 1) = 30. The steps differ from the mean by at most 0.67, so the spacing is even, and
    // a declared 30/1 is kept.
    const double average = static_cast<double>(count - 1) * timeBase.den / (static_cast<double>(span) * timeBase.num);
    if (!timing.variable && declaredValid && std::abs(average / av_q2d(declared) - 1) <= 0.01)
        return timing;
    int num = 0;
    int den = 0;
    // (count - 1) * den over span * num, reduced; too large to reduce
    // exactly, the nearest fraction that fits.
    if (span <= INT64_MAX / timeBase.num
        && av_reduce(&num, &den, static_cast<int64_t>(count - 1) * timeBase.den, span * timeBase.num, INT_MAX))
        timing.averageRate = {num, den};
    else
        timing.averageRate = av_d2q(average, INT_MAX);
    return timing;
}

std::optional<std::vector<FrameIndex::Packet>> SampleTablePackets(AVFormatContext* format, int streamIndex)
{
    // The "mov" demuxer's name also covers MP4 and its relatives; other demuxers fall back to
    // reading the packets.
    if (!format->iformat || std::strstr(format->iformat->name, "mov") == nullptr)
        return std::nullopt;
    AVStream* stream = format->streams[streamIndex];
    const int entries = avformat_index_get_entries_count(stream);
    if (entries <= 0 || stream->id < 0)
        return std::nullopt;
    const auto moov = ReadMovieBox(format);
    // The stream's id is taken as the track number that selects the sample table.
    const auto samples = moov ? ReadTrackSamples(*moov, static_cast<uint32_t>(stream->id)) : std::nullopt;
    if (!samples)
        return std::nullopt;
    // Maps a file position to its sample. Two non-empty samples at one position could not be told
    // apart, so the whole table is refused.
    std::unordered_map<int64_t, size_t> sampleAt;
    sampleAt.reserve(samples->positions.size());
    for (size_t i = 0; i < samples->positions.size(); ++i)
        if (samples->sizes[i] > 0 && !sampleAt.emplace(samples->positions[i], i).second)
            return std::nullopt;
    // When the size is unknown (-1), the check for a file cut short is skipped.
    const int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    std::vector<FrameIndex::Packet> packets;
    packets.reserve(static_cast<size_t>(entries));
    std::unordered_map<int64_t, bool> seen;
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(stream, i);
        if (!e || e->size <= 0)
            continue;
        const auto sample = sampleAt.find(e->pos);
        // An edit list that shows a picture twice, or a table that places
        // it elsewhere: read the packets instead.
        if (sample == sampleAt.end() || samples->sizes[sample->second] != e->size || !seen.emplace(e->pos, true).second)
            return std::nullopt;
        // A file cut short ends with the last picture it holds whole, as
        // reading it would.
        if (fileSize >= 0 && e->pos + e->size > fileSize)
            break;
        FrameIndex::Packet p;
        p.decodeTimestamp = e->timestamp;
        // The presentation time is the decode time plus that sample's composition offset.
        p.timestamp = e->timestamp + samples->compositionOffsets[sample->second];
        p.pos = e->pos;
        p.key = (e->flags & AVINDEX_KEYFRAME) != 0;
        p.size = e->size;
        p.hidden = (e->flags & AVINDEX_DISCARD_FRAME) != 0;
        packets.push_back(p);
    }
    return packets;
}

namespace {

// Reads the whole file once. The presentation time falls back to the decode time, and INT64_MIN
// marks a decode time that is unknown.
std::expected<std::vector<FrameIndex::Packet>, QString> packetsRead(AVFormatContext* format, int streamIndex)
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return std::unexpected(QStringLiteral("out of memory"));
    std::vector<FrameIndex::Packet> packets;
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && packet->size > 0) {
            FrameIndex::Packet p;
            p.timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            p.decodeTimestamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : INT64_MIN;
            p.pos = packet->pos;
            p.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            p.size = packet->size;
            p.hidden = (packet->flags & AV_PKT_FLAG_DISCARD) != 0;
            if (p.timestamp == AV_NOPTS_VALUE) {
                av_packet_unref(packet.get());
                return std::unexpected(QStringLiteral("a picture of the video stream has no time"));
            }
            packets.push_back(p);
        }
        av_packet_unref(packet.get());
    }
    return packets;
}

} // namespace

std::expected<FrameIndex, QString> BuildPresentationIndex(AVFormatContext* format, int streamIndex)
{
    auto table = SampleTablePackets(format, streamIndex);
    auto read = table ? std::expected<std::vector<FrameIndex::Packet>, QString>(std::move(*table))
                      : packetsRead(format, streamIndex);
    if (!read)
        return std::unexpected(read.error());
    std::vector<FrameIndex::Packet> packets = std::move(*read);
    // An empty list also fails here, since all_of holds for no elements.
    if (std::all_of(packets.begin(), packets.end(), [](const FrameIndex::Packet& p) { return p.hidden; }))
        return std::unexpected(QStringLiteral("the video stream cannot be read"));
    // A poc is an int32_t, so a rank must fit.
    if (packets.size() > static_cast<size_t>(INT32_MAX))
        return std::unexpected(QStringLiteral("the video stream has too many pictures"));

    // Ranks by presentation time; pictures of equal time keep stored order.
    std::vector<size_t> shown(packets.size());
    std::iota(shown.begin(), shown.end(), size_t{0});
    std::stable_sort(shown.begin(), shown.end(),
                     [&](size_t a, size_t b) { return packets[a].timestamp < packets[b].timestamp; });
    std::vector<int64_t> times;
    times.reserve(shown.size());
    for (size_t rank = 0; rank < shown.size(); ++rank) {
        // Every packet gets a rank, hidden ones included, but only shown pictures feed the timing.
        // Their times are ascending, as PresentationTiming needs, because they are taken in rank
        // order.
        packets[shown[rank]].poc = static_cast<int32_t>(rank);
        if (!packets[shown[rank]].hidden)
            times.push_back(packets[shown[rank]].timestamp);
    }
    const AVStream* stream = format->streams[streamIndex];
    FrameIndex index(std::move(packets), FrameIndex::Order::Presentation);
    index.setTiming(PresentationTiming(times, stream->time_base, stream->avg_frame_rate));
    return index;
}
