#include "vision/viewcheck.h"

#include "grid/transform.h"
#include "vision/coursegeometry.h"
#include "vision/recordingframes.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

// Assumed values, each with the range it covers:
//
// Where one buoy's sightings on different frames lie within this of their
// median, they are one place. Ripples, noise and a wake move Find Buoys'
// answer from frame to frame by a fraction of a pixel; a buoy half hidden
// by the boat or the spray lands pixels off and is outvoted.
constexpr double samePlacePixels = 1.5;
// How far Find Buoys' point for a buoy may lie from where the buoy really
// meets the water, the same on every frame (how it reads that ball's
// waterline): across the picture about half a pixel, up and down it up to
// about four, as a ball's waterline between its shaded side and its mirror
// image is read a little higher or lower (measured on the tuning courses
// 100000-100199; real balls, lit and mirrored otherwise, may differ). So a
// grid's buoy pixels and the found ones differ by that much when nothing
// moved, and a move is measured in these units: an offset of (dx, dy)
// pixels is max(|dx| / 1, |dy| / 4) of them.
constexpr double acrossNoisePixels = 1.0;
constexpr double downNoisePixels = 4.0;
// A buoy off a fitted move by more than 1.5 units is not part of it.
constexpr double fitsMoveUnits = 1.5;
// A buoy alone moved when it lies more than 2 units off the move the other
// four fit: clear of the finding's noise, so a slightly misplaced buoy is no
// alarm.
constexpr double buoyMovedUnits = 2.0;
// A fitted move of the camera that shifts no buoy by more than one unit is
// the finding's noise, not a move.
constexpr double cameraNoiseUnits = 1.0;
// The warning's threshold: a move that changes a distance at the landing
// zone by more than half the grid's local metres per pixel there, i.e.
// half a pixel along the way the distance grows.
constexpr double distanceShiftPixels = 0.5;
// Frames looked at: spread over the recording, so a boat, a skier or spray
// hiding a buoy on some of them leaves the others.
constexpr int framesLooked = 5;

// The camera of the grid, as far as a turn and zoom of it needs: a pinhole
// with its axis through the picture's middle.
struct Lens {
    double focal = 0.0;
    double cx = 0.0;
    double cy = 0.0;
};

// A small turn (about the picture's x, y and the camera's axis, radians)
// and zoom (natural log of the focal length's ratio) of the camera.
using Move = std::array<double, 4>;

QPointF moved(const Move& m, const Lens& lens, QPointF p)
{
    const double x = (p.x() - lens.cx) / lens.focal;
    const double y = (p.y() - lens.cy) / lens.focal;
    // Tilt about the picture's x axis, pan about its y axis, roll about the
    // camera's axis, in that order.
    const double ct = std::cos(m[0]), st = std::sin(m[0]);
    const double cp = std::cos(m[1]), sp = std::sin(m[1]);
    const double cr = std::cos(m[2]), sr = std::sin(m[2]);
    const double y1 = ct * y - st * 1.0, z1 = st * y + ct * 1.0;
    const double x2 = cp * x + sp * z1, z2 = -sp * x + cp * z1;
    const double x3 = cr * x2 - sr * y1, y3 = sr * x2 + cr * y1;
    const double f = lens.focal * std::exp(m[3]);
    return {lens.cx + f * x3 / z2, lens.cy + f * y3 / z2};
}

