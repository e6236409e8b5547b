// Font choice: the Windows face names map to metric-compatible faces, and the desk's
// numbered fonts have their sizes and weights.
#include "diagram/ui/DiagramFonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace diagram::ui {
namespace {

TEST(DiagramFonts, WindowsFacesMapToInstalledStandIns)
{
    struct Case {
        const char *windows, *screen;
    } cases[] = {
        {"Arial", "Liberation Sans"},     {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"times new roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"}, {" COURIER NEW ", "Liberation Mono"},
        {"Verdana", "DejaVu Sans"},       {"Liberation Sans", "Liberation Sans"},
        {"Comic Sans MS", "Comic Sans MS"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(screenFontFamily(QString::fromLatin1(c.windows)), QString::fromLatin1(c.screen)) << c.windows;
}

TEST(DiagramFonts, DeskFontTable)
{
    // Sizes are in points. Number 6 is the bold row, with the same face and size as number 2; 33
    // gives the same font as 4.
    struct Case {
        int number;
        const char *family;
        int points;
        bool bold;
    } cases[] = {
        {1, "Liberation Serif", 8, false}, {2, "Liberation Sans", 9, false}, {3, "DejaVu Sans", 6, false},
        {4, "Liberation Sans", 7, false},  {5, "Liberation Sans", 10, false}, {6, "Liberation Sans", 9, true},
        {7, "Liberation Mono", 10, false}, {25, "Liberation Sans", 14, false}, {33, "Liberation Sans", 7, false},
    };
    for (const Case &c : cases) {
        const QFont f = deskFont(c.number);
        EXPECT_EQ(f.family(), QString::fromLatin1(c.family)) << c.number;
        EXPECT_EQ(f.pointSize(), c.points) << c.number;
        EXPECT_EQ(f.bold(), c.bold) << c.number;
    }
}

TEST(DiagramFonts, LiberationFacesAreWhatTheScreenGets)
{
    // One number for each Liberation face: serif, sans and mono. QFont::family() only repeats the
    // name asked for, while QFontInfo tells which font the system really supplies, so this fails
    // where the faces are not installed.
    for (int number : {1, 4, 7}) {
        const QFont f = deskFont(number);
        EXPECT_EQ(QFontInfo(f).family(), f.family()) << "install fonts-liberation; font " << number;
    }
}

TEST(DiagramFonts, FreeTextFontStyleAndSize)
{
    // All four style bits are set at once, so the test shows that each style is reachable but not
    // which bit selects it. The size is rounded: 13.6 becomes 14.
    const QFont f = freeTextFont(QStringLiteral("Times New Roman"), 13.6f, 0x100 | 0x200 | 4 | 8);
    EXPECT_EQ(f.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(f.pointSize(), 14);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_TRUE(f.strikeOut());
    // 0.2 would round to 0, which Qt does not accept as a point size, so at least 1 must come out.
    const QFont plain = freeTextFont(QStringLiteral("Arial"), 0.2f, 0);
    EXPECT_GE(plain.pointSize(), 1);
    EXPECT_FALSE(plain.bold() || plain.italic() || plain.underline() || plain.strikeOut());
}

TEST(DiagramFonts, QtMetricsMeasureWithTheFont)
{
    // Apart from the empty text, widths are only compared with each other, because the pixel
    // counts depend on the fonts and the resolution of the machine.
    const QtTextMetrics metrics;
    const QFont f = deskFont(4);
    EXPECT_EQ(metrics.width(f, QString()), 0);
    EXPECT_GT(metrics.width(f, QStringLiteral("WWWW")), metrics.width(f, QStringLiteral("W")));
    EXPECT_GT(metrics.width(deskFont(25), QStringLiteral("W")), metrics.width(f, QStringLiteral("W")));
}

} // namespace
} // namespace diagram::ui
