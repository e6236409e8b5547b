// The demo layout drawn offscreen as the desk draws it at start-up (the shown states taken
// from the bus, then the full redraw), saved as a PNG and probed at known places.
#include "kvtest/HeldFields.h"
#include "DrawingFixtures.h"

#include "common/GeneralPreferences.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "diagram/PageFormat.h"

#include <gtest/gtest.h>

#include <QDir>

namespace diagram::ui::test {
namespace {

class DemoRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ReadResult r = openLayout(KV_DEMO_DIR "/Demo.bws", *layout, common::NullLog::instance());
        ASSERT_TRUE(r.ok()) << r.message;
        common::GeneralPreferences prefs;
        ASSERT_TRUE(common::LoadGeneralPreferences(prefs, KV_DEMO_DIR "/QX_PREF_Alle_V3.pref", {0, 0, 1920, 1080}));
        style = DiagramStyle::fromPreferences(prefs);
        drawing.setStyle(style);
        pages.BuildPageFormatTable(1920, 1080, 1);
        surface.create(pages.current().width, pages.current().height, colourRef(style.colour(Hintergrund)));
        grid = std::make_unique<HitGrid>();
        grid->BuildHitGrid(*layout, pages.current().width, pages.current().height, style.buttonSize);
        drawing.setHitGrid(grid.get());
    }

    void takeShownStates()
    {
        for (int t : TakeShownStatesFromBus(*layout, bus, {style.rmAus, style.drehen, true, true}))
            queries.push_back(t);
    }

    QImage render(const char *name)
    {
        takeShownStates();
        drawing.RedrawDiagram();
        QImage image = surface.snapshot();
        const QString path = QDir(QStringLiteral(KV_RENDER_DIR)).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
        return image;
    }

    std::unique_ptr<Layout> layout = std::make_unique<Layout>();
    FakeBus bus;
    FixedMetrics metrics;
    DiagramSurface surface;
    DiagramDrawing drawing{*layout, surface, bus, metrics};
    DiagramStyle style;
    PageFormatTable pages;
    std::unique_ptr<HitGrid> grid;
    std::vector<int> queries; // turntables to be asked for their position
};

TEST_F(DemoRender, BlocksShowTheirState)
{
    bus.set(1, 10, 0x01);                 // block 1 occupied
    kvtest::held(layout->blocks[2].state) = 2;          // block 2 requested
    const QImage image = render("demo_diagram.png");
    ASSERT_EQ(image.width(), 2560);
    EXPECT_EQ(layout->blocks[1].state, 1) << "a free block found occupied becomes occupied";
    EXPECT_EQ(pixel(image, 400, 500), style.colour(BlockBel));
    EXPECT_EQ(pixel(image, 400, 450), style.colour(BlockAngef));
    EXPECT_EQ(pixel(image, 600, 100), style.colour(BlockFrei));
    EXPECT_EQ(pixel(image, 900, 400), style.colour(BlockFrei));
    EXPECT_EQ(pixel(image, 20, 20), style.colour(Hintergrund));
}

// How many pixels of the colour lie in the box around (x, y).
int countColour(const QImage &image, int x, int y, int dx, int dy1, int dy2, int32_t colour)
{
    int n = 0;
    for (int px = x - dx; px <= x + dx; ++px)
        for (int py = y + dy1; py <= y + dy2; ++py)
            n += pixel(image, px, py) == colour ? 1 : 0;
    return n;
}

TEST_F(DemoRender, RequestedBlockFoundOccupiedBecomesRequestedAndOccupied)
{
    bus.set(1, 10, 0x02);          // block 2 occupied
    kvtest::held(layout->blocks[2].state) = 2;
    const QImage image = render("demo_requested_occupied.png");
    EXPECT_EQ(layout->blocks[2].state, 3);
    EXPECT_EQ(pixel(image, 400, 449), style.colour(BlockBel));
    EXPECT_TRUE(pixel(image, 400, 450) == style.colour(BlockAngef) || pixel(image, 401, 450) == style.colour(BlockAngef))
        << "dots of the request colour along the middle";
}

