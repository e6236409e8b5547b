/*
 * Converts between millimetres, points and printer dots. fill has to run first, since the
 * PrintScale methods and ScaleFontSize use the resolution it derives from the device.
 */
#include "trackdraw/PrinterMetrics.h"

#include <cmath>

namespace trackdraw {

namespace {
// The default rounding mode rounds halves to the even neighbour.
int rounded(double v)
{
    return static_cast<int>(std::lrint(v));
}
} // namespace

void PrinterMetrics::fill(const PrinterDevice &d)
{
    pageWidthDots = d.pageWidthDots;
    pageHeightDots = d.pageHeightDots;
    printableWidthMm = float(d.printableWidthMm);
    printableHeightMm = float(d.printableHeightMm);
    // A printable size of 0 gives a resolution of 0, and mm then returns 0 instead of dividing by
    // it. Both resolutions must be set before the margins.
    dotsPerMmX = d.printableWidthMm > 0 ? float(d.printableWidthDots / d.printableWidthMm) : 0.0f;
    dotsPerMmY = d.printableHeightMm > 0 ? float(d.printableHeightDots / d.printableHeightMm) : 0.0f;
    auto mm = [](double dots, float perMm) { return perMm > 0 ? float(dots / perMm) : 0.0f; };
    leftMarginMm = mm(d.offsetXDots, dotsPerMmX);
    topMarginMm = mm(d.offsetYDots, dotsPerMmY);
    // What remains after the printable area and left offset: 2480 - 2400 - 30 is 50 dots, or 5 mm
    // at 10 dots per mm.
    rightMarginMm = mm(double(d.pageWidthDots) - d.printableWidthDots - d.offsetXDots, dotsPerMmX);
    bottomMarginMm = mm(double(d.pageHeightDots) - d.printableHeightDots - d.offsetYDots, dotsPerMmY);
}

int PrinterMetrics::ScaleFontSize(int points) const
{
    // 10 points at 7.6 dots per mm give 20.
    return rounded(points * double(dotsPerMmY) / 3.8);
}

int PrinterMetrics::PrintScaleX(float mm) const
{
    const float product = mm * dotsPerMmX;
    return rounded(product);
}

int PrinterMetrics::PrintScaleY(float mm) const
{
    const float product = mm * dotsPerMmY;
    return rounded(product);
}

int ScalePrinterX(double x, int32_t printableWidthDots)
{
    return rounded(x * (printableWidthDots / 21.0));
}

int ScalePrinterY(double y, int32_t printableWidthDots)
{
    return rounded(y * (printableWidthDots / 29.7));
}

} // namespace trackdraw
