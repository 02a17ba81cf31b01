// The capture control with a camera for each grid: every grid's camera
// records at Start into a file named after grid 1's, a camera pulled out
// mid-take ends only its own file and is told by its grid, and a grid is
// never given a device another grid has.
#include "capture/camerafaults.h"
#include "capture/capturenaming.h"
#include "capture/stationcapture.h"
#include "capture/virtualcamerasource.h"
#include "video/framedecoder.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns the virtual camera's position in the list the capture offers; indexOf gives -1 when it
// is absent, and that -1 is then passed on as a device index.
int VirtualCamera(const StationCapture& capture)
{
    return int(capture.videoDevices().indexOf(QString::fromLatin1(VirtualCameraSource::deviceName)));
}

// Counts the frames a written file holds, or gives -1 when the decoder cannot open it, so a
// missing file fails the equality checks against slot counts instead of reading as zero.
std::int64_t FramesIn(const QString& path)
{
    auto decoder = FrameDecoder::open(path, FrameDecoder::singleFrame());
    return decoder ? (*decoder)->frameCount() : -1;
}

// Grid 1 and grid 2 both on the virtual camera at 640 x 480, a second of
// pre-roll; records 1.5 s, pulling grid 2's camera out after `pullAfterMs`
// (never when 0).
struct TwoGridTake {
    // Holds one entry per grid, in the order lastTakes returns them; the tests read [0] as grid 1
    // and [1] as grid 2.
    std::vector<CamerasInStep::Take> takes;
    QStringList warnings;
    QString grid1Path;
};

TwoGridTake RecordTwoGrids(const QString& directory, int pullAfterMs)
{
    TwoGridTake result;
    // The device lister returns an empty list, so the only device on offer is the virtual camera,
    // and both grids are connected to it.
    StationCapture capture([] { return QList<V4l2Device>(); }, QString());
    EXPECT_TRUE(capture.connectDevice(VirtualCamera(capture)));
    EXPECT_TRUE(capture.setResolutionIndex(int(capture.resolutions().indexOf(QStringLiteral("640 x 480")))));
    capture.setFrameRate(30);
    capture.setPrerollSeconds(1);
    // Grid 2 gets the same virtual camera as grid 1, which is the one sharing the grid test
    // accepts.
    EXPECT_TRUE(capture.setOtherGridCameras({VirtualCamera(capture)}));
    QObject::connect(&capture, &CaptureDevice::warning, &capture,
                     [&result](const QString& text) { result.warnings << text; });
    // Preview runs for 1.3 s before Start, so more than the one second of pre-roll is already
    // buffered when recording begins.
    EXPECT_TRUE(capture.setPreview(true));
    QTest::qWait(1300);
    result.grid1Path = directory + QStringLiteral("/Smithjump1.avi");
    EXPECT_TRUE(capture.startStream(result.grid1Path));
    if (pullAfterMs > 0) {
        QTest::qWait(pullAfterMs);
        // The wait after the pull makes up the rest of the 1.5 s, so grid 1's file is as long as
        // in a take with no pull.
        capture.gridCameraFaults(2).pull();
        QTest::qWait(1500 - pullAfterMs);
    } else {
        QTest::qWait(1500);
    }
    // The takes are read only after stopStream, once every file has been closed.
    capture.stopStream();
    result.takes = capture.lastTakes();
    return result;
}

TEST(StationCaptureGrids, EveryGridsCameraRecordsAtStart)
{
    QTemporaryDir dir;
    const TwoGridTake take = RecordTwoGrids(dir.path(), 0);
    EXPECT_EQ(take.warnings, QStringList());
    ASSERT_EQ(take.takes.size(), 2u);
    EXPECT_EQ(take.takes[0].path, take.grid1Path);
    EXPECT_EQ(take.takes[1].path, InStepCapturePath(take.grid1Path, 2));
    for (const CamerasInStep::Take& t : take.takes) {
        SCOPED_TRACE(t.path.toStdString());
        // A slot is a frame either captured or dropped, and the file must hold one frame for each,
        // so dropped slots are counted as well.
        const std::int64_t slots = t.figures.framesCaptured + t.figures.framesDropped;
        // One second of pre-roll at 30 fps gives 30 slots; the 1.5 s take would give 45, so 40
        // leaves slack for timing.
        EXPECT_GE(slots, 30 + 40); // the pre-roll and the take
        EXPECT_EQ(FramesIn(t.path), slots);
        EXPECT_GT(t.firstFrameUs, 0);
    }
    // Both files reach back the same pre-roll from the same Start.
    EXPECT_LT(std::abs(take.takes[1].firstFrameUs - take.takes[0].firstFrameUs), 2 * 33'334);
}

TEST(StationCaptureGrids, CameraPulledMidTakeEndsOnlyItsOwnFile)
{
    QTemporaryDir dir;
    const TwoGridTake take = RecordTwoGrids(dir.path(), 600);
    ASSERT_EQ(take.takes.size(), 2u);
    const CamerasInStep::Take& grid2 = take.takes[1];
    EXPECT_EQ(take.warnings,
              QStringList{QStringLiteral("The camera of grid 2 stopped sending pictures (%1); the %2 frames captured "
                                         "are kept in %3")
                              .arg(CameraUnpluggedReason())
                              .arg(grid2.figures.framesCaptured)
                              .arg(grid2.path)});
    const std::int64_t slots1 = take.takes[0].figures.framesCaptured + take.takes[0].figures.framesDropped;
    const std::int64_t slots2 = grid2.figures.framesCaptured + grid2.figures.framesDropped;
    EXPECT_GE(slots1, 30 + 40);
    EXPECT_EQ(FramesIn(take.grid1Path), slots1);
    // Grid 2 was pulled 600 ms into 1.5 s, which is about 27 fewer frames at 30 fps; needing more
    // than 15 fewer shows its file ended at the pull while grid 1's ran on.
    EXPECT_LT(slots2, slots1 - 15);
    EXPECT_EQ(FramesIn(grid2.path), slots2);
}

TEST(StationCaptureGrids, EachGridHasACameraOfItsOwn)
{
    const V4l2Device shore{QStringLiteral("/dev/video0"), QStringLiteral("Shore cam"),
                           {{QSize(640, 480), QStringLiteral("YUYV"), {30}}}, {}};
    // The lister offers only this device, so it is index 0, and index 1 is the virtual camera.
    StationCapture capture([&] { return QList<V4l2Device>{shore}; }, QString());
    // Grid 1 takes device 0 first, so each case is checked against it.
    ASSERT_TRUE(capture.connectDevice(0));
    const struct {
        const char* name;
        QList<int> devices;
        const char* refusal; // none: taken
    } cases[] = {
        {"grid 1's device for grid 2", {0}, "Shore cam is another grid's camera; grid 2 needs one of its own"},
        {"no such device", {-1, 7}, "There is no capture device 7 for grid 3"},
        {"a fourth grid", {1, 1, -1}, "The station keeps three grids; there is no grid 4"},
        {"the virtual camera for both", {1, 1}, nullptr},
        {"none", {}, nullptr},
    };
    // The same capture is reused, so each case replaces the previous set. Element i of the list is
    // grid i + 2, and -1 leaves that grid without a camera.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CaptureResult result = capture.setOtherGridCameras(c.devices);
        // When the call succeeds, the compared text is empty and does not match the expected
        // refusal.
        if (c.refusal)
            EXPECT_EQ(result ? QString() : result.error().description, QLatin1String(c.refusal));
        else
            EXPECT_TRUE(result.has_value());
    }
}

} // namespace
