// Every record of a jump names that jump: three jumps of two skiers through
// the whole station, the application object driven as the operator drives
// it with the virtual camera filming the lake. One jump started by the
// automatic capture, one by hand (after Fall was chosen and taken back with
// Jump OK), one opened from a file; the result lines, the scoring files, the
// measurement log, the picture companions and the videos' .info files are
// compared byte for byte, and no attempt number repeats.
//
// The ramp trigger is the test's: it tells the capture screen that a skier
// left the ramp when the test says so, so nothing here waits for the lake's
// own jump. The takes themselves are filmed in real time, a few seconds each.
#include "app/config.h"
#include "app/mainform.h"
#include "app/rampscope.h"
#include "capture/framewatch.h"
#include "capture/lake/lakescene.h"
#include "capture/lake/pinholecamera.h"
#include "capture/stationcapture.h"
#include "cli/clicommands.h"
#include "common/clock.h"
#include "grid/picturesize.h"
#include "measure/measure.h"
#include "measure/measurementlog.h"
#include "settings/settingsstore.h"
#include "support/filebytes.h"
#include "support/scripteddialogs.h"
#include "video/frameplayer.h"
#include "video/frmsetstart.h"
#include "video/previewform.h"
#include "widgets/livepicture.h"
#include "widgets/picturecanvas.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

using Answer = OperatorDialogs::Answer;

constexpr QSize frameSize(640, 480);

// Where a point of the water shows on the virtual camera's frame, in pixels
// as a click reads them.
QPointF OnFrame(double x, double y)
{
    const PinholeCamera camera(LakeScene::camera, frameSize);
    const auto point = camera.project({x, y, 0.0});
    return point ? QPointF(point->x, point->y) : QPointF(-1, -1);
}

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

QByteArray Line(const QString& text)
{
    return text.toLatin1() + "\r\n";
}

