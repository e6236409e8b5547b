// The diagram view: page scrolling, arrow keys from the position last set and the
// page signal for the status bar.
#include "diagram/ui/DiagramView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <vector>

namespace diagram::ui {
namespace {

class DiagramViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pages.BuildPageFormatTable(1280, 1024, 1); // 2 x 2 pages, 2560 x 2048
        surface.create(pages.current().width, pages.current().height, Qt::gray);
        view = std::make_unique<DiagramView>(surface, pages);
        view->resize(800, 600);
        view->show();
        QObject::connect(view.get(), &DiagramView::pageShown, [this](int page, int count) {
            shown.push_back({page, count});
        });
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(view.get(), &press);
    }
    int x() const { return view->horizontalScrollBar()->value(); }
    int y() const { return view->verticalScrollBar()->value(); }

    DiagramSurface surface;
    PageFormatTable pages;
    std::unique_ptr<DiagramView> view;
    std::vector<std::pair<int, int>> shown;
};

TEST_F(DiagramViewTest, ScrollsToAPageOrigin)
{
    EXPECT_EQ(view->canvas()->size(), QSize(2560, 2048));
    ASSERT_TRUE(view->scrollToPage(4));
    EXPECT_EQ(x(), 1280);
    EXPECT_EQ(y(), 1024);
    ASSERT_TRUE(view->scrollToPage(2));
    EXPECT_EQ(x(), 1280);
    EXPECT_EQ(y(), 0);
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{4, 4}, {2, 4}}));
}

TEST_F(DiagramViewTest, PagesOutsideTheFormatChangeNothing)
{
    ASSERT_TRUE(view->scrollToPage(3));
    shown.clear();
    for (int page : {0, -1, 5, 25})
        EXPECT_FALSE(view->scrollToPage(page)) << page;
    EXPECT_EQ(x(), 0);
    EXPECT_EQ(y(), 1024);
    EXPECT_TRUE(shown.empty());
}

TEST_F(DiagramViewTest, ArrowKeysStepFiveOrTwentyWithCtrl)
{
    key(Qt::Key_Right);
    EXPECT_EQ(x(), 5);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(x(), 25);
    key(Qt::Key_Down);
    EXPECT_EQ(y(), 5);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(y(), 0) << "stops at 0";
    key(Qt::Key_Left, Qt::ControlModifier);
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(x(), 0);
}

TEST_F(DiagramViewTest, ArrowKeysStopAtTheLastPageAndContinueFromThePositionSetHere)
{
    ASSERT_TRUE(view->scrollToPage(4));
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(pages.scrollX(), 1280);
    EXPECT_EQ(pages.scrollY(), 1024);
    // Dragging the scroll bar is not followed: the next key goes on from 1280.
    view->horizontalScrollBar()->setValue(100);
    key(Qt::Key_Left);
    EXPECT_EQ(x(), 1275);
}

} // namespace
} // namespace diagram::ui
