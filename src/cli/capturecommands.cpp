/*
 * Implements the two capture subcommands: listing the cameras found and recording for a set time
 * into AVI. `record` parses its arguments into a RecordRequest. With more than one device it hands
 * the request to RecordInStep, which records every camera together. With one device it opens the
 * camera through OpenDevice, starts an AviRecorder and feeds it the frames the source delivers to
 * a callback. Every failure becomes one prefixed line on err and exit status 2, and the frame
 * counts go to out.
 */
#include "cli/capturecommands.h"

#include "capture/avirecorder.h"
#include "capture/camerasinstep.h"
#include "capture/capturenaming.h"
#include "capture/gridcamera.h"
#include "capture/libavsource.h"
#include "capture/stationcameras.h"

#include <QTextStream>

#include <chrono>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// The one error ParseRecord returns for any malformed record command line.
const QString recordUsage = QStringLiteral(
    "usage: rampscope-cli record [--device NAME|INDEX]... [--size WxH] [--rate N] --seconds S OUT.avi");

// Writes the prefixed line and returns 2, the status each failure in this file exits with.
int fail(QTextStream& err, const QString& message)
{
    err << "rampscope-cli: " << message << '\n';
    return 2;
}

// One indented line of the devices listing, with the rates joined by commas; a 640 x 480 format
// offering 15 and 30 reads "640 x 480 <pixel format> at 15, 30 fps".
QString FormatLine(const FrameSource::Format& format)
{
    QStringList rates;
    for (int rate : format.rates)
        rates.append(QString::number(rate));
    return QStringLiteral("    %1 x %2 %3 at %4 fps")
        .arg(format.size.width())
        .arg(format.size.height())
        .arg(format.pixelFormat, rates.join(QStringLiteral(", ")));
}

struct RecordRequest {
    QStringList devices; // one per grid, grid 1 first; the first camera when none is named
    // Invalid (an empty QSize) when --size is not given; OpenDevice then chooses the size.
    QSize size;
    int rate = 30;
    // Zero means not given; ParseRecord refuses a request that leaves it so.
    int seconds = 0;
    QString path;
};

// Walks the arguments once, each option taking the next one as its value. A fourth --device, an
// option at the end with no value, an unknown option or a second bare path all fail with the usage
// text, because each falls through to the last else.
std::expected<RecordRequest, QString> ParseRecord(const QStringList& args)
{
    RecordRequest request;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (arg == QLatin1String("--device") && hasValue && request.devices.size() < 3)
            request.devices << args[++i];
        else if (arg == QLatin1String("--size") && hasValue) {
            // "640x480" splits into "640" and "480"; any other number of parts leaves wide and
            // high false, and a side of zero or less fails too.
            const QStringList parts = args[++i].split(QLatin1Char('x'));
            bool wide = false, high = false;
            if (parts.size() == 2)
                request.size = QSize(parts[0].toInt(&wide), parts[1].toInt(&high));
            ok = wide && high && request.size.width() > 0 && request.size.height() > 0;
        } else if (arg == QLatin1String("--rate") && hasValue) {
            // A value that is not a number clears ok, and the range check then refuses 0,
            // negatives and anything above 240.
            request.rate = args[++i].toInt(&ok);
            ok = ok && request.rate > 0 && request.rate <= 240;
        } else if (arg == QLatin1String("--seconds") && hasValue) {
            request.seconds = args[++i].toInt(&ok);
            ok = ok && request.seconds > 0;
        } else if (!arg.startsWith(QLatin1String("--")) && request.path.isEmpty())
            request.path = arg;
        else
            ok = false;
        if (!ok)
            return std::unexpected(recordUsage);
    }
    // Checked after the loop because the options may come in any order.
    if (request.seconds <= 0 || request.path.isEmpty())
        return std::unexpected(recordUsage);
    // With no --device, index 0 of the devices listing records.
    if (request.devices.isEmpty())
        request.devices << QStringLiteral("0");
    return request;
}

