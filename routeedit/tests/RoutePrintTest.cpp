/*
 * The tests lay out a route print for small hand-built layouts and inspect the resulting list of
 * items, not a drawn page. A test fills a Layout with appendToRun and, where conditions matter,
 * setRouteTrigger, passes it through print() and looks items up by their exact text. The wording
 * comes from numbered texts such as "{17}", so an expected string shows which text number was used
 * and where. Positions are compared through the page's own X and Y, so they follow the page size.
 */
#include "routeedit/RouteEditing.h"
#include "routeedit/RoutePrint.h"

#include "common/Log.h"

#include "NumberedTexts.h"

#include <gtest/gtest.h>

using namespace routeedit;
using routeedit::test::numberedTexts;
using diagram::Layout;

namespace {

// Only route and key vary. Element, kind and state are fixed, so each condition prints the same
// "{300}004 {301}" and a test can tell them apart by position alone.
diagram::RouteTrigger condition(int route, int key)
{
    diagram::RouteTrigger t;
    t.route = int16_t(route), t.key = int16_t(key), t.element = 4, t.kind = diagram::KindBlock, t.state = 2;
    return t;
}

// A page 2100 dots wide (X(v) = 100 v, Y(v) = 70.7 v) and tall enough for 64 lines.
constexpr PrintPage kPage{2100, 6000};

// The measuring function counts 10 dots per byte of text, which lets a test work out centred
// positions by hand. The numbered texts are built once and shared by the calls.
std::vector<PrintItem> print(const Layout &layout, int route, const PrintPage &page = kPage)
{
    static const RouteEditTexts texts = numberedTexts();
    return layoutRoutePrint(layout, texts, route, "KALVORA", "/x/PLAN.FS", page,
                            [](int, const std::string &s) { return int(s.size()) * 10; });
}

// Gives the first match as a pointer into items, so the vector must outlive it. Callers therefore
// keep the list in a variable instead of passing a temporary.
const PrintItem *find(const std::vector<PrintItem> &items, const std::string &text)
{
    for (const PrintItem &i : items)
        if (i.kind == PrintItem::Text && i.text == text)
            return &i;
    return nullptr;
}

} // namespace

TEST(RoutePrint, ConditionsStandAtTheirKeysPlaces)
{
    Layout layout;
    appendToRun(layout, 5, kActivationSet, {{5, diagram::KindBlock, 4, ""}});
    for (int key : {1, 6, 16})
        setRouteTrigger(layout, kActivationSet, condition(5, key));
    const auto items = print(layout, 5);
    std::vector<std::pair<int, int>> places;
    for (const PrintItem &i : items)
        if (i.kind == PrintItem::Text && i.text == "{300}004 {301}")
            places.emplace_back(i.x, i.y);
    ASSERT_EQ(places.size(), 3u);
    // The expected x goes through Y() as well: both coordinates of a condition use the vertical
    // scale, so 1.4 is about 99 dots, not the 140 that X() would give.
    EXPECT_EQ(places[0], std::make_pair(kPage.Y(1.4), kPage.Y(3.5)));
    EXPECT_EQ(places[1], std::make_pair(kPage.Y(8.4), kPage.Y(4.1)));
    EXPECT_EQ(places[2], std::make_pair(kPage.Y(22.4), kPage.Y(5.3)));
    const PrintItem *line = find(items, "{17} 005/01");
    ASSERT_TRUE(line);
    // Key 16 is the lowest of the three conditions, at 5.3, and the element lines begin 1.0 below
    // it.
    EXPECT_EQ(line->y, kPage.Y(5.3 + 1.0)) << "below the rule under the last condition";
}

