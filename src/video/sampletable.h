#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

struct AVFormatContext;

// An MP4 or MOV file describes every picture of a track in its header (the
// sample table: where each one lies, how large it is, its decode time, its
// composition offset and whether decoding may start there), so its frames
// can be indexed without reading a single picture.

// Place and composition offset of each sample of one track, in stored order.
struct TrackSamples {
    std::vector<int64_t> positions;
    std::vector<int64_t> sizes;
    std::vector<int32_t> compositionOffsets; // all 0 when the track has no offsets
};

// Reads the samples of the track with the given id from the bytes of a moov
// box (its contents, header excluded). Nothing when the track is not there,
// its tables disagree or are cut short, or the file is fragmented (its
// samples are described piece by piece after the header).
std::optional<TrackSamples> ReadTrackSamples(const QByteArray& moov, uint32_t trackId);

// The contents of the file's moov box, read through the demuxer's reader;
// nothing when it has none or it is implausibly large. The read position is
// left at an unspecified place.
std::optional<QByteArray> ReadMovieBox(AVFormatContext* format);
