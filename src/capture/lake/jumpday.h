#pragma once

#include "capture/lake/courselake.h"
#include "capture/lake/jumpcourse.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// A day at a jump course filmed without a break, as a station watching for
// jumps sees it: jumps at random intervals, the tow boat passing without a
// skier (one who fell before the ramp) and running back down the course,
// birds, clouds and the camera's exposure changing the light, and empty
// minutes. The same seed gives the same day at any picture size and rate.
//
// Survey metres and the site as for a single generated course (see
// JumpCourse); times in seconds from the start of the day.
struct JumpDay {
    // A cloud's shadow: the light falls by `depth` (0.2: a fifth) over
    // `rampSeconds`, stays for `wholeSeconds`, and comes back as it went.
    struct Cloud {
        double fromSeconds = 0.0;
        double rampSeconds = 1.0;
        double wholeSeconds = 5.0;
        double depth = 0.2;
    };
    // The camera's exposure stepping to a new gain from one frame to the next.
    struct ExposureStep {
        double atSeconds = 0.0;
        double gain = 1.0;
    };

    std::uint64_t seed = 0;
    CourseSite site;
    double seconds = 0.0;
    // Whether the camera sees the ramp and the first metres of the flight;
    // a camera framing the landing zone does not.
    bool rampInPicture = false;
    // Every pass of the boat by the ramp in the order of their times, the
    // jumps (skierAboard) among them. The take-off time of a pass without a
    // skier is when the boat's bow passes the ramp's top edge, running back
    // or not; its contact time means nothing.
    std::vector<SkierJump> passes;
    std::vector<FlyingBird> birds;
    std::vector<Cloud> clouds;
    std::vector<ExposureStep> exposureSteps;

    // The light on the picture at a time: 1 as the site was painted.
    double lightAt(double seconds) const;
    // The passes with a skier aboard, in order.
    std::vector<SkierJump> jumps() const;
};

struct JumpDayPlan {
    double seconds = 600.0;
    // Without skiers: the lake with its boats, birds and light only.
    bool skiers = true;
};

// The day of a seed. The lake is empty for its first 10 to 20 seconds (a
// camera just switched on); every jump comes down at least 5 seconds
// before the end.
JumpDay GenerateJumpDay(std::uint64_t seed, const JumpDayPlan& plan);

// The day as its camera films it.
class DayLake {
public:
    DayLake(const JumpDay& day, QSize frameSize);

    QSize frameSize() const { return m_lake.frameSize(); }
    const PinholeCamera& camera() const { return m_lake.camera(); }
    const JumpDay& day() const { return m_day; }

    // The day `seconds` after its start, into `frame` as CourseLake::render.
    void render(double seconds, QImage& frame) const;

private:
    JumpDay m_day;
    CourseLake m_lake;
};

// The truth of a day filmed by `camera` at `rate` frames a second, as the
// JSON object written beside its recording: seconds, rate, ramp_in_picture,
// jump_survey [X, Y], buoys (as a single course's truth), jumps (each with
// takeoff_frame, contact_frame, takeoff_seconds, contact_seconds,
// jump_metres), boats_without_skier (each with ramp_frame and direction,
// +1 with the course, -1 back down it), birds (each with from_frame and
// to_frame) and light_changes (each with from_frame and to_frame).
QByteArray DayTruthJson(const JumpDay& day, const PinholeCamera& camera, int rate);
