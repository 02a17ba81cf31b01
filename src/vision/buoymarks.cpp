#include "vision/buoymarks.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Values assumed of buoys and of the pictures they are filmed in, each with
// the range it covers.
//
// A buoy's colour stands this far (CIELAB a*b* units) from the water around
// it and is itself this saturated: orange, red, yellow, pink and green balls
// in sun or shade, down to the shaded side of a ball a third as bright as
// its sunlit one, against blue, grey or green water. Sun glitter, foam and
// grey or brown wood lie below both.
constexpr double apartFromWater = 18.0;
constexpr double saturated = 25.0;
// Both hold for a picture exposed with the water at CIELAB lightness 30 or
// more (assumed: a lake in daylight). A darker exposure (a dull evening, a
// camera exposing for a bright sky) darkens every colour, and a*, b* shrink
// with L + 16 as the exposure falls: the thresholds shrink with the
// lightness of the water around, down to 0.4 of themselves (water at
// lightness 2).
constexpr double fullExposure = 30.0;
constexpr double dimmestExposure = 0.4;
// Buoys from 4 to 40 pixels across (a 0.23 m ball at 0.05 m per pixel up to
// a 0.5 m ball at 0.0125 m per pixel), with a few pixels of blur and the
// mirror image below.
constexpr int widestMark = 56;
constexpr int tallestMark = 140;
// How far above the ball's lowest point in its middle column, where its
// colour ends with no mirror image under it, the middle of the waterline
// lies on the picture, as a share of the ball's half-width: the waterline is
// a circle on the water that the camera sees as a flat ellipse, its near
// half the bottom of the visible ball. Its depth on the picture is the
// waterline's half-width (0.45 to 1 of the ball's, freeboard 0.6 to 0.9 of
// the height) times the sine of the camera's angle down to the buoy (1.5 to
// 14 degrees: a stand 3 to 15 m up, 60 to 200 m off): 0.01 to 0.15. The
// middle of that, 0.07, is at most 0.08 of the half-width off: 0.8 px on a
// ball 20 px across.
constexpr double waterlineBulge = 0.07;
// A mirror image at least this bright against the ball (calm water mirrors
// 0.4 to 0.8) is seen; a breeze breaks a fainter one into nothing to fit.
constexpr double seenMirror = 0.15;
// The side of a ball away from the sun keeps at least this share of the
// sunlit side's colour against the water (the sky lights it).
constexpr double wholeShare = 0.3;
// The background colour: the mean over a square wider than any buoy with
// its mirror image, so a buoy barely moves it.
constexpr int backgroundSide = 151;
// A ball shows at least this much of its width above the water (freeboard
// from 0.5 of its height), so the waterline lies no higher; a sheen on its
// top is no waterline.
constexpr double lowestBall = 0.45;
// And at most this much: the visible part is no taller than the ball is
// wide (freeboard up to 0.95 and the waterline's bulge).
constexpr double highestBall = 1.0;
// The water's mirror image of a ball is at most this bright against the
// ball: calm water reflects 0.4 (a camera 14 degrees above the water) to 0.8
// (2 degrees) of the light at such angles, and a mirror image shows the
// ball's darker underside. Brighter below than that is the ball itself.
constexpr double brightestMirror = 0.8;
// How closely what lies under the waterline must mirror what lies above
// (the mean square difference against the ball's brightest, squared), for
// the highest such line to be taken for the waterline.
constexpr double goodFit = 0.006;
// How much wider than a circle a row under the ball's middle may look
// before it is taken for the mirror image: blur and compression widen an
// edge by a pixel or so.
constexpr double roundSlack = 0.12;

