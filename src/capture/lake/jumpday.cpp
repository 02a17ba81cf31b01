#include "capture/lake/jumpday.h"

#include "capture/lake/coursetruth.h"
#include "capture/lake/seededsequence.h"
#include "capture/lake/truthjson.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// How long before its take-off a skier may be on the picture, and after
// contact: a skier who has come down lets go of the rope and sinks out of
// the picture once the spray has gone.
constexpr double approachSeconds = 8.0;
constexpr double afterContactSeconds = 3.5;
// A boat is drawn while it is this near the ramp in time: at 15 m/s it is
// far out of the picture by then, wake and all.
constexpr double boatSeconds = 25.0;

bool inside(const PinholeCamera& camera, LakePoint p, double margin)
{
    const auto at = camera.project(p);
    if (!at)
        return false;
    const QSize size = camera.frameSize();
    return at->x > margin * size.width() && at->x < (1.0 - margin) * size.width() && at->y > margin * size.height()
        && at->y < (1.0 - margin) * size.height();
}

// Turns the camera towards the ramp, and widens its view where it must,
// until the ramp's foot, the first metres of the flight and the five buoys
// are all on the picture. Leaves the camera as it was and answers false
// when no view up to 50 degrees wide holds them.
bool showRamp(CourseSite& site)
{
    const QSize size(1280, 720);
    const LakePoint& jp = site.jumpPoint;
    const double halfWidth = site.rampWidthMetres / 2.0;
    const LakePoint rampFoot[] = {{jp.x - site.rampLengthMetres - 1.0, jp.y - halfWidth, 0.0},
                                  {jp.x - site.rampLengthMetres - 1.0, jp.y + halfWidth, 0.0}};
    const LakePoint flight{jp.x + 4.0, jp.y, site.rampHeightMetres + 3.5};
    CameraPlacement trial = site.camera;
    for (double fov = site.camera.horizontalFieldOfViewDegrees; fov <= 50.0; fov += 2.0) {
        trial.horizontalFieldOfViewDegrees = fov;
        for (double turn = 0.0; turn <= 30.0; turn += 0.25) {
            trial.headingDegrees = site.camera.headingDegrees - turn;
            const PinholeCamera camera(trial, size);
            bool fits = inside(camera, flight, 0.04);
            for (const LakePoint& p : rampFoot)
                fits = fits && inside(camera, p, 0.04);
            if (!fits)
                continue;
            for (const LakePoint& buoy : site.buoys)
                fits = fits && inside(camera, buoy, 0.02);
            if (fits) {
                site.camera = trial;
                return true;
            }
            break; // turning further only loses the buoys on the right
        }
    }
    return false;
}

// A pass of the boat without a skier: either one whose skier fell before
// the ramp (the pass as drawn, the skier left out) or the boat running back
// down the course, farther out, its bow at the ramp's X at `atSeconds`.
SkierJump passWithoutSkier(const CourseSite& site, SeededSequence& random, double atSeconds, bool back)
{
    SkierJump pass = GenerateJump(site, random);
    pass.skierAboard = false;
    const double shift = atSeconds - pass.takeOffSeconds;
    pass.takeOffSeconds += shift;
    pass.contactSeconds += shift;
    if (back) {
        pass.boat.speed = -random.between(12.0, 18.0);
        const double side = random.chance(0.5) ? -1.0 : 1.0;
        pass.boat.trackY = site.jumpPoint.y + side * random.between(8.0, 25.0);
        pass.boat.xAtTakeOff = site.jumpPoint.x;
    }
    return pass;
}

FlyingBird drawBird(const JumpDay& day, SeededSequence& random)
{
    const CourseSite& site = day.site;
    FlyingBird bird;
    const double middle = random.between(0.0, day.seconds);
    LakePoint over;
    if (random.chance(0.5)) {
        // Over the ramp, where the station watches.
        over = {site.jumpPoint.x + random.between(-8.0, 8.0), site.jumpPoint.y + random.between(-15.0, 15.0),
                random.between(0.8, 9.0)};
    } else {
        // Anywhere over the lake, some near the camera stand.
        over = {site.jumpPoint.x + random.between(-20.0, 90.0),
                random.between(site.jumpPoint.y - 40.0, site.camera.y - 20.0), random.between(0.5, 15.0)};
    }
    const double heading = random.between(-std::numbers::pi, std::numbers::pi);
    const double speed = random.between(5.0, 16.0);
    bird.velocity = {speed * std::cos(heading), speed * std::sin(heading), random.between(-0.5, 0.5)};
    const double flying = 120.0 / speed;
    bird.fromSeconds = middle - flying / 2.0;
    bird.toSeconds = middle + flying / 2.0;
    bird.start = over - (flying / 2.0) * bird.velocity;
    bird.start.z = std::max(0.3, bird.start.z);
    bird.spanMetres = random.between(0.7, 1.5);
    bird.flapsPerSecond = random.between(2.0, 4.5);
    const QRgb colours[] = {qRgb(236, 236, 232), qRgb(150, 150, 156), qRgb(40, 40, 46)};
    bird.colour = colours[random.wholeBetween(0, 2)];
    return bird;
}

} // namespace

