/*
 * Reads the sample table of an MP4 or MOV file. ReadMovieBox walks the top-level boxes through the
 * demuxer's AVIOContext, reading only their headers, and loads the moov contents into memory.
 * ReadTrackSamples then parses those bytes: it finds the trak whose tkhd holds the id, descends
 * through mdia and minf to stbl, and turns stsz, stsc, stco or co64, and ctts into per-sample
 * positions, sizes and composition offsets. childrenOf and entryCount check sizes and counts
 * against the box bounds before entries are read.
 */
#include "video/sampletable.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QtEndian>

#include <limits>

namespace {

// A phone's 20 s header is a few hundred kilobytes; far more is no header.
constexpr int64_t largestMovieBox = int64_t{64} << 20;

// No bounds check here; callers first make sure the box has room for the four bytes.
uint32_t be32(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<uint32_t>(b.constData() + at);
}

uint64_t be64(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<uint64_t>(b.constData() + at);
}

// The boxes directly inside a box's contents, by type (the contents of the
// first of each).
struct Box {
    QByteArray type;
    // The first byte after the box header (size, type and any 64-bit size); `to` is one past the
    // box's last byte.
    qsizetype from = 0; // contents
    qsizetype to = 0;
};

std::vector<Box> childrenOf(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    std::vector<Box> boxes;
    qsizetype at = from;
    // Each box starts with a 32-bit size that counts its own header. A size of 1 means a 64-bit
    // size follows the type: a 64-bit size of 40 gives a 16-byte header and 24 bytes of contents.
    // A size of 0 means the box runs to the end of the range.
    while (at + 8 <= to) {
        uint64_t size = be32(bytes, at);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > to)
                break;
            size = be64(bytes, at + 8);
            header = 16;
        } else if (size == 0) {
            size = static_cast<uint64_t>(to - at);
        }
        // A size smaller than its header, or one that runs past the range, ends the walk; the
        // boxes found so far are still returned.
        if (size < static_cast<uint64_t>(header) || size > static_cast<uint64_t>(to - at))
            break;
        boxes.push_back({bytes.mid(at + 4, 4), at + header, at + static_cast<qsizetype>(size)});
        at += static_cast<qsizetype>(size);
    }
    return boxes;
}

// Only the first child of that type counts; later boxes of the same type are ignored.
std::optional<Box> childOf(const QByteArray& bytes, const Box& parent, const char* type)
{
    for (const Box& b : childrenOf(bytes, parent.from, parent.to))
        if (b.type == type)
            return b;
    return std::nullopt;
}

// A full box's entry count, checked against the room its entries take.
std::optional<uint32_t> entryCount(const Box& box, qsizetype countAt, qsizetype entryBytes, const QByteArray& bytes)
{
    // `countAt` is the count's offset within the contents, and the entries start right after it.
    // For example, stsz with 100 samples of their own sizes has its count at 8 and needs 400 bytes
    // after byte 12.
    if (box.from + countAt + 4 > box.to)
        return std::nullopt;
    const uint32_t count = be32(bytes, box.from + countAt);
    // The product is taken in 64 bits, so a count near 2^32 times 12-byte entries cannot wrap
    // around and pass the check.
    if (static_cast<int64_t>(count) * entryBytes > box.to - (box.from + countAt + 4))
        return std::nullopt;
    return count;
}

} // namespace

