// The capture screen with a scripted capture control: the recording's file
// name, the recording length setting, the countdown, "Contact", ESC and the
// hand-over to the frame selection screen.
#include "app/capturepanel.h"
#include "common/clock.h"
#include "common/textfile.h"
#include "settings/configstate.h"
#include "settings/settingsstore.h"
#include "support/scriptedcapture.h"
#include "support/scripteddialogs.h"
#include "video/previewform.h"

#include "capture/framewatch.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The ramp trigger as the test drives it: the lake learned, and a skier seen
// leaving the ramp, whenever the test says.
class ScriptedTriggerWatch final : public TriggerWatch {
public:
    void offer(const CapturedFrame&) override {}
    void setListener(Listener listener) override { m_listener = std::move(listener); }
    void relearn() override {}
    // The news reaches the capture screen through its event loop.
    void tell(News news)
    {
        if (m_listener)
            m_listener(news, 0);
        QCoreApplication::processEvents();
    }

private:
    Listener m_listener;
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
    std::shared_ptr<ScriptedTriggerWatch> trigger; // the ramp watched in automatic capture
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
            [this](QSize) -> std::expected<std::shared_ptr<TriggerWatch>, QString> {
                if (!trigger)
                    return std::unexpected(QStringLiteral("no ramp in the picture"));
                return trigger;
            },
            &clock, [] { return 1; }});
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
    s.ui().txtPass->setText(QStringLiteral("1"));
    s.ui().cmdStartCapture->click();
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Skier1jump2.avi")));
    EXPECT_TRUE(s.ui().Label4->isHidden());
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
        EXPECT_EQ(s.handover->jump.skier, QStringLiteral("Skier1"));
        EXPECT_EQ(s.handover->jump.attempt, QStringLiteral("1"));
        EXPECT_EQ(s.handover->jump.frameRate, 30);
        EXPECT_EQ(s.handover->lengthFrames, 182); // captured and dropped: every frame of the file
        EXPECT_EQ(s.ui().txtPass->text(), QStringLiteral("2"));
        EXPECT_EQ(s.panel.ui().LblFrames->text(), QStringLiteral("180"));
        EXPECT_EQ(s.ui().LblFrame->text(), QStringLiteral("180")) << c.name;
        EXPECT_TRUE(s.ui().cmdStartCapture->isEnabled());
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

