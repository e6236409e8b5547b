/*
 * Paints the whole layout into one in-memory image and repaints single sections of it on request.
 * The constructor fixes the drawing rules, create makes the image, and redraw then rebuilds the
 * lookup tables, takes a bus snapshot and paints everything. The painting goes through m_drawing,
 * which works on the surface, snapshot and layout it was given. Until create has succeeded, redraw
 * and showSectionOccupancy return false.
 */
#include "SheetDrawing.h"

#include "FigurePainter.h"
#include "diagram/ui/DiagramPainter.h"
#include "trackdraw/SectionMarkers.h"

namespace trackdraw {

SheetDrawing::SheetDrawing(diagram::Layout &layout)
    : m_layout(layout), m_drawing(layout, m_surface, m_bus, m_metrics)
{
    m_drawing.setFreeGraphicDrawer(drawFreeGraphicInEditor);
    m_drawing.setWholeTurnoutFigures(true);
    m_drawing.setUnusableTurntablesDrawn(true); // one without an address is shown to be given one
    m_drawing.setBlockColourRule(sectionColours);
    // Block numbers start at 1 and index the array directly.
    m_drawing.setBlockSecondLine([this](int block) {
        return QString::fromStdString(sectionAddressLine(m_layout.blocks[size_t(block)]));
    });
    m_drawing.setFixedSignalAspect(diagram::SignalAspectPreview); // every lamp lit
    m_drawing.setBackgroundDrawer([this](QPainter &p) {
        if (m_gridDots)
            DrawGridDots(p, m_surface.width(), m_surface.height());
    });
}

bool SheetDrawing::create(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style)
{
    m_pages.BuildPageFormatTable(screenWidth, screenHeight, kSheetPageFormat);
    const diagram::PageFormat &format = m_pages.current();
    // Leaving here keeps the former style and image, though the format table has already been
    // rebuilt.
    if (format.width <= 0 || format.height <= 0)
        return false;
    m_drawing.setStyle(style);
    return m_surface.create(format.width, format.height,
                            diagram::ui::colourRef(style.colour(diagram::ui::Hintergrund)), QImage::Format_RGB16);
}

bool SheetDrawing::redraw()
{
    if (m_surface.width() == 0)
        return false;
    m_surface.deferred().clear();
    // Without a reader the former snapshot stays in use.
    if (m_busImage)
        m_bus.take(*m_busImage);
    // The grid is built with the current button size, so after a style change it is out of step
    // until the next redraw.
    m_grid.BuildHitGrid(m_layout, m_surface.width(), m_surface.height(), m_drawing.style().buttonSize);
    m_drawing.setHitGrid(&m_grid);
    m_cellMap.RebuildBlockCellMap(m_layout);
    // Turnouts and buttons as the bus image shows them; the sections follow the colour rule
    // and every signal shows all its lamps.
    const diagram::ui::DiagramStyle &style = m_drawing.style();
    diagram::TakeShownStatesFromBus(m_layout, m_bus, {style.rmAus, style.drehen, false, false});
    // Comes after the snapshot and before the painting, so that the colour rule sees blocks
    // already brought up to date.
    advanceSectionMemories(m_layout, m_bus);
    m_drawing.ClearAndRedrawDiagram();
    return true;
}

void SheetDrawing::drawBlock(int block, int32_t colour)
{
    // As 0 stands for the state colour, black cannot be asked for as a highlight.
    m_drawing.DrawBlock(block, colour != 0 ? colour : m_drawing.blockStateColour(block), 1);
}

bool SheetDrawing::showSectionOccupancy(int block)
{
    if (block < 1 || block > diagram::BlockCount || m_surface.width() == 0)
        return false;
    if (m_busImage)
        m_bus.take(*m_busImage);
    diagram::Block &b = m_layout.blocks[size_t(block)];
    const bool occupied = diagram::blockOccupied(b, m_bus);
    advanceSectionMemory(b, occupied);
    // The rule may give several colours; each is drawn in turn over the same section.
    for (int colour : sectionColours(b, occupied))
        m_drawing.DrawBlock(block, m_drawing.style().colour(colour), 1);
    return true;
}

} // namespace trackdraw
