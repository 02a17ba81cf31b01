// Every record of a jump names that jump: three jumps of two skiers through
// the whole station, one started by the automatic capture, one by hand
// (after Fall was chosen and taken back with Jump OK), one opened from a
// file; each result line, scoring line, picture companion and picture log
// line names the right skier, attempt and distance.
#include "support/stationday.h"

#include <QApplication>
#include <QFile>

#include <atomic>

namespace {

// The ramp trigger as the test tells it, at the time of the camera's latest
// picture.
class ScriptedRampWatch final : public TriggerWatch {
public:
    void setListener(Listener listener) override { m_listener = std::move(listener); }
    void relearn() override {}
    void offer(const CapturedFrame& frame) override { m_latestUs = frame.timeUs; }
    void tell(News news) { m_listener(news, m_latestUs); }

private:
    Listener m_listener;
    std::atomic<std::int64_t> m_latestUs = 0;
};

class JumpRecords : public StationDay {
protected:
    std::shared_ptr<ScriptedRampWatch> ramp = std::make_shared<ScriptedRampWatch>();

    PreviewForm& captureScreenArmed()
    {
        PreviewForm& capture = app->captureScreen();
        waitForLake(capture);
        ramp->tell(TriggerWatch::News::Learned);
        EXPECT_TRUE(QTest::qWaitFor([&] { return capture.automaticState() == AutomaticCapture::State::Armed; }, 20000));
        return capture;
    }
    QString video(const QString& name) const { return videoDir + QLatin1Char('/') + name; }
};

TEST_F(JumpRecords, EveryRecordNamesTheJumpItWasWrittenFor)
{
    const struct {
        const char *skier, *attempt, *metres, *feet;
    } jumps[] = {{"Bea", "1", "39.6", "130"}, {"Ann", "1", "36.6", "120"}, {"Bea", "2", "43.1", "141"}};
    ASSERT_NO_FATAL_FAILURE(startSetUpStation(
        {{"SCORIX", QStringLiteral("1")}, {"PictureSave", QStringLiteral("Save")},
         {"automaticCapture", QStringLiteral("1")}},
        [this](const GridRecord&, QSize) -> std::expected<std::shared_ptr<TriggerWatch>, QString> { return ramp; }));
    const QByteArray resultsBefore = FileBytes(resultsPath());

    // Bea's first, by the ramp trigger: armed before anybody named her, it
    // records nothing under the box's default text.
    click(app->mainForm(), "cmdGoCapture");
    PreviewForm& capture = captureScreenArmed();
    ramp->tell(TriggerWatch::News::Fired);
    QTest::qWait(500);
    EXPECT_FALSE(capture.recording());
    QLineEdit* name = capture.ui().txtSkierName;
    name->setFocus();
    typeInto(name, QStringLiteral("Bea"));
    ramp->tell(TriggerWatch::News::Fired);
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture.recording(); }, 10000));
    // Ann, next, typed during Bea's take: into the name box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ann"));
    EXPECT_EQ(name->text(), QStringLiteral("Ann"));
    ASSERT_NO_FATAL_FAILURE(waitForFrameSelection());
    stepTo(30);
    measureLanding(measureDisplayedFrame()); // on the marked landing
    click(app->measure(), "btnNextJump"); // the picture saved as the jump's

    // Ann's first, by hand; Fall chosen by mistake and taken back.
    ASSERT_NO_FATAL_FAILURE(recordJump(captureScreenArmed(), QStringLiteral("Ann"), false));
    stepTo(20);
    Measure& second = measureDisplayedFrame();
    click(second, "Fall");
    click(second, "optJumpOK");
    measureLanding(second, 64.5);
    action(second, "Exit")->trigger();

    // Bea's second, filmed elsewhere, measured from its file while the
    // capture screen names Ann.
    ASSERT_TRUE(QFile::copy(video(QStringLiteral("Beajump1.avi")), video(QStringLiteral("Beajump2.avi"))));
    click(app->mainForm(), "cmdGoTimer");
    dialogs.chooseFile(video(QStringLiteral("Beajump2.avi")));
    click(app->frameSelection(), "Command6");
    stepTo(40);
    measureLanding(measureDisplayedFrame(), 71.0);
    action(app->measure(), "Exit")->trigger();

    const QStringList added = LinesAddedTo(resultsBefore, FileBytes(resultsPath()));
    ASSERT_EQ(added.size(), 6) << added.join(QLatin1Char('\n')).toStdString();
    QByteArray raw;
    for (int i = 0; i < 3; ++i) {
        const auto& j = jumps[i];
        const QString jump = video(QLatin1String(j.skier) + QStringLiteral("jump") + QLatin1String(j.attempt));
        const QString result = QStringLiteral("07-03-2026 09:00:00 %1  jump %2 -  %3m  (IWSF) %4ft  (AWSA) (")
                                   .arg(j.skier, j.attempt, j.metres, j.feet);
        EXPECT_TRUE(added[2 * i].startsWith(result) && added[2 * i].endsWith(QLatin1Char(')')))
            << qPrintable(added[2 * i]);
        EXPECT_EQ(added[2 * i + 1], QStringLiteral("07-03-2026 09:00:00 Saved picture: %1.bmp").arg(jump));
        EXPECT_EQ(FileBytes(jump + QStringLiteral(".bmp.info")),
                  Line(QStringLiteral("%1.bmp, %2, %3").arg(jump, j.skier, j.attempt)));
        EXPECT_TRUE(FileBytes(logPath()).contains(
            Line(PictureSavedLogLine(clock.now(), QLatin1String(j.skier), QLatin1Char(' ') + QLatin1String(j.attempt),
                                     QStringLiteral(" %1m").arg(j.metres), jump + QStringLiteral(".bmp")))));
        raw += QStringLiteral("09:00:00 ,%1,OK,  %2,  %3, %4\r\n").arg(j.skier, j.metres, j.feet, j.attempt).toLatin1();
    }
    EXPECT_EQ(FileBytes(exchangeDir + QStringLiteral("/qxraw.dst")), raw) << "none scored as a fall";

    // No attempt number repeats: each skier's next goes on past every one
    // taken.
    click(app->mainForm(), "cmdGoCapture");
    for (const auto& [skier, next] : {std::pair{"Bea", "3"}, {"Ann", "2"}}) {
        name->setText(QLatin1String(skier));
        EXPECT_EQ(capture.ui().txtPass->text(), QLatin1String(next)) << skier;
    }
}

} // namespace