// Beside a ball, past a pixel and a half of blur and compression, at most
// this share of the water may hold the ball's colour: a glint or a second
// buoy's edge, not a deck or a suit of the same colour.
constexpr double clearGap = 1.5;
// Over a ball's top, past a pixel and a half of blur, two rows hold water
// of the colour around it: within this CIELAB difference (assumed: ripples,
// a wake's line and glare on the generated courses move nineteen of twenty
// marks' by less than 26). A boat's hull, a skier or the shore differ more;
// a buoy against glare brighter than that is refused, never misplaced.
constexpr int aboveRows = 2;
constexpr double aboveGap = 1.5;
constexpr double aboveDifference = 30.0;
// How far a mirror image's middle may lie beside its ball's, in pixels, with
// a sixth of the ball's half-width for ripples that bend it.
constexpr double plumbSlack = 0.75;
constexpr double clearShare = 0.2;

double hueOf(double a, double b)
{
    return std::atan2(b, a) * 180.0 / std::numbers::pi;
}

// What the colour thresholds are worth against water of lightness `l`.
double exposureShare(double l)
{
    return std::clamp((l + 16.0) / (fullExposure + 16.0), dimmestExposure, 1.0);
}

// One row or column of shares, a value per row.
using Profile = std::vector<double>;

// Where a profile falls from its first row (the ball's brightest) to the
// water: its steepest fall before it gets under a tenth of that, placed
// where it crosses halfway between the levels either side, to a fraction of
// a row. Rows span [k, k + 1), their values belong to their middles.
std::optional<double> edgeOf(const Profile& p)
{
    const int n = static_cast<int>(p.size());
    int steepest = -1;
    double drop = 0.0;
    for (int k = 0; k + 1 < n; ++k) {
        if (p[k] - p[k + 1] > drop) {
            drop = p[k] - p[k + 1];
            steepest = k;
        }
        if (p[k + 1] < 0.1 * p[0])
            break;
    }
    if (steepest < 0)
        return std::nullopt;
    const double high = std::max(p[steepest], steepest > 0 ? p[steepest - 1] : p[steepest]);
    const double low = std::min(p[steepest + 1], steepest + 2 < n ? p[steepest + 2] : p[steepest + 1]);
    const double level = (high + low) / 2.0;
    for (int j = std::max(0, steepest - 1); j <= steepest + 1 && j + 1 < n; ++j)
        if (p[j] >= level && p[j + 1] < level)
            return j + 0.5 + (p[j] - level) / (p[j] - p[j + 1]);
    return std::nullopt;
}

// The profile between the middles of its rows, nothing outside it.
double at(const Profile& p, double y)
{
    const double u = y - 0.5;
    const int k = static_cast<int>(std::floor(u));
    const auto value = [&](int j) { return j >= 0 && j < static_cast<int>(p.size()) ? p[j] : 0.0; };
    return value(k) + (u - k) * (value(k + 1) - value(k));
}

// The row (to a fraction) where the ball meets the water, in a profile down
// its middle that starts at the ball's top: the line about which what lies
// below is the water's mirror image of what lies above, at most
// `brightestMirror` as bright, or the water alone. Looked for from the
// highest to the lowest waterline a ball `width` across can have.
struct Waterline {
    double row = 0.0;
    double mirror = 0.0; // how bright the mirror image under it is against the ball
};

