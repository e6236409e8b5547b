#pragma once

#include "common/AtomicColours.h"
#include "common/GeneralPreferences.h"
#include "diagram/DiagramState.h"
#include "diagram/HitGrid.h"
#include "diagram/Layout.h"
#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramSurface.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Drawing the layout's objects on the diagram surface: full redraws and single-object
// redraws. A single-object redraw that finds the surface busy is queued on the
// surface's deferred list; DrawOneDeferred draws the first queued entry.
namespace diagram::ui {

enum DiagramColourIndex {
    Hintergrund = 0, BlockFrei = 1, BlockAngef = 2, BlockBel = 3, Weiche = 4, WeicheSchalt = 5, Trenn = 6,
    BlockOAdr = 7, Bezeichner = 8, BezeichnerDRM = 9, BezSchrift = 10,
};

constexpr int32_t TurnoutGrey = 0xC0C0C0;
// Queued redraw of a turntable's position box (value, colour).
constexpr int16_t DeferTurntable = 23;

// The settings the drawing uses.
struct DiagramStyle {
    common::AtomicColours colours;
    int dicke = 7;       // track line width
    int wDicke = 5;      // turnout line width
    int buttonSize = 10;
    int rmAus = 0;
    int drehen = 0;
    int32_t textFarbe = 0;

    DiagramStyle();
    static DiagramStyle fromPreferences(const common::GeneralPreferences &prefs);
    int32_t colour(int index) const { return colours.get(index); }
};

// A loco known to the loco list, for the direction arrows.
struct LocoInfo {
    int sxAddress = 0;
    bool directionFlag = false;
};

class DiagramDrawing {
public:
    DiagramDrawing(Layout &layout, DiagramSurface &surface, const BusValues &bus, const TextMetrics &metrics);

    void setStyle(const DiagramStyle &style) { m_style = style; }
    const DiagramStyle &style() const { return m_style; }
    // One colour anew while the worker may be drawing (the entries are atomic).
    void setColour(int index, int32_t colour) { m_style.colours.set(index, colour); }
    // Separator marks come from the hit grid.
    void setHitGrid(const HitGrid *grid) { m_grid = grid; }
    void setLocoLookup(std::function<std::optional<LocoInfo>(const std::string &)> lookup) { m_locoLookup = std::move(lookup); }
    // The route editor marks every LED drawn off with a cross (DrawRouteLed).
    void setCrossedOffLeds(bool crossed) { m_crossedOffLeds = crossed; }
    // The editor draws free graphics its own way (with their anchor marks); unset, the
    // desk's figures are drawn.
    void setFreeGraphicDrawer(std::function<void(QPainter &, const FreeGraphic &)> draw)
    {
        m_freeGraphicDrawer = std::move(draw);
    }
    // The colours (DiagramColourIndex) a full redraw draws a block in, one after the
    // other, from whether its detector reports it occupied; the editor's rule may advance
    // the block's state (its occupancy memory). Unset, the desk's rule applies.
    void setBlockColourRule(std::function<std::vector<int>(const Block &, bool occupied)> rule)
    {
        m_blockColourRule = std::move(rule);
    }
    // The editor draws each turnout part whole, every leg in the turnout's colour; unset,
    // the leg the turnout is not set to is drawn black as on the desk.
    void setWholeTurnoutFigures(bool whole) { m_wholeTurnoutFigures = whole; }
    // Drawn first in every full redraw, under everything else (the editor's grid dots).
    void setBackgroundDrawer(std::function<void(QPainter &)> draw) { m_backgroundDrawer = std::move(draw); }
    // The second line of a block's two-line labels (the editor shows the detector's bus
    // line, address and bit there). Unset, the loco in the block is shown.
    void setBlockSecondLine(std::function<QString(int)> text) { m_blockSecondLine = std::move(text); }
    // The aspect every signal is drawn with whatever the bus says (the editors' preview 100,
    // the route editor's dark 6); -1, the default, draws the live aspects.
    void setFixedSignalAspect(int aspect) { m_fixedSignalAspect = aspect; }
    // The editor draws every turntable on the sheet, also one without an address to be given
    // one; unset, only a turntable the desk can drive is drawn (turntableUsable).
    void setUnusableTurntablesDrawn(bool drawn) { m_unusableTurntablesDrawn = drawn; }
    // Called after every block drawing (the block request window follows it).
    void setBlockDrawn(std::function<void(int)> callback) { m_blockDrawn = std::move(callback); }

    // Full redraws. They only read the layout: what they show of the bus (occupied blocks
    // advanced, turnout positions, aspects, button states) is taken into the objects by
    // TakeShownStatesFromBus first, by whoever owns the layout. RedrawDiagram draws an
    // occupied or requested block narrower over its free colour and draws the level
    // crossings; RedrawDiagramObjects draws each block in one colour; ClearAndRedrawDiagram
    // fills the surface with the background first.
    void RedrawDiagram();
    void RedrawDiagramObjects();
    void ClearAndRedrawDiagram();

