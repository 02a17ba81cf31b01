// Recorded-video measurements, run by `make bench` (not part of the tests):
// frame 450 of 20 s files, taken out by `rampscope-cli extract` as a whole
// process beside two ffmpeg commands on the same file, each checked for
// exactness by the frame number painted into the picture; then, in a process
// of its own (so that its peak memory is its own), the player's decoder:
// opening to the first picture, a jump to frame 450, steps back 100 ms apart
// while the recording is decoded in the background, steps over the whole
// recording both ways once it is, and the replay window before the end at
// the file's rate.
//
//   rampscope-video-bench [VIDEO_DIR] [CLI]   make the files (kept) and measure
//   rampscope-video-bench --steps FILE X,Y,W,H   the decoder only

#include "numberedvideo.h"

#include "video/avifile.h"
#include "video/framedecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace {

constexpr int target = 450;
constexpr int runs = 5;
constexpr int steps = 30;
constexpr int extraSteps = 120;

struct Video {
    QString name;
    NumberedVideo::Recipe recipe;
    QString extension = QStringLiteral("avi");
};

std::vector<Video> videos()
{
    std::vector<Video> list;
    for (const QSize size : {QSize(3840, 2160), QSize(1920, 1080), QSize(640, 480)}) {
        const QString label = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        NumberedVideo::Recipe recipe;
        recipe.size = size;
        recipe.frames = 600;
        recipe.rate = 30;
        recipe.groupOfPictures = 250;
        recipe.movingBackground = true;
        recipe.pattern = QRect(0, 0, size.width() / 3, size.height() / 4);
        // A phone's file: open groups of pictures, read through the
        // container's own index; at 4K only as a phone records it.
        if (size.width() != 3840) {
            recipe.codec = NumberedVideo::Codec::Mjpeg;
            list.push_back({QStringLiteral("MJPEG ") + label, recipe});
            recipe.codec = NumberedVideo::Codec::H264;
            list.push_back({QStringLiteral("H.264 ") + label, recipe});
        }
        if (size.width() != 640) {
            recipe.codec = NumberedVideo::Codec::H264OpenGop;
            list.push_back({QStringLiteral("H.264 MP4 ") + label, recipe, QStringLiteral("mp4")});
        }
        if (size.width() == 3840 && NumberedVideo::HasEncoder(QStringLiteral("libx265"))) {
            recipe.codec = NumberedVideo::Codec::Hevc;
            list.push_back({QStringLiteral("HEVC MP4 ") + label, recipe, QStringLiteral("mp4")});
        }
        if (size.width() == 1920) {
            // A phone's slow-motion-ready 60 frames a second: 1200 frames.
            recipe.codec = NumberedVideo::Codec::H264OpenGop;
            recipe.rate = 60;
            recipe.frames = 1200;
            list.push_back({QStringLiteral("H.264 MP4 60 fps ") + label, recipe, QStringLiteral("mp4")});
        }
    }
    return list;
}

QString fileNameOf(const Video& v)
{
    return QString(v.name).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('.')) + QLatin1Char('.')
        + v.extension;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest-rank percentile.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

struct Timed {
    double medianMs = 0;
    double minMs = 0;
    double cpuMs = 0; // median user + system time of the process
    bool ok = true;
};

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Timed timeProcess(const QString& program, const QStringList& args)
{
    std::vector<double> times;
    std::vector<double> cpu;
    Timed result;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer clock;
        const double cpuBefore = childrenCpuMs();
        clock.start();
        process.start(program, args);
        const bool finished = process.waitForFinished(600000);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        cpu.push_back(childrenCpuMs() - cpuBefore);
        if (!finished || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
            result.ok = false;
        }
    }
    result.medianMs = median(times);
    result.cpuMs = median(cpu);
    result.minMs = *std::min_element(times.begin(), times.end());
    return result;
}

// The painted number holds 10 bits: frame n shows n modulo 1024.
int painted(int64_t n)
{
    return static_cast<int>(n % 1024);
}

QString exactness(const QString& bitmap, const QRect& pattern)
{
    const QImage image(bitmap);
    if (image.isNull())
        return QStringLiteral("no picture");
    const int number = NumberedVideo::ReadNumber(image, pattern);
    if (number == target)
        return QStringLiteral("exact");
    if (number < 0)
        return QStringLiteral("unreadable");
    return QStringLiteral("frame %1 (%2%3)").arg(number).arg(number > target ? "+" : "").arg(number - target);
}

double ownCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long peakMemoryKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct StepTimes {
    std::vector<double> ms;
    bool exact = true;
};

