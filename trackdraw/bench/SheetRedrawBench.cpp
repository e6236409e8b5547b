// The editor's full redraw of a diagram of the largest size next to the desk's, in one run:
// page format 7 at the 1280 x 1024 cap (6400 x 5120 pixels), 800 sections with labels,
// 800 turnouts, 800 signals, 511 push buttons, 511 LEDs, 127 text displays and 100 free
// graphics. Both should stay under 16 ms (one frame).
//   DeskFullRedraw    the desk's RedrawDiagram on its 32-bit surface
//   EditorFullRedraw  the editor's RedrawSheet: background, grid dots, every element, with
//                     the hit grid and block cell map built anew
//   EditorSectionRedraw  one section drawn again after its detector changed
#include "SheetDrawing.h"

#include "FullLayout.h"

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

using namespace diagram;
using namespace diagram::ui;

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// The bus pattern of the desk's benchmark, as the editor's link would hand it over.
class PatternImage final : public trackdraw::BusImageReader {
public:
    trackdraw::BusSnapshot snapshot() const override
    {
        trackdraw::BusSnapshot s;
        diagram::bench::PatternBus bus;
        for (int line = 0; line < trackdraw::kSnapshotLines; ++line)
            for (int address = 0; address < trackdraw::kSnapshotAddresses; ++address)
                s.set(line, address, bus.busValue(line, address));
        return s;
    }
};

std::unique_ptr<Layout> sheetLayout()
{
    PageFormatTable pages;
    pages.BuildPageFormatTable(kScreenWidth, kScreenHeight, DeskPageFormat);
    return diagram::bench::fullLayout(pages.current().width, pages.current().height);
}

void DeskFullRedraw(benchmark::State &state)
{
    PageFormatTable pages;
    pages.BuildPageFormatTable(kScreenWidth, kScreenHeight, DeskPageFormat);
    const PageFormat &format = pages.current();
    auto layout = diagram::bench::fullLayout(format.width, format.height);
    DiagramStyle style;
    diagram::bench::PatternBus bus;
    QtTextMetrics metrics;
    DiagramSurface surface;
    surface.create(format.width, format.height, colourRef(style.colour(Hintergrund)));
    HitGrid grid;
    grid.BuildHitGrid(*layout, format.width, format.height, style.buttonSize);
    DiagramDrawing drawing(*layout, surface, bus, metrics);
    drawing.setHitGrid(&grid);
    for (auto _ : state)
        drawing.RedrawDiagram();
    state.counters["surface_px"] = double(surface.width()) * surface.height();
}
BENCHMARK(DeskFullRedraw)->Unit(benchmark::kMillisecond);

void EditorFullRedraw(benchmark::State &state)
{
    auto layout = sheetLayout();
    PatternImage image;
    trackdraw::SheetDrawing sheet(*layout);
    sheet.setBusImage(&image);
    if (!sheet.create(kScreenWidth, kScreenHeight, DiagramStyle())) {
        state.SkipWithError("no sheet");
        return;
    }
    for (auto _ : state)
        sheet.redraw();
    state.counters["surface_px"] = double(sheet.surface().width()) * sheet.surface().height();
}
BENCHMARK(EditorFullRedraw)->Unit(benchmark::kMillisecond);

void EditorSectionRedraw(benchmark::State &state)
{
    auto layout = sheetLayout();
    PatternImage image;
    trackdraw::SheetDrawing sheet(*layout);
    sheet.setBusImage(&image);
    if (!sheet.create(kScreenWidth, kScreenHeight, DiagramStyle())) {
        state.SkipWithError("no sheet");
        return;
    }
    sheet.redraw();
    int n = 1;
    for (auto _ : state) {
        sheet.showSectionOccupancy(n);
        n = n % BlockCount + 1;
    }
}
BENCHMARK(EditorSectionRedraw)->Unit(benchmark::kMicrosecond);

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
