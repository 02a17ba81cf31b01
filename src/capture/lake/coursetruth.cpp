/*
 * Works out what a generated recording truly shows and writes it as JSON. TruthOf turns the jump's
 * take-off and contact times into frame numbers with FirstFrameFrom, copies the surveyed points,
 * and projects the landing and buoys into pixels shifted half a pixel. TruthJson then writes those
 * fields in a fixed order.
 */
#include "capture/lake/coursetruth.h"

#include "capture/lake/jumpcourse.h"
#include "capture/lake/truthjson.h"

#include <cmath>

namespace {

// The renderer's pixel (i, j) is centred on (i, j); the truth's on
// (i + 0.5, j + 0.5).
QPointF screenPixel(const PinholeCamera& camera, LakePoint p)
{
    const auto at = camera.project(p);
    // A point the camera cannot project gets NaN coordinates rather than an absent value.
    return at ? QPointF(at->x + 0.5, at->y + 0.5) : QPointF(qQNaN(), qQNaN());
}

QByteArray surveyPair(LakePoint p)
{
    return TruthPair(p.x, p.y, 6);
}

QByteArray pixelPair(QPointF p)
{
    return TruthPair(p.x(), p.y(), 4);
}

} // namespace

std::int64_t FirstFrameFrom(double seconds, int rate)
{
    // The ceiling is only a first guess, since seconds times rate may round either way; the two
    // loops settle on the smallest n with n / rate at or after seconds. With 0.5 s at 30 frames a
    // second, ceil gives 15, frame 14 at 0.467 s is too early, and 15 is kept.
    auto n = static_cast<std::int64_t>(std::ceil(seconds * rate));
    while (n > 0 && (n - 1) / double(rate) >= seconds)
        --n;
    while (n / double(rate) < seconds)
        ++n;
    return n;
}

CourseTruth TruthOf(const JumpCourse& course, const PinholeCamera& camera, int rate)
{
    CourseTruth truth;
    truth.takeoffFrame = FirstFrameFrom(course.jump.takeOffSeconds, rate);
    truth.contactFrame = FirstFrameFrom(course.jump.contactSeconds, rate);
    truth.jumpSurvey = course.site.jumpPoint;
    truth.landingSurvey = course.jump.landing;
    truth.landingPixel = screenPixel(camera, course.jump.landing);
    // Buoys keep the site's order, so each survey point and its pixel share an index.
    for (std::size_t i = 0; i < truth.buoySurvey.size(); ++i) {
        truth.buoySurvey[i] = course.site.buoys[i];
        truth.buoyPixels[i] = screenPixel(camera, course.site.buoys[i]);
    }
    return truth;
}

QByteArray TruthJson(const CourseTruth& truth)
{
    QByteArray json = "{\n";
    json += "  \"contact_frame\": " + QByteArray::number(static_cast<qint64>(truth.contactFrame)) + ",\n";
    json += "  \"takeoff_frame\": " + QByteArray::number(static_cast<qint64>(truth.takeoffFrame)) + ",\n";
    json += "  \"jump_survey\": " + surveyPair(truth.jumpSurvey) + ",\n";
    json += "  \"landing_survey\": " + surveyPair(truth.landingSurvey) + ",\n";
    json += "  \"landing_pixel\": " + pixelPair(truth.landingPixel) + ",\n";
    json += TruthBuoys(truth);
    json += "\n}\n";
    return json;
}