// Steps one frame at a time over the frames given, pausing between steps.
StepTimes step(FrameDecoder& decoder, const std::vector<int64_t>& frames, const QRect& pattern, int pauseMs)
{
    StepTimes result;
    QElapsedTimer clock;
    for (const int64_t n : frames) {
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
        clock.restart();
        const auto image = decoder.frame(n);
        result.ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // A picture scaled down for showing keeps the pattern's share of it.
        const QSize full = decoder.frameSize();
        const QRect area = image ? QRect(pattern.x() * image->width() / full.width(),
                                         pattern.y() * image->height() / full.height(),
                                         pattern.width() * image->width() / full.width(),
                                         pattern.height() * image->height() / full.height())
                                 : QRect();
        result.exact = result.exact && image && NumberedVideo::ReadNumber(*image, area) == painted(n);
    }
    return result;
}

std::vector<int64_t> range(int64_t from, int64_t to)
{
    std::vector<int64_t> frames;
    for (int64_t n = from; from <= to ? n <= to : n >= to; n += from <= to ? 1 : -1)
        frames.push_back(n);
    return frames;
}

QString summary(const std::vector<double>& ms)
{
    return QStringLiteral("median %1 ms, p99 %2 ms, max %3 ms")
        .arg(median(ms), 0, 'f', 2)
        .arg(percentile(ms, 99), 0, 'f', 2)
        .arg(*std::max_element(ms.begin(), ms.end()), 0, 'f', 1);
}

// The replay of a window at the file's rate as the player runs it: its
// first frame is shown, the clock starts, and every 5 ms the frame the clock
// says is due is shown. A frame is on time when it is on screen before the
// next one is due.
QString replay(FrameDecoder& decoder, int64_t from, int64_t to, bool& exactSoFar, const QRect& pattern)
{
    const double rate = av_q2d(decoder.frameRate());
    if (rate <= 0)
        return QStringLiteral("no rate");
#if __has_include("video/compactpicture.h")
    decoder.holdBackground(true);
#endif
    const StepTimes first = step(decoder, {from}, pattern, 0);
    exactSoFar = exactSoFar && first.exact;
    QElapsedTimer clock;
    clock.start();
    int64_t shown = from;
    int64_t onTime = 1;
    while (shown < to) {
        const auto due = std::min<int64_t>(to, from + static_cast<int64_t>(clock.nsecsElapsed() / 1e9 * rate));
        if (due > shown) {
            const StepTimes one = step(decoder, {due}, pattern, 0);
            exactSoFar = exactSoFar && one.exact;
            const double slotEndMs = (static_cast<double>(due - from) + 1) * 1000.0 / rate;
            if (static_cast<double>(clock.nsecsElapsed()) / 1e6 <= slotEndMs)
                ++onTime;
            shown = due;
        }
        QThread::msleep(5);
    }
#if __has_include("video/compactpicture.h")
    decoder.holdBackground(false);
#endif
    const int64_t frames = to - from + 1;
    return QStringLiteral("%1 of %2 frames on time (%3 %)")
        .arg(onTime)
        .arg(frames)
        .arg(100.0 * static_cast<double>(onTime) / static_cast<double>(frames), 0, 'f', 1);
}

FrameDecoder::Options playerOptions()
{
#if __has_include("video/compactpicture.h")
    return FrameDecoder::player();
#else
    return FrameDecoder::Options();
#endif
}

