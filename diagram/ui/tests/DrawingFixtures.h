#pragma once

#include "diagram/DiagramState.h"
#include "diagram/HitGrid.h"
#include "diagram/Layout.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramPainter.h"
#include "diagram/ui/DiagramSurface.h"

#include <QImage>

#include <array>
#include <memory>

// Shared helpers of the drawing tests: a bus image to set bits in, a text metric that
// does not depend on installed fonts, and a drawing on a small surface.
namespace diagram::ui::test {

class FakeBus final : public BusValues {
public:
    int busValue(int line, int address) const override
    {
        if (line < 0 || line >= BusLines || address < 0 || address >= SxAddresses)
            return 0;
        return m_values[size_t(line)][size_t(address)];
    }
    void set(int line, int address, int value) { m_values[size_t(line)][size_t(address)] = value; }

private:
    std::array<std::array<int, SxAddresses>, BusLines> m_values{};
};

// Every character is charWidth pixels wide.
class FixedMetrics final : public TextMetrics {
public:
    explicit FixedMetrics(int charWidth = 5) : m_charWidth(charWidth) {}
    int width(const QFont &, const QString &text) const override { return int(text.size()) * m_charWidth; }

private:
    int m_charWidth;
};

// White as a COLORREF.
constexpr int32_t White = 0xFFFFFF;

// The COLORREF of a pixel (red in the low byte), as the colour settings hold it.
inline int32_t pixel(const QImage &image, int x, int y) { return toColourRef(image.pixelColor(x, y)); }

// A layout, bus, surface and drawing, ready to draw with the default colours.
struct Drawing {
    explicit Drawing(int width = 400, int height = 300)
        : layout(std::make_unique<Layout>()), drawing(*layout, surface, bus, metrics)
    {
        surface.create(width, height, colourRef(drawing.style().colour(Hintergrund)));
    }
    int32_t colour(int index) const { return drawing.style().colour(index); }
    QImage image() { return surface.snapshot(); }

    std::unique_ptr<Layout> layout;
    FakeBus bus;
    FixedMetrics metrics;
    DiagramSurface surface;
    DiagramDrawing drawing;
};

// Adds block n with one straight segment (pixels).
inline void addBlock(Layout &l, int n, int x1, int y1, int x2, int y2, int address = 10, int bit = 1)
{
    Block &b = l.blocks[size_t(n)];
    b.busLine = 1;
    b.address = int8_t(address);
    b.bit = int8_t(bit);
    b.firstSegment = int32_t(l.segments.size());
    b.segmentCount = 1;
    l.segments.push_back({int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)});
}

} // namespace diagram::ui::test