// The camera a --device value names: its place in the list or its name.
std::expected<StationCamera, QString> FindCamera(const QString& device)
{
    // The same enumeration the devices command prints, so an index means the place it shows at the
    // time of the run.
    const QList<StationCamera> cameras = StationCameras(FindV4l2Devices());
    bool isIndex = false;
    // A number is tried as an index first; one out of range still falls through to a name match
    // that ignores case.
    const int index = device.toInt(&isIndex);
    if (isIndex && index >= 0 && index < cameras.size())
        return cameras[index];
    for (const StationCamera& camera : cameras)
        if (camera.name.compare(device, Qt::CaseInsensitive) == 0)
            return camera;
    return std::unexpected(QStringLiteral("there is no capture device ") + device
                           + QStringLiteral("; rampscope-cli devices lists them"));
}

// The camera a --device value names, opened, and the format it records in:
// FFmpeg's test source ("lavfi:" and its description) at the size asked,
// or a camera of the list at the size asked, 1280 x 720 when it offers it,
// else its first.
std::expected<std::pair<std::unique_ptr<FrameSource>, FrameSource::Format>, QString> OpenDevice(const QString& device,
                                                                                              QSize size)
{
    // The asked size, which may be invalid, with no pixel format and no rates.
    FrameSource::Format format{size, QString(), {}};
    // "lavfi:testsrc" passes "testsrc" to the test source; it offers no format list, so there is
    // nothing to choose a size from.
    if (device.startsWith(QLatin1String("lavfi:"))) {
        if (!format.size.isValid())
            return std::unexpected(QStringLiteral("a test source needs --size, the size it makes"));
        return std::pair{std::unique_ptr<FrameSource>(std::make_unique<LibavSource>(
                             "lavfi", device.mid(6).toUtf8(), QList<FrameSource::Format>(), QStringList())),
                         format};
    }
    const auto camera = FindCamera(device);
    if (!camera)
        return std::unexpected(camera.error());
    if (camera->formats.isEmpty())
        return std::unexpected(camera->name + QStringLiteral(" offers no picture format"));
    // With no size asked: 1280 x 720 when any format offers it, else the size of the camera's
    // first format.
    if (!format.size.isValid()) {
        const bool has720 = std::ranges::any_of(camera->formats, [](const FrameSource::Format& f) {
            return f.size == QSize(1280, 720);
        });
        format.size = has720 ? QSize(1280, 720) : camera->formats.first().size;
    }
    // The format ChooseFormat returns is the one the recording is made in, and the caller takes
    // its size.
    return std::pair{camera->open(), ChooseFormat(camera->formats, format.size, QString())};
}

// Every camera named recorded at once, grid 1's into request.path and the
// others beside it, as the capture screen names them.
int RecordInStep(const RecordRequest& request, QTextStream& out, QTextStream& err)
{
    // Owns the cameras while members holds raw pointers to them; declared before inStep, so it is
    // destroyed after it.
    std::vector<std::unique_ptr<GridCamera>> cameras;
    std::vector<CamerasInStep::Member> members;
    // Starts as the asked size and, after the first device, becomes the size chosen for it, so
    // every later device is opened at grid 1's size.
    QSize size = request.size;
    QStringList paths;
    for (const QString& device : request.devices) {
        auto opened = OpenDevice(device, size);
        if (!opened)
            return fail(err, opened.error());
        // Every camera records at grid 1's size.
        size = opened->second.size;
        cameras.push_back(std::make_unique<GridCamera>(device, std::move(opened->first)));
        // Grid numbers count from 1 in the order of the --device options.
        members.push_back({int(members.size()) + 1, cameras.back().get()});
        paths << InStepCapturePath(request.path, int(members.size()));
    }
    // One setting shared by all members: the common size, the rate and the time limit.
    CamerasInStep inStep(std::move(members), {size, request.rate, 0, request.seconds});
    // The cameras must be running before recording is asked for; a failure at either step ends the
    // run.
    if (auto running = inStep.run(); !running)
        return fail(err, running.error());
    if (auto recording = inStep.record(paths); !recording)
        return fail(err, recording.error());
    // Each recorder ends by itself at the time limit; a camera that stops
    // sending pictures ends its own file.
    std::this_thread::sleep_for(std::chrono::seconds(request.seconds) + std::chrono::milliseconds(500));
    const std::vector<CamerasInStep::Take> takes = inStep.stop();
    inStep.stopCameras();
    bool whole = true;
    for (std::size_t i = 0; i < takes.size(); ++i) {
        const CamerasInStep::Take& take = takes[i];
        // The camera's own reason is reported in preference to the recorder's failure. Either one
        // makes the exit status 2, but every take still prints its file and figures.
        const QString why = !take.cameraReason.isEmpty() ? take.cameraReason : take.failure;
        if (!why.isEmpty()) {
            whole = false;
            err << "rampscope-cli: the recording of camera " << i + 1 << " stopped early (" << why
                << "); the frames captured are kept in " << take.path << '\n';
        }
        out << "camera " << i + 1 << ": " << take.path << '\n';
        out << "frames captured: " << take.figures.framesCaptured << '\n';
        out << "frames dropped: " << take.figures.framesDropped << '\n';
    }
    return whole ? 0 : 2;
}

} // namespace

