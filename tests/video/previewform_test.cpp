// The capture screen with a scripted capture control: the recording's file
// name, the recording length setting, the countdown, "Contact", ESC and the
// hand-over to the frame selection screen.
#include "app/capturepanel.h"
#include "capture/framewatch.h"
#include "common/clock.h"
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "support/filebytes.h"
#include "support/scriptedcapture.h"
#include "support/scripteddialogs.h"
#include "video/previewform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The ramp trigger as the test drives it: what it saw is told by the test.
struct ScriptedTriggerWatch final : TriggerWatch {
    void offer(const CapturedFrame&) override {}
    void setListener(Listener told) override { listener = std::move(told); }
    void relearn() override {}
    Listener listener;
};

struct CaptureScreen {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ScriptedDialogs dialogs;
    ScriptedCapture device;
    CapturePanel panel{device, settings, dialogs};
    ConfigState config;
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(9, 0, 0))};
    std::optional<Recording> handover;
    QStringList measureTexts;
    std::optional<VideoFolder> folder; // the video directory as the disk would report it; the real one when unset
    std::shared_ptr<ScriptedTriggerWatch> trigger = std::make_shared<ScriptedTriggerWatch>();
    std::unique_ptr<PreviewForm> screen;

    explicit CaptureScreen(const QString& storedTime = {}, const QByteArray& skierList = {})
    {
        QDir(dir.path()).mkdir(QStringLiteral("videos"));
        device.connected = true;
        if (!skierList.isNull()) {
            QFile list(dir.filePath(QStringLiteral("SkierNames.txt")));
            EXPECT_TRUE(list.open(QIODevice::WriteOnly) && list.write(skierList) == skierList.size());
        }
        config.videoDirectory = dir.filePath(QStringLiteral("videos")) + QLatin1Char('/');
        if (!storedTime.isNull())
            settings.WriteSetting(QStringLiteral("captureTime"), storedTime);
        screen = std::make_unique<PreviewForm>(PreviewForm::Environment{
            device, panel, settings, config, dialogs, dir.filePath(QStringLiteral("SkierNames.txt")),
            [] { return std::expected<QString, QString>(QStringLiteral("Scored Skier")); },
            [this](const QString& directory) { return folder ? *folder : ProbeVideoFolder(directory); },
            [this](QSize) -> std::expected<std::shared_ptr<TriggerWatch>, QString> { return trigger; }, &clock, [] { return 1; }});
        QObject::connect(screen.get(), &PreviewForm::recordingFinished, screen.get(),
                         [this](const Recording& recording) { handover = recording; });
        QObject::connect(screen.get(), &PreviewForm::jumpNamed, screen.get(),
                         [this](const Jump& jump) { measureTexts = {jump.skier, jump.attempt}; });
    }
    const PreviewFormUi& ui() const { return screen->ui(); }
    void recordingExists(const char* name)
    {
        QFile file(dir.filePath(QStringLiteral("videos/")) + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The news reaches the screen through its event loop.
    void tell(TriggerWatch::News news) { trigger->listener(news, 0); QCoreApplication::processEvents(); }
    // Hands-free capture on, the screen up and the lake learned: armed.
    void armAutomatic()
    {
        config.automaticCapture = true;
        screen->open(ScreenMode::Setup);
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        tell(TriggerWatch::News::Learned);
    }
};

TEST(CaptureScreen, RecordingLengthFromTheStoredSetting)
{
    const struct {
        const char* stored;
        const char* selected;
        const char* storedAfter;
        double seconds;
    } cases[] = {{nullptr, "5.0", "5", 5}, {"0", "5.0", "5", 5}, {"abc", "5.0", "5", 5}, {"6.0", "6.0", "6.0", 6},
                 {"3", "3.0", "3", 3},
                 // A length the list does not offer is kept, with no entry selected.
                 {"7", "", "7", 7}};
    for (const auto& c : cases) {
        CaptureScreen s(c.stored ? QString::fromLatin1(c.stored) : QString());
        EXPECT_EQ(s.ui().captureTimeValue->currentText(), QString::fromLatin1(c.selected)) << c.stored;
        EXPECT_EQ(s.settings.ReadSetting(QStringLiteral("captureTime")), QString::fromLatin1(c.storedAfter));
        EXPECT_EQ(s.screen->captureSeconds(), c.seconds) << c.stored;
    }
}

TEST(CaptureScreen, TheFirstSkierOfTheListIsTheNameTheListGivesEverywhere)
{
    const struct {
        const char* list;
        const char* name;
    } cases[] = {{"Smith,Ann\r\nJones,Bo\r\n", "Smith Ann"},
                 {"\"Smith, Ann\"\r\n", "\"Smith  Ann\""},
                 {"\r\nJones\r\n", "SkierName"}}; // an empty first line leaves the box as it is
    for (const auto& c : cases) {
        CaptureScreen s({}, QByteArray(c.list));
        EXPECT_EQ(s.ui().txtSkierName->text(), QString::fromLatin1(c.name)) << c.list;
    }
}

TEST(CaptureScreen, TheKeyTestBoxShowsTheKeyCodesOfTheStation)
{
    CaptureScreen s;
    const struct {
        Qt::Key key;
        bool onTheName; // pressed while typing the skier's name
        const char* code;
    } cases[] = {{Qt::Key_Escape, false, "27"}, {Qt::Key_Shift, true, "16"}, {Qt::Key_A, true, "65"},
                 {Qt::Key_5, true, "53"},      {Qt::Key_F2, false, "113"}, {Qt::Key_Left, false, "37"}};
    for (const auto& c : cases) {
        QWidget* target = c.onTheName ? static_cast<QWidget*>(s.ui().txtSkierName) : s.screen.get();
        QTest::keyClick(target, c.key);
        EXPECT_EQ(s.ui().Text1->text(), QString::fromLatin1(c.code)) << c.code;
    }
}

TEST(CaptureScreen, TheScoringNameGoesToBothScreensAndTheJumpNumberStays)
{
    CaptureScreen s;
    QString scoredName;
    QObject::connect(s.screen.get(), &PreviewForm::scoringNameRead, s.screen.get(),
                     [&](const QString& name) { scoredName = name; });
    s.ui().txtPass->setText(QStringLiteral("3"));
    s.ui().btnGetName->click();
    EXPECT_EQ(s.ui().txtSkierName->text(), QStringLiteral("Scored Skier"));
    EXPECT_EQ(scoredName, QStringLiteral("Scored Skier"));
    EXPECT_TRUE(s.measureTexts.isEmpty()) << "the measurement screen's jump number is not touched";
}

TEST(CaptureScreen, StartingNeverOverwritesARecording)
{
    // The skier's next attempt is past the recording already there, so no
    // "X" is needed to keep it.
    CaptureScreen s;
    s.recordingExists("Skier1jump1.avi");
    s.recordingExists("XSkier1jump1.avi");
    s.ui().txtSkierName->setText(QStringLiteral("Skier1"));
    s.ui().cmdStartCapture->click();
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Skier1jump2.avi")));
    EXPECT_EQ(s.measureTexts, (QStringList{QStringLiteral("Skier1"), QStringLiteral("2")}));
    EXPECT_FALSE(s.ui().cmdGoSetup->isEnabled());
    EXPECT_TRUE(s.ui().cmdStartTimer->isEnabled());

    // A comma is refused and the jump number starts again at 1.
    CaptureScreen t;
    t.dialogs.answer(OperatorDialogs::Answer::Ok);
    t.ui().txtPass->setText(QStringLiteral("3"));
    t.ui().txtSkierName->setText(QStringLiteral("Doe, Jo"));
    EXPECT_EQ(t.ui().txtSkierName->text(), QStringLiteral("Doe  Jo"));
    EXPECT_EQ(t.ui().txtPass->text(), QStringLiteral("1"));
    EXPECT_EQ(t.dialogs.texts(), QStringList{QStringLiteral("Sorry, you cannot use the \",\" character in this box")});
}

TEST(CaptureScreen, TheMenuStartsARecordingAsTheButtonDoes)
{
    CaptureScreen s;
    s.ui().txtSkierName->setText(QStringLiteral("Skier1"));
    EXPECT_EQ(s.ui().mnuStart->text(), QStringLiteral("&Start Recording"));
    s.ui().mnuStart->trigger();
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Skier1jump1.avi")));
    EXPECT_FALSE(s.ui().mnuStart->isEnabled());
    EXPECT_FALSE(s.ui().cmdStartCapture->isEnabled());
}

TEST(CaptureScreen, TheRecordingEndsAndIsHandedOver)
{
    const struct {
        const char* name;
        int ticks;          // countdown seconds before the end
        bool escape;        // ended by ESC rather than by the countdown
        int contactFrames;  // frames of the file at "Contact"; -1: none
        int64_t prerollFrames;
        int64_t hint;
        bool deviceStopped = false; // the device ended the recording before ESC
    } cases[] = {
        {"ESC after 2 s", 2, true, -1, 0, 90},
        {"countdown", 6, false, -1, 0, 90},
        {"contact", 3, true, 47, 0, 47},
        // The middle of the seconds since Start, behind the pre-roll.
        {"ESC after 2 s behind a pre-roll", 2, true, -1, 30, 120},
        // The file's count holds the pre-roll already: not added twice.
        {"contact behind a pre-roll", 3, true, 77, 30, 77},
        // ESC stops the take the screen shows, whatever the device says.
        {"ESC after the device stopped", 2, true, -1, 0, 90, true},
    };
    for (const auto& c : cases) {
        CaptureScreen s(QStringLiteral("6.0"));
        s.panel.ui().CaptureType->setCurrentIndex(1);
        s.panel.ui().EdtRate->setText(QStringLiteral("30"));
        s.ui().txtSkierName->setText(QStringLiteral("Skier1"));
        s.ui().cmdStartCapture->click();
        s.device.prerollFramesNow = c.prerollFrames;
        s.device.framesCapturedNow = 179;
        s.device.framesWrittenAtStop = 1;
        if (c.contactFrames >= 0) {
            s.device.framesCapturedNow = c.contactFrames - 2; // and 2 dropped
            s.ui().cmdStartTimer->click();
            EXPECT_EQ(s.ui().lblStartFrame->text(), QString::number(c.contactFrames));
            s.device.framesCapturedNow = 179;
        } else {
            EXPECT_EQ(s.ui().lblStartFrame->text(), QStringLiteral(" "));
        }
        for (int i = 0; i < c.ticks; ++i)
            s.screen->countdownTick();
        s.device.recordingNow = !c.deviceStopped;
        if (c.escape)
            QTest::keyClick(s.screen.get(), Qt::Key_Escape);
        ASSERT_TRUE(s.handover) << c.name;
        EXPECT_EQ(s.handover->startFrameHint, c.hint) << c.name;
        EXPECT_EQ(s.handover->jump.recordingPath, s.dir.filePath(QStringLiteral("videos/Skier1jump1.avi")));
        EXPECT_EQ(s.handover->jump.frameRate, 30);
        EXPECT_EQ(s.handover->lengthFrames, 182); // captured and dropped: every frame of the file
        EXPECT_EQ(s.ui().txtPass->text(), QStringLiteral("2"));
        EXPECT_EQ(s.panel.ui().LblFrames->text(), QStringLiteral("180"));
        EXPECT_EQ(s.ui().LblFrame->text(), QStringLiteral("180")) << c.name;
        EXPECT_TRUE(s.ui().cmdStartCapture->isEnabled());
        // Opened for the next jump, the screen shows none of this take's figures.
        s.screen->open(ScreenMode::Measure);
        EXPECT_EQ(s.ui().lblStartFrame->text(), QStringLiteral(" ")) << c.name;
    }
}

TEST(CaptureScreen, ACorrectedNameIsTakenBackOnceAndATypedNameStays)
{
    CaptureScreen s;
    const auto typedThenShown = [&](const char* typed) {
        s.ui().txtSkierName->setText(QString::fromLatin1(typed));
        s.screen->open(ScreenMode::Measure);
        s.screen->hide();
        return s.ui().txtSkierName->text();
    };
    EXPECT_EQ(typedThenShown("Bob"), QStringLiteral("Bob"));

    // The frame selection screen renamed the recording: the next jump is
    // the name's next attempt.
    s.ui().Label4->show();
    s.recordingExists("XAnnjump1.avi");
    s.screen->takeCorrectedName(QStringLiteral("XAnn"));
    EXPECT_EQ(s.ui().txtSkierName->text(), QStringLiteral("XAnn"));
    EXPECT_EQ(s.ui().txtPass->text(), QStringLiteral("2"));
    EXPECT_TRUE(s.ui().Label4->isHidden());
    EXPECT_EQ(typedThenShown("Cid"), QStringLiteral("Cid"));
}

// The skier's name and the jump number name the recording's file: a
// separator typed into either box is not let in, and the operator is told.
TEST(CaptureScreen, WhatCannotBePartOfTheFileNameIsRefusedAsTyped)
{
    CaptureScreen s;
    for (QLineEdit* box : {s.ui().txtSkierName, s.ui().txtPass}) {
        box->setText(QStringLiteral("2"));
        QTest::keyClicks(box, QStringLiteral("/"));
        QCoreApplication::processEvents(); // the box is told after the key
        EXPECT_EQ(box->text(), QStringLiteral("2"));
    }
    EXPECT_EQ(s.dialogs.texts(), QStringList(2, QStringLiteral("Sorry, you cannot use the \"/\" character in this box: its text becomes part of a file name, where \"/\", \"\\\", \"..\" and control characters are not allowed")));
}

// The camera stops: a take under way ends and goes to frame selection with
// the frames it holds, the operator is told, and Reconnect Camera brings the
// camera back (the virtual one with its notice).
TEST(CaptureScreen, ACameraThatStopsIsToldAndReconnected)
{
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording);
        CaptureScreen s(QStringLiteral("6.0"));
        if (!recording) {
            s.device.devices = {QStringLiteral("Rampscope Virtual Camera")};
            s.device.paths = {QString()};
        }
        s.panel.fillFromDevice();
        s.panel.ui().EdtRate->setText(QStringLiteral("30"));
        s.screen->show();
        QCoreApplication::processEvents(); // the check on entry: nothing to tell
        s.ui().txtSkierName->setText(QStringLiteral("Skier1"));
        if (recording)
            s.ui().cmdStartCapture->click();
        s.device.framesCapturedNow = 40; // and 2 dropped
        s.device.stopSending(QStringLiteral("the camera was unplugged"));
        QCoreApplication::processEvents();
        const QString told = recording
            ? QStringLiteral("The camera stopped sending pictures (the camera was unplugged). The recording was "
                             "stopped; its 42 frames are kept in %1 and go to frame selection. Check the camera and "
                             "its cable, then press Reconnect Camera before the next jump.")
                  .arg(s.dir.filePath(QStringLiteral("videos/Skier1jump1.avi")))
            : QStringLiteral("The camera stopped sending pictures (the camera was unplugged). Check the camera and "
                             "its cable, then press Reconnect Camera.");
        EXPECT_EQ(s.dialogs.texts(), QStringList{told});
        EXPECT_EQ(s.handover.has_value(), recording);
        if (recording) {
            EXPECT_EQ(s.handover->lengthFrames, 42);
            EXPECT_EQ(s.handover->startFrameHint, 41); // the middle of 6 s is beyond the last frame
        }
        EXPECT_TRUE(s.ui().lblCamera->isVisibleTo(s.screen.get()));
        s.screen->show();
        s.ui().cmdReconnect->click();
        EXPECT_TRUE(s.device.connected);
        EXPECT_TRUE(s.device.previewOn);
        // A real camera needs no notice; the virtual one keeps saying what it is.
        EXPECT_EQ(s.ui().lblCamera->isVisibleTo(s.screen.get()), !recording);
    }
}