std::optional<TrackSamples> ReadTrackSamples(const QByteArray& moov, uint32_t trackId)
{
    const Box movie{"moov", 0, moov.size()};
    if (childOf(moov, movie, "mvex"))
        return std::nullopt;
    std::optional<Box> table;
    for (const Box& trak : childrenOf(moov, movie.from, movie.to)) {
        if (trak.type != "trak")
            continue;
        const auto tkhd = childOf(moov, trak, "tkhd");
        if (!tkhd || tkhd->to - tkhd->from < 24)
            continue;
        // A version 1 tkhd holds 64-bit creation and modification times, which moves the track id
        // from offset 12 to offset 20. The 24-byte minimum covers both layouts.
        const bool wide = moov.at(tkhd->from) == 1;
        if (be32(moov, tkhd->from + (wide ? 20 : 12)) != trackId)
            continue;
        const auto mdia = childOf(moov, trak, "mdia");
        const auto minf = mdia ? childOf(moov, *mdia, "minf") : std::nullopt;
        table = minf ? childOf(moov, *minf, "stbl") : std::nullopt;
        // The first trak with the id decides. If it lacks mdia, minf or stbl, the read fails; no
        // other track is tried.
        break;
    }
    if (!table)
        return std::nullopt;

    const auto stsz = childOf(moov, *table, "stsz");
    const auto stsc = childOf(moov, *table, "stsc");
    const auto stco = childOf(moov, *table, "stco");
    const auto co64 = childOf(moov, *table, "co64");
    // stsz needs 12 bytes: version and flags, the common sample size, and the count.
    if (!stsz || !stsc || (!stco && !co64) || stsz->to - stsz->from < 12)
        return std::nullopt;

    TrackSamples samples;
    const uint32_t commonSize = be32(moov, stsz->from + 4);
    // A nonzero common size gives every sample that size, and no per-sample entries follow, so the
    // entries take 0 bytes.
    const auto sampleCount = entryCount(*stsz, 8, commonSize == 0 ? 4 : 0, moov);
    if (!sampleCount)
        return std::nullopt;
    samples.sizes.resize(*sampleCount);
    for (uint32_t i = 0; i < *sampleCount; ++i)
        samples.sizes[i] = commonSize != 0 ? commonSize : be32(moov, stsz->from + 12 + 4 * qsizetype{i});

    const Box& offsets = stco ? *stco : *co64;
    const qsizetype offsetBytes = stco ? 4 : 8;
    const auto chunkCount = entryCount(offsets, 4, offsetBytes, moov);
    const auto runCount = entryCount(*stsc, 4, 12, moov);
    if (!chunkCount || !runCount || *runCount == 0)
        return std::nullopt;
    samples.positions.reserve(*sampleCount);
    size_t sample = 0;
    // Each stsc run gives its first chunk (numbered from 1) and its samples per chunk. A run lasts
    // until the next run's first chunk; the last run lasts past the final chunk. Runs (1,3) and
    // (4,2) over 5 chunks give 3+3+3+2+2 = 13 samples.
    for (uint32_t run = 0; run < *runCount; ++run) {
        const qsizetype at = stsc->from + 8 + 12 * qsizetype{run};
        const uint32_t firstChunk = be32(moov, at);
        const uint32_t perChunk = be32(moov, at + 4);
        const uint32_t endChunk = run + 1 < *runCount ? be32(moov, at + 12) : *chunkCount + 1;
        // A run must start at chunk 1 or later, must not go backwards, and must not reach past the
        // offset table. This keeps the entry read below inside the table.
        if (firstChunk < 1 || endChunk < firstChunk || endChunk > *chunkCount + 1)
            return std::nullopt;
        for (uint32_t chunk = firstChunk; chunk < endChunk; ++chunk) {
            const qsizetype entry = offsets.from + 8 + offsetBytes * qsizetype{chunk - 1};
            // The samples of one chunk lie back to back, so each position is the chunk's offset
            // plus the sizes of the samples before it.
            int64_t position = stco ? int64_t{be32(moov, entry)} : static_cast<int64_t>(be64(moov, entry));
            for (uint32_t k = 0; k < perChunk; ++k) {
                // The track is rejected if the chunks hold more samples than stsz lists, or if a
                // 64-bit offset reads as negative.
                if (sample >= samples.sizes.size() || position < 0)
                    return std::nullopt;
                samples.positions.push_back(position);
                position += samples.sizes[sample++];
            }
        }
    }
    // Placing fewer samples than stsz counts also rejects the track.
    if (sample != samples.sizes.size())
        return std::nullopt;

    samples.compositionOffsets.assign(samples.sizes.size(), 0);
    // Each ctts entry is a sample count and an offset read as signed 32-bit. Samples past the
    // entries keep 0, and entries beyond the last sample are dropped.
    if (const auto ctts = childOf(moov, *table, "ctts")) {
        const auto count = entryCount(*ctts, 4, 8, moov);
        if (!count)
            return std::nullopt;
        size_t s = 0;
        for (uint32_t i = 0; i < *count; ++i) {
            const qsizetype at = ctts->from + 8 + 8 * qsizetype{i};
            const uint32_t run = be32(moov, at);
            const auto offset = static_cast<int32_t>(be32(moov, at + 4));
            for (uint32_t k = 0; k < run && s < samples.compositionOffsets.size(); ++k)
                samples.compositionOffsets[s++] = offset;
        }
    }
    return samples;
}

// Seeks to each top-level box in turn until it finds moov. The guard caps the walk at 1024 boxes,
// which is the only bound when avio_size reports no size.
std::optional<QByteArray> ReadMovieBox(AVFormatContext* format)
{
    AVIOContext* io = format->pb;
    if (!io)
        return std::nullopt;
    const int64_t fileSize = avio_size(io);
    int64_t at = 0;
    for (int guard = 0; guard < 1024 && (fileSize < 0 || at + 8 <= fileSize); ++guard) {
        if (avio_seek(io, at, SEEK_SET) < 0)
            return std::nullopt;
        uint64_t size = avio_rb32(io);
        const uint32_t type = avio_rb32(io);
        int64_t header = 8;
        if (size == 1) {
            size = avio_rb64(io);
            header = 16;
        } else if (size == 0 && fileSize > at) {
            size = static_cast<uint64_t>(fileSize - at);
        }
        // eof_reached means the header reads ran short. The upper bound keeps `at + size` from
        // overflowing int64.
        if (io->eof_reached || size < static_cast<uint64_t>(header)
            || size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - at))
            return std::nullopt;
        if (type == MKBETAG('m', 'o', 'o', 'v')) {
            const int64_t contents = static_cast<int64_t>(size) - header;
            // This cap keeps the size within int, so the cast passed to avio_read cannot truncate
            // it.
            if (contents > largestMovieBox)
                return std::nullopt;
            QByteArray bytes(static_cast<qsizetype>(contents), Qt::Uninitialized);
            if (avio_read(io, reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(contents)) != contents)
                return std::nullopt;
            return bytes;
        }
        at += static_cast<int64_t>(size);
    }
    return std::nullopt;
}
