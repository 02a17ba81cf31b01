#include "cli/visioncommands.h"

#include "capture/courserecording.h"
#include "capture/lake/jumpcourse.h"
#include "capture/lake/jumpday.h"
#include "capture/lake/shorecameras.h"
#include "capture/lake/viewdisturbance.h"
#include "cli/headlessstation.h"
#include "vision/buoyfinder.h"
#include "vision/jumpfinder.h"
#include "vision/recordingframes.h"
#include "vision/viewcheck.h"
#include "vision/viewchecktext.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <array>
#include <cmath>
#include <expected>
#include <memory>
#include <optional>

extern "C" {
#include <libavutil/log.h>
}

namespace {

const QString lakeUsage = QStringLiteral(
    "usage: rampscope-cli lake [--day [--no-skier] | --wide] --seed N [--cameras K] [--size WxH] [--rate R] [--seconds S] "
    "[--codec mjpeg|h264|hevc [--keyframe-seconds S]] [--camera-turn PAN,TILT,ROLL] [--buoy-drift NAME,DX,DY] "
    "OUT.avi|OUT.mp4");

int fail(QTextStream& err, QString message)
{
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    message.replace(QLatin1Char('\n'), QLatin1Char(' '));
    err << "rampscope-cli: " << message << '\n';
    return 2;
}

// Pixels to a hundredth: finer than any finder can place a mark.
QString pixelText(double value)
{
    return QString::number(value, 'f', 2);
}

// A point on the picture as the screens store it: pixels (the first pixel's
// middle at 0.5), then the whole twips a set-up file or a result line would
// hold for it, ready for `solve` and `measure`.
QString pointText(PicturePoint point)
{
    const QPointF pixels = point.pixels();
    const PicturePoint stored = point.wholeTwips();
    // + 0.0: a point just inside the first pixel's middle reads 0, not -0.
    const auto twips = [](double value) { return QString::number(value + 0.0, 'f', 0); };
    return pixelText(pixels.x()) + QLatin1Char(' ') + pixelText(pixels.y()) + QStringLiteral(" pixels, ")
        + twips(stored.xTwips()) + QLatin1Char(' ') + twips(stored.yTwips()) + QStringLiteral(" twips");
}

// Survey metres to the centimetre, as the measurement screen shows them.
QString surveyText(double value)
{
    return QString::number(value, 'f', 2);
}

struct LakeRequest {
    std::optional<quint64> seed;
    CourseRecordingSettings recording;
    std::optional<double> seconds;
    std::optional<double> keyFrameSeconds;
    int cameras = 1;
    bool day = false;
    bool skiers = true;
    CourseVariety variety = CourseVariety::Standard;
    ViewDisturbance disturbance;
};

// Three numbers split by commas, each finite and within `limit` either way.
std::optional<std::array<double, 3>> threeNumbers(const QStringList& parts, double limit)
{
    if (parts.size() != 3)
        return std::nullopt;
    std::array<double, 3> values{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !(std::fabs(values[i]) <= limit))
            return std::nullopt;
    }
    return values;
}

