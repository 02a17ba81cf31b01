// The two log viewers on the offscreen platform, reading a real log.
#include "settings/configstate.h"
#include "app/logviewers.h"
#include "common/textfile.h"
#include "support/scripteddialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Today's log holds these four lines; the video viewer is expected to list the first two and the
// picture viewer only the third.
const QString videoLine = QStringLiteral("12-07-2026    14:03:11      Skier: Ann    File: /v/Annjump2.avi");
// Has no "File:" part: the video viewer lists it, yet choosing it yields no file to view.
const QString noFileLine = QStringLiteral("12-07-2026    14:04:00      practice.avi");
const QString pictureLine = QStringLiteral("12-07-2026    14:05:40      Skier: Ann    File: /v/Annjump1.bmp");
// Neither viewer lists this session line.
const QString sessionLine = QStringLiteral("12-07-2026    09:05:07      Rampscope Measurement Session started  ");

class LogViewers : public ::testing::Test {
protected:
    // Points the configuration at the temporary folder and writes today's log there before any
    // viewer is built; a failed write aborts the test.
    void SetUp() override
    {
        config.videoDirectory = dir.path();
        config.logFileName = QStringLiteral("JumpMeasurementLog120726.txt");
        ASSERT_TRUE(AppendLines(todaysLog(), {sessionLine, videoLine, noFileLine, pictureLine}));
    }
    // Every queued dialog answer must have been consumed, so an unused file choice fails the test.
    void TearDown() override { EXPECT_TRUE(dialogs.allAnswersUsed()); }

    QString todaysLog() const { return dir.filePath(config.logFileName); }