// Takes no arguments. Each camera is printed with its index, which is what --device accepts, then
// its path when known, then one line per format.
int CaptureDevicesCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (!args.isEmpty())
        return fail(err, QStringLiteral("usage: rampscope-cli devices"));
    const QList<StationCamera> cameras = StationCameras(FindV4l2Devices());
    for (qsizetype i = 0; i < cameras.size(); ++i) {
        const StationCamera& camera = cameras[i];
        out << i << ": " << camera.name;
        if (!camera.path.isEmpty())
            out << " (" << camera.path << ')';
        out << '\n';
        for (const FrameSource::Format& format : camera.formats)
            out << FormatLine(format) << '\n';
    }
    return 0;
}

int CaptureRecordCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const auto request = ParseRecord(args);
    if (!request)
        return fail(err, request.error());
    // Silences FFmpeg's own logging so that only the tool's lines reach err.
    av_log_set_level(AV_LOG_QUIET);

    if (request->devices.size() > 1)
        return RecordInStep(*request, out, err);
    auto opened = OpenDevice(request->devices.first(), request->size);
    if (!opened)
        return fail(err, opened.error());
    std::unique_ptr<FrameSource> source = std::move(opened->first);
    const FrameSource::Format format = opened->second;

    auto recorder = AviRecorder::start(
        {request->path, format.size.width(), format.size.height(), request->rate, request->seconds, 3});
    if (!recorder)
        return fail(err, recorder.error() + QStringLiteral(": ") + request->path);
    AviRecorder& recording = **recorder;
    // A source that restarts its scene has the sink drop frames until the first one marked
    // sceneStart, so the file begins at that frame; the lock keeps waiting and submit consistent
    // between calls of the sink.
    const bool sceneStarts = source->restartsScene();
    std::mutex startMutex;
    bool waiting = sceneStarts;
    auto sink = [&](CapturedFrame frame) {
        std::lock_guard lock(startMutex);
        if (waiting && !frame.sceneStart)
            return;
        waiting = false;
        recording.submit(std::move(frame));
    };
    if (auto started = source->start(format, request->rate, 0, sink); !started)
        return fail(err, started.error());
    // Asked for only after start, so the first scene-start frame reaches a sink that is already
    // installed.
    if (sceneStarts)
        source->restartScene();
    // The recorder ends by itself at the time limit; a camera that stops
    // sending pictures ends it a little later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(request->seconds + 5);
    while (!recording.ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The source stops before the recorder, so no frame is submitted to a recorder that has
    // stopped.
    source->stop();
    const AviRecorder::Statistics figures = recording.stop();
    const QString failure = recording.failure();
    if (!failure.isEmpty())
        err << "rampscope-cli: the recording stopped early (" << failure << "); the frames captured are kept in "
            << request->path << '\n';
    out << "frames captured: " << figures.framesCaptured << '\n';
    out << "frames dropped: " << figures.framesDropped << '\n';
    return failure.isEmpty() ? 0 : 2;
}
