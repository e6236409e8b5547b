#pragma once

#include "trackdraw/BlockCellMap.h"
#include "trackdraw/SectionColours.h"

#include "diagram/HitGrid.h"
#include "diagram/Layout.h"
#include "diagram/PageFormat.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramSurface.h"

#include <cstdint>

namespace trackdraw {

// The editor always draws on the largest zoom layout: five by five screens.
constexpr int kSheetPageFormat = 7;

// The editor's drawing sheet without its window: the whole diagram drawn into one 16-bit
// image by the desk's drawing routines, with the editor's own choices (grid dots, whole
// turnout figures, every signal lamp lit, the detector's address under a section's name,
// the free graphics with their anchor marks and the sections' occupancy memory).
class SheetDrawing {
public:
    explicit SheetDrawing(diagram::Layout &layout);
    SheetDrawing(const SheetDrawing &) = delete;
    SheetDrawing &operator=(const SheetDrawing &) = delete;

    // Makes the sheet for the screen size; false (nothing made) when the size is 0 or the
    // image cannot be had.
    bool create(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style);
    // Fills the sheet with the background and draws every element anew, the track sections
    // in the colours of a new snapshot of the bus image; the hit grid and the block cell
    // map are built anew first. False when there is no sheet.
    bool redraw();
    // One track section drawn highlighted (colour 255) or, with 0, in its normal colours.
    void drawBlock(int block, int32_t colour);
    // Redraws one section in the colours its detector bit gives in a fresh snapshot; false
    // when there is no such section or no sheet.
    bool showSectionOccupancy(int block);

    // Where the section colours come from (nothing: no section is occupied).
    void setBusImage(const BusImageReader *reader) { m_busImage = reader; }
    void setStyle(const diagram::ui::DiagramStyle &style) { m_drawing.setStyle(style); }
    void setGridDots(bool on) { m_gridDots = on; }
    bool gridDots() const { return m_gridDots; }

    diagram::ui::DiagramSurface &surface() { return m_surface; }
    diagram::PageFormatTable &pages() { return m_pages; }
    const diagram::PageFormatTable &pages() const { return m_pages; }
    const diagram::HitGrid &hitGrid() const { return m_grid; }
    const BlockCellMap &blockCellMap() const { return m_cellMap; }
    const diagram::ui::DiagramStyle &style() const { return m_drawing.style(); }

private:
    diagram::Layout &m_layout;
    const BusImageReader *m_busImage = nullptr;
    SnapshotBusValues m_bus;
    diagram::ui::QtTextMetrics m_metrics;
    diagram::ui::DiagramSurface m_surface;
    diagram::PageFormatTable m_pages;
    diagram::HitGrid m_grid;
    BlockCellMap m_cellMap;
    diagram::ui::DiagramDrawing m_drawing;
    bool m_gridDots = true;
};

} // namespace trackdraw