    // Single objects. With the alone flag 0 the calling thread must have the surface
    // open (inside a full redraw); otherwise the routine opens it or queues itself.
    void DrawBlock(int block, int32_t colour, int alone);
    void DrawTurnout(int turnout, int alone, int settled, int live);
    void DrawSignal(int signal, int alone);
    void DrawButton(int button, int alone);
    void DrawLed(int led, int alone);
    void UpdateLedImage(int led);
    void DrawTurntableState(int turntable, int value, int alone, int32_t colour);
    // Redraws every box of a text display with its current text; with frame 0 each box
    // is only filled black.
    void DrawTextDisplayAlone(int display, int frame = 1);
    // A text fitted to a display's 65-pixel field, drawn opaque at (x + 1, y + 1); an
    // empty text draws nothing. Inside a full redraw of the calling thread it draws
    // there, else it opens the surface itself (waiting for the other thread), whatever alone says.
    void DrawFittedText(int alone, int x, int y, const std::string &text, int32_t textColour, int32_t background);
    // The same for a timer text, on the background colour.
    void DrawTimerText(int alone, int x, int y, const std::string &text, int32_t textColour);

    // Takes the first queued redraw and draws it; false when the list was empty.
    bool DrawOneDeferred();

    // The colour a block's state asks for (occupied BlockBel, requested BlockAngef,
    // no address BlockOAdr, else BlockFrei).
    int32_t blockStateColour(int block) const;

private:
    class Handle;
    // A section and the colours a full redraw drew it in, one after the other.
    struct DrawnSection {
        int block;
        std::vector<int32_t> colours;
    };
    void redraw(bool freeUnderneath, bool crossings);
    std::vector<int32_t> fullRedrawColours(const Block &block, bool freeUnderneath) const;
    void drawBlockOn(QPainter &p, int block, int32_t colour, bool alone, bool marks);
    void drawBlockLines(QPainter &p, const Block &b, int32_t colour, const Turntable *deck);
    double deckReach(const Turntable &tt) const;
    bool onDeck(BlockSegment &s, const Turntable &tt) const;
    void drawTurnoutPart(QPainter &p, size_t part, int32_t colour);
    int32_t turnoutColour(int turnout, int settled, int live) const;
    void drawSignalOn(QPainter &p, int signal);
    void drawButtonOn(QPainter &p, int button, bool labels);
    void drawButtonPart(QPainter &p, int button, const ButtonPart &part);
    void drawLedPart(QPainter &p, int led, const LedPart &part, bool label);
    void drawTurntableStateOn(QPainter &p, int turntable, int value, int32_t colour);
    void drawSeparatorMarks(QPainter &p);
    void drawBlockLabel(QPainter &p, int block, int x, int y, int kind);
    void drawRotatedLabel(QPainter &p, int layout, int x, int y, const QString &label, QString loco, const Block &b);
    void drawLocoMarker(QPainter &p, int block, const BlockLabel &place);
    void drawAllTurnouts(QPainter &p);
    void drawAllSignals(QPainter &p);
    void drawAllButtons(QPainter &p);
    void drawAllLeds(QPainter &p);
    void drawAllCrossings(QPainter &p);
    void drawAllTurntables(QPainter &p, const std::vector<DrawnSection> &sections);
    void drawTextDisplayPart(QPainter &p, const DisplayPart &part, bool frame);
    void drawDiagramTexts(QPainter &p);
    template <typename Draw>
    void withSurface(Draw &&draw);
    void drawFreeGraphics(QPainter &p);

    Layout &m_layout;
    DiagramSurface &m_surface;
    const BusValues &m_bus;
    const TextMetrics &m_metrics;
    DiagramStyle m_style;
    const HitGrid *m_grid = nullptr;
    bool m_crossedOffLeds = false;
    bool m_wholeTurnoutFigures = false;
    bool m_unusableTurntablesDrawn = false;
    // Whether turntable t is drawn, with its position buttons: on the diagram, and usable
    // unless unusable ones are drawn too.
    bool turntableShown(int t) const;
    int m_fixedSignalAspect = -1;
    // The painter of the full redraw in progress; read by the other thread to learn
    // that it does not hold the surface.
    std::atomic<QPainter *> m_handle{nullptr};
    std::function<std::optional<LocoInfo>(const std::string &)> m_locoLookup;
    std::function<void(int)> m_blockDrawn;
    std::function<void(QPainter &, const FreeGraphic &)> m_freeGraphicDrawer;
    std::function<void(QPainter &)> m_backgroundDrawer;
    std::function<std::vector<int>(const Block &, bool)> m_blockColourRule;
    std::function<QString(int)> m_blockSecondLine;
};

} // namespace diagram::ui
