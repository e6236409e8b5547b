#include "common/WindowGeometry.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace window_geometry_test {

using namespace common;

namespace
{

std::string fixture(const std::string &name)
{
    return std::string(KV_TEST_DATA_DIR) + "/" + name;
}

WindowGeometry at(int32_t x, int32_t y, int32_t w, int32_t h)
{
    WindowGeometry g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    return g;
}

} // namespace

// A place off the screen goes to the fall-back place; a size larger than the screen (the
// fall-back's own too) leaves the place unset, as never stored, so that no window opens
// larger than the screen.
TEST(WindowChecks, ReadCheckOnScreensOfSeveralSizes)
{
    enum Result { Kept, FallBack, Unset };
    struct Case {
        ScreenRect screen;
        WindowGeometry in;
        Result result;
    };
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, at(2000, 10, 100, 100), FallBack },
        { { 0, 0, 1920, 1080 }, at(1920, 10, 100, 100), FallBack }, // x not less than the width
        { { 0, 0, 1920, 1080 }, at(1919, 1079, 100, 100), Kept },
        { { 0, 0, 1920, 1080 }, at(10, 1080, 100, 100), FallBack },
        { { 0, 0, 1920, 1080 }, at(-300, 10, 200, 100), FallBack }, // x + width = -100
        { { 0, 0, 1920, 1080 }, at(-100, 10, 300, 100), Kept },
        { { 0, 0, 1920, 1080 }, at(-100, 10, 101, 100), Kept }, // x + width = 1
        { { 0, 0, 1920, 1080 }, at(-100, 10, 100, 100), FallBack }, // x + width = 0
        { { 0, 0, 1920, 1080 }, at(10, -1, 100, 100), FallBack },
        { { 0, 0, 1024, 768 }, at(1000, 700, 800, 600), Kept },
        { { 0, 0, 1024, 768 }, at(1300, 700, 800, 600), FallBack },
        { { 0, 0, 1024, 768 }, at(0, 0, 0, 0), FallBack }, // never stored, no defaults
        { { 0, 0, 800, 600 }, at(0, 0, 0, 0), Unset },     // the fall-back is larger than this screen
        { { 0, 0, 3840, 2160 }, at(2000, 1500, 1000, 700), Kept },
        // Sizes larger than the screen, or negative: the place is unset.
        { { 0, 0, 1920, 1080 }, at(100, 100, 100000, 100000), Unset },
        { { 0, 0, 1920, 1080 }, at(100, 100, 1920, 1080), Kept },
        { { 0, 0, 1920, 1080 }, at(100, 100, 1921, 500), Unset },
        { { 0, 0, 1920, 1080 }, at(100, 100, 500, 1081), Unset },
        { { 0, 0, 1920, 1080 }, at(500, 100, -100, 300), Unset },
        { { 0, 0, 1920, 1080 }, at(100, 100, 300, -1), Unset },
        // Numbers from a file may be anything: the sums must not overflow.
        { { 0, 0, 1920, 1080 }, at(INT32_MIN, 0, INT32_MIN, 10), FallBack },
        { { 0, 0, 1920, 1080 }, at(100, 100, INT32_MAX, INT32_MAX), Unset },
        // A screen area that does not start at 0 (a panel on the left or at the top).
        { { 60, 30, 1860, 1050 }, at(40, 100, 300, 300), Kept },
        { { 60, 30, 1860, 1050 }, at(100, 20, 300, 300), FallBack },
        { { 60, 30, 1860, 1050 }, at(1919, 1079, 300, 300), Kept },
        { { 60, 30, 1860, 1050 }, at(1920, 100, 300, 300), FallBack },
    };
    for (const Case &c : cases) {
        WindowGeometry g = c.in;
        EXPECT_EQ(checkWindowOnRead(g, c.screen), c.result != Kept)
            << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height << " on " << c.screen.width;
        const WindowGeometry want = c.result == Kept       ? c.in
                                    : c.result == FallBack ? at(20, 50, 1000, 700)
                                                           : at(0, 0, 0, 0);
        EXPECT_EQ(std::vector<int32_t>({g.x, g.y, g.width, g.height}),
                  std::vector<int32_t>({want.x, want.y, want.width, want.height}))
            << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height << " on " << c.screen.width;
    }
}

TEST(WindowChecks, WriteClampOnScreensOfSeveralSizes)
{
    struct Case {
        ScreenRect screen;
        WindowGeometry in;
        int32_t x, y;
    };
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, at(100, 1100, 300, 200), 100, 1070 },
        { { 0, 0, 1920, 1080 }, at(2500, 1100, 300, 200), 1910, 1070 },
        { { 0, 0, 1920, 1080 }, at(1920, 1080, 300, 200), 1920, 1080 }, // not greater: unchanged
        { { 0, 0, 1920, 1080 }, at(-50, -20, 300, 200), -50, -20 }, // the writer pulls back only right and down
        { { 0, 0, 1024, 768 }, at(1025, 769, 300, 200), 1014, 758 },
        { { 0, 0, 1920, 1080 }, at(INT32_MAX, INT32_MAX, 1, 1), 1910, 1070 },
    };
    for (const Case &c : cases) {
        WindowGeometry g = c.in;
        clampWindowOnWrite(g, c.screen);
        EXPECT_EQ(g.x, c.x) << c.in.x;
        EXPECT_EQ(g.y, c.y) << c.in.y;
        EXPECT_EQ(g.width, c.in.width);
        EXPECT_EQ(g.height, c.in.height);
    }
}

