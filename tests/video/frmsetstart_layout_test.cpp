// The frame selection screen keeps its layout whatever comes and goes: the
// proposal line, the before-end replay controls, the accept button, the
// barefoot and disk space notes and the key test. The picture never shrinks
// and no button moves under the pointer.
#include "settings/configstate.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "support/scripteddialogs.h"
#include "support/steadylayout.h"
#include "video/frmsetstart.h"
#include "video/frmsetstartui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FrameSelectionLayout, ThePictureAndEveryButtonKeepTheirPlace)
{
    QTemporaryDir videos;
    QTemporaryDir application;
    ConfigState config;
    config.videoDirectory = videos.path();
    CalibrationState calibration;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2026, 12, 7), QTime(14, 3, 11))};
    frmSetStart screen(frmSetStart::Environment{config, calibration, dialogs, clock, application.path(),
                                                [] { return false; },
                                                [](const QString&) { return std::optional<uint64_t>(5'000'000'000u); }});
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Looks a widget up by object name. A missing one is reported, with its name, as a non-fatal
    // failure, and the null pointer is still returned.
    const auto control = [&screen](const char* name) {
        auto* widget = screen.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    };
    // Gives the proposal line its longest text, so the label takes its fullest height while places
    // are compared.
    screen.findChild<QLabel*>(QStringLiteral("lblProposal"))
        ->setText(QStringLiteral("Proposed first contact: frame 137, found in the picture. The player stays where it "
                                 "is; step there to check it."));
    // Each inner list holds widgets that appear and disappear together. The second list is the
    // whole before-end replay row.
    const QList<QList<QWidget*>> optional = {
        {control("lblProposal")},
        {control("Command7"), control("Text7"), control("Label2"), control("txtEndLoop"), control("Label6"),
         control("cbPlayAfter"), control("cmdPlayAndPause")},
        {control("cmdMarkStart")},
        {control("Label9")},
        {control("Label11")},
        {control("Label8")},
    };
    // The widgets whose places must not change are the list the helper builds from the screen and
    // the optional groups, plus the player.
    const QList<QWidget*> kept = ShownButtonsBut<QAbstractButton>(screen, optional) << control("MediaPlayer1");
    // Requiring more than eight catches a lookup that yields too few widgets for the comparison to
    // mean anything.
    ASSERT_GT(kept.size(), 8);
    // The check runs at two window sizes: the room the display offers and 1366 by 768.
    ExpectPlacesKept(screen, optional, kept, {screen.screen()->availableGeometry().size(), QSize(1366, 768)});
}

} // namespace