double JumpDay::lightAt(double seconds) const
{
    double light = 1.0;
    for (const ExposureStep& step : exposureSteps)
        if (step.atSeconds <= seconds)
            light = step.gain;
    for (const Cloud& cloud : clouds) {
        const double into = seconds - cloud.fromSeconds;
        const double whole = cloud.rampSeconds + cloud.wholeSeconds;
        double share = 0.0;
        if (into > 0.0 && into < cloud.rampSeconds)
            share = into / cloud.rampSeconds;
        else if (into >= cloud.rampSeconds && into <= whole)
            share = 1.0;
        else if (into > whole && into < whole + cloud.rampSeconds)
            share = 1.0 - (into - whole) / cloud.rampSeconds;
        // Smooth at both ends, as a shadow's edge passes.
        share = share * share * (3.0 - 2.0 * share);
        light *= 1.0 - cloud.depth * share;
    }
    return light;
}

std::vector<SkierJump> JumpDay::jumps() const
{
    std::vector<SkierJump> jumps;
    for (const SkierJump& pass : passes)
        if (pass.skierAboard)
            jumps.push_back(pass);
    return jumps;
}

JumpDay GenerateJumpDay(std::uint64_t seed, const JumpDayPlan& plan)
{
    JumpDay day;
    day.seed = seed;
    day.seconds = std::max(0.0, plan.seconds);
    SeededSequence random(seed * 0x9e6c63d0676a9a99ull + 0x2f3a1b5c7d9e0f11ull);
    // The site of a single course; on half the days its camera is turned to
    // see the ramp as well.
    for (std::uint64_t draw = 0;; ++draw) {
        day.site = GenerateJumpCourse(seed * 7919u + draw).site;
        if (!random.chance(0.5))
            break;
        if (showRamp(day.site)) {
            day.rampInPicture = true;
            break;
        }
    }
    if (!day.rampInPicture) {
        // A camera framing the landing zone may still see the ramp's edge.
        const PinholeCamera camera(day.site.camera, QSize(1280, 720));
        const LakePoint& jp = day.site.jumpPoint;
        day.rampInPicture = inside(camera, {jp.x - day.site.rampLengthMetres, jp.y, 0.0}, 0.0)
            && inside(camera, {jp.x, jp.y, day.site.rampHeightMetres}, 0.0);
    }

    double t = random.between(10.0, 20.0);
    while (t < day.seconds - 12.0) {
        const double kind = random.next();
        if (plan.skiers && kind < 0.7) {
            SkierJump jump = GenerateJump(day.site, random);
            const double shift = t - jump.takeOffSeconds;
            jump.takeOffSeconds += shift;
            jump.contactSeconds += shift;
            if (jump.contactSeconds + 5.0 < day.seconds)
                day.passes.push_back(jump);
        } else {
            const bool back = plan.skiers ? kind >= 0.85 : kind >= 0.6;
            day.passes.push_back(passWithoutSkier(day.site, random, t, back));
        }
        // Most passes follow each other within the minute; now and then
        // the lake stays empty for minutes.
        t += random.chance(0.15) ? random.between(60.0, 150.0) : random.between(14.0, 45.0);
    }

    const int birdCount = static_cast<int>(day.seconds / 25.0);
    for (int i = 0; i < birdCount; ++i)
        day.birds.push_back(drawBird(day, random));
    for (double at = random.between(5.0, 60.0); at < day.seconds; at += random.between(20.0, 100.0))
        day.clouds.push_back({at, random.between(0.5, 4.0), random.between(3.0, 30.0), random.between(0.08, 0.35)});
    for (double at = random.between(30.0, 150.0); at < day.seconds; at += random.between(40.0, 200.0))
        day.exposureSteps.push_back({at, random.between(0.88, 1.12)});
    return day;
}