double distanceBetween(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// An offset on the picture in units of the finding's noise.
double noiseUnits(QPointF offset)
{
    return std::max(std::fabs(offset.x()) / acrossNoisePixels, std::fabs(offset.y()) / downNoisePixels);
}

// The move that carries `from` nearest to `to` (least squares, Gauss-Newton
// from no move at all: the moves looked for are small).
Move fitMove(const std::vector<QPointF>& from, const std::vector<QPointF>& to, const Lens& lens)
{
    Move m{};
    const std::size_t n = from.size();
    for (int iteration = 0; iteration < 12; ++iteration) {
        std::array<std::array<double, 4>, 4> normal{};
        std::array<double, 4> rhs{};
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF at = moved(m, lens, from[i]);
            std::array<QPointF, 4> column;
            for (int k = 0; k < 4; ++k) {
                Move step = m;
                const double h = 1e-6;
                step[k] += h;
                column[k] = (moved(step, lens, from[i]) - at) / h;
            }
            const QPointF residual = to[i] - at;
            for (int a = 0; a < 4; ++a) {
                rhs[a] += column[a].x() * residual.x() + column[a].y() * residual.y();
                for (int b = 0; b < 4; ++b)
                    normal[a][b] += column[a].x() * column[b].x() + column[a].y() * column[b].y();
            }
        }
        // A touch of damping keeps three points (eight numbers) solvable.
        for (int a = 0; a < 4; ++a)
            normal[a][a] = normal[a][a] * (1.0 + 1e-9) + 1e-12;
        // Gaussian elimination with partial pivoting on the 4 x 4 system.
        std::array<double, 4> delta{};
        bool solved = true;
        for (int col = 0; col < 4 && solved; ++col) {
            int pivot = col;
            for (int row = col + 1; row < 4; ++row)
                if (std::fabs(normal[row][col]) > std::fabs(normal[pivot][col]))
                    pivot = row;
            std::swap(normal[col], normal[pivot]);
            std::swap(rhs[col], rhs[pivot]);
            if (!(std::fabs(normal[col][col]) > 0.0)) {
                solved = false;
                break;
            }
            for (int row = col + 1; row < 4; ++row) {
                const double factor = normal[row][col] / normal[col][col];
                for (int k = col; k < 4; ++k)
                    normal[row][k] -= factor * normal[col][k];
                rhs[row] -= factor * rhs[col];
            }
        }
        if (!solved)
            break;
        for (int row = 3; row >= 0; --row) {
            double sum = rhs[row];
            for (int k = row + 1; k < 4; ++k)
                sum -= normal[row][k] * delta[k];
            delta[row] = sum / normal[row][row];
        }
        double size = 0.0;
        for (int k = 0; k < 4; ++k) {
            m[k] += delta[k];
            size += std::fabs(delta[k]);
        }
        if (!std::isfinite(size))
            return Move{};
        if (size < 1e-12)
            break;
    }
    return m;
}

double worstUnits(const Move& m, const Lens& lens, const std::vector<QPointF>& from, const std::vector<QPointF>& to)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < from.size(); ++i)
        worst = std::max(worst, noiseUnits(to[i] - moved(m, lens, from[i])));
    return worst;
}

// The jump distance of a picture point through the grid; nothing where the
// grid gives no point on the water.
std::optional<double> distanceAt(const GridRecord& grid, QPointF pixel)
{
    const PicturePoint point = PicturePoint::fromPixels(pixel);
    const auto water = screen_to_survey(grid.coefficients, point.xTwips(), point.yTwips());
    if (!water)
        return std::nullopt;
    return std::hypot(water->x - grid.jumpX, water->y - grid.jumpY);
}

struct Effect {
    double pixels = 0.0; // along the way the distance grows, at the zone point worst hit
    double metres = 0.0; // the largest change of a distance over the zone
};

// What the move does to distances measured at the landing zone: at the
// corner buoys and the middle between them, the change of the distance a
// click there reads, in metres and in pixels of the grid's local scale.
std::optional<Effect> effectAtLandingZone(const Move& m, const Lens& lens, const GridRecord& grid,
                                          const std::vector<QPointF>& corners)
{
    std::vector<QPointF> zone = corners;
    QPointF middle;
    for (const QPointF& c : corners)
        middle += c / double(corners.size());
    zone.push_back(middle);
    Effect effect;
    for (const QPointF& at : zone) {
        const auto here = distanceAt(grid, at);
        const auto across = distanceAt(grid, at + QPointF(1.0, 0.0));
        const auto down = distanceAt(grid, at + QPointF(0.0, 1.0));
        const auto there = distanceAt(grid, moved(m, lens, at));
        if (!here || !across || !down || !there)
            return std::nullopt;
        const double metresPerPixel = std::hypot(*across - *here, *down - *here);
        if (!(metresPerPixel > 0.0))
            return std::nullopt;
        const double change = std::fabs(*there - *here);
        effect.metres = std::max(effect.metres, change);
        effect.pixels = std::max(effect.pixels, change / metresPerPixel);
    }
    return effect;
}