std::optional<Waterline> waterlineRow(const Profile& p, const Profile& widths, double top, double width)
{
    const double peak = *std::max_element(p.begin(), p.end());
    // The ball is round: down to the waterline each row is as wide as the
    // circle of its width. A mirror image under a ball floating low widens
    // again where the circle would narrow.
    double lowest = top + highestBall * width;
    const double r = width / 2.0, middle = top + r;
    for (int k = static_cast<int>(std::floor(middle)); k < static_cast<int>(widths.size()) && k + 0.5 < lowest; ++k) {
        const double off = k + 0.5 - middle;
        const double circle = 2.0 * std::sqrt(std::max(0.0, r * r - off * off));
        if (off > 0.0 && widths[k] > circle + std::max(1.0, roundSlack * width))
            lowest = k + 0.5;
    }
    struct Fit {
        double row, misfit, mirror;
    };
    std::vector<Fit> fits;
    for (double e = top + lowestBall * width; e <= lowest; e += 0.05) {
        // The ball ends here: the row just above still holds its colour.
        if (at(p, e - 0.5) < 0.2 * peak)
            continue;
        const double height = e - top;
        const int n = std::max(6, static_cast<int>(std::ceil(2.0 * height)));
        double aa = 0.0, ab = 0.0, bb = 0.0;
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) * height / n;
            const double above = at(p, e - t), below = at(p, e + t);
            aa += above * above;
            ab += above * below;
            bb += below * below;
        }
        const double ratio = ab / std::max(aa, 1e-12);
        const double mirror = std::clamp(ratio, 0.0, brightestMirror);
        // Below as bright as a mirror can be is the ball's own shaded side.
        if (ratio >= brightestMirror)
            continue;
        fits.push_back({e, (bb - 2.0 * mirror * ab + mirror * mirror * aa) / (n * peak * peak), mirror});
    }
    if (fits.empty())
        return std::nullopt;
    // Where a mirror image is seen, the waterline is the line it mirrors the
    // ball about best: a line higher up, inside the ball, mirrors only its
    // shading. Where none is, the ball's own lower end with water under it
    // fits as well as a faint mirror image's end: the highest good fit is
    // the waterline, a lower one the image's end.
    const Fit* mirrored = nullptr;
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const bool lowest = (i == 0 || fits[i].misfit <= fits[i - 1].misfit)
            && (i + 1 == fits.size() || fits[i].misfit <= fits[i + 1].misfit);
        if (lowest && fits[i].misfit <= goodFit && fits[i].mirror >= seenMirror
            && (!mirrored || fits[i].misfit < mirrored->misfit))
            mirrored = &fits[i];
    }
    if (mirrored)
        return Waterline{mirrored->row, mirrored->mirror};
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const bool lowest = (i == 0 || fits[i].misfit <= fits[i - 1].misfit)
            && (i + 1 == fits.size() || fits[i].misfit <= fits[i + 1].misfit);
        if (lowest && fits[i].misfit <= goodFit)
            return Waterline{fits[i].row, fits[i].mirror};
    }
    const Fit& best = *std::min_element(fits.begin(), fits.end(),
                                        [](const Fit& a, const Fit& b) { return a.misfit < b.misfit; });
    return Waterline{best.row, best.mirror};
}

// Whether the water beside a ball, level with it, from `clearGap` pixels
// past its edge out to as far again as the ball is wide, holds little of its
// colour on either side. `shareAt` gives a pixel's share of the ball's
// colour, nothing off the picture.
template <typename ShareAt>
bool clearBeside(ShareAt shareAt, double middle, double radius, double top, double bottom)
{
    for (const int sign : {-1, 1}) {
        int coloured = 0, seen = 0;
        for (int y = static_cast<int>(std::floor(top)); y + 0.5 < bottom; ++y)
            for (int x = static_cast<int>(std::floor(middle - 4.0 * radius - 3.0));
                 x <= static_cast<int>(std::ceil(middle + 4.0 * radius + 3.0)); ++x) {
                const double off = sign * (x + 0.5 - middle);
                if (off < radius + clearGap || off > 3.0 * radius + clearGap)
                    continue;
                if (const std::optional<double> share = shareAt(x, y)) {
                    ++seen;
                    coloured += *share > 0.3;
                }
            }
        if (seen > 0 && coloured > clearShare * seen)
            return false;
    }
    return true;
}