    template <typename T = QWidget>
    static T* control(QWidget& viewer, const char* name)
    {
        // A missing control is reported by its object name, and null is still returned to the
        // caller.
        auto* widget = viewer.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Reads the rows' texts in display order.
    static QStringList listed(QListWidget* list)
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    static void clickLine(QListWidget* list, int row, bool twice = false)
    {
        // Clicks the centre of the row's rectangle on the viewport, where list items receive mouse
        // events.
        const QRect at = list->visualItemRect(list->item(row));
        // A double click is a click followed by the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }

    // The temporary folder and everything in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    ConfigState config;
    ScriptedDialogs dialogs;
};

TEST_F(LogViewers, TheVideoLogListsTodaysRecordedVideos)
{
    LogView viewer(config, dialogs);
    viewer.show();
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Log Viewer"));
    // The file box starts with today's log path built from the video directory and the log name.
    EXPECT_EQ(control<QLineEdit>(viewer, "txtLogFile")->text(), todaysLog());
    auto* list = control<QListWidget>(viewer, "lstLog");
    EXPECT_EQ(listed(list), (QStringList{videoLine, noFileLine}));
    EXPECT_EQ(control<QLabel>(viewer, "Label1")->text(), QStringLiteral("Log File to View"));
    EXPECT_EQ(control<QLabel>(viewer, "Label2")->text(),
              QStringLiteral("Click to Select and use View Selected File button to View or Double Click to view"));
    EXPECT_EQ(control<QPushButton>(viewer, "cmdDismiss")->text(), QStringLiteral("Exit Log Viewer"));

    QSignalSpy view(&viewer, &LogViewerBase::viewRequested);
    clickLine(list, 0);
    EXPECT_EQ(viewer.fileToView(), QStringLiteral("/v/Annjump2.avi"));
    clickLine(list, 1); // listed, but it names no file
    EXPECT_EQ(viewer.fileToView(), QString());
    // With no file selected, the view button neither emits nor closes the viewer.
    control<QPushButton>(viewer, "cmdView")->click();
    EXPECT_EQ(view.count(), 0);
    EXPECT_TRUE(viewer.isVisible());
    clickLine(list, 1, true);
    EXPECT_EQ(view.count(), 0);

    // A double click on a line naming a file both emits its path and hides the viewer.
    clickLine(list, 0, true);
    ASSERT_EQ(view.count(), 1);
    EXPECT_EQ(view.at(0).at(0).toString(), QStringLiteral("/v/Annjump2.avi"));
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(LogViewers, AnotherLogOrACancelledChoice)
{
    const QString other = dir.filePath(QStringLiteral("JumpMeasurementLog120626.txt"));
    const QString olderVideo = QStringLiteral("File: /v/Bobjump3.avi");
    // The older log's video line has no date prefix and is still listed, while its session line is
    // not.
    ASSERT_TRUE(AppendLines(other, {sessionLine, olderVideo}));
    LogView viewer(config, dialogs);
    // Two answers are queued: the other log, then an empty path for the cancelled second choice.
    dialogs.chooseFile(other).chooseFile(QString());

    control<QPushButton>(viewer, "cmdSelectLogFile")->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The file dialog receives a filter text and opens in the video directory.
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("*.txt|JumpMeasurementLog*.txt"));
    EXPECT_EQ(dialogs.shown()[0].initial, dir.path());
    EXPECT_EQ(control<QLineEdit>(viewer, "txtLogFile")->text(), other);
    EXPECT_EQ(listed(control<QListWidget>(viewer, "lstLog")), QStringList{olderVideo});

    control<QPushButton>(viewer, "cmdSelectLogFile")->click();
    // A cancelled choice empties the box and the list instead of keeping the previous log.
    EXPECT_EQ(control<QLineEdit>(viewer, "txtLogFile")->text(), QString());
    EXPECT_EQ(control<QListWidget>(viewer, "lstLog")->count(), 0);
}

TEST_F(LogViewers, AMissingDefaultLogLeavesTheListEmpty)
{
    // No log was written for this name, so the constructor shows nothing.
    config.logFileName = QStringLiteral("JumpMeasurementLog010127.txt");
    LogView viewer(config, dialogs);
    EXPECT_EQ(control<QLineEdit>(viewer, "txtLogFile")->text(), QString());
    EXPECT_EQ(control<QListWidget>(viewer, "lstLog")->count(), 0);
}

TEST_F(LogViewers, ThePictureLogListsSavedPicturesAndAlwaysHandsOver)
{
    PictureLogView viewer(config, dialogs);
    viewer.show();
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Contact Picture Log"));
    EXPECT_EQ(control<QLineEdit>(viewer, "txtPicLogToView")->text(), todaysLog());
    auto* list = control<QListWidget>(viewer, "lstPicLog");
    EXPECT_EQ(listed(list), QStringList{pictureLine});
    EXPECT_EQ(control<QPushButton>(viewer, "cmdSelPicLog")->text(), QStringLiteral("Select a Log File"));

    // Without a picture the view button still closes and goes to measuring.
    QSignalSpy view(&viewer, &LogViewerBase::viewRequested);
    control<QPushButton>(viewer, "cmdViewPicLog")->click();
    ASSERT_EQ(view.count(), 1);
    // The request carries an empty path.
    EXPECT_EQ(view.at(0).at(0).toString(), QString());
    EXPECT_FALSE(viewer.isVisible());

    // Shown again because the view button hid it.
    viewer.show();
    clickLine(list, 0, true);
    ASSERT_EQ(view.count(), 2);
    EXPECT_EQ(view.at(1).at(0).toString(), QStringLiteral("/v/Annjump1.bmp"));
    // A double click also fills the picture box with the path it hands over.
    EXPECT_EQ(control<QLineEdit>(viewer, "txtPictureToView")->text(), QStringLiteral("/v/Annjump1.bmp"));
}

// Each viewer has a way back without viewing anything: its exit button, or
// Esc wherever the focus is.
TEST_F(LogViewers, EachViewerClosesWithItsExitButtonOrEsc)
{
    LogView video(config, dialogs);
    PictureLogView pictures(config, dialogs);
    // Each entry is a viewer together with its exit button name and list name, so the same steps
    // run on both.
    for (const auto& [viewer, exit, list] : {std::tuple<LogViewerBase*, const char*, const char*>{
                                                 &video, "cmdDismiss", "lstLog"},
                                             {&pictures, "cmdDismissPicLog", "lstPicLog"}}) {
        QSignalSpy view(viewer, &LogViewerBase::viewRequested);
        viewer->show();
        clickLine(control<QListWidget>(*viewer, list), 0);
        // Esc goes to the list, which holds the focus after the click.
        QTest::keyClick(control<QListWidget>(*viewer, list), Qt::Key_Escape);
        EXPECT_FALSE(viewer->isVisible()) << list;
        viewer->show();
        if (auto* exitButton = control<QPushButton>(*viewer, exit))
            exitButton->click();
        EXPECT_FALSE(viewer->isVisible()) << exit;
        // The spy is made inside the loop, so each viewer is counted separately.
        EXPECT_EQ(view.count(), 0) << "leaving views nothing";
    }
}

} // namespace
