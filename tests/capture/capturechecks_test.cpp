// The rules a tournament day's camera and disk faults are judged by: a
// camera gone quiet, the station's own camera found again, what stops a
// recording before it starts; and a camera that ends by itself says so.
#include "capture/camerafaults.h"
#include "capture/libavsource.h"
#include "capture/preflight.h"
#include "capture/recordedbytes.h"
#include "capture/storedcamera.h"
#include "support/filebytes.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

TEST(CameraSilence, AQuietCameraIsToldAfterASecondAndASlowStartAfterTen)
{
    const struct {
        int64_t lastPictureUs; // 0: none yet
        int64_t nowUs;
        const char* reason; // nullptr: the camera is fine
    } cases[] = {
        {0, 10'000'000, nullptr},
        {0, 10'000'001, "no picture came within ten seconds of starting the camera"},
        {5'000'000, 6'000'000, nullptr},
        {5'000'000, 6'000'001, "no picture came for more than a second"},
    };
    for (const auto& c : cases) {
        const std::optional<QString> silent = CameraSilence(0, c.lastPictureUs, c.nowUs);
        EXPECT_EQ(silent.value_or(QString()), QString::fromLatin1(c.reason)) << c.nowUs;
    }
}

TEST(ChosenCamera, IsFoundByNameAndNodeAndNeverTakenForAnother)
{
    const QStringList names{QStringLiteral("USB Cam"), QStringLiteral("Other Cam"), QStringLiteral("USB Cam"),
                            QStringLiteral("Rampscope Virtual Camera")};
    const QStringList paths{QStringLiteral("/dev/video0"), QStringLiteral("/dev/video2"),
                            QStringLiteral("/dev/video4"), QString()};
    const struct {
        const char* name;
        const char* path;
        std::optional<CameraMatch> found;
    } cases[] = {
        {"USB Cam", "/dev/video4", CameraMatch{2, true}},  // the same of two alike
        {"USB Cam", "/dev/video6", CameraMatch{0, false}}, // another port, or another camera of that model
        {"Gone Cam", "/dev/video2", std::nullopt},      // another camera took its node
        {"Rampscope Virtual Camera", "", CameraMatch{3, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindChosenCamera(names, paths, {QString::fromLatin1(c.name), QString::fromLatin1(c.path)}),
                  c.found)
            << c.name << " " << c.path;
    EXPECT_EQ(MissingCameraMessage({QStringLiteral("USB Cam"), QStringLiteral("/dev/video0")}),
              QStringLiteral("The camera \"USB Cam\" (/dev/video0) that this station records with is not connected. "
                             "No other camera has been connected in its place. Plug it in and press Reconnect "
                             "Camera on the capture screen, or connect another camera in the main screen's video "
                             "configuration."));
}

TEST(Preflight, WhatStopsARecordingAndWhatIsWarned)
{
    // 1280 x 720, 30 frames a second, 5 s: 150 pictures of half a byte a pixel.
    const RecordingShape shape{SizeOfResolution(QStringLiteral("1280 x 720")), 30, 5, {}};
    const int64_t one = RecordingBytes(shape);
    ASSERT_EQ(one, 69'120'000);
    const QString dir = QStringLiteral("/videos");
    const QString noCamera = QStringLiteral("No camera is connected, so no jump can be recorded. Press Reconnect "
                                            "Camera, or connect a camera in the main screen's video configuration.");
    const QString missing = QStringLiteral("The video directory /videos does not exist, so no jump can be recorded. "
                                           "Create it, or choose another with \"Change Video File Directory\" on the "
                                           "main screen.");
    using Level = PreflightVerdict::Level;
    const struct {
        const char* name;
        VideoFolder folder;
        bool camera;
        Level level;
        QString message;
    } cases[] = {
        {"ready", {true, true, one * 10}, true, Level::Ready, {}},
        {"no folder, no camera", {false, false, {}}, false, Level::Refuse, missing + QStringLiteral("\n\n") + noCamera},
        {"read-only", {true, false, one * 10}, true, Level::Refuse,
         QStringLiteral("The video directory /videos does not take new files, so no jump can be recorded. Choose "
                        "another with \"Change Video File Directory\" on the main screen.")},
        {"room for nine", {true, true, one * 10 - 1}, true, Level::Warn,
         QStringLiteral("The disk of the video directory /videos has 692 MB free: room for 9 more recordings of 5 s "
                        "at 1280 x 720, 30 frames a second. Free some space or choose another video directory soon.")},
        {"room for none", {true, true, one - 1}, true, Level::Refuse,
         QStringLiteral("The disk of the video directory /videos has 70 MB free, less than one recording needs "
                        "(about 70 MB for 5 s at 1280 x 720, 30 frames a second), so no jump can be recorded. Free "
                        "some space or choose another video directory.")},
        {"free space unknown", {true, true, {}}, true, Level::Ready, {}},
    };
    for (const auto& c : cases) {
        const PreflightVerdict verdict = CheckBeforeRecording(dir, c.folder, shape, c.camera);
        EXPECT_EQ(verdict.level, c.level) << c.name;
        EXPECT_EQ(verdict.message, c.message) << c.name;
    }
}

// What a frame took is read from the five newest recordings of the picture
// size asked for; files of another size or kind, or cut short before their
// header was done, say nothing. The next recording is reckoned a
// quarter above it.
TEST(Preflight, AFrameTakesWhatTheNewestRecordingsOfItsSizeTook)
{
    // Newest first: the sixth of 1920 x 1080 is too old to count.
    const struct { const char* name; uint32_t frames, width; int64_t bytes; } files[] = {
        {"a.avi", 100, 1920, 30'000'000}, {"b.AVI", 100, 1920, 40'000'000}, {"c.avi", 100, 1280, 90'000'000},
        {"cut-short.avi", 0, 1920, 90'000'000}, {"not-a-recording.txt", 100, 1920, 90'000'000},
        {"d.avi", 100, 1920, 20'000'000}, {"e.avi", 100, 1920, 20'000'000}, {"f.avi", 100, 1920, 20'000'000},
        {"sixth.avi", 100, 1920, 80'000'000}};
    QTemporaryDir dir;
    for (const auto& f : files) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(AviHeader(f.frames, f.width, f.width * 9 / 16)) && file.resize(f.bytes));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-1 - (&f - files)), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(RecordedBytesPerFrame(dir.path(), QSize(1920, 1080)), 400'000.0);
    EXPECT_EQ(RecordedBytesPerFrame(dir.path(), QSize(1280, 720)), 900'000.0);
    EXPECT_EQ(RecordedBytesPerFrame(dir.filePath(QStringLiteral("missing")), QSize(1920, 1080)), std::nullopt);
    // A quarter more than the recordings took, for the frames of the next one.
    EXPECT_EQ(RecordingBytes({QSize(1920, 1080), 30, 5, 400'000.0}), 75'000'000);
}

// A source whose stream ends (here a test source of a third of a second)
// tells why and no longer counts as running.
TEST(LibavSource, ACameraThatEndsSaysSoAndStopsRunning)
{
    LibavSource source("lavfi", "testsrc2=size=64x48:rate=30:duration=0.3", {}, {});
    std::mutex mutex;
    std::condition_variable told;
    QString reason;
    int pictures = 0;
    ASSERT_TRUE(source.start({QSize(64, 48), {}, {}}, 30, 0, [&](CapturedFrame) { ++pictures; },
                             [&](const QString& why) {
                                 std::lock_guard lock(mutex);
                                 reason = why;
                                 told.notify_all();
                             }));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(10), [&] { return !reason.isEmpty(); }));
    EXPECT_EQ(reason, QStringLiteral("the camera could not be read: End of file"));
    EXPECT_EQ(pictures, 9);
    EXPECT_FALSE(source.running());
}

} // namespace
