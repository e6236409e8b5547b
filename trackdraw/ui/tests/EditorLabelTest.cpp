// The texts on the editor's 16-bit sheet against the same diagram drawn as the desk draws
// it, on a 32-bit surface.
#include "EditorFixture.h"

#include "diagram/HitGrid.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramPainter.h"
#include "trackdraw/SectionColours.h"

#include <algorithm>
#include <iterator>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using Labels = Editor;

// The points of the image in the given colour, as it stands in a 16-bit image.
std::set<std::pair<int, int>> pointsIn(const QImage &image, int32_t colour)
{
    // A 16-bit image keeps 5 or 6 bits per channel, so the ink is passed through one such pixel to
    // learn its rounded value. A red of 200 is kept as 25 and reads back as 206.
    QImage one(1, 1, QImage::Format_RGB16);
    one.fill(diagram::ui::colourRef(colour));
    const QRgb wanted = one.pixel(0, 0);
    const QImage rgb = image.convertToFormat(QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32);
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) == wanted)
                points.insert({x, y});
    // The set is sorted by x, then y, the order std::set_symmetric_difference needs.
    return points;
}

} // namespace

TEST_F(Labels, SectionLabelsOnTheSheetLookAsOnTheDesk)
{
    EditorController &e = start();
    diagram::Layout &layout = e.document().layout();
    const diagram::ui::DiagramStyle &style = e.window()->style();
    const QImage sheet = e.window()->surface().snapshot();

    diagram::ui::DiagramSurface desk;
    ASSERT_TRUE(desk.create(sheet.width(), sheet.height(), diagram::ui::colourRef(style.colour(diagram::ui::Hintergrund))));
    SnapshotBusValues noBus;
    diagram::ui::QtTextMetrics metrics;
    diagram::ui::DiagramDrawing drawing(layout, desk, noBus, metrics);
    drawing.setStyle(style);
    diagram::HitGrid grid;
    // Built with the sheet's size and button size before the redraw, so both drawings start from
    // the same measures.
    grid.BuildHitGrid(layout, sheet.width(), sheet.height(), style.buttonSize);
    drawing.setHitGrid(&grid);
    drawing.ClearAndRedrawDiagram();

    const int32_t ink = style.colour(diagram::ui::BezSchrift);
    const auto onDesk = pointsIn(desk.snapshot(), ink);
    // Without this floor, two drawings lacking any ink would agree and the test would pass.
    ASSERT_GT(onDesk.size(), 100u);
    const auto onSheet = pointsIn(sheet, ink);
    std::vector<std::pair<int, int>> apart;
    // Collects the points inked in only one of the drawings, so a label that is missing, extra or
    // shifted by a pixel shows up.
    std::set_symmetric_difference(onSheet.begin(), onSheet.end(), onDesk.begin(), onDesk.end(),
                                  std::back_inserter(apart));
    // The message is built only on failure, when apart has an element, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(apart.empty()) << apart.size() << " points apart, the first at " << apart.front().first << ", "
                               << apart.front().second;
}
