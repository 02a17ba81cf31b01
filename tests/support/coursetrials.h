#pragma once

#include "capture/codecwriter.h"
#include "capture/lake/coursetruth.h"
#include "capture/lake/jumpcourse.h"
#include "capture/lake/viewdisturbance.h"
#include "grid/gridrecord.h"
#include "vision/buoyfinder.h"
#include "vision/jumpfinder.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

// Generated courses filmed into a folder, and what the finders made of them
// against the truth: shared by the vision tests and the benchmark.
struct CourseTrial {
    JumpCourse course;
    CourseTruth truth;
    QString video;
};

// A recording already in the folder is taken as it is when `reuse` is set.
// MJPEG courses are AVI files, H.264 and HEVC ones MP4 files named with
// their codec and key frame spacing; each variety's recordings have names
// of their own.
std::expected<CourseTrial, QString> RecordTrial(std::uint64_t seed, const QString& folder, QSize size, int rate,
                                                double seconds, bool reuse = false,
                                                CourseVariety variety = CourseVariety::Standard,
                                                CourseCodec codec = CourseCodec::Mjpeg, double keyFrameSeconds = 2.0);

// The course of `seed` filmed after `disturbance` moved its view, as
// `name` in the folder; the truth (and a grid made from it) is the view
// before the move. Taken as it is when `reuse` is set and the file exists.
std::expected<CourseTrial, QString> RecordMovedTrial(std::uint64_t seed, const QString& folder, const QString& name,
                                                     const ViewDisturbance& disturbance, QSize size = QSize(1280, 720),
                                                     int rate = 30, double seconds = 6.0, bool reuse = false);

// The trial's recording again as `path`, with a sheet of spray (white,
// nearly opaque, up to 0.9 m high) over the water 5 m either side of the
// point of contact on frames `first` to `last` of its `size` pictures:
// ffmpeg's complaint when it cannot be written.
std::optional<QString> SprayOverLanding(const CourseTrial& trial, QSize size, std::int64_t first, std::int64_t last,
                                        const QString& path);

// The grid an operator makes by placing the buoys at these points (upper
// left, upper right, lower left, lower right, check) and typing the truth's
// survey; nothing when the corners give no transform. TruthBuoyPixels: the
// truth's buoys as points on the picture.
std::expected<GridRecord, QString> GridFromPixels(const CourseTruth& truth, const BuoyPlaces& pixels);
BuoyPlaces TruthBuoyPixels(const CourseTruth& truth);

struct BuoyScore {
    bool found = false;
    // Every buoy found lies nearest to the truth of its own slot and within
    // 8 pixels of it.
    bool slotsRight = true;
    double worstPixels = 0.0;
};
BuoyScore ScoreBuoys(const BuoyPlaces& found, const CourseTruth& truth);

struct JumpScore {
    std::int64_t frameError = 0;  // proposed minus true contact frame
    double waterMetres = 0.0;     // proposed landing to the true one, on the water
    double alongMetres = 0.0;     // of that, along the course (survey X)
    double acrossMetres = 0.0;    // and across it (survey Y)
    double distanceMetres = 0.0;  // error of the jump distance from the jump point
};
JumpScore ScoreJump(const JumpProposal& proposal, const CourseTruth& truth);
