// The rules a tournament day's camera and disk faults are judged by: a
// camera gone quiet, the station's own camera found again, what stops a
// recording before it starts; and a camera that ends by itself says so.
#include "capture/camerafaults.h"
#include "capture/libavsource.h"
#include "capture/preflight.h"
#include "capture/recordedbytes.h"
#include "capture/storedcamera.h"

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
        {"Gone Cam", "/dev/video2", std::nullopt},         // another camera took its node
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

// The first bytes of an AVI recording as the recorder writes them: the
// main header with its frame count, width and height.
QByteArray AviHeader(uint32_t frames, uint32_t width, uint32_t height)
{
    QByteArray header(88, '\0');
    const auto word = [&](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = char((value >> (8 * i)) & 0xff);
    };
    const auto tag = [&](qsizetype at, const char* text) { header.replace(at, 4, text, 4); };
    tag(0, "RIFF");
    tag(8, "AVI ");
    tag(12, "LIST");
    tag(20, "hdrl");
    tag(24, "avih");
    word(28, 56);
    word(48, frames);
    word(64, width);
    word(68, height);
    return header;
}

// What a frame took is read from the newest recordings of the picture size
// asked for; files of another size, another kind or cut short before their
// header was done say nothing.
TEST(Preflight, AFrameTakesWhatTheNewestRecordingsOfItsSizeTook)
{
    const struct {
        const char* name;
        QByteArray header;
        int64_t bytes;
        int ageSeconds; // older files were changed longer ago
    } files[] = {
        {"a.avi", AviHeader(100, 1920, 1080), 30'000'000, 1},
        {"b.AVI", AviHeader(100, 1920, 1080), 40'000'000, 2},
        {"c.avi", AviHeader(100, 1280, 720), 90'000'000, 3},  // another size
        {"d.avi", AviHeader(0, 1920, 1080), 90'000'000, 4},   // cut short
        {"e.txt", AviHeader(100, 1920, 1080), 90'000'000, 5}, // not a recording
        {"f.avi", QByteArray(88, 'x'), 90'000'000, 6},        // not an AVI file
        {"g.avi", AviHeader(100, 1920, 1080), 20'000'000, 7},
        {"h.avi", AviHeader(100, 1920, 1080), 20'000'000, 8},
        {"i.avi", AviHeader(100, 1920, 1080), 20'000'000, 9},
        {"j.avi", AviHeader(100, 1920, 1080), 80'000'000, 10}, // the sixth of its size: too old to count
    };
    QTemporaryDir dir;
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& f : files) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(f.header), f.header.size());
        ASSERT_TRUE(file.resize(f.bytes));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-f.ageSeconds), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(RecordedBytesPerFrame(dir.path(), QSize(1920, 1080)), 400'000.0);
    EXPECT_EQ(RecordedBytesPerFrame(dir.path(), QSize(1280, 720)), 900'000.0);
    EXPECT_EQ(RecordedBytesPerFrame(dir.path(), QSize(640, 480)), std::nullopt);
    EXPECT_EQ(RecordedBytesPerFrame(dir.filePath(QStringLiteral("missing")), QSize(1920, 1080)), std::nullopt);

    // A quarter more than the recordings took, for the frames of the next one.
    const RecordingShape next{QSize(1920, 1080), 30, 5, 400'000.0};
    EXPECT_EQ(RecordingBytes(next), 75'000'000);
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