TEST_F(DemoRender, TurnoutsSettledAndSwitching)
{
    render("demo_turnouts.png");
    // W1: kind 1 at (300, 500); the part holds the cell pixel + 1, drawn one row higher.
    const QImage settled = surface.snapshot();
    EXPECT_GE(countColour(settled, 301, 500, 9, -5, 3, style.colour(Weiche)), 20);
    EXPECT_EQ(countColour(settled, 301, 500, 9, -5, 3, style.colour(WeicheSchalt)), 0);

    drawing.DrawTurnout(1, 1, 0, 1); // switched, no feedback yet
    const QImage switching = surface.snapshot();
    EXPECT_GE(countColour(switching, 301, 500, 9, -5, 3, style.colour(WeicheSchalt)), 20);
    EXPECT_EQ(countColour(switching, 301, 500, 9, -5, 3, style.colour(Weiche)), 0);
}

TEST_F(DemoRender, TurnoutPositionComesFromTheBus)
{
    render("demo_turnout_straight.png");
    EXPECT_EQ(layout->turnouts[1].shownPosition, 0);
    // W1 straight: the straight leg (to the left) in the turnout colour.
    EXPECT_EQ(pixel(surface.snapshot(), 295, 500), style.colour(Weiche));
    bus.set(1, 12, 0x01);
    const QImage diverging = render("demo_turnout_diverging.png");
    EXPECT_EQ(layout->turnouts[1].shownPosition, 1);
    EXPECT_EQ(pixel(diverging, 295, 500), 0) << "the leg not set is black";
}

TEST_F(DemoRender, SignalLampsFollowTheBus)
{
    const int32_t redLit = 0x5555FF, redDark = 0x000078, whiteLit = 0xFFFFFF, whiteDark = 0x484848;
    const int32_t smallYellowLit = 0x00FFFF, smallGreenLit = 0x00FF00, smallGreenDark = 0x005000;
    QImage image = render("demo_signals_stop.png");
    // A1: type 1, lamps downwards from (680, 510): red above white.
    EXPECT_EQ(pixel(image, 680, 510), redLit);
    EXPECT_EQ(pixel(image, 680, 520), whiteDark);
    // B5: distant signal, foot up at (830, 90): both yellow lit, greens dark.
    EXPECT_EQ(pixel(image, 832, 77), smallYellowLit);
    EXPECT_EQ(pixel(image, 827, 80), smallYellowLit);
    EXPECT_EQ(pixel(image, 827, 90), smallGreenDark);
    // Sh: compact symbol, one large red lamp.
    EXPECT_EQ(pixel(image, 690, 160), redLit);

    bus.set(1, 20, 0x01); // A1 bit 1
    bus.set(1, 21, 0x01 | 0x10); // B5 bit 1 (green), Sh bit 5
    image = render("demo_signals_go.png");
    EXPECT_EQ(layout->signals[1].aspect, 1);
    EXPECT_EQ(pixel(image, 680, 510), redDark);
    EXPECT_EQ(pixel(image, 680, 520), whiteLit);
    EXPECT_EQ(pixel(image, 827, 90), smallGreenLit);
    EXPECT_EQ(pixel(image, 832, 87), smallGreenLit);
    EXPECT_EQ(pixel(image, 690, 160), smallYellowLit);
}

TEST_F(DemoRender, FirstRedrawQueriesTheTurntableOnce)
{
    render("demo_turntable.png");
    EXPECT_EQ(queries, std::vector<int>{1});
    EXPECT_EQ(layout->turntables[1].polled, 1);
    render("demo_turntable.png");
    EXPECT_EQ(queries.size(), 1u);
}

TEST_F(DemoRender, ATurntableWithoutAddressIsNotQueried)
{
    // The reader keeps a turntable whose address was out of range with address 0.
    layout->turntables[1].address = 0;
    render("demo_turntable_no_address.png");
    EXPECT_TRUE(queries.empty());
}

