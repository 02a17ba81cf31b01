#pragma once

// The pieces of the jump finder's analysis, shared by the files that hold
// its steps: the quick look over every frame (jumpfinderflight.cpp), the
// close look around the touchdown (jumpfindercloselook.cpp), the ski tails
// on one frame (jumpfindertails.cpp) and the fit of the landing to them
// (jumpfinderlanding.cpp).

#include "vision/coursegeometry.h"
#include "vision/jumpfinder.h"
#include "vision/recordingframes.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

namespace jumpfinding {

constexpr double gravity = 9.81;

// The course seen from the side: s metres along the jump line from the jump
// point in the skier's direction, at a height z above the water. A skier
// near the line shows in this view as a figure standing on its ground line;
// one flying shows as high as it is (a skier some metres beside the line
// a little higher or lower, by the same amount all the way).
struct JumpLine {
    double jumpX = 0.0;
    double jumpY = 0.0;
    double sign = 1.0;     // +1: the skier runs towards +X
    double farS = 80.0;    // beyond the farthest corner buoy

    double x(double s) const { return jumpX + sign * s; }
};

class SideView {
public:
    SideView(const CourseGeometry& geometry, const JumpLine& line, double sFrom, double sTo, double zFrom, double zTo,
             double cellMetres, int shift)
        : m_geometry(geometry)
        , m_line(line)
        , m_sFrom(sFrom)
        , m_zTo(zTo)
        , m_cell(cellMetres)
    {
        const int cols = std::max(8, static_cast<int>(std::ceil((sTo - sFrom) / cellMetres)));
        const int rows = std::max(8, static_cast<int>(std::ceil((zTo - zFrom) / cellMetres)));
        m_mapX.create(rows, cols, CV_32F);
        m_mapY.create(rows, cols, CV_32F);
        const double scale = 1.0 / (1 << shift);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const auto at = pixel(s(c), z(r));
                // Picture pixels (middle of the first at 0.5) to the reduced
                // picture's (middle of the first at 0).
                m_mapX.at<float>(r, c) = at ? static_cast<float>(at->x() * scale - 0.5) : -1e6f;
                m_mapY.at<float>(r, c) = at ? static_cast<float>(at->y() * scale - 0.5) : -1e6f;
            }
    }

    cv::Mat sample(const cv::Mat& picture) const
    {
        cv::Mat view;
        cv::remap(picture, view, m_mapX, m_mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        return view;
    }

    double s(double col) const { return m_sFrom + (col + 0.5) * m_cell; }
    double z(double row) const { return m_zTo - (row + 0.5) * m_cell; }

    // The picture pixel the view shows at (s, z).
    std::optional<QPointF> pixel(double s, double z) const
    {
        return m_geometry.project(m_line.x(s), m_line.jumpY, z);
    }

private:
    const CourseGeometry& m_geometry;
    JumpLine m_line;
    double m_sFrom;
    double m_zTo;
    double m_cell;
    cv::Mat m_mapX;
    cv::Mat m_mapY;
};

// The skier's head: nothing is above it, whatever the water, the wake or
// the spray below merge with.
struct TrackPoint {
    std::int64_t frame = 0;
    double s = 0.0;
    double z = 0.0;
};

// The skier's head in the side view, thrown from the ramp's top edge: at
// the take-off moment it is over the jump point (s 0) at the ramp's height
// and a skier's above it, then runs on at one speed and falls as anything
// thrown does. Times in seconds from frame 0.
struct Flight {
    double takeOff = 0.0;
    double speed = 0.0; // m/s along the line
    double height = 0.0; // of the head at take-off
    double climb = 0.0;  // m/s upwards at take-off
    double touchdown = 0.0; // the skis on the water, roughly