// Whether what lies just over a ball's top is the water around it. A mark
// whose top is cut by something else (a boat's hull, a skier's body in the
// air) may be a ball's mirror image with the ball hidden, or a piece of that
// thing. A ball against a far boat's hull or the shore is left out too.
bool waterAbove(const cv::Mat& lab, const cv::Vec3d& water, double middle, double radius, double top)
{
    std::array<std::vector<float>, 3> band;
    const int lowest = static_cast<int>(std::floor(top - 0.5 - aboveGap));
    for (int y = std::max(0, lowest - aboveRows + 1); y <= lowest && y < lab.rows; ++y)
        for (int x = std::max(0, static_cast<int>(std::floor(middle - radius)));
             x < lab.cols && x + 0.5 <= middle + radius; ++x)
            for (int c = 0; c < 3; ++c)
                band[c].push_back(lab.at<cv::Vec3f>(y, x)[c]);
    if (band[0].empty())
        return true;
    cv::Vec3d seen;
    for (int c = 0; c < 3; ++c) {
        auto middleValue = band[c].begin() + static_cast<std::ptrdiff_t>(band[c].size() / 2);
        std::nth_element(band[c].begin(), middleValue, band[c].end());
        seen[c] = *middleValue;
    }
    return cv::norm(seen - water) <= aboveDifference;
}

