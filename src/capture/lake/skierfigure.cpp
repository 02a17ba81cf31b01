/*
 * Builds the skier's painted figure at one moment from the pose JumpPoseAt gives, and paints its
 * reflection on the water. SkierFigureAt lays out the skis along the pose's pitched ski direction,
 * then legs, torso, arm and head around the bindings, in survey metres scaled by the jump's
 * skierScale; the limbs come out in painting order. PaintSkierMirror takes such a figure, reflects
 * every point below the surface, cuts each limb into short pieces and shifts and fades them with
 * ripple bands that move with time.
 */
#include "capture/lake/skierfigure.h"

#include "capture/lake/jumpcourse.h"
#include "capture/lake/jumpmotion.h"
#include "capture/lake/lakecanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace {

constexpr double skiThickness = 0.09; // as the camera sees a ski's side and top

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

SkierFigure SkierFigureAt(const CourseSite& site, const SkierJump& jump, double seconds)
{
    const JumpPose pose = JumpPoseAt(site, jump, seconds);
    const SkierLook& look = jump.look;
    const double size = jump.skierScale;
    const LakePoint up{0.0, 0.0, 1.0};
    // The course direction turned a quarter turn anticlockwise about the vertical, flat on the
    // water: the sideways axis for the two skis and legs.
    const LakePoint across{-pose.ahead.y, pose.ahead.x, 0.0};
    const double pitch = radians(pose.pitchDegrees);
    // The ski's direction: ahead tipped up by the pose's pitch, so a pitch of 0 lies along ahead
    // itself.
    const LakePoint ski = std::cos(pitch) * pose.ahead + std::sin(pitch) * up;
    // The bindings a little behind the ski's middle.
    const LakePoint bindings = pose.tails + (0.95 * jump.skiLengthMetres / 1.75) * ski;
    // Body points are offset from the bindings along the level ahead and the vertical, not along
    // the pitched ski, so the body stays upright while the skis tilt. On a 1.75 m ski the bindings
    // sit 0.95 m up from the tails, and they move in proportion for other lengths.
    const auto body = [&](double along, double height) {
        return bindings + (along * size) * pose.ahead + (height * size) * up;
    };
    SkierFigure figure;
    // The skis' running surfaces lie on the line from the tails: the
    // stroke's middle runs half a ski's thickness above it.
    const LakePoint skiUp = (-std::sin(pitch)) * pose.ahead + std::cos(pitch) * up;
    for (double side : {-0.11, 0.11}) {
        // Raising the stroke's centre line by half a thickness along the ski's own up direction,
        // with a radius of that same half (0.045 m), puts the lower edge of the stroke on the
        // running surface.
        const LakePoint tail = pose.tails + side * across + skiThickness / 2.0 * skiUp;
        figure.limbs.push_back({tail, tail + jump.skiLengthMetres * ski, skiThickness / 2.0, look.skis});
    }
    const LakePoint hips = body(-0.1, 0.85);
    const LakePoint shoulders = body(0.15, 1.4);
    figure.hands = body(0.55, 1.0);
    // Each leg is drawn as two strokes, foot to knee and knee to hips. The feet spread 0.1 m to
    // each side, and this spread is not scaled by skierScale.
    for (double side : {-0.1, 0.1}) {
        const LakePoint foot = bindings + side * across;
        const LakePoint knee = body(0.25, 0.45) + side * across;
        figure.limbs.push_back({foot, knee, 0.07 * size, look.suit});
        figure.limbs.push_back({knee, hips, 0.09 * size, look.suit});
    }
    // The torso and arm come after the skis and legs, so they cover them where they overlap.
    figure.limbs.push_back({hips, shoulders, 0.18 * size, look.vest});
    figure.limbs.push_back({shoulders, figure.hands, 0.06 * size, look.suit});
    figure.head = body(0.22, 1.66);
    figure.headRadiusMetres = 0.12 * size;
    figure.helmet = look.helmet;
    return figure;
}

void PaintSkierMirror(LakeCanvas& canvas, const PinholeCamera& camera, const SkierFigure& figure, double mirror,
                      double rippleStrength, double seconds, const std::function<QRgb(QRgb)>& lit)
{
    // A breeze that shows as ripples all but wipes the image out.
    const double calm = mirror * std::exp(-rippleStrength / 0.25);
    if (calm < 0.02)
        return;
    // Roughness reaches its full value at a ripple strength of 0.3.
    const double roughness = std::min(1.0, rippleStrength / 0.3);
    // Each level below the surface is mirrored by another patch of water:
    // the ripples passing through those patches shift it sideways and break
    // it into bands that run on from frame to frame.
    const auto shifted = [&](LakePoint p) -> std::optional<std::pair<double, double>> {
        // Negating z reflects the point in the water plane, z = 0.
        const auto at = camera.project({p.x, p.y, -p.z});
        if (!at)
            return std::nullopt;
        const double shift
            = (0.015 + 0.2 * rippleStrength) * std::sin(2.0 * std::numbers::pi * p.z / 0.35 - 5.0 * seconds);
        return std::pair{at->x + shift * camera.focalPixels() / at->depth, at->y};
    };
    const auto opacityAt = [&](double level) {
        // The bands repeat every 0.22 m of height. At full roughness the darkest band keeps only a
        // fifth of calm.
        const double gaps = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * level / 0.22 + 7.3 * seconds + 1.3);
        return calm * (1.0 - 0.8 * roughness * gaps);
    };
    const auto pixels = [&](LakePoint p, double metres) {
        const auto at = camera.project({p.x, p.y, -p.z});
        // Pieces are never thinner than 0.6 px, and a point that does not project also gets 0.6
        // px.
        return at ? std::max(0.6, metres * camera.focalPixels() / at->depth) : 0.6;
    };
    for (const SkierLimb& limb : figure.limbs) {
        const LakePoint d = limb.to - limb.from;
        // Limbs are cut into pieces of at most 0.1 m so the shift and fade can vary along them. A
        // 1.75 m ski gives 18 pieces, and a zero-length limb still gets one.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::sqrt(dot(d, d)) / 0.1)));
        const QRgb colour = lit(limb.colour);
        for (int k = 0; k < pieces; ++k) {
            const LakePoint a = limb.from + (double(k) / pieces) * d;
            const LakePoint b = limb.from + (double(k + 1) / pieces) * d;
            const auto pa = shifted(a);
            const auto pb = shifted(b);
            // A piece is dropped when either of its ends fails to project.
            if (pa && pb)
                canvas.stroke(pa->first, pa->second, pb->first, pb->second, pixels(a, limb.radiusMetres), colour,
                              opacityAt((a.z + b.z) / 2.0));
        }
    }
    if (const auto at = shifted(figure.head))
        canvas.disc(at->first, at->second, pixels(figure.head, figure.headRadiusMetres), lit(figure.helmet),
                    opacityAt(figure.head.z));
}
