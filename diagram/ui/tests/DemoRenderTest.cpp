// The demo layout drawn offscreen as the desk draws it at start-up, saved as a PNG and
// probed at known places.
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
        drawing.setTurntableQuery([this](int line, int address, int value) {
            queries.push_back({line, address, value});
        });
    }

    QImage render(const char *name)
    {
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
    std::vector<std::array<int, 3>> queries;
};

TEST_F(DemoRender, BlocksShowTheirState)
{
    bus.set(1, 10, 0x01);                 // block 1 occupied
    layout->blocks[2].state = 2;          // block 2 requested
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
    layout->blocks[2].state = 2;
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
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0], (std::array<int, 3>{1, 40, 0xF0}));
    EXPECT_EQ(layout->turntables[1].polled, 1);
    drawing.RedrawDiagram();
    EXPECT_EQ(queries.size(), 1u);
}

TEST_F(DemoRender, ATurntableWithoutAddressIsNotQueried)
{
    // The reader keeps a turntable whose address was out of range with address 0.
    layout->turntables[1].address = 0;
    drawing.RedrawDiagram();
    EXPECT_TRUE(queries.empty());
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