// What would stop the next recording is told on entering the screen; at
// Start only what stops it holds it back, a warning never does. A recording
// is reckoned at what the station's own recordings of its size took: at 0.2
// byte a pixel, 500 MB free is no reason to stop the operator before every
// skier, 30 MB still refuses.
TEST(CaptureScreen, TheRecordingCheckOnEntryAndAtStart)
{
    const VideoFolder nearlyFull{true, true, 100'000'000}; // room for one 6 s recording of 1280 x 720
    const VideoFolder missing{false, false, {}};
    const struct {
        const char* name;
        bool atStart;
        VideoFolder folder;
        std::optional<OperatorDialogs::Icon> told;
        bool started;
        int64_t recordedBytes = 0; // a 1280 x 720 recording of 150 frames in the video directory
    } cases[] = {
        {"entered, nearly full", false, nearlyFull, OperatorDialogs::Icon::Warning, false},
        {"started, nearly full", true, nearlyFull, std::nullopt, true},
        {"started, no directory", true, missing, OperatorDialogs::Icon::Critical, false},
        {"entered, 500 MB, recorded", false, {true, true, 500'000'000}, std::nullopt, false, 27'648'000},
        {"entered, 30 MB, recorded", false, {true, true, 30'000'000}, OperatorDialogs::Icon::Critical, false, 27'648'000},
    };
    for (const auto& c : cases) {
        CaptureScreen s(QStringLiteral("6.0"));
        s.folder = c.folder;
        const QString recorded = s.dir.filePath(QStringLiteral("videos/Annjump1.avi"));
        ASSERT_TRUE(!c.recordedBytes || (WriteFileBytes(recorded, AviHeader(150, 1280, 720)) && QFile::resize(recorded, c.recordedBytes)));
        if (c.atStart) {
            s.ui().cmdStartCapture->click();
        } else {
            s.screen->show();
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(s.dialogs.shown().size(), c.told ? 1u : 0u) << c.name;
        if (c.told) {
            EXPECT_EQ(s.dialogs.shown()[0].icon, *c.told) << c.name;
            EXPECT_EQ(s.dialogs.shown()[0].title, QStringLiteral("Recording Check"));
        }
        EXPECT_EQ(s.device.recordingNow, c.started) << c.name;
    }
}

// Hands-free capture armed before anybody named the skier records nothing
// under the box's default.
TEST(CaptureScreen, AutomaticCaptureRecordsNobodyUnderTheDefaultName)
{
    CaptureScreen s(QStringLiteral("3.0"));
    s.armAutomatic();
    s.ui().txtSkierName->setText(QStringLiteral("Skier Name"));
    s.tell(TriggerWatch::News::Fired);
    EXPECT_TRUE(s.device.streamFile.isEmpty()) << s.device.streamFile.toStdString();
    s.ui().txtSkierName->setText(QStringLiteral("Bea"));
    s.tell(TriggerWatch::News::Fired);
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Beajump1.avi")));
}

// The next skier's name typed while the trigger's take runs stays in the
// name box, and the take stays the named skier's.
TEST(CaptureScreen, TypingDuringAnAutomaticTakeStaysInTheNameBox)
{
    CaptureScreen s(QStringLiteral("3.0"));
    s.ui().txtSkierName->setText(QStringLiteral("Bea"));
    s.armAutomatic();
    s.ui().txtSkierName->setFocus();
    s.tell(TriggerWatch::News::Fired);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cy"));
    EXPECT_EQ(s.ui().txtSkierName->text(), QStringLiteral("BeaCy"));
    QTest::keyClick(s.screen.get(), Qt::Key_Escape);
    EXPECT_EQ(s.handover.value_or(Recording{}).jump.skier, QStringLiteral("Bea"));
}

// A skier's attempt number never repeats on a day: Start takes the next one
// past the skier's attempts in today's records, whatever the box held.
TEST(CaptureScreen, AnAttemptNumberNeverRepeatsForASkierOnADay)
{
    CaptureScreen s;
    s.config.resultsFilePath = s.dir.filePath(QStringLiteral("results.txt"));
    ASSERT_TRUE(WriteFileBytes(s.config.resultsFilePath, "07-03-2026 08:10:00 Ann  jump 1 -  40.1m  (IWSF) 132ft  (AWSA) ( 1/ 2) ( 3/ 4) ( 40.1)\r\n"));
    s.ui().txtSkierName->setText(QStringLiteral("Ann"));
    s.ui().txtPass->setText(QStringLiteral("1"));
    s.ui().cmdStartCapture->click();
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Annjump2.avi")));
}

} // namespace
