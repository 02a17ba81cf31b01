/*
 * Renders a generated day picture by picture into newly allocated frames, passes each through the
 * ramp trigger, and keeps the recordings automatic capture would start from its firings. It then
 * scores those recordings against the day's jumps. The grid comes from the truth's own buoy
 * pixels, as if an operator had placed each buoy exactly. Only reducing and looking are timed, not
 * rendering.
 */
#include "support/daytrials.h"

#include "capture/automaticcapture.h"
#include "capture/lake/coursetruth.h"
#include "support/coursetrials.h"
#include "vision/ramptrigger.h"
#include "vision/rampwatch.h"

#include <QImage>

#include <chrono>

std::expected<DayWatch, QString> WatchDay(const JumpDay& day, QSize size, int rate, double captureSeconds)
{
    const DayLake lake(day, size);
    const CourseTruth truth = TruthOf(JumpCourse{day.seed, day.site, {}}, lake.camera(), rate);
    const auto grid = GridFromPixels(truth, TruthBuoyPixels(truth));
    if (!grid)
        return std::unexpected(grid.error());
    auto trigger = RampTrigger::create(*grid, size);
    if (!trigger)
        return std::unexpected(trigger.error());
    TriggerPictures pictures(*trigger);

    DayWatch watch;
    // Pictures in the day, rounded: for example 60 s at 30 frames a second gives 1800.
    const long count = std::lround(day.seconds * rate);
    for (long n = 0; n < count; ++n) {
        CapturedFrame frame;
        // Whole microseconds, truncated: at rate 30, picture 1 is at 33333.
        frame.timeUs = n * 1000000 / rate;
        frame.picture.reset(av_frame_alloc());
        frame.picture->format = AV_PIX_FMT_BGRA;
        frame.picture->width = size.width();
        frame.picture->height = size.height();
        if (av_frame_get_buffer(frame.picture.get(), 0) < 0)
            return std::unexpected(QStringLiteral("out of memory"));
        // The QImage wraps the frame's own buffer with its line size as stride, so the lake
        // renders straight into the frame the trigger reduces.
        QImage picture(frame.picture->data[0], size.width(), size.height(), frame.picture->linesize[0],
                       QImage::Format_RGB32);
        const double seconds = double(n) / rate;
        lake.render(seconds, picture);
        const auto began = std::chrono::steady_clock::now();
        std::optional<RampFiring> firing;
        // When reduce gives nothing, this picture is not looked at and cannot fire.
        if (const auto reduced = pictures.reduce(frame))
            firing = trigger->look(*reduced, frame.timeUs);
        watch.lookingSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        ++watch.pictures;
        if (firing)
            watch.firings.push_back(seconds);
        // A recording is running while this picture's time is before the last recording's end; a
        // firing then only lands in `firings`.
        const bool recording = !watch.recordings.empty() && seconds < watch.recordings.back().endSeconds;
        if (firing && !recording) {
            // First frame time at least a tenth of a second after the firing: at rate 30, a firing
            // at 2.05 s gives ceil(64.5) = 65, so 65/30 ≈ 2.167 s.
            const double start = std::ceil((seconds + 0.1) * rate) / rate;
            watch.recordings.push_back({start - AutomaticCapture::minimumPrerollSeconds, start + captureSeconds});
        }
    }

    const auto holds = [rate](const DayWatch::Recording& r, const SkierJump& jump) {
        // Whole frames: the take-off's and the contact's are in the file.
        const double takeOff = double(FirstFrameFrom(jump.takeOffSeconds, rate)) / rate;
        const double contact = double(FirstFrameFrom(jump.contactSeconds, rate)) / rate;
        // The contact frame must end inside the file, so the contact's frame start plus one frame
        // must not pass the recording's end.
        return r.firstSeconds <= takeOff && contact + 1.0 / rate <= r.endSeconds;
    };
    const std::vector<SkierJump> jumps = day.jumps();
    watch.jumps = static_cast<int>(jumps.size());
    for (const SkierJump& jump : jumps)
        watch.caught += std::ranges::any_of(watch.recordings, [&](const auto& r) { return holds(r, jump); });
    for (const DayWatch::Recording& r : watch.recordings)
        watch.falseStarts += std::ranges::none_of(jumps, [&](const SkierJump& jump) { return holds(r, jump); });
    return watch;
}