TEST(RoutePrint, HeadHeaderAndLinesWithoutConditions)
{
    Layout layout;
    layout.routes[5].time = 25;
    layout.routes[5].shuntingFlag = 1;
    appendToRun(layout, 5, kActivationSet,
                {{5, diagram::KindBlock, 4, ""}, {5, diagram::KindTurnout, 2, "1"}, {5, diagram::KindPause, 0, ""}});
    const auto items = print(layout, 5);
    const PrintItem *title = find(items, "KALVORA");
    ASSERT_TRUE(title);
    // "KALVORA" has 7 characters, so it measures 70 dots and centring puts it at (2100 - 70) / 2 =
    // 1015.
    EXPECT_EQ(title->x, (2100 - 70) / 2);
    EXPECT_EQ(title->y, kPage.Y(0.8));
    // print() passes PLAN.FS, yet the head is expected to name the diagram file with its .bws
    // ending.
    EXPECT_TRUE(find(items, "{283}/x/PLAN.bws"));
    // The stored time counts tenths: 25 is printed as 2.5.
    const PrintItem *time = find(items, "{285}2.5{286}");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->x, kPage.X(1));
    EXPECT_TRUE(find(items, "{287}")) << "the flag";
    const PrintItem *first = find(items, "{17} 005/01");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->y, kPage.Y(3.3));
    const PrintItem *third = find(items, "{17} 005/03");
    ASSERT_TRUE(third);
    // Lines stand 0.56 apart, so the third is two steps below the first, at 4.42.
    EXPECT_EQ(third->y, kPage.Y(3.3 + 2 * 0.56));
    EXPECT_TRUE(find(items, "{234}"));
    int rules = 0;
    for (const PrintItem &i : items)
        rules += i.kind == PrintItem::Rule;
    EXPECT_EQ(rules, 2) << "only the header's two rules";
}

TEST(RoutePrint, DeactivationStartsANewPageAndKeysMoveUp)
{
    Layout layout;
    appendToRun(layout, 5, kActivationSet, {{5, diagram::KindBlock, 4, ""}});
    appendToRun(layout, 5, kDeactivationSet, {{5, diagram::KindSignal, 1, "0"}});
    setRouteTrigger(layout, kDeactivationSet, condition(5, 1));
    const auto items = print(layout, 5);
    size_t page = 0;
    while (page < items.size() && items[page].kind != PrintItem::NewPage)
        ++page;
    ASSERT_LT(page, items.size());
    const PrintItem *heading = find(items, "{288}");
    ASSERT_TRUE(heading);
    // find() points into items, so the difference is the heading's index; it must come after the
    // page break.
    EXPECT_GT(heading - items.data(), std::ptrdiff_t(page));
    EXPECT_EQ(heading->y, kPage.Y(0.75));
    const PrintItem *key1 = find(items, "{300}004 {301}");
    ASSERT_TRUE(key1);
    EXPECT_EQ(std::make_pair(key1->x, key1->y), std::make_pair(kPage.Y(1.4), kPage.Y(1.8)));
    // Both sets print a line "{17} 005/01". Searching only from the page break on keeps find()
    // from returning the activation line.
    const std::vector<PrintItem> second(items.begin() + std::ptrdiff_t(page), items.end());
    const PrintItem *line = find(second, "{17} 005/01");
    ASSERT_TRUE(line) << "n counts from 1 again";
    EXPECT_EQ(line->y, kPage.Y(1.8 + 1.0)) << "below the rule under the conditions";
    EXPECT_TRUE(find(second, "{236}"));
}

TEST(RoutePrint, FullPageGoesOnWithTheHeaderAndRefusedRoutesPrintNothing)
{
    Layout layout;
    std::vector<diagram::RouteElement> many;
    // Six more elements than a route prints, so that the cut at 64 shows.
    for (int i = 1; i <= 70; ++i)
        many.push_back({7, diagram::KindBlock, i, ""});
    appendToRun(layout, 7, kActivationSet, many);
    const PrintPage small{2100, 1000}; // Y(y + 2.0) > 1000 from y = 12.15 on
    const auto items = print(layout, 7, small);
    int pages = 0, lines = 0;
    for (const PrintItem &i : items) {
        pages += i.kind == PrintItem::NewPage;
        // rfind with start 0 can match only at the beginning, so this counts the texts that start
        // with "{17} ".
        lines += i.kind == PrintItem::Text && i.text.rfind("{17} ", 0) == 0;
    }
    EXPECT_EQ(lines, 64) << "only the first 64 elements";
    EXPECT_GE(pages, 3);
    // Route numbers on either side of the accepted range give an empty list, without even a title
    // or header.
    EXPECT_TRUE(print(layout, 0).empty());
    EXPECT_TRUE(print(layout, 1000).empty());
}
