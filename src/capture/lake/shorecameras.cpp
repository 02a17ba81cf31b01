#include "capture/lake/shorecameras.h"

#include "capture/lake/jumpcourse.h"
#include "capture/lake/jumpmotion.h"
#include "capture/lake/seededsequence.h"

#include <QFileInfo>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

// The widest picture a course is made for, as for its first camera: what
// fits 16:9 fits 4:3.
const QSize checkedSize(1280, 720);

// The widest lens a jump station's camera is set to: wider, a far landing
// covers too few pixels to measure.
constexpr double widestFieldDegrees = 60.0;

bool inside(const PinholeCamera& camera, LakePoint p, double marginFraction)
{
    const auto at = camera.project(p);
    if (!at)
        return false;
    const double mx = marginFraction * checkedSize.width();
    const double my = marginFraction * checkedSize.height();
    return at->x > mx && at->x < checkedSize.width() - 1 - mx && at->y > my && at->y < checkedSize.height() - 1 - my;
}

// What a camera of the course must see: every buoy, and the skier from the
// last 0.8 s of the flight to a second on the water, feet and head.
struct CourseView {
    std::vector<LakePoint> buoys;
    std::vector<LakePoint> flight;
};

CourseView viewOf(const JumpCourse& course)
{
    CourseView view;
    view.buoys.assign(course.site.buoys.begin(), course.site.buoys.end());
    const SkierJump& jump = course.jump;
    for (double t = std::max(jump.takeOffSeconds, jump.contactSeconds - 0.8); t <= jump.contactSeconds + 1.0;
         t += 0.05) {
        const JumpPose pose = JumpPoseAt(course.site, jump, t);
        view.flight.push_back(pose.tails);
        view.flight.push_back(pose.tails + LakePoint{0.0, 0.0, 2.2 * jump.skierScale});
    }
    return view;
}

// The angle the two front buoys make at the water under the camera, plus
// 1.5 degrees, cut to one decimal: the field of view the grid's solve
// reports, which it refuses above 35.
double reportedFieldOfView(const CourseSite& site, const CameraPlacement& camera)
{
    const double aL = std::atan2(site.buoys[2].y - camera.y, site.buoys[2].x - camera.x);
    const double aR = std::atan2(site.buoys[3].y - camera.y, site.buoys[3].x - camera.x);
    return std::floor(std::fabs(degrees(aL - aR)) * 10.0 + 15.0) / 10.0;
}

bool sees(const CourseSite& site, const CameraPlacement& placement, const CourseView& view)
{
    const PinholeCamera camera(placement, checkedSize);
    return std::ranges::all_of(view.buoys, [&](LakePoint p) { return inside(camera, p, 0.03); })
        && std::ranges::all_of(view.flight, [&](LakePoint p) { return inside(camera, p, 0.01); })
        && reportedFieldOfView(site, placement) <= 35.0;
}

