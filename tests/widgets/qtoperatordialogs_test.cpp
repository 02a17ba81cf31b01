#include "common/qtoperatordialogs.h"
#include "support/qtprinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

TEST(QtOperatorDialogs, FiltersBecomeQtFilters)
{
    EXPECT_EQ(QtOperatorDialogs::qtFilters(QStringLiteral(
                  "All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.IPT)|*.IPT|")),
              (QStringList{"All Files (*.*)", "Text Files (*.TXT)", "Parameter Files (*.IPT)"}));
    // A label whose parentheses are not its patterns gets them added, or Qt
    // would match ".cpf" literally.
    EXPECT_EQ(QtOperatorDialogs::qtFilters(QStringLiteral("CapturePro 3.0 profile (.cpf)|*.cpf|")),
              QStringList{"CapturePro 3.0 profile (.cpf) (*.cpf)"});
    EXPECT_EQ(QtOperatorDialogs::qtFilters(QStringLiteral("Jump Picture Files|*.gif;*.bmp|")),
              QStringList{"Jump Picture Files (*.gif *.bmp)"});
}

namespace {

struct ClosingCase {
    const char* name;
    OperatorDialogs::Buttons buttons;
    OperatorDialogs::Answer answer; // after Escape, the window's close, then the first button
};

class ClosingABox : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingABox, EscapeAndCloseAnswerOnlyABoxWithAWayOut)
{
    // Escape, then the window's close button; a box still open after both
    // is answered with its first button (Yes).
    QTimer::singleShot(0, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        QTimer::singleShot(0, [] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                open->close();
                QTimer::singleShot(0, [] {
                    if (auto* still = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                        still->button(QMessageBox::Yes)->click();
                });
            }
        });
    });
    QtOperatorDialogs dialogs;
    EXPECT_EQ(dialogs.message(QStringLiteral("Do you want to save this video capture?"), {},
                              OperatorDialogs::Icon::None, GetParam().buttons, std::nullopt),
              GetParam().answer);
    QTest::qWait(20); // the steps not needed run now, with no box open
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ClosingABox,
    ::testing::Values(ClosingCase{"YesNoNeedsAnAnswer", OperatorDialogs::Buttons::YesNo, OperatorDialogs::Answer::Yes},
                      ClosingCase{"YesNoCancelIsCancelled", OperatorDialogs::Buttons::YesNoCancel,
                                  OperatorDialogs::Answer::Cancel}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
