/*
 * Makes a generated video of a course or a day and writes its ground truth as JSON beside it.
 * RecordCourse and RecordDay check the settings, build a lake renderer and hand film() a callback
 * that paints one picture for a given time. film() sends MJPEG through the station's AviRecorder
 * and every other codec through encode() and CodecWriter, and in both cases it deletes a video
 * that failed partway. The truth file is written only after the video succeeds, at the path
 * TruthPathFor gives. RecordCourse also checks the truth before filming: the landing and every
 * buoy must fall inside the picture, and the skis must touch the water before the last frame.
 */
#include "capture/courserecording.h"

#include "capture/avirecorder.h"
#include "capture/lake/courselake.h"
#include "capture/lake/jumpcourse.h"
#include "capture/lake/jumpday.h"
#include "common/textfile.h"

#include <QFile>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// Both edges count as inside, so for a 1280 x 720 picture the points (0, 0) and (1280, 720) both
// fit.
bool inPicture(QPointF p, QSize size)
{
    return p.x() >= 0.0 && p.y() >= 0.0 && p.x() <= size.width() && p.y() <= size.height();
}

// Films `frames` pictures of `render` through libavcodec's H.264 or HEVC
// encoder: the JPEG quantiser's 2 (finest) to 31 as a constant rate factor
// of 20 on.
std::expected<void, QString> encode(const CourseRecordingSettings& settings, std::int64_t frames, int quantiser,
                                    const std::function<void(double, QImage&)>& render)
{
    // The key-frame interval in frames, rounded and at least 1. For example, 2.0 s at 30 fps gives
    // 60, and 0.01 s at 30 fps rounds to 0, which is raised to 1.
    const int interval = std::max(1, static_cast<int>(std::lround(settings.keyFrameSeconds * settings.rate)));
    // The quality is 18 plus the quantiser, clamped to 0..51, so quantiser 31 gives 49.
    auto opened = CodecWriter::open({settings.path, settings.size, settings.rate, settings.codec, interval,
                                     std::clamp(18 + quantiser, 0, 51)});
    if (!opened)
        return std::unexpected(opened.error());
    // render receives this same picture for every frame and paints it again each time.
    QImage picture(settings.size, QImage::Format_RGB32);
    for (std::int64_t n = 0; n < frames; ++n) {
        // Frame n shows time n / rate, so frame 45 at 30 fps shows 1.5 s.
        render(n / double(settings.rate), picture);
        // The first failed write ends encoding and returns its error; finish() is not called after
        // it.
        if (auto written = (*opened)->write(picture); !written)
            return written;
    }
    return (*opened)->finish();
}

// Films `frames` pictures of `render` into an AVI through the station's
// recorder, or through encode() in another codec; removes a file left
// half-written.
std::expected<void, QString> film(const CourseRecordingSettings& settings, std::int64_t frames, int quantiser,
                                  const std::function<void(double, QImage&)>& render)
{
    // Any codec but MJPEG goes through encode(). A file it failed partway through is removed here,
    // because encode() does not clean up itself.
    if (settings.codec != CourseCodec::Mjpeg) {
        auto encoded = encode(settings, frames, quantiser, render);
        if (!encoded)
            QFile::remove(settings.path);
        return encoded;
    }
    auto started = AviRecorder::start({settings.path, settings.size.width(), settings.size.height(), settings.rate, 0,
                                       quantiser});
    if (!started)
        return std::unexpected(started.error());
    AviRecorder& recorder = **started;
    // The recorder drops what it cannot take in time, as it must for a
    // camera; a generated recording waits for it instead, so every frame is
    // kept.
    const std::int64_t backlog = std::max(settings.rate, 8) / 2;
    // The loop also ends if the recorder stops by itself; the frame count checked after stop()
    // then reports the shortfall. The backlog is half the rate with a floor of 8 first, so 30 fps
    // allows 15 frames ahead and 4 fps allows 4.
    for (std::int64_t n = 0; n < frames && !recorder.ended(); ++n) {
        CapturedFrame frame;
        // Whole microseconds, rounded down: frame 1 at 30 fps is stamped 33333.
        frame.timeUs = n * 1000000 / settings.rate;
        // If the allocation fails the loop stops, and the count check below turns the missing
        // frames into an error.
        frame.picture.reset(av_frame_alloc());
        if (!frame.picture)
            break;
        // BGRA matches how Format_RGB32 lies in memory on a little-endian machine, so the QImage
        // below can wrap the frame's own buffer with its line stride and render() writes straight
        // into the frame.
        frame.picture->format = AV_PIX_FMT_BGRA;
        frame.picture->width = settings.size.width();
        frame.picture->height = settings.size.height();
        if (av_frame_get_buffer(frame.picture.get(), 0) < 0)
            break;
        QImage picture(frame.picture->data[0], frame.picture->width, frame.picture->height,
                       frame.picture->linesize[0], QImage::Format_RGB32);
        render(n / double(settings.rate), picture);
        // Waits while the recorder is a backlog or more behind. At 30 fps, frame 40 waits until at
        // least 26 frames have been captured.
        while (n - recorder.statistics().framesCaptured >= backlog && !recorder.ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        recorder.submit(std::move(frame));
    }
    const AviRecorder::Statistics figures = recorder.stop();
    QString failure = recorder.failure();
    // A run with no reported failure still fails if any frame was dropped or fewer were captured
    // than asked for, for example 178 of 180.
    if (failure.isEmpty() && (figures.framesCaptured != frames || figures.framesDropped != 0))
        failure = QStringLiteral("only %1 of %2 frames were written").arg(figures.framesCaptured).arg(frames);
    if (!failure.isEmpty()) {
        QFile::remove(settings.path);
        return std::unexpected(failure + QStringLiteral(": ") + settings.path);
    }
    return {};
}

} // namespace