// The lines a file gained since it held `before`.
QStringList LinesAddedTo(const QByteArray& before, const QByteArray& after)
{
    if (!after.startsWith(before) || !after.endsWith("\r\n"))
        return {QStringLiteral("<rewritten>")};
    QStringList lines = QString::fromLatin1(after.mid(before.size())).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// The ramp trigger: the lake is learned at the first picture, and a skier
// leaves the ramp whenever the test says so (the camera's thread tells it
// with the next picture).
class ScriptedRampWatch final : public TriggerWatch {
public:
    void setListener(Listener listener) override
    {
        std::lock_guard lock(m_mutex);
        m_listener = std::move(listener);
        m_learned = false;
    }
    void relearn() override
    {
        std::lock_guard lock(m_mutex);
        m_learned = false;
    }
    void offer(const CapturedFrame& frame) override
    {
        Listener listener;
        News news = News::Learned;
        {
            std::lock_guard lock(m_mutex);
            if (!m_listener)
                return;
            if (m_learned && !m_skierOnTheRamp)
                return;
            news = m_learned ? News::Fired : News::Learned;
            m_learned = true;
            if (news == News::Fired)
                m_skierOnTheRamp = false;
            listener = m_listener;
        }
        listener(news, frame.timeUs);
    }
    void skierLeavesTheRamp()
    {
        std::lock_guard lock(m_mutex);
        m_skierOnTheRamp = true;
    }

private:
    std::mutex m_mutex;
    Listener m_listener;
    bool m_learned = false;
    bool m_skierOnTheRamp = false;
};

// The three landings, on the course's centre line: 34.5, 37.5 and 41 m from
// the jump point, recorded with the 2.1 m allowance.
struct Landing {
    double x;
    const char* metres;
    const char* feet;
};
constexpr Landing shortLanding{64.5, "36.6", "120"};
constexpr Landing markedLanding{LakeScene::landingX, "39.6", "130"};
constexpr Landing longLanding{71.0, "43.1", "141"};

class JumpRecords : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString root = tmp.path();
    QString videoDir = root + QStringLiteral("/jumps");
    QString exchangeDir = root + QStringLiteral("/qxio");
    QString gridFile = root + QStringLiteral("/lake.ipt");
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 7, 3), QTime(9, 0, 0))};
    StationFolders folders{root + QStringLiteral("/appdata"), {}};
    std::unique_ptr<SettingsStore> settings;
    std::shared_ptr<ScriptedRampWatch> ramp = std::make_shared<ScriptedRampWatch>();
    std::unique_ptr<Rampscope> app;

    void SetUp() override
    {
        for (const QString& folder : {videoDir, exchangeDir, folders.dataDirectory})
            ASSERT_TRUE(QDir().mkpath(folder));
    }

    // The lake's grid solved from its survey and saved; videos and pictures
    // kept, the scoring link on, hands-free capture chosen, three seconds a
    // take at 640 x 480. Then the program started and its configuration
    // screen left.
    void startSetUpStation()
    {
        constexpr const char* screenBoxes[5][2] = {{"upper_left_x", "upper_left_y"},
                                                   {"upper_right_x", "upper_right_y"},
                                                   {"lower_left_x", "lower_left_y"},
                                                   {"lower_right_x", "lower_right_y"},
                                                   {"txtCheckXpix", "txtCheckYpix"}};
        constexpr const char* surveyBoxes[5][2] = {{"ul_survey_x", "ul_survey_y"}, {"ur_survey_x", "ur_survey_y"},
                                                   {"ll_survey_x", "ll_survey_y"}, {"lr_survey_x", "lr_survey_y"},
                                                   {"txtCheckX", "txtCheckY"}};
        QStringList fields{QStringLiteral("jump_x=30"), QStringLiteral("jump_y=45"),
                           QStringLiteral("txtPicWidth=") + PictureSideTwips(frameSize.width())};
        for (int i = 0; i < 5; ++i) {
            const LakeScene::Buoy& buoy = LakeScene::buoys[i];
            const QPointF at = OnFrame(buoy.x, buoy.y);
            fields << QString::fromLatin1(screenBoxes[i][0]) + QLatin1Char('=') + Number(15 * at.x())
                   << QString::fromLatin1(screenBoxes[i][1]) + QLatin1Char('=') + Number(15 * at.y())
                   << QString::fromLatin1(surveyBoxes[i][0]) + QLatin1Char('=') + Number(buoy.x)
                   << QString::fromLatin1(surveyBoxes[i][1]) + QLatin1Char('=') + Number(buoy.y);
        }
        const QString fieldsFile = root + QStringLiteral("/fields.txt");
        ASSERT_TRUE(WriteFileBytes(fieldsFile, fields.join(QLatin1Char('\n')).toLatin1()));
        QString out, err;
        QTextStream o(&out), e(&err);
        ASSERT_EQ(RunCli({QStringLiteral("solve"), fieldsFile, QStringLiteral("--save"), gridFile,
                          QStringLiteral("--results"), root + QStringLiteral("/solve.txt")},
                         o, e),
                  0)
            << err.toStdString();

        settings = std::make_unique<SettingsStore>(root + QStringLiteral("/settings.ini"));
        for (const auto& [key, value] :
             {std::pair{"logpath", videoDir}, {"QXIOPath", exchangeDir}, {"SCORIX", QStringLiteral("1")},
              {"grid1File", gridFile}, {"VideoSave", QStringLiteral("Save")}, {"PictureSave", QStringLiteral("Save")},
              {"automaticCapture", QStringLiteral("1")}, {"captureTime", QStringLiteral("3")},
              {"VideoResolution", QStringLiteral("0")}})
            settings->WriteSetting(QLatin1String(key), value);

        auto capture = std::make_unique<StationCapture>([] { return QList<V4l2Device>(); }, QString(),
                                                        [] { return QList<StationCapture::SoundInput>(); });
        app = std::make_unique<Rampscope>(
            *settings, dialogs, clock, folders, std::move(capture),
            [this](const GridRecord&, QSize) -> std::expected<std::shared_ptr<TriggerWatch>, QString> {
                return ramp;
            });
        dialogs.answer(Answer::No); // no emergency reset
        ASSERT_TRUE(app->start());
        action(app->configScreen(), "mnuExit")->trigger();
        ASSERT_TRUE(app->calibration().allGridsReady);
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to reset all parameters to install values?"),
                                                QStringLiteral("Please Verify all Setup Parameters")}));
        dialogs.clear();
    }

    template <typename T = QWidget> T* control(QWidget& screen, const char* name)
    {
        T* found = screen.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QAction* action(QWidget& screen, const char* name) { return control<QAction>(screen, name); }
    void click(QWidget& screen, const char* button) { control<QAbstractButton>(screen, button)->click(); }

    // The capture screen showing the lake, armed for the skier.
    PreviewForm& captureScreenArmed()
    {
        PreviewForm& capture = app->captureScreen();
        EXPECT_TRUE(capture.isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return capture.ui().CapturePRO1->picture().size() == frameSize; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return capture.automaticState() == AutomaticCapture::State::Armed; }, 20000));
        return capture;
    }

    void waitForFrameSelection()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return app->frameSelection().isVisible(); }, 20000));
    }

    // "Use displayed frame to measure jump" on the frame typed into the box
    // between < and >.
    Measure& measureFrame(int64_t frame)
    {
        frmSetStart& frames = app->frameSelection();
        QLineEdit* box = control<QLineEdit>(frames, "Text9");
        box->selectAll();
        QTest::keyClicks(box, QString::number(frame));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(frames.player().position(), frame);
        click(frames, "cmdMarkStart");
        Measure& measure = app->measure();
        EXPECT_TRUE(measure.isVisible());
        return measure;
    }

    // The landing clicked four times closer, and Record Jump.
    void recordLanding(Measure& measure, const Landing& landing)
    {
        click(measure, "zoomOneToOne");
        for (int step = 0; step < 4; ++step)
            click(measure, "zoomIn");
        PictureCanvas& canvas = *measure.findChild<PictureCanvas*>();
        const QPointF twips = OnFrame(landing.x, LakeScene::landingY) * PictureCanvas::twipsPerPixel;
        QPointF view = canvas.viewAt(twips);
        if (!canvas.rect().contains(view.toPoint())) {
            canvas.setPan(canvas.viewport().offset() + (view - QRectF(canvas.rect()).center()).toPoint());
            view = canvas.viewAt(twips);
        }
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, view.toPoint());
        click(measure, "Record");
    }

    QString results() const { return videoDir + QStringLiteral("/JumpMeasurementResults070326.txt"); }
    QString log() const { return videoDir + QStringLiteral("/JumpMeasurementLog070326.txt"); }
    QString video(const char* name) const { return videoDir + QLatin1Char('/') + QLatin1String(name); }
};

