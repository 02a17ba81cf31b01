#pragma once

#include "capture/lake/floatingbuoy.h"
#include "capture/lake/jumpcourse.h"
#include "capture/lake/pinholecamera.h"

#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class LakeCanvas;
class QPainter;

// A bird crossing the lake in a straight line, flapping.
struct FlyingBird {
    double fromSeconds = 0.0; // it is in the air from then
    double toSeconds = 0.0;   // until then
    LakePoint start;          // where it is at fromSeconds; z its height above the water
    LakePoint velocity;       // m/s
    double spanMetres = 1.2;  // wing tip to wing tip
    double flapsPerSecond = 3.0;
    QRgb colour = qRgb(235, 235, 230);
};

// What moves on the course at one moment of a longer recording: the tow
// boat's passes (each with its skier while one is aboard), birds, and the
// light of the moment (a cloud's shadow, the camera's exposure), 1 as the
// course was painted.
struct LakeTraffic {
    std::span<const SkierJump> passes;
    std::span<const FlyingBird> birds;
    double light = 1.0;
};

// A generated jump course as its camera films it: the site painted once
// (sky, far shore, water, ramp), then every frame the moving water with the
// sun's glitter, the buoys, the tow boat and its wake, the skier with the
// tow rope, the landing's spray and foam, and the sensor's noise.
//
// The site and what moves on it are kept apart, so a day of several jumps
// and boats passing alone draws each of them the same way.
class CourseLake {
public:
    CourseLake(const JumpCourse& course, QSize frameSize);

    QSize frameSize() const { return m_camera.frameSize(); }
    const PinholeCamera& camera() const { return m_camera; }
    const JumpCourse& course() const { return m_course; }

    // The course `seconds` after the recording started, into `frame`
    // (QImage::Format_RGB32, frameSize; replaced when of another size or
    // format, otherwise reused). The same time always gives the same
    // picture, noise included.
    void render(double seconds, QImage& frame) const;
    // The same with other traffic than the course's one jump.
    void render(double seconds, QImage& frame, const LakeTraffic& traffic) const;

private:
    // A water pixel that moves: its still colour, the three ripple waves
    // split into the parts that turn with time, and how much of the sun's
    // glitter it can show.
    struct WaterPixel {
        std::int32_t offset; // bytes from the picture's first pixel
        std::array<float, 3> cosPart;
        std::array<float, 3> sinPart;
        float glitter;
    };
    struct Droplet {
        LakePoint start;    // metres from the first point of contact: along, across, up
        LakePoint velocity; // m/s, the same axes
        double radiusMetres;
    };

    void paintStill();
    void animateWater(double seconds, QImage& frame) const;
    void paintMoving(double seconds, QImage& frame, const LakeTraffic& traffic) const;
    void paintBuoys(QImage& frame, std::vector<PaintedBuoy>& painted) const;
    void prepareBuoys();
    void paintBoatWake(LakeCanvas& canvas, const SkierJump& jump, double seconds) const;
    void paintBoat(QPainter& painter, LakeCanvas& canvas, const SkierJump& jump, double seconds) const;
    void paintLanding(LakeCanvas& canvas, const SkierJump& jump, double seconds) const;
    void paintSkier(LakeCanvas& canvas, const SkierJump& jump, double seconds) const;
    void paintBird(LakeCanvas& canvas, const FlyingBird& bird, double seconds) const;
    bool fartherThanRamp(const SkierJump& jump, double seconds) const;
    void restoreRamp(QImage& frame) const;
    void applyLight(double light, QImage& frame) const;
    void addNoise(double seconds, QImage& frame) const;
    QRgb lit(QRgb colour) const;

    JumpCourse m_course;
    PinholeCamera m_camera;
    QImage m_still;
    // The moving water pixels, each quantity in an array of its own so a
    // frame's ripples are worked out a row of numbers at a time.
    std::vector<std::int32_t> m_waterOffsets;
    std::array<std::vector<float>, 6> m_waterParts; // cos and sin part of each wave
    std::vector<float> m_waterGlitter;
    std::vector<std::int32_t> m_ramp; // byte offsets of the pixels the ramp covers
    std::array<double, 3> m_waveSpeeds{}; // radians per second
    double m_rippleLevels = 0.0;          // the waves' summed amplitude
    std::array<double, 3> m_gain{};       // the light on each of red, green, blue
    double m_saturation = 1.0;
    std::vector<std::int8_t> m_noise;
    std::vector<Droplet> m_droplets;
    std::vector<std::vector<BuoyPixel>> m_buoyPixels; // each ball and its mirror image
};