DayLake::DayLake(const JumpDay& day, QSize frameSize)
    : m_day(day)
    , m_lake(JumpCourse{day.seed, day.site, day.passes.empty() ? SkierJump{} : day.passes.front()}, frameSize)
{
}

void DayLake::render(double seconds, QImage& frame) const
{
    std::vector<SkierJump> passes;
    for (const SkierJump& pass : m_day.passes) {
        if (std::fabs(seconds - pass.takeOffSeconds) > boatSeconds)
            continue;
        SkierJump now = pass;
        now.skierAboard = pass.skierAboard && seconds >= pass.takeOffSeconds - approachSeconds
            && seconds <= pass.contactSeconds + afterContactSeconds;
        passes.push_back(now);
    }
    std::vector<FlyingBird> birds;
    for (const FlyingBird& bird : m_day.birds)
        if (seconds >= bird.fromSeconds && seconds <= bird.toSeconds)
            birds.push_back(bird);
    m_lake.render(seconds, frame, {passes, birds, m_day.lightAt(seconds)});
}

QByteArray DayTruthJson(const JumpDay& day, const PinholeCamera& camera, int rate)
{
    const JumpCourse course{day.seed, day.site, {}};
    const CourseTruth truth = TruthOf(course, camera, rate);
    const auto frame = [rate](double seconds) {
        return QByteArray::number(static_cast<qint64>(FirstFrameFrom(std::max(0.0, seconds), rate)));
    };
    const auto list = [](const std::vector<QByteArray>& items) {
        QByteArray text = "[";
        for (std::size_t i = 0; i < items.size(); ++i)
            text += QByteArray(i == 0 ? "\n    " : ",\n    ") + items[i];
        return text + (items.empty() ? "]" : "\n  ]");
    };

    std::vector<QByteArray> jumps, boats, birds, light;
    for (const SkierJump& pass : day.passes) {
        if (pass.skierAboard) {
            const double metres = std::hypot(pass.landing.x - day.site.jumpPoint.x, pass.landing.y - day.site.jumpPoint.y);
            jumps.push_back("{\"takeoff_frame\": " + frame(pass.takeOffSeconds) + ", \"contact_frame\": "
                            + frame(pass.contactSeconds) + ", \"takeoff_seconds\": " + TruthNumber(pass.takeOffSeconds, 6)
                            + ", \"contact_seconds\": " + TruthNumber(pass.contactSeconds, 6) + ", \"jump_metres\": "
                            + TruthNumber(metres, 6) + '}');
        } else {
            boats.push_back("{\"ramp_frame\": " + frame(pass.takeOffSeconds)
                            + ", \"direction\": " + (pass.boat.speed < 0.0 ? "-1" : "1") + '}');
        }
    }
    for (const FlyingBird& bird : day.birds)
        birds.push_back("{\"from_frame\": " + frame(bird.fromSeconds) + ", \"to_frame\": " + frame(bird.toSeconds) + '}');
    std::vector<std::pair<double, double>> changes;
    for (const JumpDay::Cloud& cloud : day.clouds)
        changes.emplace_back(cloud.fromSeconds, cloud.fromSeconds + 2.0 * cloud.rampSeconds + cloud.wholeSeconds);
    for (const JumpDay::ExposureStep& step : day.exposureSteps)
        changes.emplace_back(step.atSeconds, step.atSeconds);
    std::ranges::sort(changes);
    for (const auto& [from, to] : changes)
        light.push_back("{\"from_frame\": " + frame(from) + ", \"to_frame\": " + frame(to) + '}');

    QByteArray json = "{\n";
    json += "  \"seconds\": " + TruthNumber(day.seconds, 6) + ",\n";
    json += "  \"rate\": " + QByteArray::number(rate) + ",\n";
    json += QByteArray("  \"ramp_in_picture\": ") + (day.rampInPicture ? "true" : "false") + ",\n";
    json += "  \"jump_survey\": " + TruthPair(truth.jumpSurvey.x, truth.jumpSurvey.y, 6) + ",\n";
    json += TruthBuoys(truth) + ",\n";
    json += "  \"jumps\": " + list(jumps) + ",\n";
    json += "  \"boats_without_skier\": " + list(boats) + ",\n";
    json += "  \"birds\": " + list(birds) + ",\n";
    json += "  \"light_changes\": " + list(light) + "\n";
    json += "}\n";
    return json;
}
