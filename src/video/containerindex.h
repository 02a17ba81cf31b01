#pragma once

#include "video/frameindex.h"

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

struct AVFormatContext;

// Indexes a video stream of an MP4, MOV or Matroska file by reading each of
// its packets once: frame n is the nth picture in order of presentation
// time, so a first time that is not 0 shifts no number. Pictures the file's
// edit list leaves out are decoded for those that refer to them but are no
// frames, as a player leaves them out. The read position is left at an
// unspecified place. Fails when the stream holds no picture to show, more
// than a 32-bit count of them, or one without any timestamp.
std::expected<FrameIndex, QString> BuildPresentationIndex(AVFormatContext* format, int streamIndex);

// MP4 and MOV: the pictures of the stream as the demuxer's index lists them
// (decode times, places, sizes, start points and the pictures the edit list
// leaves out) with presentation times from the composition offsets of the
// file's sample table, matched by place, in decode order; read from the
// file's header, no picture is read. Nothing when the file is not one of
// them or its tables disagree (the pictures are then read instead).
std::optional<std::vector<FrameIndex::Packet>> SampleTablePackets(AVFormatContext* format, int streamIndex);

// The rate and spacing of pictures shown at the given times (ascending, in
// timeBase units): frames per second from the first picture to the last,
// or the declared rate where the spacing is even and agrees with it within
// a hundredth (a time base of whole milliseconds cannot hold 1/30 s exactly).
// The spacing varies when a step is more than a tenth away from the mean
// step. Fewer than two pictures: the declared rate.
FrameIndex::Timing PresentationTiming(const std::vector<int64_t>& shownTimes, AVRational timeBase,
                                      AVRational declared);