// The desk shows no turntable it cannot drive; the editor shows it, to be given an address.
TEST_F(DemoRender, ATurntableWithoutAddressIsNotDrawnOnTheDesk)
{
    const int32_t disc = layout->turntables[1].drawParam1;
    const int x = layout->turntables[1].x, y = layout->turntables[1].y + 33; // inside the disc, below "go"
    auto discShown = [&] {
        drawing.ClearAndRedrawDiagram();
        return pixel(surface.snapshot(), x, y) == disc;
    };
    EXPECT_TRUE(discShown());
    layout->turntables[1].address = 0;
    EXPECT_FALSE(discShown());
    drawing.setUnusableTurntablesDrawn(true);
    EXPECT_TRUE(discShown());
}

// Nor its five position buttons: the desk's picture is the one without them. The editor
// draws them with the turntable.
TEST_F(DemoRender, ATurntableWithoutAUsableAddressDrawsNoPositionButtons)
{
    auto isPositionButton = [](const ButtonPart &p) {
        return p.button >= FirstTurntableButton && p.button < FirstTurntableButton + 5;
    };
    ASSERT_TRUE(std::any_of(layout->buttonParts.begin(), layout->buttonParts.end(), isPositionButton));
    for (const bool editor : {false, true}) {
        drawing.setUnusableTurntablesDrawn(editor);
        for (const int address : {0, 112, 127}) {
            SCOPED_TRACE(std::string(editor ? "editor" : "desk") + ", address " + std::to_string(address));
            layout->turntables[1].address = int8_t(address);
            drawing.ClearAndRedrawDiagram();
            const QImage drawn = surface.snapshot();
            const std::vector<ButtonPart> parts = layout->buttonParts;
            std::erase_if(layout->buttonParts, isPositionButton);
            drawing.ClearAndRedrawDiagram();
            const QImage withoutButtons = surface.snapshot();
            layout->buttonParts = parts;
            EXPECT_EQ(drawn == withoutButtons, !editor);
        }
    }
}

// A track section on a turntable's deck is seen over the deck, in its state's colours, with
// the deck's position box still over it: the bridge across the deck, and a track that starts
// on the deck and leaves it. Their lines off the deck are drawn as before.
TEST_F(DemoRender, TheSectionsOnATurntableDeckAreSeenOverIt)
{
    const Turntable &tt = layout->turntables[1];
    ASSERT_GT(tt.x, 0);
    ASSERT_EQ(tt.boxSize, 40);
    ASSERT_EQ(layout->blocks[700].segmentCount + layout->blocks[701].segmentCount, 0);
    const int x = tt.x, y = tt.y;
    addBlock(*layout, 700, x - 40, y, x + 40, y, 90, 3);   // the bridge, rim to rim
    addBlock(*layout, 701, x, y + 30, x, y + 90, 91, 1);   // leaves the deck downwards
    grid->BuildHitGrid(*layout, pages.current().width, pages.current().height, style.buttonSize);
    auto drawn = [&] {
        takeShownStates();
        drawing.RedrawDiagram();
        return surface.snapshot();
    };
    const int32_t free = style.colour(BlockFrei), occupied = style.colour(BlockBel);
    ASSERT_NE(tt.drawParam1, free);

    QImage image = drawn();
    for (const QPoint at : {QPoint(x - 35, y), QPoint(x - 8, y + 2), QPoint(x + 33, y), QPoint(x, y + 35)})
        EXPECT_EQ(pixel(image, at.x(), at.y()), free) << "on the deck at " << at.x() << "," << at.y();
    EXPECT_EQ(pixel(image, x, y + 60), free) << "off the deck";
    EXPECT_EQ(pixel(image, x - 20, y - 3), 0xD0D0D0) << "the position box stays over the bridge";
    EXPECT_EQ(pixel(image, x - 25, y - 25), tt.drawParam1) << "the rest of the deck";

    // Occupied: the narrower occupied line over the free one, as off a deck.
    bus.set(1, 90, 0x04);
    image = drawn();
    EXPECT_EQ(pixel(image, x - 35, y), occupied);
    EXPECT_EQ(pixel(image, x - 35, y + 3), free);
    EXPECT_EQ(pixel(image, x + 33, y), occupied);
    EXPECT_EQ(pixel(image, x, y + 35), free);
}

