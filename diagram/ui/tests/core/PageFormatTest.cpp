/*
 * Checks how screen size and format number become a surface of equal pages, and how the view
 * scrolls over it. BuildPageFormatTable has to run first, since page count, origins and scroll
 * limits come from it; ScrollToPage and ScrollDiagramByKey then move one scroll position, which
 * the tests read back. The remaining tests cover the page texts and the status bar menus, which
 * need no table.
 */
#include "diagram/PageFormat.h"

#include <gtest/gtest.h>

using namespace diagram;

namespace {

// A page is the screen, but at most 1280 by 1024: 1920 by 1080 with format 7 gives 5 by 5 pages,
// 6400 by 5120. Format 4 at 1024 by 768 gives 4 by 3, so 12 pages.
TEST(PageFormat, SizesFromTheScreen)
{
    struct Case {
        int screenW, screenH, format;
        int width, height, pages;
    } cases[] = {
        {1920, 1080, 7, 6400, 5120, 25},
        {1920, 1080, 1, 2560, 2048, 4},
        {800, 600, 7, 4000, 3000, 25},
        {1024, 768, 4, 4096, 2304, 12},
        {1280, 1024, 6, 6400, 4096, 20},
    };
    for (const Case &c : cases) {
        PageFormatTable t;
        t.BuildPageFormatTable(c.screenW, c.screenH, c.format);
        EXPECT_EQ(t.current().width, c.width);
        EXPECT_EQ(t.current().height, c.height);
        EXPECT_EQ(t.PageCount(), c.pages);
    }
}

TEST(PageFormat, PageOriginsRowByRow)
{
    PageFormatTable t;
    t.BuildPageFormatTable(1920, 1080, 7);
    ASSERT_EQ(t.pageOrigins().size(), 25u);
    // Origins are indexed from 0, while ScrollToPage counts from 1. Five pages fill a row, so
    // index 5 starts the second one.
    EXPECT_EQ(t.pageOrigins()[1].x, 1280);
    EXPECT_EQ(t.pageOrigins()[1].y, 0);
    EXPECT_EQ(t.pageOrigins()[5].x, 0);
    EXPECT_EQ(t.pageOrigins()[5].y, 1024);
    EXPECT_EQ(t.pageOrigins()[24].x, 4 * 1280);
    EXPECT_EQ(t.pageOrigins()[24].y, 4 * 1024);
    // One page short of the surface: 6400 - 1280 = 5120.
    EXPECT_EQ(t.scrollLimitX(), 4 * 1280);
    EXPECT_EQ(t.scrollLimitY(), 4 * 1024);
}

TEST(PageFormat, ScrollToPageIgnoresPagesOutsideTheFormat)
{
    PageFormatTable t;
    t.BuildPageFormatTable(1280, 1024, 2);
    // Format 2 has 3 by 2 pages, so page 5 is the middle of the second row and 7 is the first
    // number too high.
    ASSERT_TRUE(t.ScrollToPage(5));
    EXPECT_EQ(t.scrollX(), 1280);
    EXPECT_EQ(t.scrollY(), 1024);
    for (int page : {0, -1, 7, 25}) {
        EXPECT_FALSE(t.ScrollToPage(page)) << page;
        EXPECT_EQ(t.scrollX(), 1280);
        EXPECT_EQ(t.scrollY(), 1024);
    }
}

TEST(PageFormat, ArrowKeysStopAtTheEdges)
{
    PageFormatTable t;
    t.BuildPageFormatTable(1000, 800, 1);
    // The result says that the key was an arrow key, not that the view moved: it is already at 0.
    EXPECT_TRUE(t.ScrollDiagramByKey(KeyLeft, 5));
    EXPECT_TRUE(t.ScrollDiagramByKey(KeyUp, 20));
    EXPECT_EQ(t.scrollX(), 0);
    EXPECT_EQ(t.scrollY(), 0);
    t.ScrollToPage(4);
    t.ScrollDiagramByKey(KeyRight, 20);
    t.ScrollDiagramByKey(KeyDown, 5);
    EXPECT_EQ(t.scrollX(), 1000);
    EXPECT_EQ(t.scrollY(), 800);
    t.ScrollDiagramByKey(KeyLeft, 20);
    EXPECT_EQ(t.scrollX(), 980);
    EXPECT_FALSE(t.ScrollDiagramByKey(65, 5));
    EXPECT_EQ(t.scrollX(), 980);
}

TEST(PageFormat, StatusAndMenuTexts)
{
    EXPECT_EQ(pageStatusText("Seite", 3, "von", 25), "Seite 3 von 25");
    EXPECT_EQ(pageMenuText("Seite", 3), "Seite 03");
    EXPECT_EQ(pageMenuText("Seite", 25), "Seite 25");
}

} // namespace

TEST(PageFormat, StatusBarMenus)
{
    // Each text carries its own number, so the checks show which texts were joined.
    auto text = [](int n) { return "T" + std::to_string(n); };
    const std::vector<StatusMenu> running = BuildStatusBarMenus(text, 4, true, "stellwerk", 6666);
    ASSERT_EQ(running.size(), 5u);
    EXPECT_EQ(running[0].menu, 366);
    ASSERT_EQ(running[0].items.size(), 4u);
    // Page items are 366 plus the page number: page 4 gives 370, page 25 gives 391.
    EXPECT_EQ(running[0].items[0].item, 367);
    EXPECT_EQ(running[0].items[0].text, "T29 01");
    EXPECT_EQ(running[0].items[3].item, 370);
    EXPECT_EQ(running[1].menu, 393);
    ASSERT_EQ(running[1].items.size(), 1u);
    EXPECT_EQ(running[1].items[0].item, 394);
    EXPECT_EQ(running[1].items[0].text, "T560stellwerkT5616666");
    EXPECT_EQ(running[2].menu, 397);
    ASSERT_EQ(running[2].items.size(), 5u);
    EXPECT_EQ(running[2].items[0].item, 398);
    EXPECT_EQ(running[2].items[0].text, "T566");
    EXPECT_EQ(running[2].items[4].item, 402);
    EXPECT_EQ(running[2].items[4].text, "T570");
    EXPECT_EQ(running[3].menu, 395);
    EXPECT_EQ(running[3].items[0].item, 396);
    EXPECT_EQ(running[3].items[0].text, "T571");
    EXPECT_EQ(running[4].menu, 404);
    EXPECT_EQ(running[4].items[0].item, 405);
    EXPECT_EQ(running[4].items[0].text, "T572");

    const std::vector<StatusMenu> stopped = BuildStatusBarMenus(text, 25, false, "stellwerk", 6666);
    EXPECT_EQ(stopped[0].items.size(), 25u);
    EXPECT_EQ(stopped[0].items[24].item, 391);
    EXPECT_EQ(stopped[0].items[24].text, "T29 25");
    EXPECT_EQ(stopped[1].items[0].text, "T562");
}
