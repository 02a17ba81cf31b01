// The manual viewer on the shipped manual: its contents list, its pictures
// and the width it reads in. And the program's icon, which every window
// shows.
#include "app/frmmanual.h"
#include "app/stationicon.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class ManualViewer : public ::testing::Test {
protected:
    const QString manualFolder = QStringLiteral(RAMPSCOPE_MANUAL_DIR);
    std::unique_ptr<frmManual> manual
        = std::make_unique<frmManual>(manualFolder + QStringLiteral("/QX05Manual.md"));
    QTextBrowser* viewer = manual->viewer();

    void SetUp() override
    {
        manual->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(manual.get()));
    }

    // The links of the page and where each one stands.
    std::vector<std::pair<QString, int>> links() const
    {
        std::vector<std::pair<QString, int>> found;
        for (QTextBlock b = viewer->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (const QString href = it.fragment().charFormat().anchorHref(); !href.isEmpty())
                    found.emplace_back(href, it.fragment().position());
        return found;
    }

    // A click in the middle of the character at `position`, scrolled into view.
    void clickAt(int position)
    {
        QTextCursor cursor(viewer->document());
        cursor.setPosition(position);
        viewer->setTextCursor(cursor);
        viewer->ensureCursorVisible();
        cursor.setPosition(position + 1);
        const QRect after = viewer->cursorRect(cursor);
        cursor.setPosition(position);
        const QRect before = viewer->cursorRect(cursor);
        const QPoint middle((before.left() + after.left()) / 2, (before.top() + before.bottom()) / 2);
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, middle);
    }
};

// Every entry of the contents list is a link that brings its chapter's
// heading into view: a chapter renamed without its entry fails here.
TEST_F(ManualViewer, EveryContentsEntryLeadsToItsChapter)
{
    int chapters = 0;
    for (const auto& [href, position] : links()) {
        if (!href.startsWith(QLatin1Char('#')))
            continue;
        ++chapters;
        viewer->verticalScrollBar()->setValue(0);
        clickAt(position);
        // The heading the entry names, by the words of the entry.
        QTextCursor entry(viewer->document());
        entry.setPosition(position);
        const QString chapter = entry.block().text(); // the list's numbers are not text
        ASSERT_FALSE(chapter.isEmpty());
        QTextBlock heading = entry.block();
        while (heading.isValid() && !(heading.blockFormat().headingLevel() == 1 && heading.text().endsWith(chapter)))
            heading = heading.next();
        ASSERT_TRUE(heading.isValid()) << href.toStdString();
        const QRect shown = viewer->cursorRect(QTextCursor(heading));
        EXPECT_TRUE(viewer->viewport()->rect().contains(shown)) << href.toStdString();
        EXPECT_GT(viewer->verticalScrollBar()->value(), 0) << href.toStdString();
        // And drawn there: dark letters where the heading is laid out.
        const QImage drawn = viewer->viewport()->grab(shown.adjusted(0, 0, 300, 0)).toImage();
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                dark += qGray(drawn.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(dark, 50) << href.toStdString();
    }
    EXPECT_EQ(chapters, 12);
}

// At the window's width and at a narrow one the manual, with pictures of
// 1366 pixels, reads without sideways scrolling.
TEST_F(ManualViewer, PicturesFitThePageAndNothingScrollsSideways)
{
    for (const int width : {900, 640}) {
        manual->resize(width, 680);
        QTest::qWait(50);
        EXPECT_EQ(viewer->horizontalScrollBar()->maximum(), 0) << width;
    }
}

// A click on a picture shows it at its own size in a window of its own.
TEST_F(ManualViewer, AClickOnAPictureShowsItFullSize)
{
    const auto found = links();
    const auto main = std::find_if(found.begin(), found.end(),
                                   [](const auto& link) { return link.first == QLatin1String("images/main.png"); });
    ASSERT_NE(main, found.end());
    clickAt(main->second);
    auto* window = manual->findChild<QScrollArea*>(QStringLiteral("manualPicture"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QPixmap shown = qobject_cast<QLabel*>(window->widget())->pixmap();
    EXPECT_EQ(shown.size(), QPixmap(manualFolder + QStringLiteral("/images/main.png")).size());
    EXPECT_TRUE(manual->isVisible());

    // It goes with its Close button or Esc, the manual staying open.
    QWidget* pictureWindow = window->window();
    if (auto* close = pictureWindow->findChild<QPushButton*>(QStringLiteral("cmdClosePicture")))
        close->click();
    EXPECT_FALSE(pictureWindow->isVisible());
    clickAt(main->second);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(pictureWindow->isVisible());
    EXPECT_TRUE(manual->isVisible());
}

// The window icon is carried inside the program at every size a desktop
// asks for, so it shows wherever the program is installed.
TEST(StationIcon, CarriesEverySizeInsideTheProgram)
{
    const QIcon icon = StationIcon();
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        EXPECT_EQ(pixmap.size(), QSize(side, side)) << side;
        EXPECT_FALSE(pixmap.toImage().pixelColor(side / 2, side / 2).alpha() == 0) << side;
    }
}

} // namespace