// An editor's colour rule may advance a section's state: a full redraw asks it once for each
// section, decks or not.
TEST_F(DemoRender, AFullRedrawAsksTheColourRuleOncePerSection)
{
    const Turntable &tt = layout->turntables[1];
    ASSERT_GT(tt.x, 0);
    addBlock(*layout, 700, tt.x - 40, tt.y, tt.x + 40, tt.y);
    int sections = 0;
    for (const Block &b : layout->blocks)
        sections += b.segmentCount > 0 ? 1 : 0;
    int asked = 0;
    drawing.setBlockColourRule([&](const Block &, bool) {
        ++asked;
        return std::vector<int>{BlockFrei, BlockAngef};
    });
    drawing.RedrawDiagram();
    EXPECT_EQ(asked, sections);
    EXPECT_EQ(pixel(surface.snapshot(), tt.x - 35, tt.y), style.colour(BlockAngef));
}

// The object tables byte for byte, with the texts the drawing reads (names, loco names,
// display texts).
template <typename T>
void appendBytes(std::string &out, const std::vector<T> &table)
{
    out.append(reinterpret_cast<const char *>(table.data()), table.size() * sizeof(T));
}
std::string stateSnapshot(const Layout &l)
{
    std::string out;
    appendBytes(out, l.blocks);
    appendBytes(out, l.turnouts);
    appendBytes(out, l.signals);
    appendBytes(out, l.buttons);
    appendBytes(out, l.leds);
    appendBytes(out, l.crossings);
    appendBytes(out, l.displays);
    appendBytes(out, l.turntables);
    appendBytes(out, l.routes);
    for (const Block &b : l.blocks)
        out += b.shortName + '|' + b.requestLoco + '|' + b.detectedLoco + '|' + b.occupantLoco + '|';
    for (const Turnout &t : l.turnouts)
        out += t.name + '|' + t.requestLoco + '|';
    for (const Signal &s : l.signals)
        out += s.name + '|';
    for (const PushButton &b : l.buttons)
        out += b.name + '|';
    for (const Led &led : l.leds)
        out += led.name + '|';
    for (const TextDisplay &d : l.displays)
        out += d.text1 + '|' + d.text2 + '|';
    return out;
}

TEST_F(DemoRender, DrawingOnlyReadsTheLayout)
{
    // Every object kind of the demo, with bus bytes that differ from the states held: an
    // occupied free block, an occupied requested block, a diverging turnout, signals at go,
    // pressed buttons, lit LEDs, a turntable not yet asked.
    ASSERT_GT(layout->turntables[1].x, 0);
    ASSERT_FALSE(layout->crossingParts.empty());
    ASSERT_FALSE(layout->ledParts.empty());
    ASSERT_FALSE(layout->displayParts.empty());
    ASSERT_FALSE(layout->buttonParts.empty());
    kvtest::held(layout->blocks[2].state) = 2;
    layout->blocks[9].detectedLoco = "BR 80";
    kvtest::held(layout->blocks[9].state) = 1;
    for (int address = 1; address < SxAddresses; ++address)
        bus.set(1, address, 0xFF);
    const std::string before = stateSnapshot(*layout);
    drawing.RedrawDiagram();
    drawing.RedrawDiagramObjects();
    drawing.ClearAndRedrawDiagram();
    for (int n = 1; n <= 10; ++n) {
        drawing.DrawBlock(n, style.colour(BlockBel), 1);
        drawing.DrawTurnout(n, 1, 1, 1);
        drawing.DrawSignal(n, 1);
        drawing.DrawButton(n, 1);
        drawing.DrawLed(n, 1);
        drawing.UpdateLedImage(n);
    }
    drawing.DrawTurntableState(1, 4, 1, 255);
    drawing.DrawTextDisplayAlone(1);
    EXPECT_TRUE(stateSnapshot(*layout) == before) << "a drawing wrote layout state";

    // The snapshot sees what taking the states from the bus writes.
    takeShownStates();
    EXPECT_FALSE(stateSnapshot(*layout) == before);
}

TEST_F(DemoRender, ObjectsRedrawWithoutChangingStates)
{
    bus.set(1, 10, 0x01);
    drawing.RedrawDiagramObjects();
    EXPECT_EQ(layout->blocks[1].state, 0);
    EXPECT_EQ(pixel(surface.snapshot(), 400, 500), style.colour(BlockBel));
}

} // namespace
} // namespace diagram::ui::test
