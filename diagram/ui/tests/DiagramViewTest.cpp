// The diagram view: page scrolling and the page signal for the status bar.
#include "DiagramViewFixture.h"

namespace diagram::ui {
namespace {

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

} // namespace
} // namespace diagram::ui