// The ball and its waterline in one coloured patch (which may hold its
// mirror image too), found in `lab` (CV_32FC3, L 0..100) around `box`.
std::optional<BuoyMark> measure(const cv::Mat& lab, const cv::Mat& labels, int label, cv::Rect box)
{
    // Around it, and below it as far again as a mirror image of the whole
    // ball reaches.
    const int pad = std::max(3, box.width / 2);
    const cv::Rect window = cv::Rect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad + box.width + 2)
        & cv::Rect(0, 0, lab.cols, lab.rows);
    if (window.width < 5 || window.height < 5)
        return std::nullopt;
    const cv::Mat patch = lab(window);
    const cv::Mat mine = labels(window) == label;

    // The water: the middle value, channel by channel, of a ring around the
    // window as far out again as the patch is wide. The colour may have
    // marked only a ball's brightest part, its shaded side and its mirror
    // image reaching past the window's edge.
    cv::Vec3d water;
    {
        const int out = std::max(2, box.width / 2);
        const cv::Rect ring = cv::Rect(window.x - out, window.y - out, window.width + 2 * out, window.height + 2 * out)
            & cv::Rect(0, 0, lab.cols, lab.rows);
        std::array<std::vector<float>, 3> edge;
        for (int y = ring.y; y < ring.y + ring.height; ++y)
            for (int x = ring.x; x < ring.x + ring.width; ++x)
                if (y == ring.y || x == ring.x || y == ring.y + ring.height - 1 || x == ring.x + ring.width - 1)
                    for (int c = 0; c < 3; ++c)
                        edge[c].push_back(lab.at<cv::Vec3f>(y, x)[c]);
        for (int c = 0; c < 3; ++c) {
            auto middle = edge[c].begin() + static_cast<std::ptrdiff_t>(edge[c].size() / 2);
            std::nth_element(edge[c].begin(), middle, edge[c].end());
            water[c] = *middle;
        }
    }
    // The mark's colour: the half of its pixels farthest from the water's.
    std::vector<std::pair<double, cv::Vec3d>> pixels;
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x)
            if (mine.at<uchar>(y, x)) {
                const cv::Vec3d p = patch.at<cv::Vec3f>(y, x);
                const double da = p[1] - water[1], db = p[2] - water[2];
                pixels.emplace_back(da * da + db * db, p);
            }
    if (pixels.size() < 3)
        return std::nullopt;
    std::sort(pixels.begin(), pixels.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    cv::Vec3d mark(0, 0, 0);
    const std::size_t strongest = (pixels.size() + 1) / 2;
    for (std::size_t k = 0; k < strongest; ++k)
        mark += pixels[k].second;
    mark *= 1.0 / static_cast<double>(strongest);
    const cv::Vec3d towards = mark - water;
    const double span = towards.dot(towards);
    if (std::hypot(towards[1], towards[2]) < apartFromWater * exposureShare(water[0]))
        return std::nullopt;

    // How far each pixel has gone from the water's colour towards the
    // mark's: 1 on the ball, a fraction on its edge, less on its darker
    // mirror image, 0 on the water.
    cv::Mat share(patch.size(), CV_64F);
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x) {
            const cv::Vec3d p = cv::Vec3d(patch.at<cv::Vec3f>(y, x)) - water;
            share.at<double>(y, x) = p.dot(towards) / span;
        }

    // The ball's middle column, first from the whole patch.
    double sx = 0.0, sw = 0.0;
    for (int y = 0; y < patch.rows; ++y)
        for (int x = 0; x < patch.cols; ++x)
            if (mine.at<uchar>(y, x)) {
                const double w = std::clamp(share.at<double>(y, x), 0.0, 1.0);
                sx += w * (x + 0.5);
                sw += w;
            }
    if (!(sw > 0.0))
        return std::nullopt;
    const double column = sx / sw;
    const double reach = std::max(0.5, 0.3 * box.width / 2.0);
    Profile down(patch.rows, 0.0);
    for (int y = 0; y < patch.rows; ++y) {
        double sum = 0.0;
        int count = 0;
        for (int x = 0; x < patch.cols; ++x)
            if (std::fabs(x + 0.5 - column) <= reach || (count == 0 && std::fabs(x + 0.5 - column) <= 0.5 + 1e-9)) {
                sum += share.at<double>(y, x);
                ++count;
            }
        if (count == 0) {
            const int x = std::clamp(static_cast<int>(column), 0, patch.cols - 1);
            sum = share.at<double>(y, x);
            count = 1;
        }
        down[y] = sum / count;
    }
    const int peak = static_cast<int>(std::max_element(down.begin(), down.end()) - down.begin());
    if (down[peak] < 0.5)
        return std::nullopt;
    Profile up(down.rbegin() + (patch.rows - 1 - peak), down.rend());
    const auto topFromPeak = edgeOf(up);
    if (!topFromPeak)
        return std::nullopt;
    const double top = peak + 1 - *topFromPeak;
    // The patch's widest row: the ball's, its mirror image is no wider.
    double patchWidth = 0.0;
    Profile widths(patch.rows, 0.0);
    for (int y = 0; y < patch.rows; ++y) {
        for (int x = 0; x < patch.cols; ++x)
            widths[y] += std::clamp(share.at<double>(y, x) / 0.5, 0.0, 1.0);
        patchWidth = std::max(patchWidth, widths[y]);
    }
    const std::optional<Waterline> line = waterlineRow(down, widths, top, patchWidth);
    if (!line)
        return std::nullopt;
    const double* const bottom = &line->row;

    // The ball above the waterline: its width and its middle, each pixel
    // counted by how much of the colour it holds (wholly from `wholeShare`
    // on, so the ball's shaded side counts as its sunlit one).
    double widest = 0.0, mx = 0.0, mw = 0.0;
    for (int y = std::max(0, static_cast<int>(std::floor(top))); y < patch.rows && y < *bottom; ++y) {
        const double rowPart = std::min(1.0, *bottom - y) * std::min(1.0, y + 1.0 - top);
        double width = 0.0;
        for (int x = 0; x < patch.cols; ++x) {
            const double w = std::clamp(share.at<double>(y, x) / wholeShare, 0.0, 1.0);
            width += w;
            mx += rowPart * w * (x + 0.5);
            mw += rowPart * w;
        }
        if (rowPart > 0.5)
            widest = std::max(widest, width);
    }
    if (!(mw > 0.0) || widest < 1.5)
        return std::nullopt;
    const double radius = widest / 2.0;
    const double height = *bottom - top;
    // A ball's visible part is about as high as it is wide (more of it above
    // the water the higher it floats); its area fills most of that box.
    const double tallness = height / widest;
    const double fill = mw / (widest * height);
    if (tallness < 0.4 || tallness > 1.4 || fill < 0.55)
        return std::nullopt;

    // A buoy floats clear: beside the ball, level with it, lies water. A
    // patch cut out of something larger of its colour (a boat's deck broken
    // by its shadows, a skier's suit) has more of that colour beside it.
    const auto shareAt = [&](int x, int y) -> std::optional<double> {
        if (x < 0 || y < 0 || x >= lab.cols || y >= lab.rows)
            return std::nullopt;
        return (cv::Vec3d(lab.at<cv::Vec3f>(y, x)) - water).dot(towards) / span;
    };
    if (!clearBeside(shareAt, window.x + mx / mw, radius, window.y + top, window.y + *bottom))
        return std::nullopt;
    if (!waterAbove(lab, water, window.x + mx / mw, radius, window.y + top))
        return std::nullopt;

    BuoyMark m;
    // A mirror image hangs from the line under the ball's middle; the
    // colour alone ends at the waterline's near edge, lower by its bulge.
    m.waterline = {window.x + mx / mw, window.y + *bottom - (line->mirror < seenMirror ? waterlineBulge * radius : 0.0)};
    m.radius = radius;
    m.hueDegrees = hueOf(mark[1], mark[2]);
    m.darkness = 100.0 - mark[0];
    m.quality = std::min(1.0, fill / 0.75) * std::min(1.0, std::min(tallness, 1.0 / tallness) / 0.7);
    return m;
}

} // namespace

