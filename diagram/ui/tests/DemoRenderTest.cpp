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

} // namespace
} // namespace diagram::ui::test
