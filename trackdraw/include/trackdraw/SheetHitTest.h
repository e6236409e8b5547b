#pragma once

#include "trackdraw/BlockCellMap.h"

#include "diagram/HitGrid.h"
#include "diagram/Layout.h"

#include <functional>
#include <string>
#include <vector>

// Which element lies under a click on the sheet, and the context menus it opens.
namespace trackdraw {

enum SelectionKind {
    SelNothing = 0, SelBlock = 1, SelBlockCell = 2, SelBlockLabel = 3, SelTurnout = 4, SelTurnoutLabel = 5,
    SelSignal = 7, SelSignalLabel = 8, SelPushButton = 9, SelPushButtonLabel = 11, SelLed = 12, SelLedLabel = 13,
    SelDiagramText = 14, SelLineGraphic = 24, SelRectangle = 25, SelFilledRectangle = 26, SelCircle = 27,
    SelFilledCircle = 28,
};

// What the last hit selected; the menu commands read it after the menu was closed.
struct SheetSelection {
    int block = 0;
    int turnout = 0, turnoutLabel = 0;
    int signal = 0, signalLabel = 0;
    int pushButton = 0, led = 0;
    int turntable = 0, turntableLabel = 0;
    int textDisplay = 0, textDisplayPart = 0;
    int diagramText = -1;
    int levelCrossing = 0, barrierBar = 0;
    int partIndex = 0;   // of the turnout, signal, push button or LED hit
    int kind = SelNothing;
    int listIndex = 0;   // of the free graphic hit
    bool graphicSelected = false;
};

// One piece of a menu title: a text number, or (text 0) a literal.
struct TitlePiece {
    int text = 0;
    std::string literal;
};

struct SheetMenu {
    int number = 0;
    std::vector<TitlePiece> title;
    // Menu 34: whether "place barrier button" (else "delete barrier button") is offered.
    bool barrierButtonMissing = false;
};

struct SheetHit {
    SheetSelection selection;
    std::vector<SheetMenu> menus; // in the order they are shown
    int highlightBlock = 0;       // the block to draw in the highlight colour, 0 = none
};

// Widths on the sheet: of a label in the label font, of a diagram text in its own font.
struct SheetMeasure {
    std::function<int(const std::string &)> labelWidth;
    std::function<int(const diagram::DiagramText &)> textWidth;
};

// The element under sheet pixel (x, y): labels first, then the grid and the element lists
// in a fixed order. With showMenu the menus of what was hit are listed (the turntable
// menus always are).
SheetHit HitTestSheet(const diagram::Layout &layout, const diagram::HitGrid &grid, const BlockCellMap &cells, int x,
                      int y, bool showMenu, const SheetMeasure &measure);

// The first diagram text whose box holds sheet pixel (x, y): from 5 px left of its start to
// 4 px short of its end, 2 to 13 px below its top. -1 when none does.
int diagramTextAt(const diagram::Layout &layout, int x, int y, const SheetMeasure &measure);

// What ending the current highlight needs.
enum class CancelEffect { Nothing, RedrawBlock, RedrawSheet };
// Ends the highlight of the last selection: a block keeps its kind and is drawn normally
// again; a block cell, a diagram text and a free graphic drop their kind and need the sheet
// redrawn.
CancelEffect CancelEditOperation(SheetSelection &selection);

} // namespace trackdraw
