#include "kvtest/HeldFields.h"
#include "EditorFixture.h"

#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramPainter.h"

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using SectionColourProbe = Editor;

// A bus image the test sets; the editor takes its snapshots from it.
class FakeBusImage final : public BusImageReader {
public:
    BusSnapshot snapshot() const override
    {
        ++taken;
        return image;
    }
    BusSnapshot image;
    mutable int taken = 0;
};

// A colour as the 16-bit sheet holds it.
QColor onSheet(int32_t colour)
{
    QImage one(1, 1, QImage::Format_RGB16);
    one.fill(diagram::ui::colourRef(colour));
    return one.pixelColor(0, 0);
}
} // namespace

TEST_F(SectionColourProbe, SectionsTakeTheirColoursFromTheBusImageSnapshot)
{
    EditorController &e = start();
    auto owned = std::make_unique<FakeBusImage>();
    FakeBusImage &bus = *owned;
    e.setBusImage(std::move(owned));
    diagram::Layout &layout = e.document().layout();
    // A section with a horizontal segment of some length, on line 1, address 20, bit 3.
    int block = 0;
    diagram::BlockSegment segment;
    for (int b = 1; b <= diagram::BlockCount && !block; ++b) {
        const diagram::Block &candidate = layout.blocks[size_t(b)];
        for (int k = 0; k < candidate.segmentCount; ++k) {
            const diagram::BlockSegment &s = layout.segments[size_t(candidate.firstSegment + k)];
            if (s.y1 == s.y2 && std::abs(s.x2 - s.x1) >= 30) {
                block = b;
                segment = s;
                break;
            }
        }
    }
    ASSERT_NE(block, 0);
    diagram::Block &b = layout.blocks[size_t(block)];
    b.busLine = 1;
    b.address = 20;
    b.bit = 3;
    kvtest::held(b.state) = 0;
    const diagram::ui::DiagramStyle &style = e.window()->style();
    const int x = (segment.x1 + segment.x2) / 2, y = segment.y1;
    const int edge = style.dicke / 2; // inside the free border, outside the thinner line
    auto colourAt = [&](int dy) { return e.window()->surface().snapshot().pixelColor(x, y + dy); };

    bus.image.set(1, 20, 0x04); // the detector bit set at state 0
    const int before = bus.taken;
    e.command(CmdRedraw);
    EXPECT_EQ(bus.taken, before + 1) << "one snapshot a redraw";
    EXPECT_EQ(b.state, 2);
    EXPECT_EQ(colourAt(1), onSheet(style.colour(diagram::ui::BlockBel)));
    EXPECT_EQ(colourAt(edge), onSheet(style.colour(diagram::ui::BlockFrei)));
    e.command(CmdRedraw);
    EXPECT_EQ(b.state, 3);
    EXPECT_EQ(colourAt(1), onSheet(style.colour(diagram::ui::BlockBel)));

    bus.image.set(1, 20, 0x00); // the bit clear at state 3: requested colour with its centre line
    e.command(CmdRedraw);
    EXPECT_EQ(b.state, 3);
    EXPECT_EQ(colourAt(1), onSheet(style.colour(diagram::ui::BlockAngef)));
    EXPECT_EQ(colourAt(edge), onSheet(style.colour(diagram::ui::BlockFrei)));
    kvtest::held(b.state) = 2; // and at state 2
    e.command(CmdRedraw);
    EXPECT_EQ(colourAt(1), onSheet(style.colour(diagram::ui::BlockAngef)));

    b.address = 0; // no address: its own colour, whatever the detector says
    bus.image.set(1, 0, 0xFF);
    e.command(CmdRedraw);
    EXPECT_EQ(colourAt(1), onSheet(style.colour(diagram::ui::BlockOAdr)));
    EXPECT_EQ(colourAt(edge - 1), onSheet(style.colour(diagram::ui::BlockOAdr))) << "drawn once, full width";
}
