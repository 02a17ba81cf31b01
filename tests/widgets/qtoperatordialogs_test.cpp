#include "common/qtoperatordialogs.h"
#include "common/filenamepart.h"
#include "support/qtprinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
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

// A name that becomes part of a file name, typed into the real input box:
// a separator is not inserted, a box over it says which characters are not
// allowed, and the operator types on.
TEST(QtOperatorDialogs, AFileNamePartRefusesASeparatorAsItIsTyped)
{
    QString told;
    QTimer::singleShot(0, [&] {
        auto* input = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        auto* box = input->findChild<QLineEdit*>();
        QTest::keyClicks(box, QStringLiteral("Ann/"));
        QTimer::singleShot(50, [&, input, box] {
            if (auto* refusal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = refusal->windowTitle() + QStringLiteral(": ") + refusal->text();
                refusal->button(QMessageBox::Ok)->click();
            }
            QTimer::singleShot(0, [input, box] {
                QTest::keyClicks(box, QStringLiteral(" Lee"));
                input->accept();
            });
        });
    });
    QtOperatorDialogs dialogs;
    EXPECT_EQ(dialogs.inputFileNamePart(QStringLiteral("Name?"), QStringLiteral("Fix the skier's name"), {}),
              QStringLiteral("Ann Lee"));
    EXPECT_EQ(told, QStringLiteral("Input Error: ") + FileNamePieceRefusal(QStringLiteral("/")));
}

} // namespace