ViewCheck notChecked(QString why)
{
    ViewCheck check;
    check.unsure = std::move(why);
    return check;
}

} // namespace

std::vector<PicturePoint> GridBuoyPoints(const GridRecord& grid)
{
    const auto corner = [&](CornerSlot slot) {
        const GridCorner& c = grid.corners[slotIndex(slot)];
        return PicturePoint::fromTwips(c.screenX, c.screenY);
    };
    std::vector<PicturePoint> points{corner(CornerSlot::UpperLeft), corner(CornerSlot::UpperRight),
                                     corner(CornerSlot::LowerLeft), corner(CornerSlot::LowerRight)};
    if (grid.checkScreenX != 0.0 || grid.checkScreenY != 0.0)
        points.push_back(PicturePoint::fromTwips(grid.checkScreenX, grid.checkScreenY));
    return points;
}

ViewCheck CheckView(const GridRecord& grid, QSize pictureSize, std::span<const BuoyPlaces> found)
{
    if (found.size() < 2)
        return notChecked(QStringLiteral("the five buoys were not found on enough frames"));
    const std::vector<PicturePoint> gridPoints = GridBuoyPoints(grid);
    // Each buoy where most of its sightings agree.
    std::vector<QPointF> from, to;
    std::vector<std::size_t> slots;
    for (std::size_t slot = 0; slot < gridPoints.size(); ++slot) {
        std::vector<double> xs, ys;
        for (const BuoyPlaces& places : found) {
            xs.push_back(places[slot].pixels().x());
            ys.push_back(places[slot].pixels().y());
        }
        std::vector<double> sx = xs, sy = ys;
        std::nth_element(sx.begin(), sx.begin() + sx.size() / 2, sx.end());
        std::nth_element(sy.begin(), sy.begin() + sy.size() / 2, sy.end());
        const QPointF median(sx[sx.size() / 2], sy[sy.size() / 2]);
        QPointF sum;
        std::size_t agree = 0;
        for (std::size_t k = 0; k < xs.size(); ++k)
            if (distanceBetween(QPointF(xs[k], ys[k]), median) <= samePlacePixels) {
                sum += QPointF(xs[k], ys[k]);
                ++agree;
            }
        if (agree < 2 || 2 * agree < xs.size())
            continue;
        from.push_back(gridPoints[slot].pixels());
        to.push_back(sum / double(agree));
        slots.push_back(slot);
    }
    if (from.size() < 4)
        return notChecked(QStringLiteral("the buoys were not seen in one place on most frames"));

    Lens lens{pictureSize.width() * 1.0, pictureSize.width() / 2.0, pictureSize.height() / 2.0};
    // The grid knows its camera; without it a focal length of the picture's
    // width (a 53 degree field of view) stands in: for moves of a degree the
    // focal length only shapes the small differences across the picture.
    if (const auto geometry = CourseGeometry::fromGrid(grid.coefficients, pictureSize))
        lens.focal = geometry->focalPixels();

    std::vector<QPointF> gridPixels, corners;
    for (const PicturePoint& p : gridPoints)
        gridPixels.push_back(p.pixels());
    corners.assign(gridPixels.begin(), gridPixels.begin() + 4);

    // The camera's move as it acts on the buoys and on distances.
    const auto describeMove = [&](const Move& m, double noiseUnitsAllowed) -> std::optional<ViewCheck> {
        const auto effect = effectAtLandingZone(m, lens, grid, corners);
        if (!effect)
            return std::nullopt;
        ViewCheck check;
        double units = 0.0;
        for (const QPointF& g : gridPixels) {
            const QPointF shift = moved(m, lens, g) - g;
            check.meanShift += shift / double(gridPixels.size());
            check.pixels = std::max(check.pixels, std::hypot(shift.x(), shift.y()));
            units = std::max(units, noiseUnits(shift));
        }
        check.metres = effect->metres;
        const bool moves = effect->pixels > distanceShiftPixels && units > noiseUnitsAllowed;
        check.state = moves ? ViewState::CameraMoved : ViewState::Unchanged;
        return check;
    };

    const Move whole = fitMove(from, to, lens);
    const bool wholeFits = worstUnits(whole, lens, from, to) <= fitsMoveUnits;
    // One buoy off a move the others agree on. Up and down the picture the
    // finding's noise is large enough that a fit of all five can take in
    // one buoy moved well off: it is looked for first. With one buoy unseen
    // the three left fit almost any move, so every buoy left out looks off
    // it unless the odd one is unmistakable: only one may be.
    if (from.size() >= (wholeFits ? 5u : 4u)) {
        std::optional<std::size_t> odd;
        Move oddMove{};
        int candidates = 0;
        for (std::size_t j = 0; j < from.size(); ++j) {
            std::vector<QPointF> f, t;
            for (std::size_t i = 0; i < from.size(); ++i)
                if (i != j) {
                    f.push_back(from[i]);
                    t.push_back(to[i]);
                }
            const Move m = fitMove(f, t, lens);
            if (worstUnits(m, lens, f, t) <= fitsMoveUnits && noiseUnits(to[j] - moved(m, lens, from[j])) > buoyMovedUnits) {
                ++candidates;
                odd = j;
                oddMove = m;
            }
        }
        if (candidates == 1) {
            // Four buoys carry the finding's noise without a fifth to
            // average it: a move of the camera fitted to them alone must be
            // twice as clear.
            auto check = describeMove(oddMove, 2.0 * cameraNoiseUnits);
            if (!check)
                return notChecked(QStringLiteral("the grid gives no distances at the landing zone"));
            // The camera moved as well: that is the warning that matters,
            // and setting the grid up again settles both.
            if (check->state == ViewState::CameraMoved)
                return *check;
            ViewCheck buoy;
            buoy.state = ViewState::BuoyMoved;
            buoy.buoy = slots[*odd];
            buoy.pixels = distanceBetween(to[*odd], from[*odd]);
            return buoy;
        }
    }
    if (wholeFits) {
        if (auto check = describeMove(whole, cameraNoiseUnits))
            return *check;
        return notChecked(QStringLiteral("the grid gives no distances at the landing zone"));
    }
    return notChecked(QStringLiteral("the buoys found fit neither the grid nor one move of the camera"));
}

ViewCheck CheckRecordingView(RecordingFrames& frames, const GridRecord& grid)
{
    const std::int64_t count = frames.frameCount();
    if (count < 1)
        return notChecked(QStringLiteral("the recording has no frames"));
    const std::vector<PicturePoint> gridPoints = GridBuoyPoints(grid);
    std::optional<BuoyPlaces> look;
    if (gridPoints.size() == 5) {
        look.emplace();
        std::copy(gridPoints.begin(), gridPoints.end(), look->begin());
    }
    std::vector<BuoyPlaces> found;
    std::int64_t last = -1;
    for (int k = 0; k < framesLooked; ++k) {
        const std::int64_t n = (count - 1) * k / (framesLooked - 1);
        if (n == last)
            continue;
        last = n;
        const auto frame = frames.frame(n, 0);
        if (!frame)
            continue;
        if (auto buoys = FindBuoys(*frame, look))
            found.push_back(*buoys);
    }
    return CheckView(grid, frames.frameSize(), found);
}