// The skier's name and the jump number name the recording's file: what
// would put it in another folder, or make a name no one can type, is not
// let into either box, typed or pasted; the operator is told which
// characters are not allowed and types on.
TEST(CaptureScreen, WhatCannotBePartOfTheFileNameIsRefusedAsTyped)
{
    const QString rule = QStringLiteral(" in this box: its text becomes part of a file name, where \"/\", \"\\\", "
                                        "\"..\" and control characters are not allowed");
    const struct {
        QLineEdit* PreviewFormUi::*box;
        const char* before;
        QString typed;
        bool pasted;
        const char* told; // what was refused, as the operator is told
    } cases[] = {
        {&PreviewFormUi::txtSkierName, "Ann", QStringLiteral("/"), false, "the \"/\" character"},
        {&PreviewFormUi::txtSkierName, "Ann", QStringLiteral("\\"), false, "the \"\\\" character"},
        {&PreviewFormUi::txtSkierName, "Ann.", QStringLiteral("."), false, "\"..\""},
        {&PreviewFormUi::txtSkierName, "Ann", QStringLiteral("../x"), true, "\"..\""},
        {&PreviewFormUi::txtSkierName, "Ann", QStringLiteral("B\u0001"), true, "a control character"},
        {&PreviewFormUi::txtPass, "2", QStringLiteral("/"), false, "the \"/\" character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CaptureScreen s;
        QLineEdit* box = s.ui().*c.box;
        box->setText(QString::fromLatin1(c.before));
        box->setFocus();
        if (c.pasted) {
            QGuiApplication::clipboard()->setText(c.typed);
            box->paste();
        } else {
            QTest::keyClicks(box, c.typed);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(box->text(), QString::fromLatin1(c.before)) << "nothing of the refused piece is inserted";
        EXPECT_EQ(s.dialogs.texts(),
                  QStringList{QStringLiteral("Sorry, you cannot use ") + QString::fromLatin1(c.told) + rule});
        ASSERT_FALSE(s.dialogs.shown().empty());
        EXPECT_EQ(s.dialogs.shown()[0].title, QStringLiteral("Input Error"));
        // The operator types on.
        QTest::keyClicks(box, QStringLiteral("7"));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.before) + QStringLiteral("7"));
    }

    // A name from the skier list or the scoring system loses such pieces as
    // it loses commas, and the operator is told.
    CaptureScreen t;
    t.screen->setSkierName(QStringLiteral("Ann/Lee"));
    EXPECT_EQ(t.ui().txtSkierName->text(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(t.dialogs.texts(), QStringList{QStringLiteral("Sorry, you cannot use the \"/\" character") + rule});
    QCoreApplication::processEvents();
    EXPECT_EQ(t.dialogs.shown().size(), 1u) << "told once";

    // Start names no file outside the video directory, whatever filled the
    // boxes.
    CaptureScreen u;
    u.ui().txtSkierName->setText(QStringLiteral("Ann"));
    u.ui().txtPass->setText(QStringLiteral("1/../../x"));
    u.ui().cmdStartCapture->click();
    EXPECT_EQ(u.dialogs.texts(), QStringList{QStringLiteral("Sorry, you cannot use the \"/\" character") + rule});
    EXPECT_FALSE(u.device.recordingNow);
    EXPECT_TRUE(u.device.streamFile.isEmpty());
}

// The recording check reckons a recording at what the station's own
// recordings of that picture size took: 1.5 GB free, room for nineteen more
// such 1080p recordings, is no reason to stop the operator before every
// skier; room for none still refuses. Without a recording at that size yet,
// the generous first estimate (half a byte a pixel) stands.
TEST(CaptureScreen, TheRecordingCheckReckonsWithTheStationsOwnRecordings)
{
    // A 1920 x 1080 recording of 150 frames taking 62 MB: 0.2 byte a pixel.
    const auto writeRecording = [](const QString& path, uint32_t width, uint32_t height, int64_t bytes) {
        QByteArray header(88, '\0');
        const auto put = [&](int at, const char* tag) { header.replace(at, 4, tag, 4); };
        const auto word = [&](int at, uint32_t value) {
            for (int i = 0; i < 4; ++i)
                header[at + i] = char((value >> (8 * i)) & 0xff);
        };
        put(0, "RIFF");
        put(8, "AVI ");
        put(12, "LIST");
        put(20, "hdrl");
        put(24, "avih");
        word(28, 56);
        word(32 + 16, 150);
        word(32 + 32, width);
        word(32 + 36, height);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(header), header.size());
        ASSERT_TRUE(file.resize(bytes));
    };
    const struct {
        const char* name;
        uint32_t recordedWidth; // 0: no recording yet
        int64_t freeBytes;
        std::optional<OperatorDialogs::Icon> told;
    } cases[] = {
        {"1080p recordings, 1.5 GB free", 1920, 1'500'000'000, std::nullopt},
        {"1080p recordings, room for 9", 1920, 9 * 77'760'000 + 1'000'000, OperatorDialogs::Icon::Warning},
        {"1080p recordings, room for none", 1920, 70'000'000, OperatorDialogs::Icon::Critical},
        {"720p recordings only, 1.5 GB free", 1280, 1'500'000'000, OperatorDialogs::Icon::Warning},
        {"no recordings, 1.5 GB free", 0, 1'500'000'000, OperatorDialogs::Icon::Warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureScreen s(QStringLiteral("5.0"));
        s.device.resolution = 2; // 1920 x 1080
        s.device.rate = 30;
        if (c.recordedWidth)
            writeRecording(s.dir.filePath(QStringLiteral("videos/Annjump1.avi")), c.recordedWidth,
                           c.recordedWidth * 9 / 16, 62'208'000);
        s.folder = VideoFolder{true, true, c.freeBytes};
        s.screen->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(s.dialogs.shown().size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(s.dialogs.shown()[0].icon, *c.told);
            EXPECT_EQ(s.dialogs.shown()[0].title, QStringLiteral("Recording Check"));
        }
    }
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
// Start only what stops it holds it back, a warning never does.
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
    } cases[] = {
        {"entered, nearly full", false, nearlyFull, OperatorDialogs::Icon::Warning, false},
        {"started, nearly full", true, nearlyFull, std::nullopt, true},
        {"started, no directory", true, missing, OperatorDialogs::Icon::Critical, false},
    };
    for (const auto& c : cases) {
        CaptureScreen s(QStringLiteral("6.0"));
        s.folder = c.folder;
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

// Hands-free capture armed before anybody named the skier: nothing is
// recorded under the box's default, and the status line says what it waits
// for; once the skier is named, the skier leaving the ramp starts the take.
TEST(CaptureScreen, AutomaticCaptureRecordsNobodyUnderTheDefaultName)
{
    CaptureScreen s(QStringLiteral("3.0"));
    s.trigger = std::make_shared<ScriptedTriggerWatch>();
    s.config.automaticCapture = true;
    s.screen->open(ScreenMode::Setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.screen.get()));
    QCoreApplication::processEvents(); // the first paint
    s.trigger->tell(TriggerWatch::News::Learned);
    ASSERT_EQ(s.screen->automaticState(), AutomaticCapture::State::Armed);
    const QLabel* status = s.ui().lblAutomatic;
    const QString waitingForTheName = QStringLiteral(
        "Automatic: WAITING FOR THE SKIER'S NAME - type it in the name box; no jump is recorded without it");
    for (const char* unnamed : {"Skier Name", "", " "}) {
        s.ui().txtSkierName->setText(QString::fromLatin1(unnamed));
        EXPECT_EQ(status->text(), waitingForTheName) << unnamed;
        s.trigger->tell(TriggerWatch::News::Fired);
        EXPECT_FALSE(s.screen->recording()) << unnamed;
        EXPECT_TRUE(s.device.streamFile.isEmpty()) << s.device.streamFile.toStdString();
    }

    s.ui().txtSkierName->setText(QStringLiteral("Bea"));
    EXPECT_EQ(status->text(), QStringLiteral("Automatic: ARMED - a skier leaving the ramp starts the recording"));
    s.trigger->tell(TriggerWatch::News::Fired);
    ASSERT_TRUE(s.screen->recording());
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Beajump1.avi")));
    EXPECT_TRUE(s.dialogs.shown().empty()) << s.dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// The operator typing the next skier's name while the trigger's take runs
// goes on typing in the name box; the take stays the named skier's, and the
// next skier starts at their own first attempt.
TEST(CaptureScreen, TypingDuringAnAutomaticTakeStaysInTheNameBox)
{
    CaptureScreen s(QStringLiteral("3.0"));
    s.trigger = std::make_shared<ScriptedTriggerWatch>();
    s.config.automaticCapture = true;
    s.ui().txtSkierName->setText(QStringLiteral("Bea"));
    s.screen->open(ScreenMode::Setup);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.screen.get()));
    QCoreApplication::processEvents(); // the first paint
    s.trigger->tell(TriggerWatch::News::Learned);
    s.screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.screen.get()));
    QLineEdit* name = s.ui().txtSkierName;
    name->setFocus();
    s.trigger->tell(TriggerWatch::News::Fired);
    ASSERT_TRUE(s.screen->recording());
    EXPECT_EQ(s.device.streamFile, s.dir.filePath(QStringLiteral("videos/Beajump1.avi")));
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cy"));
    EXPECT_EQ(name->text(), QStringLiteral("Cy"));
    for (int tick = 0; tick < 3; ++tick)
        s.screen->countdownTick();
    ASSERT_TRUE(s.handover);
    EXPECT_EQ(s.handover->jump.skier, QStringLiteral("Bea"));
    EXPECT_EQ(s.handover->jump.attempt, QStringLiteral("1"));
    EXPECT_EQ(s.ui().txtPass->text(), QStringLiteral("1")) << "Cy's first jump";
}

// A skier's attempt number never repeats on a day: the next one is past every
// recording of the skier in the video directory and every attempt of the
// skier in today's results file and measurement log, whatever the box held.
TEST(CaptureScreen, AnAttemptNumberNeverRepeatsForASkierOnADay)
{
    const QString today = QStringLiteral("07-03-2026 08:10:00 ");
    const QString logToday = QStringLiteral("07-03-2026    08:10:00      ");
    const struct {
        const char* name;
        QStringList recordings;
        QStringList results;
        QStringList log;
        const char* expectedFile;
    } cases[] = {
        {"the first jump of the day", {}, {}, {}, "videos/Annjump1.avi"},
        {"a jump recorded, its recording not kept", {}, {today + "Ann  jump 1 -  40.1m  (IWSF) 132ft  (AWSA) ( 1/ 2) ( 3/ 4) ( 40.1)"}, {}, "videos/Annjump2.avi"},
        {"a pass on jump 2", {}, {today + "Ann  jump  2 -   (IWSF)  (AWSA)Pass ( 0/ 0) ( 0/ 0) ()"}, {}, "videos/Annjump3.avi"},
        {"yesterday's jumps", {}, {"07-02-2026 08:10:00 Ann  jump 3 -  40.1m  (IWSF) 132ft  (AWSA)"}, {}, "videos/Annjump1.avi"},
        {"a logged contact frame", {}, {}, {logToday + "Skier: Ann     Jump: 2       Contact Frame:  84   File: x.avi"}, "videos/Annjump3.avi"},
        {"a recording with the name in other letters", {"annjump4.avi"}, {}, {}, "videos/Annjump5.avi"},
        {"another skier's jumps", {"Ann Leejump2.avi"}, {today + "Ann Lee  jump 3 - "}, {}, "videos/Annjump1.avi"},
    };
    for (const auto& c : cases) {
        CaptureScreen s;
        s.config.resultsFilePath = s.dir.filePath(QStringLiteral("results.txt"));
        s.config.logFileName = QStringLiteral("JumpMeasurementLog070326.txt");
        for (const QString& file : c.recordings)
            s.recordingExists(file.toLatin1().constData());
        if (!c.results.isEmpty()) {
            ASSERT_TRUE(AppendLines(s.config.resultsFilePath, c.results));
        }
        if (!c.log.isEmpty()) {
            ASSERT_TRUE(AppendLines(s.dir.filePath(QStringLiteral("videos/JumpMeasurementLog070326.txt")), c.log));
        }
        s.ui().txtSkierName->setText(QStringLiteral("Ann"));
        s.ui().txtPass->setText(QStringLiteral("1")); // as the box may say
        s.ui().cmdStartCapture->click();
        EXPECT_EQ(s.device.streamFile, s.dir.filePath(QString::fromLatin1(c.expectedFile))) << c.name;
        QTest::keyClick(s.screen.get(), Qt::Key_Escape);
        ASSERT_TRUE(s.handover) << c.name;
        EXPECT_EQ(QString::number(int64_t(s.handover->jump.attempt.toInt()) + 1), s.ui().txtPass->text()) << c.name;
    }
}

// The capture screen opened for the next jump shows none of the last take's
// figures: no contact frame, no frames recorded or dropped.
TEST(CaptureScreen, TheNextJumpShowsNoneOfTheLastTakesFigures)
{
    CaptureScreen s(QStringLiteral("6.0"));
    s.ui().txtSkierName->setText(QStringLiteral("Skier1"));
    s.screen->open(ScreenMode::Setup);
    s.ui().cmdStartCapture->click();
    s.ui().cmdStartTimer->click();
    EXPECT_EQ(s.ui().lblStartFrame->text(), QStringLiteral("182"));
    QTest::keyClick(s.screen.get(), Qt::Key_Escape);
    ASSERT_TRUE(s.handover);
    EXPECT_EQ(s.ui().LblFrame->text(), QStringLiteral("180"));

    s.screen->open(ScreenMode::Measure);
    EXPECT_EQ(s.ui().lblStartFrame->text(), QStringLiteral(" "));
    EXPECT_EQ(s.ui().LblFrame->text(), QStringLiteral("0"));
    EXPECT_EQ(s.ui().LblFrmDrop->text(), QStringLiteral("0"));
}

} // namespace