// Turns and tilts a camera standing at (x, y, height) to the middle of what
// it must see, with the narrowest lens that takes it all in: the bearings
// and elevations of those points span the picture with a tenth to spare
// each side. Nothing when that takes a lens wider than a station's.
std::optional<CameraPlacement> aim(double x, double y, double height, double rollDegrees, const CourseView& view)
{
    CameraPlacement camera;
    camera.x = x;
    camera.y = y;
    camera.height = height;
    camera.rollDegrees = rollDegrees;
    // Bearings are taken about the way to the first buoy, so none wraps
    // round at +-180 degrees: a stand on the shore sees the course within
    // a half turn.
    const LakePoint& reference = view.buoys.front();
    const double towards = std::atan2(reference.y - y, reference.x - x);
    double left = 0.0, right = 0.0, low = 0.0, high = 0.0;
    bool first = true;
    for (const auto* points : {&view.buoys, &view.flight}) {
        for (const LakePoint& p : *points) {
            const double bearing = std::remainder(std::atan2(p.y - y, p.x - x) - towards, 2.0 * std::numbers::pi);
            const double elevation = std::atan2(p.z - height, std::hypot(p.x - x, p.y - y));
            left = first ? bearing : std::min(left, bearing);
            right = first ? bearing : std::max(right, bearing);
            low = first ? elevation : std::min(low, elevation);
            high = first ? elevation : std::max(high, elevation);
            first = false;
        }
    }
    camera.headingDegrees = degrees(std::remainder(towards + (left + right) / 2.0, 2.0 * std::numbers::pi));
    camera.pitchDownDegrees = -degrees((low + high) / 2.0);
    const double aspect = double(checkedSize.width()) / checkedSize.height();
    // Half the height's angle as a share of the width's: the pinhole's
    // tangents, not its angles, scale with the picture.
    const double acrossHalf = (right - left) / 2.0;
    const double upHalf = std::atan(std::tan((high - low) / 2.0) * aspect);
    camera.horizontalFieldOfViewDegrees = degrees(2.0 * std::max(acrossHalf, upHalf)) * 1.25;
    if (camera.horizontalFieldOfViewDegrees > widestFieldDegrees)
        return std::nullopt;
    return camera;
}

} // namespace

std::expected<std::vector<CameraPlacement>, QString> ShoreCameras(const JumpCourse& course, int count)
{
    std::vector<CameraPlacement> stands{course.site.camera};
    const CourseView view = viewOf(course);
    const CameraPlacement& first = course.site.camera;
    for (int k = 2; k <= std::clamp(count, 1, maxShoreCameras); ++k) {
        // A sequence of its own for each camera: the first camera's stand
        // and every course stay as the seed has always made them.
        SeededSequence random((course.seed + 0x9e3779b97f4a7c15ull * std::uint64_t(k)) ^ 0x51de5ca3e7a5ull);
        // Down the shore (+X) for the second, up it for the third.
        const double side = k == 2 ? 1.0 : -1.0;
        std::optional<CameraPlacement> found;
        for (int draw = 0; draw < 200 && !found; ++draw) {
            // A stand 12 to 40 m along the shore from the first, as close
            // to the water or as far back as the first give or take 10 m,
            // 5 to 15 m high; the later draws go farther back, as a site
            // whose near shore has no room would put it.
            const double along = side * random.between(12.0, 40.0);
            const double back = random.between(-10.0, 10.0) + draw * 0.5;
            const double heightDraw = random.next();
            const double roll = random.between(-1.5, 1.5);
            const double nearestY = std::ranges::max(view.buoys, {}, &LakePoint::y).y + 20.0;
            const double x = first.x + along;
            const double y = std::max(first.y + back, nearestY);
            // High enough to look at least 3 degrees down to the course's
            // middle, as the first camera's stand.
            const auto& b = course.site.buoys;
            const LakePoint middle{(b[0].x + b[1].x + b[2].x + b[3].x) / 4.0, (b[0].y + b[1].y + b[2].y + b[3].y) / 4.0,
                                   0.0};
            const double lowest = std::max(5.0, std::hypot(middle.x - x, middle.y - y) * std::tan(radians(3.0)));
            const double height = lowest + std::max(0.0, 15.0 - lowest) * heightDraw;
            if (auto placement = aim(x, y, height, roll, view); placement && sees(course.site, *placement, view))
                found = placement;
        }
        if (!found)
            return std::unexpected(QStringLiteral("no stand on the shore of seed %1 lets camera %2 see the buoys and "
                                                  "the landing")
                                       .arg(course.seed)
                                       .arg(k));
        stands.push_back(*found);
    }
    return stands;
}

QString ShoreCameraVideoPath(const QString& videoPath, int camera)
{
    if (camera <= 1)
        return videoPath;
    const QFileInfo info(videoPath);
    const QString suffix = info.suffix();
    QString stem = videoPath;
    if (!suffix.isEmpty())
        stem.chop(suffix.size() + 1);
    return stem + QLatin1Char('-') + QString::number(camera) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}
