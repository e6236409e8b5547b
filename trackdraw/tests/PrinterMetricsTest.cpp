#include "trackdraw/PrinterMetrics.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// A4 at 600 dots per inch with a 5 mm margin all round.
PrinterDevice a4At600()
{
    PrinterDevice d;
    d.pageWidthDots = 4961;
    d.pageHeightDots = 7016;
    d.offsetXDots = 118;
    d.offsetYDots = 118;
    d.printableWidthDots = 4724;
    d.printableHeightDots = 6780;
    d.printableWidthMm = 200.0;
    d.printableHeightMm = 287.0;
    return d;
}

} // namespace

TEST(PrinterMetrics, EverythingIsZeroBeforeTheFirstPrintout)
{
    PrinterMetrics m;
    EXPECT_EQ(m.ScaleFontSize(9), 0);
    EXPECT_EQ(m.PrintScaleX(10), 0);
}

TEST(PrinterMetrics, FontSizeAndMillimetresScaleByTheDotsPerMillimetre)
{
    PrinterMetrics m;
    m.fill(a4At600());
    EXPECT_NEAR(m.dotsPerMmX, 23.62, 0.01);
    EXPECT_EQ(m.ScaleFontSize(9), 56);
    EXPECT_EQ(m.PrintScaleX(10), 236);
    EXPECT_EQ(m.PrintScaleY(10), 236);
    EXPECT_NEAR(m.leftMarginMm, 5.0, 0.01);
    EXPECT_NEAR(m.rightMarginMm, (4961 - 4724 - 118) / m.dotsPerMmX, 0.01);
}

TEST(PrinterMetrics, BothPageScalesUseThePrintableWidth)
{
    EXPECT_EQ(ScalePrinterX(21, 4724), 4724);
    EXPECT_EQ(ScalePrinterY(29.7, 4724), 4724); // the width on purpose, not the height
    // Halves go to the even neighbour.
    EXPECT_EQ(ScalePrinterX(0.5, 21), 0);
    EXPECT_EQ(ScalePrinterX(1.5, 21), 2);
}