// A result line of a measured jump: skier, attempt and distances exact, the
// landing point on the water and on the screen and the precise distance as
// numbers.
QRegularExpression ResultLine(const char* time, const char* skier, const char* attempt, const Landing& landing)
{
    const QString number = QStringLiteral("-?[0-9.]+");
    return QRegularExpression(
        QStringLiteral("^07-03-2026 %1 %2  jump %3 -  %4m  \\(IWSF\\) %5ft  \\(AWSA\\) \\( ?%6/ ?%6\\) \\( ?%6/ ?%6\\) "
                       "\\( %6\\)$")
            .arg(QLatin1String(time), QRegularExpression::escape(QLatin1String(skier)), QLatin1String(attempt),
                 QRegularExpression::escape(QLatin1String(landing.metres)), QLatin1String(landing.feet), number));
}

TEST_F(JumpRecords, EveryRecordNamesTheJumpItWasWrittenFor)
{
    ASSERT_NO_FATAL_FAILURE(startSetUpStation());
    const QByteArray resultsBefore = FileBytes(results());
    const QByteArray logBefore = FileBytes(log());
    QByteArray expectedLog = logBefore;

    // Bea's first jump, started by the ramp trigger. Armed before anybody
    // named her, the trigger records nothing under the box's default.
    click(app->mainForm(), "cmdGoCapture");
    PreviewForm& capture = captureScreenArmed();
    QLineEdit* name = capture.ui().txtSkierName;
    EXPECT_EQ(name->text(), QStringLiteral("Skier Name"));
    EXPECT_EQ(capture.ui().lblAutomatic->text(),
              QStringLiteral("Automatic: WAITING FOR THE SKIER'S NAME - type it in the name box; no jump is recorded "
                             "without it"));
    ramp->skierLeavesTheRamp();
    QTest::qWait(500);
    EXPECT_FALSE(capture.recording());
    EXPECT_FALSE(QFile::exists(video("Skier Namejump1.avi")));

    capture.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&capture));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Bea"));
    ramp->skierLeavesTheRamp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.recording(); }, 10000));
    // Ann is up next: her name, typed during Bea's take, goes into the name
    // box.
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ann"));
    EXPECT_EQ(name->text(), QStringLiteral("Ann"));
    ASSERT_NO_FATAL_FAILURE(waitForFrameSelection());
    EXPECT_EQ(app->frameSelection().player().fileName(), video("Beajump1.avi"));
    EXPECT_EQ(capture.ui().txtPass->text(), QStringLiteral("1")) << "Ann's first";

    Measure& first = measureFrame(30);
    EXPECT_EQ(control<QComboBox>(first, "Skier_name")->currentText(), QStringLiteral("Bea"));
    recordLanding(first, markedLanding);
    expectedLog += Line(ContactFrameLine(clock.now(), {QStringLiteral("Bea"), QStringLiteral("1")}, 30,
                                         video("Beajump1.avi")));
    click(first, "btnNextJump"); // the picture is saved as the jump's
    expectedLog += Line(PictureSavedLogLine(clock.now(), QStringLiteral("Bea"), QStringLiteral(" 1"),
                                            QStringLiteral(" 39.6m"), video("Beajump1.bmp")));

    // Ann's first, recorded by hand; Fall chosen by mistake and taken back
    // with Jump OK.
    clock.set(QDateTime(QDate(2026, 7, 3), QTime(9, 5, 0)));
    ASSERT_TRUE(captureScreenArmed().isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Ann"));
    EXPECT_EQ(capture.ui().lblStartFrame->text(), QStringLiteral(" ")) << "no contact frame of Bea's take";
    capture.ui().cmdStartCapture->click();
    ASSERT_TRUE(capture.recording());
    QTest::qWait(1000);
    capture.ui().cmdEndCapture->click();
    ASSERT_NO_FATAL_FAILURE(waitForFrameSelection());
    EXPECT_EQ(app->frameSelection().player().fileName(), video("Annjump1.avi"));
    Measure& second = measureFrame(20);
    click(second, "Fall");
    click(second, "optJumpOK");
    recordLanding(second, shortLanding);
    expectedLog += Line(ContactFrameLine(clock.now(), {QStringLiteral("Ann"), QStringLiteral("1")}, 20,
                                         video("Annjump1.avi")));
    click(second, "btnNextJump");
    expectedLog += Line(PictureSavedLogLine(clock.now(), QStringLiteral("Ann"), QStringLiteral(" 1"),
                                            QStringLiteral(" 36.6m"), video("Annjump1.bmp")));
    ASSERT_TRUE(captureScreenArmed().isVisible());
    EXPECT_EQ(capture.ui().txtPass->text(), QStringLiteral("2")) << "Ann's next";
    capture.ui().cmdGoSetup->click();

    // Bea's second, filmed on another station and copied beside the others,
    // measured from the file while the capture screen names Ann.
    clock.set(QDateTime(QDate(2026, 7, 3), QTime(9, 10, 0)));
    ASSERT_TRUE(QFile::copy(video("Beajump1.avi"), video("Beajump2.avi")));
    click(app->mainForm(), "cmdGoTimer");
    dialogs.chooseFile(video("Beajump2.avi"));
    click(app->frameSelection(), "Command6");
    Measure& third = measureFrame(40);
    recordLanding(third, longLanding);
    action(third, "Exit")->trigger();
    expectedLog += Line(PictureSavedLogLine(clock.now(), QStringLiteral("Bea"), QStringLiteral(" 2"),
                                            QStringLiteral(" 43.1m"), video("Beajump2.bmp")));
    EXPECT_TRUE(app->mainForm().isVisible());

    // No box but the saved pictures' paths (and the file dialog).
    QStringList told;
    for (const ScriptedDialogs::Shown& shown : dialogs.shown())
        if (shown.kind == ScriptedDialogs::Kind::Message)
            told << shown.text;
    EXPECT_EQ(told, (QStringList{video("Beajump1.bmp"), video("Annjump1.bmp"), video("Beajump2.bmp")}));
    dialogs.clear();

    // The results file: each jump and its picture.
    const QStringList added = LinesAddedTo(resultsBefore, FileBytes(results()));
    ASSERT_EQ(added.size(), 6) << added.join(QLatin1Char('\n')).toStdString();
    const struct {
        const char* time;
        const char* skier;
        const char* attempt;
        Landing landing;
        const char* picture;
    } jumps[] = {{"09:00:00", "Bea", "1", markedLanding, "Beajump1.bmp"},
                 {"09:05:00", "Ann", "1", shortLanding, "Annjump1.bmp"},
                 {"09:10:00", "Bea", "2", longLanding, "Beajump2.bmp"}};
    QSet<QString> attempts;
    for (int i = 0; i < 3; ++i) {
        const auto& jump = jumps[i];
        EXPECT_TRUE(ResultLine(jump.time, jump.skier, jump.attempt, jump.landing).match(added[2 * i]).hasMatch())
            << added[2 * i].toStdString();
        EXPECT_EQ(added[2 * i + 1], QStringLiteral("07-03-2026 %1 Saved picture: %2")
                                        .arg(QLatin1String(jump.time), video(jump.picture)));
        const QString picture = video(jump.picture);
        EXPECT_EQ(FileBytes(picture + QStringLiteral(".info")),
                  Line(picture + QStringLiteral(", %1, %2").arg(QLatin1String(jump.skier), QLatin1String(jump.attempt))));
        attempts.insert(QLatin1String(jump.skier) + QLatin1Char('/') + QLatin1String(jump.attempt));
    }
    EXPECT_EQ(attempts.size(), 3) << "no attempt number repeats";

    // The scoring system got each measured jump, none as a fall.
    EXPECT_EQ(FileBytes(exchangeDir + QStringLiteral("/qxresult.dst")), QByteArray("OK,  43.1,  141, 2\r\n"));
    EXPECT_EQ(FileBytes(exchangeDir + QStringLiteral("/qxraw.dst")),
              QByteArray("09:00:00 ,Bea,OK,  39.6,  130, 1\r\n"
                         "09:05:00 ,Ann,OK,  36.6,  120, 1\r\n"
                         "09:10:00 ,Bea,OK,  43.1,  141, 2\r\n"));

    // The log: each take's contact frame, each picture saved.
    EXPECT_EQ(FileBytes(log()), expectedLog);
    EXPECT_EQ(FileBytes(video("Beajump1.avi.info")), Line(video("Beajump1.avi") + QStringLiteral(", 30")));
    EXPECT_EQ(FileBytes(video("Annjump1.avi.info")), Line(video("Annjump1.avi") + QStringLiteral(", 20")));
    EXPECT_FALSE(QFile::exists(video("Beajump2.avi.info"))) << "a file opened, not a take: nothing beside it";

    // The next jump of each skier goes on past every attempt taken.
    click(app->mainForm(), "cmdGoCapture");
    ASSERT_TRUE(captureScreenArmed().isVisible());
    for (const auto& [skier, next] : {std::pair{"Bea", "3"}, {"Ann", "2"}}) {
        name->setText(QLatin1String(skier));
        EXPECT_EQ(capture.ui().txtPass->text(), QLatin1String(next)) << skier;
    }
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