TEST(WindowGeometryTable, NumbersOutsideTheTableHaveNoEntry)
{
    WindowGeometryTable t;
    EXPECT_NE(t.entry(0), nullptr);
    EXPECT_NE(t.entry(50), nullptr);
    EXPECT_EQ(t.entry(51), nullptr);
    EXPECT_EQ(t.entry(-1), nullptr);
}

TEST(DefaultPositions, LineForms)
{
    struct Case {
        const char *line;
        int32_t x, y, w, h;
    };
    const Case cases[] = {
        { "20;50;640;480;", 20, 50, 640, 480 },
        { "20;50;640;480", 20, 50, 640, 0 }, // no final ";": height 0
        { "", 0, 0, 0, 0 },
        { "20;50", 20, 0, 0, 0 }, // the missing fields stay 0, not read again from the start
        { "-5; 7;abc;12x;", -5, 7, 0, 12 },
        { "99999999999;1;2;3;", INT32_MAX, 1, 2, 3 },
        { "1;2;3;4;5;6;", 1, 2, 3, 4 },
    };
    for (const Case &c : cases) {
        WindowGeometry g;
        g.defaultX = g.defaultY = g.defaultWidth = g.defaultHeight = 77;
        parseDefaultPositionLine(c.line, g);
        EXPECT_EQ(g.defaultX, c.x) << c.line;
        EXPECT_EQ(g.defaultY, c.y) << c.line;
        EXPECT_EQ(g.defaultWidth, c.w) << c.line;
        EXPECT_EQ(g.defaultHeight, c.h) << c.line;
    }
}

TEST(DefaultPositions, FileLinesStayAlignedWithWindowNumbers)
{
    WindowGeometryTable t;
    t.entry(4)->defaultX = 99;
    DefaultPositionsResult r = LoadDefaultWindowPositions(t, fixture("KALVORA_Default_V3.pref"));
    ASSERT_TRUE(r.found);
    EXPECT_TRUE(r.missingFile.empty());
    EXPECT_EQ(t.entry(0)->defaultX, 20);
    EXPECT_EQ(t.entry(0)->defaultHeight, 480);
    EXPECT_EQ(t.entry(1)->defaultX, 0); // the empty line
    EXPECT_EQ(t.entry(2)->defaultX, 100);
    EXPECT_EQ(t.entry(2)->defaultWidth, 800);
    EXPECT_EQ(t.entry(2)->defaultHeight, 0);
    EXPECT_EQ(t.entry(3)->defaultX, -5);
    EXPECT_EQ(t.entry(3)->defaultY, 7);
    EXPECT_EQ(t.entry(4)->defaultX, 99); // beyond the file: untouched
    // Only the default fields are filled.
    EXPECT_EQ(t.entry(0)->x, 0);
}

TEST(DefaultPositions, MissingFileIsReportedAndDefaultsStay)
{
    WindowGeometryTable t;
    t.entry(0)->defaultWidth = 640;
    DefaultPositionsResult r = LoadDefaultWindowPositions(t, "/nonexistent-kv/KALVORA_Default_V3.pref");
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.missingFile, "KALVORA_Default_V3.pref");
    EXPECT_EQ(t.entry(0)->defaultWidth, 640);
}

TEST(DefaultPositions, LinesBeyondTheTableAreIgnored)
{
    const kvtest::TempFolder dir("kv_defaults");
    const auto path = dir.path() / "kv_defaults_long.pref";
    {
        std::ofstream out(path, std::ios::binary);
        for (int n = 0; n < 60; ++n)
            out << n << ";" << n + 1 << ";300;200;\r\n";
    }
    WindowGeometryTable t;
    CollectingLog log;
    ASSERT_TRUE(LoadDefaultWindowPositions(t, path.string(), log).found);
    EXPECT_EQ(t.entry(50)->defaultX, 50);
    EXPECT_EQ(t.entry(50)->defaultY, 51);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(WindowHandles, LookupFollowsTheKnownWindowsAndNeverFallsBackToTheMainWindow)
{
    WindowHandles h;
    h.set(0, 1000);
    h.set(8, 1008);
    h.set(6, 1008); // the same handle twice: window 8 is searched before 6
    h.set(24, 1024);
    h.set(20, 1020);
    EXPECT_EQ(WindowNumberOfHandle(h, 1000), 0);
    EXPECT_EQ(WindowNumberOfHandle(h, 1008), 8);
    EXPECT_EQ(WindowNumberOfHandle(h, 1024), 24);
    EXPECT_EQ(WindowNumberOfHandle(h, 1020), -1); // window 20 is not remembered by handle
    EXPECT_EQ(WindowNumberOfHandle(h, 4242), -1);
    EXPECT_EQ(WindowNumberOfHandle(h, 0), -1); // closed windows hold 0
    h.clear(0);
    EXPECT_FALSE(h.isOpen(0));
    EXPECT_EQ(WindowNumberOfHandle(h, 1000), -1);
    h.set(66, 5); // outside the table: ignored
    EXPECT_EQ(h.handle(66), 0u);
}

} // namespace window_geometry_test
