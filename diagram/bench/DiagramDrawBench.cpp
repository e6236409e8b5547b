// Drawing a full-size track diagram on the desk's surface (page format 7 at the
// 1280 x 1024 cap: 6400 x 5120 pixels): 800 blocks with labels and arrows, 800
// turnouts, 800 signals, 511 push buttons, 511 LEDs, text displays and free graphics.
// The full redraw should stay under 16 ms.
#include "FullLayout.h"

#include "diagram/DiagramState.h"
#include "diagram/HitGrid.h"
#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramPainter.h"
#include "diagram/ui/DiagramSurface.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>

using diagram::bench::fullLayout;
using diagram::bench::PatternBus;

using namespace diagram;
using namespace diagram::ui;

namespace {

struct Fixture {
    Fixture()
    {
        pages.BuildPageFormatTable(1920, 1080, DeskPageFormat);
        const PageFormat &format = pages.current();
        layout = fullLayout(format.width, format.height);
        surface.create(format.width, format.height, colourRef(style.colour(Hintergrund)));
        grid = std::make_unique<HitGrid>();
        grid->BuildHitGrid(*layout, format.width, format.height, style.buttonSize);
        drawing = std::make_unique<DiagramDrawing>(*layout, surface, bus, metrics);
        drawing->setHitGrid(grid.get());
    }
    PageFormatTable pages;
    DiagramStyle style;
    std::unique_ptr<Layout> layout;
    PatternBus bus;
    QtTextMetrics metrics;
    DiagramSurface surface;
    std::unique_ptr<HitGrid> grid;
    std::unique_ptr<DiagramDrawing> drawing;
};

// With the state adjustment: occupied blocks are drawn twice (free, then occupied).
void FullRedraw(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.drawing->RedrawDiagram();
    state.counters["surface_px"] = double(f.surface.width()) * f.surface.height();
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

void FullRedrawWithoutStateChange(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.drawing->RedrawDiagramObjects();
}
BENCHMARK(FullRedrawWithoutStateChange)->Unit(benchmark::kMillisecond);

// Filling the whole 6400 x 5120 surface first (after the colours change).
void ClearAndFullRedraw(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.drawing->ClearAndRedrawDiagram();
}
BENCHMARK(ClearAndFullRedraw)->Unit(benchmark::kMillisecond);

void SingleBlockRedraw(benchmark::State &state)
{
    Fixture f;
    f.drawing->RedrawDiagramObjects();
    int n = 1;
    for (auto _ : state) {
        f.drawing->DrawBlock(n, f.style.colour(BlockBel), 1);
        n = n % BlockCount + 1;
    }
}
BENCHMARK(SingleBlockRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
