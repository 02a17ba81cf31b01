/*
 * Builds small MP4 header trees by hand and checks that ReadTrackSamples, asked for track 1, gives
 * each sample's file position, size and composition offset, or nothing for the broken, fragmented
 * and other-track cases. The helpers nest big-endian size and type headers, so each table case is
 * one expression. A second suite opens the test videos and compares SampleTablePackets with the
 * packets FFmpeg's av_read_frame yields. It checks position, key flag, discard flag and
 * presentation order. Both suites are parameterised, and each case is named by its name field.
 */
#include "testvideos.h"

#include "video/ffmpeghandles.h"
#include "video/containerindex.h"
#include "video/recordingformat.h"
#include "video/sampletable.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be64(quint64 v)
{
    QByteArray b(8, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray box(const char* type, const QByteArray& contents)
{
    // The size counts the 8-byte header too, so empty contents give a size of 8.
    return be32(static_cast<quint32>(8 + contents.size())) + type + contents;
}

// A full box: version and flags, then the fields.
QByteArray fullBox(const char* type, const QByteArray& fields, char version = 0)
{
    // One version byte, then three zero flag bytes, before the fields.
    return box(type, QByteArray(1, version) + QByteArray(3, '\0') + fields);
}

QByteArray table32(std::initializer_list<qint64> values)
{
    // The entry count comes first, then one 32-bit entry per value, as in stsz, stco and the sizes
    // of ctts.
    QByteArray b = be32(static_cast<quint32>(values.size()));
    for (qint64 v : values)
        b += be32(static_cast<quint32>(v));
    return b;
}

// Runs of chunks: first chunk (from 1), samples per chunk.
QByteArray chunkRuns(std::initializer_list<std::pair<quint32, quint32>> runs)
{
    QByteArray b = be32(static_cast<quint32>(runs.size()));
    for (const auto& [first, samples] : runs)
        b += be32(first) + be32(samples) + be32(1);
    return fullBox("stsc", b);
}

QByteArray trackHeader(quint32 id, char version = 0)
{
    // In version 1, creation and modification times are 64-bit (16 bytes, not 8), and the track id
    // follows them.
    const int times = version == 1 ? 16 : 8;
    return fullBox("tkhd", QByteArray(times, '\0') + be32(id) + QByteArray(60, '\0'), version);
}

QByteArray track(const QByteArray& header, const QByteArray& tables)
{
    // Only the path down to stbl is built; a track needs nothing more to be read here.
    return box("trak", header + box("mdia", box("minf", box("stbl", tables))));
}

// A uniform size of 0 means per-sample sizes follow: three samples of 10, 20 and 30.
const QByteArray sizes10_20_30 = fullBox("stsz", be32(0) + table32({10, 20, 30}));
// Chunk 1 holds two samples and chunk 2 onwards one, at 100 and 500, so the positions are 100,
// 100+10=110 and 500.
const QByteArray twoChunks = chunkRuns({{1, 2}, {2, 1}}) + fullBox("stco", table32({100, 500}));

struct TableCase {
    const char* name;
    QByteArray moov;
    std::optional<TrackSamples> expected;
};

// With a uniform size of 7 and one chunk at 2^33, the positions step by 7. The ctts runs are one
// sample at +2, then two at 0xFFFFFFFF, read as -1. NoChunkOffsets drops the stco box together
// with its 4-byte size field in front of "stco".
const TableCase tableCases[] = {
    {"TwoChunksNoOffsets", track(trackHeader(1), sizes10_20_30 + twoChunks),
     TrackSamples{{100, 110, 500}, {10, 20, 30}, {0, 0, 0}}},
    {"WideOffsetsAndNegativeCompositionOffsets",
     track(trackHeader(1, 1), fullBox("stsz", be32(7) + be32(3)) + chunkRuns({{1, 3}})
                                  + fullBox("co64", be32(1) + be64(quint64{1} << 33))
                                  + fullBox("ctts", be32(2) + be32(1) + be32(2) + be32(2) + be32(0xFFFFFFFF))),
     TrackSamples{{int64_t{1} << 33, (int64_t{1} << 33) + 7, (int64_t{1} << 33) + 14}, {7, 7, 7}, {2, -1, -1}}},
    {"AnotherTrack", track(trackHeader(2), sizes10_20_30 + twoChunks), std::nullopt},
    {"Fragmented", track(trackHeader(1), sizes10_20_30 + twoChunks) + box("mvex", {}), std::nullopt},
    {"SizesCutShort", track(trackHeader(1), fullBox("stsz", be32(0) + be32(5) + be32(10)) + twoChunks), std::nullopt},
    {"ChunksHoldFewerSamples",
     track(trackHeader(1), sizes10_20_30 + chunkRuns({{1, 1}}) + fullBox("stco", table32({100, 500}))),
     std::nullopt},
    {"NoChunkOffsets", track(trackHeader(1), sizes10_20_30 + twoChunks.left(twoChunks.indexOf("stco") - 4)),
     std::nullopt},
};

class SampleTables : public ::testing::TestWithParam<TableCase> {};

TEST_P(SampleTables, GiveEachSamplesPlaceAndOffsetOrNothing)
{
    // Track 1 only, so AnotherTrack, whose header says 2, must give nothing.
    const auto samples = ReadTrackSamples(GetParam().moov, 1);
    const auto& expected = GetParam().expected;
    // When nothing is expected, matching absence is the whole check.
    ASSERT_EQ(samples.has_value(), expected.has_value());
    if (!expected)
        return;
    EXPECT_EQ(samples->positions, expected->positions);
    EXPECT_EQ(samples->sizes, expected->sizes);
    EXPECT_EQ(samples->compositionOffsets, expected->compositionOffsets);
}

INSTANTIATE_TEST_SUITE_P(Tables, SampleTables, ::testing::ValuesIn(tableCases),
                         [](const auto& info) { return std::string(info.param.name); });

using TestVideos::Kind;

struct PhoneFile {
    const char* name;
    Kind kind;
};

class SampleTableIndex : public ::testing::TestWithParam<PhoneFile> {};

// The pictures taken from the header are placed, flagged, hidden and
// ordered as reading them finds them.
TEST_P(SampleTableIndex, AgreesWithThePacketsRead)
{
    if (!TestVideos::Available(GetParam().kind))
        GTEST_SKIP();
    const QString path = TestVideos::Path(GetParam().kind);
    FormatContextPtr format = OpenRecording(path);
    ASSERT_TRUE(format);
    const int stream = FirstVideoStream(format.get());
    const auto table = SampleTablePackets(format.get(), stream);
    ASSERT_TRUE(table.has_value());

    struct Read {
        int64_t pts, pos;
        bool key, hidden;
    };
    std::vector<Read> read;
    // A context of its own walks every packet in file order, keeping only the video stream's
    // packets.
    FormatContextPtr reader = OpenRecording(path);
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(reader.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream)
            read.push_back({packet->pts, packet->pos, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                            (packet->flags & AV_PKT_FLAG_DISCARD) != 0});
        // Unreferencing each packet lets the one allocation serve the whole loop.
        av_packet_unref(packet.get());
    }
    ASSERT_EQ(table->size(), read.size());
    for (size_t d = 0; d < read.size(); ++d) {
        EXPECT_EQ((*table)[d].pos, read[d].pos) << d;
        EXPECT_EQ((*table)[d].key, read[d].key) << d;
        EXPECT_EQ((*table)[d].hidden, read[d].hidden) << d;
    }
    // Presentation order: the times may differ by a constant, never in order.
    std::vector<size_t> byTable(read.size());
    std::vector<size_t> byRead(read.size());
    std::iota(byTable.begin(), byTable.end(), size_t{0});
    std::iota(byRead.begin(), byRead.end(), size_t{0});
    std::stable_sort(byTable.begin(), byTable.end(),
                     [&](size_t a, size_t b) { return (*table)[a].timestamp < (*table)[b].timestamp; });
    std::stable_sort(byRead.begin(), byRead.end(), [&](size_t a, size_t b) { return read[a].pts < read[b].pts; });
    EXPECT_EQ(byTable, byRead);
}

// MP4 and MOV recordings, including an edit-list trim and a variable frame rate.
const PhoneFile phoneFiles[] = {
    {"Mp4H264", Kind::Mp4H264},
    {"MovHevc", Kind::MovHevc},
    {"Mp4EditList", Kind::Mp4EditList},
    {"Mp4VariableRate", Kind::Mp4VariableRate},
};

INSTANTIATE_TEST_SUITE_P(PhoneFiles, SampleTableIndex, ::testing::ValuesIn(phoneFiles),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
