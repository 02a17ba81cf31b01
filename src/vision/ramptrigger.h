#pragma once

#include "grid/gridrecord.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

// A skier seen leaving the ramp.
struct RampFiring {
    std::int64_t timeUs = 0;    // the picture on which the skier was seen past the top edge
    std::int64_t takeOffUs = 0; // when the skier left the edge, from the flight seen
    double speed = 0.0;         // m/s along the course
};

// The ramp trigger: watches the first metres of the flight from the ramp's
// top edge on the live picture and tells when a skier has crossed the edge.
//
// The grid places the water, and through it the camera (CourseGeometry), so
// the vertical plane through the jump line can be looked at from the side:
// metres along the course from the top edge, metres above the water. A
// skier leaving the ramp shows there as a figure a skier's height tall,
// over the edge and no lower than the ramp's height, running on at the
// speed of a jump (17 m/s and more). The boat runs beside the ramp, slower
// and long and low; its wake lies flat on the water; birds are small or,
// near the camera, pass at no skier's height or speed; light changes move
// every pixel at once and are divided out. Where the camera does not see
// the ramp (it frames the landing zone), the skier is watched where the
// flight comes into the picture.
//
// Pictures are given reduced to 1 / 2^shift() of the full width and height,
// and only the part watchedRect() covers: what a camera's JPEG picture
// decodes to quickly.
class RampTrigger {
public:
    // A picture's watched part, reduced: reducedRect().size() pixels of
    // blue, green and red, a byte each.
    struct Picture {
        const std::uint8_t* bits = nullptr;
        int width = 0;
        int height = 0;
        std::ptrdiff_t bytesPerLine = 0;
    };

    // Watches the ramp of `grid` on pictures of `pictureSize`. Fails with one
    // sentence for the operator when the grid describes no camera or the
    // flight from the ramp comes into the picture too late to be caught.
    static std::expected<RampTrigger, QString> create(const GridRecord& grid, QSize pictureSize);

    RampTrigger(RampTrigger&&) noexcept;
    RampTrigger& operator=(RampTrigger&&) noexcept;
    ~RampTrigger();

    // The camera picture's size the trigger was made for.
    QSize pictureSize() const;
    int shift() const;
    // The watched part of the full-size picture, its corners on even
    // multiples of 2^shift() (chroma planes halve them).
    QRect watchedRect() const;
    // The same in the reduced picture's pixels.
    QRect reducedRect() const;
    // Metres along the course from the top edge where the watch begins:
    // below 0 when the camera sees the ramp.
    double watchFromMetres() const;

    // The next picture, taken at `timeUs` on the camera's clock (pictures in
    // the order taken; one the watch had no time for may be left out).
    // Answers the firing on the picture where a skier is first seen past
    // the ramp's top edge; once per skier. A picture of another size than
    // reducedRect() is not looked at.
    std::optional<RampFiring> look(const Picture& picture, std::int64_t timeUs);

    // The lake has been watched long enough to tell what moves on it: about
    // two seconds after the first picture or a forget().
    bool learned() const;
    // Starts learning the lake afresh (the camera was stopped, the light
    // changed beyond recognition).
    void forget();

private:
    struct State;
    explicit RampTrigger(std::unique_ptr<State> state);
    std::unique_ptr<State> m;
};
