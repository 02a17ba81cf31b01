#include "vision/jumpfinderparts.h"

namespace jumpfinding {

namespace {

// The middle of two to four pictures, pixel by pixel and channel by
// channel (of an even count the mean of the middle two), and how far they
// spread, channel by channel.
void middleOf(const std::vector<cv::Mat>& p, cv::Mat& middle, cv::Mat& range)
{
    cv::Mat lowest, highest;
    if (p.size() == 4) {
        cv::Mat lo1, hi1, lo2, hi2, a, b;
        cv::min(p[0], p[1], lo1);
        cv::max(p[0], p[1], hi1);
        cv::min(p[2], p[3], lo2);
        cv::max(p[2], p[3], hi2);
        // Of four, the middle two are the greater of the two smaller and
        // the smaller of the two greater.
        cv::max(lo1, lo2, a);
        cv::min(hi1, hi2, b);
        cv::addWeighted(a, 0.5, b, 0.5, 0.0, middle);
        cv::min(lo1, lo2, lowest);
        cv::max(hi1, hi2, highest);
    } else if (p.size() == 3) {
        cv::Mat lo, hi, a;
        cv::min(p[0], p[1], lo);
        cv::max(p[0], p[1], hi);
        cv::min(hi, p[2], a);
        cv::max(lo, a, middle);
        cv::min(lo, p[2], lowest);
        cv::max(hi, p[2], highest);
    } else {
        lowest = p[0].clone();
        highest = p[0].clone();
        cv::Mat sum;
        p[0].convertTo(sum, CV_32FC3);
        for (std::size_t k = 1; k < p.size(); ++k) {
            cv::min(lowest, p[k], lowest);
            cv::max(highest, p[k], highest);
            cv::accumulate(p[k], sum);
        }
        sum.convertTo(middle, CV_8UC3, 1.0 / static_cast<double>(p.size()));
    }
    cv::subtract(highest, lowest, range);
}

// Pixel by pixel, the largest of some channels of a picture.
cv::Mat largestOf(const cv::Mat& picture, std::initializer_list<int> channels)
{
    std::vector<cv::Mat> planes;
    cv::split(picture, planes);
    cv::Mat largest = planes[static_cast<std::size_t>(*channels.begin())].clone();
    for (int c : channels)
        cv::max(largest, planes[static_cast<std::size_t>(c)], largest);
    return largest;
}

// How coloured a picture is, pixel by pixel: its largest channel less its
// smallest.
cv::Mat colourfulness(const cv::Mat& picture)
{
    std::vector<cv::Mat> colour;
    cv::split(picture, colour);
    cv::Mat hi, lo, spread;
    cv::max(colour[0], colour[1], hi);
    cv::max(hi, colour[2], hi);
    cv::min(colour[0], colour[1], lo);
    cv::min(lo, colour[2], lo);
    cv::subtract(hi, lo, spread);
    return spread;
}

} // namespace

// Where and when the close look looks for a flight: the frames from the
// first frame's earliest neighbour to the last frame on the water, and the
// part of them the skier's head and skis cross. Nothing when the flight
// shows on none of them.
std::optional<JumpAnalysis::CloseLook> JumpAnalysis::closeLookOf(const Flight& flight) const
{
    const SideView& view = *m_view;
    const auto touchdownFrame = static_cast<std::int64_t>(std::ceil(flight.touchdown * m_rate));
    const TrackPoint touchdown = flight.head(flight.touchdown, touchdownFrame);
    const auto headAt = [&](std::int64_t n) {
        const TrackPoint p = flight.head(n / m_rate, n);
        return view.pixel(p.s, p.z);
    };
    CloseLook look;
    const auto firstAt = view.pixel(0.0, flight.height);
    const auto lastAt = view.pixel(touchdown.s, touchdown.z);
    look.forwards = firstAt && lastAt && lastAt->x() < firstAt->x() ? -1.0 : 1.0;
    look.perMetre = m_geometry.focalPixels() / m_geometry.depth(m_line.x(touchdown.s), m_line.jumpY);
    look.first = std::max<std::int64_t>(0, touchdownFrame - 8);
    // On the water for 0.5 s: the skis' band on those frames places the
    // point of contact across the course (the tails are fitted over the
    // first 0.4 s, see tailsSeconds).
    look.last = std::min<std::int64_t>(m_count - 1, lastFrameOnWater(flight, 0.5));
    look.from = std::max<std::int64_t>(0, look.first - 3 * framesApart());
    cv::Rect2d area;
    bool areaSet = false;
    for (std::int64_t n = look.first; n <= look.last; ++n) {
        const auto at = headAt(n);
        if (!at)
            continue;
        // From the head: the skis reach back behind it and down below it.
        const double back = look.forwards > 0 ? 2.6 : 2.0;
        const cv::Rect2d around(at->x() - back * look.perMetre, at->y() - 0.6 * look.perMetre, 4.6 * look.perMetre,
                                3.4 * look.perMetre);
        area = areaSet ? (area | around) : around;
        areaSet = true;
    }
    if (!areaSet)
        return std::nullopt;
    look.roi = cv::Rect(cvFloor(area.x) - 6, cvFloor(area.y) - 6, cvCeil(area.width) + 12, cvCeil(area.height) + 12)
        & cv::Rect(0, 0, m_size.width(), m_size.height());
    return look;
}

// The frames around the touchdown at full size, each against the same place
// a few frames before: the skier was more than its length further back
// then, while the water and the wake's lines look much the same. (Frames
// after it would hold the spray where the skis came down.)
std::expected<void, QString> JumpAnalysis::lookClosely(const Flight& flight)
{
    const auto look = closeLookOf(flight);
    if (!look)
        return std::unexpected(noJump);
    m_forwards = look->forwards;
    m_perMetre = look->perMetre;
    m_roi = look->roi;
    const std::int64_t from = look->from, first = look->first, last = look->last;
    if (m_roi.width < 8 || m_roi.height < 8)
        return std::unexpected(noJump);

    const std::int64_t apart = framesApart();
    // Each also as brightness and colour apart (YCrCb): a wake's white lines
    // drift over the water and change its brightness, hardly its colour,
    // while a ski as dim as the water shows in colour alone.
    std::vector<cv::Mat> crops, colours;
    for (std::int64_t n = from; n <= last; ++n) {
        auto picture = m_frames.framePart(n, QRect(m_roi.x, m_roi.y, m_roi.width, m_roi.height));
        if (!picture)
            return std::unexpected(picture.error());
        crops.push_back(wrap(*picture).clone());
        colours.emplace_back();
        cv::cvtColor(crops.back(), colours.back(), cv::COLOR_BGR2YCrCb);
    }
    const cv::Mat joining = cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3});
    const cv::Mat sideways = cv::getStructuringElement(cv::MORPH_RECT, {3, 1});
    const int reach = std::max(3, static_cast<int>(std::lround(1.2 * m_perMetre)));
    m_figures.clear();
    for (std::int64_t n = first; n <= last; ++n) {
        std::vector<cv::Mat> around, aroundColours;
        for (std::int64_t k : {n - 3 * apart, n - 2 * apart, n - apart})
            if (k >= from) {
                around.push_back(crops[static_cast<std::size_t>(k - from)]);
                aroundColours.push_back(colours[static_cast<std::size_t>(k - from)]);
            }
        if (around.size() < 2)
            continue;
        const cv::Mat& now = crops[static_cast<std::size_t>(n - from)];
        cv::Mat water, range, waterColour, colourRange, difference, colourDifference;
        middleOf(around, water, range);
        middleOf(aroundColours, waterColour, colourRange);
        cv::absdiff(now, water, difference);
        cv::absdiff(colours[static_cast<std::size_t>(n - from)], waterColour, colourDifference);
        Figure f;
        f.frame = n;
        f.picture = now;
        f.difference = largestOf(difference, {0, 1, 2});
        cv::Mat most, sure, faint, mostColour, sureColour, faintColour;
        f.difference.convertTo(most, CV_16S);
        const cv::Mat spread = largestOf(range, {0, 1, 2});
        spread.convertTo(sure, CV_16S, 2.0, 14.0);
        // Half as sure: dark skis on dark water show hardly more than the
        // ripples do. Taken only where they join what is sure.
        spread.convertTo(faint, CV_16S, 1.0, 7.0);
        largestOf(colourDifference, {1, 2}).convertTo(mostColour, CV_16S);
        const cv::Mat colourSpread = largestOf(colourRange, {1, 2});
        colourSpread.convertTo(sureColour, CV_16S, 2.0, 8.0);
        colourSpread.convertTo(faintColour, CV_16S, 1.0, 4.0);
        // Foam and spray, the wake's lines and the rope are water gone
        // whiter; the skier's suit and skis are colours of their own.
        cv::Mat grey, waterGrey;
        cv::cvtColor(now, grey, cv::COLOR_BGR2GRAY);
        cv::cvtColor(water, waterGrey, cv::COLOR_BGR2GRAY);
        const cv::Mat whitening = (colourfulness(now) <= colourfulness(water) + 12) & (grey >= waterGrey + 12);
        cv::absdiff(grey, waterGrey, f.brightnessDifference);
        // Nor are they a ski's edge: the lower edge of a ski as bright as the
        // water would otherwise be read on a wake's line just beside it.
        f.brightnessDifference.setTo(0, whitening);
        f.difference.setTo(0, whitening);
        cv::Mat skier = ((most > sure) | (mostColour > sureColour)) & ~whitening;
        cv::morphologyEx(skier, skier, cv::MORPH_CLOSE, joining);
        // The figure grown along its rows into the faint pixels it touches,
        // as far as a ski reaches from the boots.
        const cv::Mat reachable = ((most > faint) | (mostColour > faintColour)) & ~whitening;
        f.skis = skier.clone();
        for (int i = 0; i < reach; ++i) {
            cv::Mat grown;
            cv::dilate(f.skis, grown, sideways);
            grown &= reachable;
            grown |= f.skis;
            if (cv::countNonZero(grown != f.skis) == 0)
                break;
            f.skis = grown;
        }
        cv::Mat centroids;
        cv::connectedComponentsWithStats(skier, f.labels, f.stats, centroids, 8, CV_32S);
        m_figures.push_back(std::move(f));
    }
    return {};
}

} // namespace jumpfinding