std::vector<BuoyMark> FindBuoyMarks(const cv::Mat& bgr)
{
    cv::Mat lab;
    bgr.convertTo(lab, CV_32FC3, 1.0 / 255.0);
    cv::cvtColor(lab, lab, cv::COLOR_BGR2Lab);
    std::vector<cv::Mat> channels;
    cv::split(lab, channels);
    cv::Mat lBack, aBack, bBack;
    cv::blur(channels[0], lBack, cv::Size(backgroundSide, backgroundSide), cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::blur(channels[1], aBack, cv::Size(backgroundSide, backgroundSide), cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::blur(channels[2], bBack, cv::Size(backgroundSide, backgroundSide), cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::Mat da = channels[1] - aBack, db = channels[2] - bBack;
    cv::Mat apart, chroma;
    cv::magnitude(da, db, apart);
    cv::magnitude(channels[1], channels[2], chroma);
    // The thresholds where the picture around is exposed dark.
    cv::Mat exposure = (lBack + 16.0) * (1.0 / (fullExposure + 16.0));
    cv::max(exposure, dimmestExposure, exposure);
    cv::min(exposure, 1.0, exposure);
    const cv::Mat coloured = (apart >= apartFromWater * exposure) & (chroma >= saturated * exposure);

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(coloured, labels, stats, centroids, 8, CV_32S);
    std::vector<BuoyMark> marks;
    for (int i = 1; i < count; ++i) {
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH);
        const int h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (stats.at<int>(i, cv::CC_STAT_AREA) < 3 || w > widestMark || h > tallestMark)
            continue;
        const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP), w, h);
        if (const auto m = measure(lab, labels, i, box))
            marks.push_back(*m);
    }
    // A broken mirror image can make a patch of its own under its ball, of
    // the ball's colour: darker, below it, or (where a wake's white line
    // under it lightens it past the ball) straight below its middle, within
    // the blur of a pixel or so. Two patches one above the other but not
    // plumb are no ball and its image (a skier's arms and legs): both stay,
    // and the finder sees two choices.
    std::erase_if(marks, [&](const BuoyMark& m) {
        return std::ranges::any_of(marks, [&](const BuoyMark& ball) {
            const double below = m.waterline.y - ball.waterline.y;
            const double hue = std::fabs(std::remainder(m.hueDegrees - ball.hueDegrees, 360.0));
            const double aside = std::fabs(m.waterline.x - ball.waterline.x);
            return &ball != &m && below > 0.0 && below <= 4.0 * ball.radius + 3.0 && hue < 30.0
                && ((aside <= ball.radius + 1.0 && m.darkness > ball.darkness)
                    || aside <= plumbSlack + 0.15 * ball.radius);
        });
    });
    return marks;
}