int stepsCommand(const QString& path, const QRect& pattern)
{
    av_log_set_level(AV_LOG_QUIET);
    // As the frame selection screen opens a file: its information, then the
    // player on the frame index read with it.
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = ownCpuMs();
    const auto info = ReadAviFileInfo(path);
    if (!info) {
        std::fprintf(stderr, "%s\n", qPrintable(info.error().text));
        return 1;
    }
    auto opened = FrameDecoder::open(path, playerOptions(), info->frameIndex);
    if (!opened) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error().text));
        return 1;
    }
    FrameDecoder& decoder = **opened;
    const StepTimes first = step(decoder, {0}, pattern, 0);
    const double openMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double openCpuMs = ownCpuMs() - cpuBefore;
    // "Play before end" right away: the 5 s before the end of a 20 s run,
    // before the background decode has got there.
    const int64_t last = decoder.frameCount() - 1;
    const int64_t windowFrames = static_cast<int64_t>(std::lround(5 * av_q2d(decoder.frameRate())));
    bool replayExact = true;
    const QString coldReplay = replay(decoder, std::max<int64_t>(0, last - windowFrames), last, replayExact, pattern);
    const StepTimes jump = step(decoder, {target}, pattern, 0);

    // Held arrow key: the screen's polling steps every 100 ms, while the
    // recording is still being decoded in the background.
    const StepTimes held = step(decoder, range(target - 1, target - steps - extraSteps), pattern, 100);
    clock.restart();
    decoder.waitUntilIdle();
    const double idleMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // Once it is: every frame back to the start, then forwards to the end,
    // as fast as the decoder answers.
    StepTimes anywhere = step(decoder, range(last, 0), pattern, 0);
    const StepTimes forwards = step(decoder, range(1, last), pattern, 0);
    anywhere.ms.insert(anywhere.ms.end(), forwards.ms.begin(), forwards.ms.end());
    anywhere.exact = anywhere.exact && forwards.exact;
    // The same replay again.
    const QString replayed = replay(decoder, std::max<int64_t>(0, last - windowFrames), last, replayExact, pattern);

    const bool exact = first.exact && jump.exact && held.exact && anywhere.exact && replayExact;
    const auto worst = std::max_element(held.ms.begin(), held.ms.end()) - held.ms.begin();
    std::printf("open to first picture %.1f ms (cpu %.1f ms), frame %d %.1f ms\n"
                "    %d steps back, 100 ms apart: %s (the longest to frame %d)\n"
                "    background done %.0f ms later; every frame back and forth: %s\n"
                "    replay of the last 5 s: %s at once, %s once decoded\n"
                "    peak memory %.0f MB; %s\n",
                openMs, openCpuMs, target, jump.ms.front(), steps + extraSteps, qPrintable(summary(held.ms)),
                static_cast<int>(target - 1 - worst), idleMs,
                qPrintable(summary(anywhere.ms)), qPrintable(coldReplay), qPrintable(replayed),
                static_cast<double>(peakMemoryKb()) / 1024.0, exact ? "every frame exact" : "NOT EXACT");
    return exact ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QLatin1String("--steps")) {
        const QStringList p = args.at(2).split(QLatin1Char(','));
        return stepsCommand(args.at(1), QRect(p.value(0).toInt(), p.value(1).toInt(), p.value(2).toInt(),
                                              p.value(3).toInt()));
    }

    const QString directory = args.isEmpty() ? QDir::current().filePath(QStringLiteral("videos")) : args.first();
    QDir().mkpath(directory);
    QTemporaryDir scratch;
    const QString cli = args.size() > 1 ? args.at(1) : QStringLiteral(RAMPSCOPE_CLI_PATH);
    int status = 0;

    std::printf("Frame %d of 20 s files; process times are medians of %d runs.\n", target, runs);
    for (const Video& v : videos()) {
        const QString path = QDir(directory).filePath(fileNameOf(v));
        if (!QFileInfo::exists(path)) {
            std::printf("making %s ...\n", qPrintable(path));
            std::fflush(stdout);
            if (const auto failure = NumberedVideo::Make(v.recipe, path)) {
                std::fprintf(stderr, "%s\n", qPrintable(*failure));
                return 1;
            }
        }
        const QString ours = scratch.filePath(QStringLiteral("ours.bmp"));
        const QString selected = scratch.filePath(QStringLiteral("select.bmp"));
        const QString sought = scratch.filePath(QStringLiteral("seek.bmp"));
        const Timed cliTime = timeProcess(cli, {"extract", path, QString::number(target), ours});
        const Timed selectTime = timeProcess(
            QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i", path, "-vf",
                                       QStringLiteral("select=eq(n\\,%1)").arg(target), "-frames:v", "1", selected});
        const QString seconds = QString::number(static_cast<double>(target) / v.recipe.rate);
        const Timed seekTime = timeProcess(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-ss",
                                                                      seconds, "-i", path, "-frames:v", "1", sought});
        const QRect& pattern = v.recipe.pattern;
        std::printf("\n%s (%.1f MB)\n", qPrintable(v.name), static_cast<double>(QFileInfo(path).size()) / 1e6);
        std::printf("  %-30s %8s %8s %8s\n", "", "wall", "fastest", "cpu");
        const auto row = [&](const char* what, const Timed& t, const QString& verdict) {
            std::printf("  %-30s %6.0f ms %6.0f ms %6.0f ms  %s\n", what, t.medianMs, t.minMs, t.cpuMs,
                        qPrintable(verdict));
        };
        row("rampscope-cli extract 450", cliTime, exactness(ours, pattern));
        row("ffmpeg -vf select=eq(n\\,450)", selectTime, exactness(selected, pattern));
        row(qPrintable(QStringLiteral("ffmpeg -ss %1 -i").arg(seconds)), seekTime, exactness(sought, pattern));
        std::printf("  select / extract: %.1fx wall, %.1fx cpu; extract / -ss: %.2fx wall\n",
                    selectTime.medianMs / cliTime.medianMs, selectTime.cpuMs / cliTime.cpuMs,
                    cliTime.medianMs / seekTime.medianMs);
        std::fflush(stdout);

        QProcess stepper;
        stepper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        stepper.start(app.applicationFilePath(),
                      {"--steps", path,
                       QStringLiteral("%1,%2,%3,%4").arg(pattern.x()).arg(pattern.y()).arg(pattern.width()).arg(
                           pattern.height())});
        stepper.waitForFinished(600000);
        std::printf("  decoder: %s", stepper.readAllStandardOutput().constData());
        if (!cliTime.ok || stepper.exitCode() != 0 || exactness(ours, pattern) != QLatin1String("exact"))
            status = 1;
    }
    return status;
}