// Only a trailing .avi or .mp4 is dropped, in any case: "run.MP4" gives "run.truth.json", while
// "run.mkv" gives "run.mkv.truth.json".
QString TruthPathFor(const QString& videoPath)
{
    QString stem = videoPath;
    if (stem.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive)
        || stem.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
        stem.chop(4);
    return stem + QStringLiteral(".truth.json");
}

std::expected<CourseTruth, QString> RecordCourse(const JumpCourse& course, const CourseRecordingSettings& settings,
                                                 const ViewDisturbance& disturbance)
{
    // Written as !(seconds > 0.0) so that a NaN length is refused as well.
    if (settings.size.width() < 16 || settings.size.height() < 16 || settings.rate <= 0 || !(settings.seconds > 0.0))
        return std::unexpected(QStringLiteral("the recording's size, rate or length is not usable"));
    // The lake films the disturbed course, but the truth on the next line comes from the course as
    // set up.
    const CourseLake lake(disturbance.any() ? Disturbed(course, disturbance) : course, settings.size);
    const CourseTruth truth = TruthOf(course, PinholeCamera(course.site.camera, settings.size), settings.rate);
    // Rounded to the nearest frame: 6.0 s at 30 fps gives 180 frames.
    const auto frames = static_cast<std::int64_t>(std::llround(settings.seconds * settings.rate));
    // Checked before filming, so a course that does not fit leaves no file behind.
    bool fits = inPicture(truth.landingPixel, settings.size);
    for (const QPointF& buoy : truth.buoyPixels)
        fits = fits && inPicture(buoy, settings.size);
    if (!fits)
        return std::unexpected(QStringLiteral("the course of seed %1 does not fit a %2 x %3 picture")
                                   .arg(course.seed)
                                   .arg(settings.size.width())
                                   .arg(settings.size.height()));
    // The contact frame must lie below the frame count: of 180 frames, 179 is the last one that
    // can show it.
    if (truth.contactFrame >= frames)
        return std::unexpected(QStringLiteral("the skis of seed %1 touch the water at frame %2, after the end of "
                                              "the recording's %3 frames")
                                   .arg(course.seed)
                                   .arg(truth.contactFrame)
                                   .arg(frames));

    if (auto filmed = film(settings, frames, course.site.jpegQuantiser,
                           [&](double seconds, QImage& picture) { lake.render(seconds, picture); });
        !filmed)
        return std::unexpected(filmed.error());
    // The truth is written only once the video is complete, so a truth file never stands beside a
    // failed video.
    const QString truthPath = TruthPathFor(settings.path);
    if (auto written = ReplaceFile(truthPath, TruthJson(truth)); !written)
        return std::unexpected(written.error().describe(QStringLiteral("cannot write")));
    return truth;
}

std::expected<void, QString> RecordDay(const JumpDay& day, const CourseRecordingSettings& settings)
{
    // Unlike RecordCourse, a length of exactly 0 is accepted here; it means the day's own length.
    if (settings.size.width() < 16 || settings.size.height() < 16 || settings.rate <= 0 || settings.seconds < 0.0)
        return std::unexpected(QStringLiteral("the recording's size, rate or length is not usable"));
    const DayLake lake(day, settings.size);
    const double seconds = settings.seconds > 0.0 ? settings.seconds : day.seconds;
    const auto frames = static_cast<std::int64_t>(std::llround(seconds * settings.rate));
    // Catches a day whose length rounds to no frame at all, for example 0.01 s at 30 fps.
    if (frames < 1)
        return std::unexpected(QStringLiteral("the recording's size, rate or length is not usable"));
    if (auto filmed = film(settings, frames, day.site.jpegQuantiser,
                           [&](double at, QImage& picture) { lake.render(at, picture); });
        !filmed)
        return filmed;
    // The day's truth is built from the lake's camera rather than from the settings alone.
    if (auto written = ReplaceFile(TruthPathFor(settings.path), DayTruthJson(day, lake.camera(), settings.rate));
        !written)
        return std::unexpected(written.error().describe(QStringLiteral("cannot write")));
    return {};
}
