#pragma once

#include <cstdint>

// The printer page of a printout and the scale conversions the printouts place their
// contents with.
namespace trackdraw {

// What the printer device reports.
struct PrinterDevice {
    int32_t pageWidthDots = 0;        // the whole sheet
    int32_t pageHeightDots = 0;
    int32_t offsetXDots = 0;          // where the printable area begins
    int32_t offsetYDots = 0;
    int32_t printableWidthDots = 0;
    int32_t printableHeightDots = 0;
    double printableWidthMm = 0;
    double printableHeightMm = 0;
};

// Zero until the first printout; kept from one printout to the next.
struct PrinterMetrics {
    int32_t pageWidthDots = 0;
    int32_t pageHeightDots = 0;
    float printableWidthMm = 0;
    float printableHeightMm = 0;
    float dotsPerMmX = 0;
    float dotsPerMmY = 0;
    float leftMarginMm = 0;
    float topMarginMm = 0;
    float rightMarginMm = 0;
    float bottomMarginMm = 0;

    void fill(const PrinterDevice &device);

    // Results are rounded to the nearest integer, halves to the even one.
    int ScaleFontSize(int points) const;   // points x dots per mm y / 3.8
    int PrintScaleX(float mm) const;
    int PrintScaleY(float mm) const;
};

// Dots for a length in twenty-firsts of the printable width, and in 29.7ths of it (the
// width again, not the height).
int ScalePrinterX(double x, int32_t printableWidthDots);
int ScalePrinterY(double y, int32_t printableWidthDots);

} // namespace trackdraw
