/*
 * Applies a view disturbance to a copy of a course: the camera's pan, tilt and roll are added in,
 * and at most one buoy is moved. BuoySlotNamed turns a set-up screen name into the slot index that
 * driftedBuoy takes.
 */
#include "capture/lake/viewdisturbance.h"

#include <array>

JumpCourse Disturbed(const JumpCourse& course, const ViewDisturbance& disturbance)
{
    JumpCourse filmed = course;
    CameraPlacement& camera = filmed.site.camera;
    // The heading grows towards +Y, which is the picture's right.
    camera.headingDegrees += disturbance.panDegrees;
    // Tilting up lowers the pitch-down angle.
    camera.pitchDownDegrees -= disturbance.tiltDegrees;
    camera.rollDegrees += disturbance.rollDegrees;
    // A slot past the end of the buoys is ignored, and no buoy moves.
    if (disturbance.driftedBuoy && *disturbance.driftedBuoy < filmed.site.buoys.size()) {
        LakePoint& buoy = filmed.site.buoys[*disturbance.driftedBuoy];
        buoy.x += disturbance.driftXMetres;
        buoy.y += disturbance.driftYMetres;
    }
    return filmed;
}

std::optional<std::size_t> BuoySlotNamed(const QString& name)
{
    static const std::array<QLatin1String, 5> names{QLatin1String("upper left"), QLatin1String("upper right"),
                                                    QLatin1String("lower left"), QLatin1String("lower right"),
                                                    QLatin1String("check")};
    // "Upper-Left" becomes "upper left". Runs of spaces are not collapsed, so "upper  left"
    // matches nothing.
    QString plain = name.trimmed().toLower();
    plain.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (plain == QLatin1String("check buoy"))
        plain = QStringLiteral("check");
    // The index follows the names' order, which is the set-up screen's slot order.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (plain == names[i])
            return i;
    return std::nullopt;
}
