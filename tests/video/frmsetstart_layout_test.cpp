// The frame selection screen keeps its layout whatever comes and goes: the
// proposal line, the before-end replay controls, the accept button, the
// barefoot and disk space notes and the key test. The picture never shrinks
// and no button moves under the pointer.
#include "settings/configstate.h"
#include "common/clock.h"
#include "grid/calibrationstate.h"
#include "support/scripteddialogs.h"
#include "video/frmsetstart.h"
#include "video/frmsetstartui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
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
    const auto control = [&screen](const char* name) {
        auto* widget = screen.findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    };
    screen.findChild<QLabel*>(QStringLiteral("lblProposal"))
        ->setText(QStringLiteral("Proposed first contact: frame 137, found in the picture. The player stays where it "
                                 "is; step there to check it."));
    const QList<QWidget*> optional[] = {
        {control("lblProposal")},
        {control("Command7"), control("Text7"), control("Label2"), control("txtEndLoop"), control("Label6"),
         control("cbPlayAfter"), control("cmdPlayAndPause")},
        {control("cmdMarkStart")},
        {control("Label9")},
        {control("Label11")},
        {control("Label8")},
    };
    constexpr int lines = 6;
    QList<QWidget*> kept = {control("MediaPlayer1")};
    for (QAbstractButton* button : screen.findChildren<QAbstractButton*>()) {
        bool comesAndGoes = false;
        for (const QList<QWidget*>& group : optional)
            comesAndGoes = comesAndGoes || group.contains(button);
        if (!comesAndGoes && !button->isHidden())
            kept << button;
    }
    ASSERT_GT(kept.size(), 8);

    const auto placeOf = [](const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint()), w->size()); };
    for (const QSize size : {screen.screen()->availableGeometry().size(), QSize(1366, 768)}) {
        screen.resize(size);
        std::map<const QWidget*, QRect> placed;
        for (int shown = (1 << lines) - 1; shown >= 0; --shown) {
            for (int line = 0; line < lines; ++line) {
                for (QWidget* w : optional[line])
                    w->setVisible(shown & (1 << line));
            }
            QApplication::processEvents();
            for (const QWidget* w : kept) {
                const auto at = placed.emplace(w, placeOf(w)).first;
                EXPECT_EQ(placeOf(w), at->second) << w->objectName().toStdString() << " lines shown " << shown
                                                  << " at " << size.width() << "x" << size.height();
            }
        }
    }
}

} // namespace