std::expected<LakeRequest, QString> parseLake(const QStringList& args)
{
    LakeRequest request;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (arg == QLatin1String("--seed") && hasValue) {
            request.seed = args[++i].toULongLong(&ok, 10);
        } else if (arg == QLatin1String("--cameras") && hasValue) {
            request.cameras = args[++i].toInt(&ok);
            ok = ok && request.cameras >= 1 && request.cameras <= maxShoreCameras;
        } else if (arg == QLatin1String("--size") && hasValue) {
            const QStringList parts = args[++i].split(QLatin1Char('x'));
            bool wide = false, high = false;
            if (parts.size() == 2)
                request.recording.size = QSize(parts[0].toInt(&wide), parts[1].toInt(&high));
            // Even sides: the recorder's 4:2:0 pictures need them.
            ok = wide && high && request.recording.size.width() >= 64 && request.recording.size.height() >= 64
                && request.recording.size.width() <= 7680 && request.recording.size.height() <= 4320
                && request.recording.size.width() % 2 == 0 && request.recording.size.height() % 2 == 0;
        } else if (arg == QLatin1String("--rate") && hasValue) {
            request.recording.rate = args[++i].toInt(&ok);
            ok = ok && request.recording.rate >= 10 && request.recording.rate <= 240;
        } else if (arg == QLatin1String("--seconds") && hasValue) {
            request.seconds = args[++i].toDouble(&ok);
            ok = ok && *request.seconds > 0.0 && *request.seconds <= 3600.0;
        } else if (arg == QLatin1String("--codec") && hasValue) {
            const QString codec = args[++i];
            ok = codec == QLatin1String("mjpeg") || codec == QLatin1String("h264") || codec == QLatin1String("hevc");
            request.recording.codec = codec == QLatin1String("h264") ? CourseCodec::H264
                : codec == QLatin1String("hevc")                     ? CourseCodec::Hevc
                                                                     : CourseCodec::Mjpeg;
        } else if (arg == QLatin1String("--keyframe-seconds") && hasValue) {
            request.keyFrameSeconds = args[++i].toDouble(&ok);
            ok = ok && *request.keyFrameSeconds > 0.0 && *request.keyFrameSeconds <= 60.0;
        } else if (arg == QLatin1String("--camera-turn") && hasValue) {
            // A bumped stand turns the camera by a degree or less; five
            // keeps every course's buoys near the picture.
            const auto turn = threeNumbers(args[++i].split(QLatin1Char(',')), 5.0);
            ok = turn.has_value();
            if (turn) {
                request.disturbance.panDegrees = (*turn)[0];
                request.disturbance.tiltDegrees = (*turn)[1];
                request.disturbance.rollDegrees = (*turn)[2];
            }
        } else if (arg == QLatin1String("--buoy-drift") && hasValue) {
            QStringList parts = args[++i].split(QLatin1Char(','));
            const auto slot = parts.isEmpty() ? std::nullopt : BuoySlotNamed(parts.takeFirst());
            parts.prepend(QStringLiteral("0"));
            const auto drift = threeNumbers(parts, 50.0);
            ok = slot && drift;
            if (ok) {
                request.disturbance.driftedBuoy = slot;
                request.disturbance.driftXMetres = (*drift)[1];
                request.disturbance.driftYMetres = (*drift)[2];
            }
        } else if (arg == QLatin1String("--day")) {
            request.day = true;
        } else if (arg == QLatin1String("--no-skier")) {
            request.skiers = false;
        } else if (arg == QLatin1String("--wide")) {
            request.variety = CourseVariety::Wide;
        } else if (!arg.startsWith(QLatin1String("--")) && request.recording.path.isEmpty()) {
            request.recording.path = arg;
        } else {
            ok = false;
        }
        if (!ok)
            return std::unexpected(lakeUsage);
    }
    // A single jump is a recording of seconds, a day one of minutes. The
    // station's recorder writes MJPEG into AVI; the others go into the
    // container the name says, with key frames as often as asked.
    const bool mjpeg = request.recording.codec == CourseCodec::Mjpeg;
    const QString name = request.recording.path.toLower();
    const bool named = name.endsWith(QLatin1String(".avi")) || (!mjpeg && name.endsWith(QLatin1String(".mp4")));
    if (!request.seed || request.recording.path.isEmpty() || (!request.day && !request.skiers)
        || (request.day && (request.variety != CourseVariety::Standard || request.cameras != 1 || request.disturbance.any()))
        || (!request.day && request.seconds > 600.0) || !named || (mjpeg && request.keyFrameSeconds))
        return std::unexpected(lakeUsage);
    // HEVC in AVI is nobody's standard; the station reads it from MP4.
    if (request.recording.codec == CourseCodec::Hevc && !name.endsWith(QLatin1String(".mp4")))
        return std::unexpected(QStringLiteral("HEVC is written into MP4 only: name the file OUT.mp4"));
    request.recording.keyFrameSeconds = request.keyFrameSeconds.value_or(request.recording.keyFrameSeconds);
    request.recording.seconds = request.seconds.value_or(request.day ? 600.0 : request.recording.seconds);
    return request;
}

} // namespace

int LakeCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    auto request = parseLake(args);
    if (!request)
        return fail(err, request.error());
    av_log_set_level(AV_LOG_QUIET);
    request->recording.path = QFileInfo(request->recording.path).absoluteFilePath();
    if (request->day) {
        const JumpDay day = GenerateJumpDay(*request->seed, {request->recording.seconds, request->skiers});
        if (auto filmed = RecordDay(day, request->recording); !filmed)
            return fail(err, filmed.error());
        out << "jumps: " << day.jumps().size() << '\n';
        out << "truth: " << TruthPathFor(request->recording.path) << '\n';
        return 0;
    }
    const JumpCourse course = GenerateJumpCourse(*request->seed, request->variety);
    const auto stands = ShoreCameras(course, request->cameras);
    if (!stands)
        return fail(err, stands.error());
    // Every camera films the same jump on the same clock; a set one camera
    // short is no set, so a failure takes back what the others wrote.
    QStringList truths;
    for (int k = 1; k <= request->cameras; ++k) {
        JumpCourse filmed = course;
        filmed.site.camera = (*stands)[k - 1];
        CourseRecordingSettings settings = request->recording;
        settings.path = ShoreCameraVideoPath(request->recording.path, k);
        // The buoy drifts on the lake all cameras film; the turn is of the
        // first camera's stand alone, the others still as set up.
        ViewDisturbance disturbance = request->disturbance;
        if (k > 1)
            disturbance.panDegrees = disturbance.tiltDegrees = disturbance.rollDegrees = 0.0;
        const auto truth = RecordCourse(filmed, settings, disturbance);
        if (!truth) {
            for (int written = 1; written < k; ++written) {
                QFile::remove(ShoreCameraVideoPath(request->recording.path, written));
                QFile::remove(TruthPathFor(ShoreCameraVideoPath(request->recording.path, written)));
            }
            return fail(err, truth.error());
        }
        if (k == 1)
            out << "contact frame: " << truth->contactFrame << '\n';
        out << "truth: " << TruthPathFor(settings.path) << '\n';
    }
    return 0;
}

int BuoysCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")))
        return fail(err, QStringLiteral("usage: rampscope-cli buoys FRAME.bmp"));
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    QImage frame;
    if (!frame.load(path))
        return fail(err, QStringLiteral("cannot read a picture from ") + path);
    const auto buoys = FindBuoys(frame);
    if (!buoys)
        return fail(err, buoys.error());
    const char* const names[] = {"upper left", "upper right", "lower left", "lower right", "check buoy"};
    for (std::size_t i = 0; i < buoys->size(); ++i)
        out << names[i] << ": " << pointText((*buoys)[i]) << '\n';
    return 0;
}

namespace {

// A recording and the grid it is looked at through, named on the command
// line as VIDEO FILE.ipt. What cannot be read has been said; the exit
// status is returned instead.
struct RecordingOnGrid {
    std::unique_ptr<RecordingFrames> frames;
    GridRecord grid;
};

std::expected<RecordingOnGrid, int> openRecordingOnGrid(const QStringList& args, const QString& usage,
                                                        QTextStream& err)
{
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--")))
        return std::unexpected(fail(err, usage));
    av_log_set_level(AV_LOG_QUIET);
    HeadlessStation station{QString()};
    if (!LoadGridForCommand(station, QFileInfo(args[1]).absoluteFilePath(), err))
        return std::unexpected(2);
    auto frames = OpenRecordingFrames(QFileInfo(args[0]).absoluteFilePath());
    if (!frames)
        return std::unexpected(fail(err, frames.error()));
    return RecordingOnGrid{std::move(*frames), station.calibration.grids[0]};
}

} // namespace

int ProposeCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    auto opened = openRecordingOnGrid(args, QStringLiteral("usage: rampscope-cli propose VIDEO FILE.ipt"), err);
    if (!opened)
        return opened.error();
    const auto proposal = FindJump(*opened->frames, opened->grid);
    if (!proposal)
        return fail(err, proposal.error());
    // What the station is unsure of it withholds, saying why; the operator
    // then finds it as without the station's help.
    const ProposalSureness& sure = proposal->sureness;
    if (sure.contact.offered())
        out << "contact frame: " << proposal->contactFrame << '\n';
    else
        out << "contact frame: none (" << sure.contact.unsure << ")\n";
    if (sure.landing.offered()) {
        out << "landing point: " << pointText(proposal->landing) << '\n';
        out << "landing survey: " << surveyText(proposal->landingSurvey.x()) << ' '
            << surveyText(proposal->landingSurvey.y()) << '\n';
    } else {
        out << "landing pixel: none (" << sure.landing.unsure << ")\n";
    }
    return 0;
}

int CheckViewCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    auto opened = openRecordingOnGrid(args, QStringLiteral("usage: rampscope-cli check-view VIDEO FILE.ipt"), err);
    if (!opened)
        return opened.error();
    const ViewCheck check = CheckRecordingView(*opened->frames, opened->grid);
    out << ViewCheckLine(check) << '\n';
    switch (check.state) {
    case ViewState::Unchanged:
        return 0;
    case ViewState::CameraMoved:
    case ViewState::BuoyMoved:
        return 3;
    case ViewState::NotChecked:
        break;
    }
    return 4;
}