    double s(double t) const { return speed * (t - takeOff); }
    double z(double t) const
    {
        const double tau = t - takeOff;
        return height + climb * tau - gravity / 2.0 * tau * tau;
    }
    // Where the head is: in the air on the thrown path, then on along the
    // water at the height it came down to.
    TrackPoint head(double t, std::int64_t frame) const
    {
        return {frame, s(t), z(std::min(t, touchdown))};
    }
};

// A top of something moving, where a skier's head may be.
struct Top {
    double s = 0.0;
    double z = 0.0;
};

inline cv::Mat wrap(QImage& picture)
{
    return cv::Mat(picture.height(), picture.width(), CV_8UC3, picture.bits(), static_cast<size_t>(picture.bytesPerLine()));
}

inline const QString noJump = QStringLiteral("No skier was seen leaving the ramp and coming down on the water.");

// What the close look keeps of a frame: what moves and is coloured (the
// skier, the parts of one figure a pixel or two apart joined), the same
// grown along its rows into faint pixels (where the skis run), and how far
// each pixel is from the water (not at all where the water only whitened).
struct Figure {
    std::int64_t frame = 0;
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat skis;
    cv::Mat difference;
    // In brightness alone: JPEG keeps the colours at half resolution, so
    // an edge in colour is smeared by a pixel and only brightness places it.
    cv::Mat brightnessDifference;
    // The frame itself.
    cv::Mat picture;
};

// The landing as the tails make it: down onto the water on their thrown
// path at the moment of contact, then on along the line from the jump point
// through the point of contact, slowing down.
struct Landing {
    double moment = 0.0; // seconds from frame 0
    double sink = 0.0;   // m/s downwards at the touch
    double speed = 0.0;  // m/s along the water
    double x = 0.0;      // survey metres of the first point of contact
    double y = 0.0;
    // How far the run on the water turns off the line from the jump point
    // through the point of contact, metres across per metre along: a skier
    // leaves the ramp left or right of its middle.
    double turn = 0.0;
};

// One recording's jump, found in three steps: the quick look finds the
// flight, the close look the ski tails around its end, the fit the landing.
class JumpAnalysis {
public:
    JumpAnalysis(RecordingFrames& frames, const CourseGeometry& geometry, const JumpLine& line)
        : m_frames(frames)
        , m_geometry(geometry)
        , m_line(line)
        , m_size(frames.frameSize())
        , m_count(frames.frameCount())
        , m_rate(frames.framesPerSecond())
    {
    }

    std::expected<JumpProposal, QString> run(std::vector<TailSighting>* sightings)
    {
        if (m_count < 10 || !(m_rate > 0.0))
            return std::unexpected(noJump);
        if (auto looked = lookQuickly(); !looked)
            return std::unexpected(looked.error());
        const auto flight = findFlight();
        if (!flight)
            return std::unexpected(noJump);
        if (auto looked = lookClosely(*flight); !looked)
            return std::unexpected(looked.error());
        return fitLanding(*flight, sightings);
    }

private:
    std::expected<void, QString> lookQuickly();
    std::optional<Flight> findFlight() const;
    std::expected<void, QString> lookClosely(const Flight& flight);
    std::optional<QPointF> tailsOn(const Figure& f, QPointF expected) const;
    std::optional<QPointF> tailsAt(const Landing& l, double t) const;
    std::optional<QPointF> skisAt(const Landing& l, double t, double ahead, double towardsCamera, double lift) const;
    std::vector<std::pair<double, double>> refitAcross(Landing& landing) const;
    std::expected<JumpProposal, QString> fitLanding(const Flight& flight, std::vector<TailSighting>* sightings) const;
    TouchdownEvidence evidenceOf(const Landing& landing, const std::vector<std::pair<double, QPointF>>& seen,
                                 std::int64_t lastTails) const;

    // Where and when the close look looks: each of frames `first` to
    // `last` against neighbours some frames before it, back to `from`, in
    // the part `roi` of the picture.
    struct CloseLook {
        std::int64_t from = 0;
        std::int64_t first = 0;
        std::int64_t last = -1;
        cv::Rect roi;
        double perMetre = 0.0;
        double forwards = 1.0;
    };
    std::optional<CloseLook> closeLookOf(const Flight& flight) const;
    // How far apart the neighbours are: the skier moves more than its
    // length in between.
    std::int64_t framesApart() const
    {
        return std::max<std::int64_t>(3, static_cast<std::int64_t>(std::ceil(0.15 * m_rate)));
    }

    // The last frame `seconds` after the flight's touchdown, and 8 frames
    // after it at least.
    std::int64_t lastFrameOnWater(const Flight& flight, double seconds) const
    {
        return static_cast<std::int64_t>(std::ceil(flight.touchdown * m_rate))
            + std::max<std::int64_t>(8, std::lround(seconds * m_rate));
    }

    RecordingFrames& m_frames;
    const CourseGeometry& m_geometry;
    JumpLine m_line;
    QSize m_size;
    std::int64_t m_count;
    double m_rate;

    // The quick look.
    std::int64_t m_every = 1;
    std::optional<SideView> m_view;
    std::vector<std::vector<Top>> m_tops; // by frame

    // The close look.
    double m_perMetre = 0.0; // picture pixels a metre across at the landing
    double m_forwards = 1.0; // -1 when the skier runs leftwards on the picture
    cv::Rect m_roi;
    std::vector<Figure> m_figures;
};

} // namespace jumpfinding
