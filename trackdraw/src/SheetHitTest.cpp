/*
 * Finds what lies under a click on the sheet and fills one result with the selection, the menus to
 * offer and a block to highlight. A Search object is built per click and tries the kinds of
 * element in a fixed order, the first hit usually ending the search. Labels, bars, texts and
 * graphics are tested by their geometry in pixels, while elements and blocks are looked up in
 * grids of cells. Menu titles are collected as pieces, either text numbers or ready strings, so
 * the wording is left to the caller. CancelEditOperation later works on the same selection.
 */
#include "trackdraw/SheetHitTest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace trackdraw {

using namespace diagram;

namespace {

constexpr int kLast = HitGridSize - 1;

// A title piece is either a ready string with number 0 or a text number with an empty string.
TitlePiece lit(std::string s) { return {0, std::move(s)}; }
TitlePiece txt(int n) { return {n, {}}; }

void addName(std::vector<TitlePiece> &title, const std::string &name)
{
    if (!name.empty())
        title.push_back(lit(" (" + name + ")"));
}

void addAddress(std::vector<TitlePiece> &title, int line, int address, int bit)
{
    if (address > 0)
        title.push_back(lit("   [ " + std::to_string(line) + ":" + std::to_string(address) + ":" +
                            std::to_string(bit) + " ] "));
}

// Both ends belong to the range; the hit boxes below are laid out for that.
bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

// An element without a name is labelled with its number, and the width of the label must be
// measured from the same text.
std::string labelText(const std::string &name, int number)
{
    return name.empty() ? std::to_string(number) : name;
}

// A turnout or signal label: vertical ones are a fixed narrow box.
bool labelHit(int X, int Y, int lx, int ly, bool vertical, int width)
{
    // The box is 8 pixels wide and 26 high whatever the text, so the measured width plays no part.
    if (vertical)
        return in(X, lx - 1, lx + 6) && in(Y, ly - 5, ly + 20);
    return in(X, lx - 1, lx + width) && in(Y, ly - 5, ly + 5);
}

// Two overloads, because turnouts and signals keep the direction in different fields. They let
// familyLabels treat both alike; any value but 0 means vertical.
int labelDirection(const TurnoutPart &p) { return p.style; }
int labelDirection(const SignalPart &p) { return p.orientation; }

bool barHit(const CrossingPart &bar, int X, int Y)
{
    const int x = bar.x, y = bar.y, d = bar.spacing, L = bar.length;
    // A bar is drawn as two parallel lines, d apart. Orientation 1 runs to the right and 3
    // downwards, with a tolerance of 1 pixel before and 2 after the line; 2 and 4 are diagonals
    // going up and down.
    switch (bar.orientation) {
    case 1: return in(X, x, x + L) && (in(Y, y - 1, y + 2) || in(Y, y + d - 1, y + d + 2));
    case 3: return in(Y, y, y + L) && (in(X, x - 1, x + 2) || in(X, x + d - 1, x + d + 2));
    case 2:
    case 4:
        // Walks the diagonal one column at a time. The second line has the same rows, shifted d to
        // the right. With x = 10, y = 50 and orientation 2, step 5 stands at column 15, row 45,
        // and a click at Y from 43 to 48 in that column hits.
        for (int i = 0; i <= L; ++i) {
            const int column = x + i, row = bar.orientation == 2 ? y - i : y + i;
            if ((column == X || column + d == X) && in(row, Y - 3, Y + 2))
                return true;
        }
        return false;
    default: return false;
    }
}

// The selection kind of a free graphic under (X, Y), 0 when it is not hit.
int graphicHit(const FreeGraphic &g, int X, int Y)
{
    // Read as unsigned, so a kind with the top bit set does not become negative.
    const int kind = static_cast<uint8_t>(g.kind);
    if (kind == 0 || in(kind, 30, 37) || in(kind, 50, 57)) {
        const int x1 = g.x, y1 = g.y, x2 = g.x + g.width, y2 = g.y + g.height;
        // Level and upright lines are tested as a thin box. Taking them out here also keeps the
        // height from being 0 in the division below.
        if (g.width == 0 || g.height == 0) {
            return in(X, std::min(x1, x2) - 1, std::max(x1, x2) + 1) && in(Y, std::min(y1, y2), std::max(y1, y2) + 2)
                       ? SelLineGraphic : 0;
        }
        const int step = int(std::lround(std::fabs(double(std::abs(g.width)) / std::abs(g.height) - 1)));
        // The walk always goes from left to right, so the end points change places when the width
        // is negative; the row then steps up or down to suit.
        const bool firstLeft = x1 <= x2;
        int column = firstLeft ? x1 : x2, row = firstLeft ? y1 : y2;
        const int endX = firstLeft ? x2 : x1, endY = firstLeft ? y2 : y1;
        const int rowStep = endY >= row ? 1 : -1;
        for (; column <= endX; column += step + 1, row += rowStep)
            if (std::abs(column - X) <= 1 && std::abs(row - Y) <= 1)
                return SelLineGraphic;
        return 0;
    }
    if (kind == 1 || kind == 10) {
        // Width and height may be negative, so the edges are put in order first.
        const bool hit = in(X, std::min<int>(g.x, g.x + g.width), std::max<int>(g.x, g.x + g.width)) &&
                         in(Y, std::min<int>(g.y, g.y + g.height), std::max<int>(g.y, g.y + g.height));
        return hit ? (kind == 1 ? SelRectangle : SelFilledRectangle) : 0;
    }
    if (kind == 2 || kind == 20) {
        const double dx = X - g.x, dy = Y - g.y;
        // For circles the width is the radius and (x, y) the centre. The whole disc counts, for
        // the outlined circle too.
        return std::sqrt(dx * dx + dy * dy) <= g.width ? (kind == 2 ? SelCircle : SelFilledCircle) : 0;
    }
    return 0;
}

// The state of one click. The search methods return true when the search is to stop and write into
// hit as they go, so an object is good for one run. It keeps references to the layout, the grids
// and the measure, which must outlive it.
class Search {
public:
    Search(const Layout &layout, const HitGrid &grid, const BlockCellMap &cells, int x, int y, bool showMenu,
           const SheetMeasure &measure)
        : l(layout), g(grid), c(cells), X(x), Y(y), cx(x / HitCellPixels), cy(y / HitCellPixels), menu(showMenu), m(measure)
    {
    }

    SheetHit run()
    {
        // Row 0 counts as outside, while column 0 does not. Past this point cx and cy can index
        // the grids.
        if (cx < 0 || cx > kLast || cy < 1 || cy > kLast)
            return hit; // outside the grid: nothing, no menu
        // The order is the priority: labels come before the cells of the same family, and the
        // first test that succeeds stops the rest. Changing it changes which of two overlapping
        // elements a click selects.
        if (turnoutLabels() || turnoutCell() || signalLabels() || signalCell() || barrierBars() ||
            buttonLabels() || buttonCell() || ledLabels() || ledCell() || diagramTexts() || freeGraphics() ||
            displayLabels())
            return hit;
        // A text display box does not stop the search, so a block beneath it can add its own menu
        // and the result may hold both.
        displayBoxes();
        if (!blockCellOrLabel())
            blockAndTurntables();
        return hit;
    }

private:
    void show(int number, std::vector<TitlePiece> title) { hit.menus.push_back({number, std::move(title), false}); }
    // Without a measure the width is 0, which shrinks a horizontal label's hit box to a strip at
    // its left edge.
    int width(const std::string &s) const { return m.labelWidth ? m.labelWidth(s) : 0; }
    SheetSelection &sel() { return hit.selection; }

    // What the label and cell search need of turnouts, signals and LEDs.
    struct Family {
        // The first three are a grid kind and two selection kinds, the next two menu numbers, the
        // last two text numbers for the title.
        int cellKind, selCell, selLabel, menuCell, menuLabel, labelText, elementText;
    };

    // Turnout and signal labels: the first label hit in list order.
    template <class Part, class Number, class Name>
    bool familyLabels(const Family &f, const std::vector<Part> &parts, Number number, Name name, int &selected)
    {
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part &p = parts[i];
            const int n = number(p);
            // Parts that belong to no element are passed over before the name is looked up by
            // number.
            if (n < 1)
                continue;
            const std::string &label = name(n);
            if (!labelHit(X, Y, p.labelX, p.labelY, labelDirection(p) != 0, width(labelText(label, n))))
                continue;
            return labelFound(f, n, int(i), label, selected);
        }
        return false;
    }

    bool labelFound(const Family &f, int n, int part, const std::string &name, int &selected)
    {
        // selected refers to a field of the selection, so one function can fill the turnout label,
        // signal label, push button or LED. The part index is the position in the family's part
        // list.
        selected = n;
        sel().partIndex = part;
        sel().kind = f.selLabel;
        std::vector<TitlePiece> t{txt(f.labelText)};
        // Push button and LED titles need a space after the first word; turnout and signal titles
        // get none.
        if (f.cellKind != HitTurnout && f.cellKind != HitSignal)
            t.push_back(lit(" "));
        t.insert(t.end(), {txt(167), txt(f.elementText), lit("  " + std::to_string(n))});
        addName(t, name);
        if (menu)
            show(f.menuLabel, t);
        return true;
    }

    // A turnout, signal or LED cell.
    template <class Element>
    bool familyCell(const Family &f, const std::vector<Element> &elements, int first, int &selected)
    {
        if (g.kind(cx, cy) != f.cellKind)
            return false;
        // Slot 0 of a cell holds the element number and slot 3 the index of the part drawn there.
        // The number is checked against the list before it is used, with first as the lowest one
        // allowed.
        const int n = g.slot(cx, cy, 0);
        if (n < first || n >= int(elements.size()))
            return false;
        const Element &e = elements[size_t(n)];
        selected = n;
        sel().partIndex = g.slot(cx, cy, 3);
        sel().kind = f.selCell;
        std::vector<TitlePiece> t{txt(f.elementText), lit("  " + std::to_string(n))};
        addName(t, e.name);
        addAddress(t, e.busLine, e.address, e.bit);
        if (menu)
            show(f.menuCell, t);
        return true;
    }

    // Read along the fields of Family: a turnout cell opens menu 9 and its label menu 10, with
    // text 218 as the element's word in both titles.
    static constexpr Family kTurnouts{HitTurnout, SelTurnout, SelTurnoutLabel, 9, 10, 250, 218};
    static constexpr Family kSignals{HitSignal, SelSignal, SelSignalLabel, 12, 13, 304, 219};
    static constexpr Family kLeds{HitLed, SelLed, SelLedLabel, 18, 19, 514, 515};
    static constexpr Family kButtons{HitButton, SelPushButton, SelPushButtonLabel, 15, 16, 414, 415};

    bool turnoutLabels()
    {
        return familyLabels(kTurnouts, l.turnoutParts, [](const TurnoutPart &p) { return int(p.turnout); },
                            [this](int n) -> const std::string & { return l.turnouts.at(size_t(n)).name; },
                            sel().turnoutLabel);
    }
    bool turnoutCell() { return familyCell(kTurnouts, l.turnouts, 1, sel().turnout); }
    bool signalLabels()
    {
        return familyLabels(kSignals, l.signalParts, [](const SignalPart &p) { return int(p.signal); },
                            [this](int n) -> const std::string & { return l.signals.at(size_t(n)).name; },
                            sel().signalLabel);
    }
    bool signalCell() { return familyCell(kSignals, l.signals, 1, sel().signal); }

    void crossingMenu(std::vector<TitlePiece> title)
    {
        // Takes the crossing from the selection, so levelCrossing must be set before the call.
        const int button = barrierButton(sel().levelCrossing);
        // The range test comes first and protects the array access. The flag tells the menu that
        // the crossing has no button on the sheet.
        const bool missing = button > LastBarrierButton || l.buttons[size_t(button)].partCount == 0;
        hit.menus.push_back({34, std::move(title), missing});
    }

    bool barrierBars()
    {
        for (size_t i = 0; i < l.crossingParts.size(); ++i) {
            const CrossingPart &bar = l.crossingParts[i];
            if (!barHit(bar, X, Y))
                continue;
            sel().levelCrossing = bar.crossing;
            // The position in the list of bars, not a number within the crossing.
            sel().barrierBar = int(i);
            if (menu)
                crossingMenu({lit("Schranke " + std::to_string(bar.crossing))});
            return true;
        }
        return false;
    }

    bool buttonLabels()
    {
        for (size_t i = 0; i < l.buttonParts.size(); ++i) {
            const ButtonPart &p = l.buttonParts[i];
            // Only plain buttons have labels to hit; turntable and barrier buttons are left to
            // buttonCell.
            const int n = p.button;
            if (n < 1 || n > LastPlainButton)
                continue;
            const std::string &name = l.buttons[size_t(n)].name;
            // labelDx and labelDy are sheet positions despite their names. The box reaches 5
            // pixels above and below, as for a horizontal turnout label.
            if (in(X, p.labelDx - 1, p.labelDx + width(labelText(name, n))) && in(Y, p.labelDy - 5, p.labelDy + 5))
                return labelFound(kButtons, n, int(i), name, sel().pushButton);
        }
        return false;
    }

    bool buttonCell()
    {
        if (g.kind(cx, cy) != HitButton)
            return false;
        const int b = g.slot(cx, cy, 0);
        if (b < 1 || b >= ButtonEntries)
            return false;
        // The button number decides the kind: plain buttons first, then the turntable buttons,
        // then those of the barriers. Only the first kind sets pushButton in the selection.
        if (b <= LastPlainButton) {
            const PushButton &pb = l.buttons[size_t(b)];
            sel().pushButton = b;
            sel().partIndex = g.slot(cx, cy, 3);
            sel().kind = SelPushButton;
            std::vector<TitlePiece> t{txt(415), lit("  " + std::to_string(b))};
            addName(t, pb.name);
            if (pb.address > 0)
                t.push_back(lit("   [ " + std::to_string(pb.busLine) + ":" + std::to_string(pb.address) + ":" +
                                (pb.bit >= 1 ? std::to_string(pb.bit) : pb.onPattern) + " ] "));
            if (pb.group > 0) {
                t.push_back(lit(", "));
                t.push_back(txt(443));
                t.push_back(lit(std::to_string(pb.group)));
            }
            if (menu)
                show(15, t);
            return true;
        }
        if (b < FirstBarrierButton) {
            static constexpr int words[5] = {574, 576, 575, 577, 578};
            // Each turntable has five buttons in a row. The button 7 places after the first gives
            // 7 % 5 = 2, so text 575, and 7 / 5 + 1 = 2, so turntable 2.
            const int k = (b - FirstTurntableButton) % 5;
            const int turntable = (b - FirstTurntableButton) / 5 + 1;
            show(33, {txt(415), lit("  '"), txt(words[k]), lit("'  "), txt(579), lit(std::to_string(turntable))});
            return true;
        }
        sel().levelCrossing = b - FirstBarrierButton;
        sel().barrierBar = -1; // a button, no bar, was clicked
        // The crossing stays in the selection although the result is false, so a later step can
        // add to it.
        if (!menu)
            return false; // the search goes on with the LEDs
        crossingMenu({txt(620), lit(" " + std::to_string(sel().levelCrossing) + " "), txt(415)});
        return true;
    }

    bool ledLabels()
    {
        for (size_t i = 0; i < l.ledParts.size(); ++i) {
            const LedPart &p = l.ledParts[i];
            const int n = p.led;
            // LED 0 is valid, so the lower limit is 0 here and not 1 as for the other families.
            if (n < 0 || n >= LedEntries)
                continue;
            const std::string &name = l.leds[size_t(n)].name;
            // The text of an LED label lies below its stored position, hence 3 to 10 pixels down.
            if (in(X, p.labelDx - 1, p.labelDx + width(labelText(name, n))) && in(Y, p.labelDy + 3, p.labelDy + 10))
                return labelFound(kLeds, n, int(i), name, sel().led);
        }
        return false;
    }

    bool ledCell() { return familyCell(kLeds, l.leds, 0, sel().led); }

    bool diagramTexts()
    {
        const int i = diagramTextAt(l, X, Y, m);
        if (i < 0)
            return false;
        const DiagramText &dt = l.texts[size_t(i)];
        sel().diagramText = i;
        sel().kind = SelDiagramText;
        // Texts and graphics have no number of their own; their position in the list identifies
        // them.
        sel().listIndex = i;
        if (menu)
            show(21, {txt(600), lit("  " + dt.text)});
        return true;
    }

    bool freeGraphics()
    {
        for (size_t i = 0; i < l.graphics.size(); ++i) {
            const int kind = graphicHit(l.graphics[i], X, Y);
            if (kind == 0)
                continue;
            sel().kind = kind;
            sel().listIndex = int(i);
            sel().graphicSelected = true;
            // Relies on the order of the selection kinds: both rectangles must come no later than
            // SelFilledRectangle and both circles after it.
            const int word = kind == SelLineGraphic ? 659 : kind <= SelFilledRectangle ? 660 : 661;
            if (menu)
                show(23, {txt(662), lit(":  "), txt(word)});
            return true;
        }
        return false;
    }

    bool displayLabels()
    {
        for (size_t i = 0; i < l.displayParts.size(); ++i) {
            const DisplayPart &p = l.displayParts[i];
            const int n = p.display;
            if (n < 1 || n >= TextDisplayEntries)
                continue;
            const std::string &name = l.displays[size_t(n)].text1;
            // Tests the caption beside a display, which has its own position; the box itself is
            // tested later in displayBoxes.
            if (!in(X, p.textX - 1, p.textX + width(labelText(name, n))) || !in(Y, p.textY + 3, p.textY + 10))
                continue;
            sel().textDisplay = n;
            sel().textDisplayPart = int(i);
            std::vector<TitlePiece> t{txt(680), txt(167), txt(699), lit("  " + std::to_string(n))};
            addName(t, name);
            if (menu)
                show(29, t);
            return true;
        }
        return false;
    }

    // A box over a block shows its own menu and the search goes on.
    void displayBoxes()
    {
        for (size_t i = 0; i < l.displayParts.size(); ++i) {
            const DisplayPart &p = l.displayParts[i];
            if (!in(X, p.x, p.x + p.width) || !in(Y, p.y + 1, p.y + p.height + 1))
                continue;
            const int n = p.display;
            // The first box that contains the click is taken. The selection is set even when the
            // display number is out of range; only the menu, which needs the display's record, is
            // held back.
            sel().textDisplay = n;
            sel().textDisplayPart = int(i);
            if (menu && n >= 1 && n < TextDisplayEntries) {
                std::vector<TitlePiece> t{txt(699), lit("  " + std::to_string(n))};
                addName(t, l.displays[size_t(n)].text1);
                show(27, t);
            }
            return;
        }
    }

    // A section's name cell or loco-marker label under the click.
    bool blockCellOrLabel()
    {
        for (int s = 0; s < 2; ++s) {
            const int v = c.slot(cx, cy, s);
            if (v <= 0)
                continue;
            // The map stores list index + 1, with 0 for an empty slot. Slot 0 refers to the name
            // labels and slot 1 to the markers, so a name wins when both share the cell.
            const size_t index = size_t(v - 1);
            // An index past the end of its list gives block 0, which the test below turns away, so
            // the search falls through to the block.
            const int b = s == 0 ? (index < l.cells.size() ? l.cells[index].block : 0)
                                 : (index < l.labels.size() ? l.labels[index].block : 0);
            if (b < 1 || b > BlockCount)
                return false;
            sel().block = b;
            sel().kind = s == 0 ? SelBlockCell : SelBlockLabel;
            sel().listIndex = int(index);
            std::vector<TitlePiece> t{txt(s == 0 ? 154 : 164), lit(" "), txt(165), lit(" " + std::to_string(b))};
            addName(t, l.blocks[size_t(b)].shortName);
            if (menu)
                show(s == 0 ? 7 : 8, t);
            return true;
        }
        return false;
    }

    // The block under the cell or one cell left of or above it; then the turntables.
    void blockAndTurntables()
    {
        // The clicked cell comes first, then the one below, the one to the right and the one
        // diagonally between, so a click slightly beside a track still finds it. The first cell of
        // a block ends the search.
        static constexpr int tries[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (const auto &d : tries) {
            const int x = cx + d[0], y = cy + d[1];
            if (x > kLast || y > kLast || g.kind(x, y) != HitBlock)
                continue;
            const int b = g.slot(x, y, 0);
            if (b >= 1 && b <= BlockCount) {
                const Block &block = l.blocks[size_t(b)];
                sel().block = b;
                sel().kind = SelBlock;
                // Set for a click on the track itself, not for its name label or marker.
                hit.highlightBlock = b;
                std::vector<TitlePiece> t{txt(146), lit("  " + std::to_string(b))};
                addName(t, block.shortName);
                addAddress(t, block.busLine, block.address, block.bit);
                if (menu)
                    show(5, t);
            }
            break;
        }
        // Runs after a block was found as well, so a turntable can be added to the block's
        // selection. For each turntable the label is tested before the disc, and the first hit
        // ends the search.
        for (int t = 1; t < TurntableEntries; ++t) {
            const Turntable &tt = l.turntables[size_t(t)];
            if (tt.drawParam2 > 0 && in(X, tt.drawParam2, tt.drawParam2 + 22) &&
                in(Y, tt.drawParam3, tt.drawParam3 + 12)) {
                sel().turntableLabel = t;
                show(32, {txt(550), lit("  " + std::to_string(t))});
                return;
            }
            if (tt.x > 0) {
                const double dx = X - tt.x, dy = Y - tt.y;
                // The disc is tested by distance from its centre, with boxSize as the radius. A
                // turntable whose x is not above 0 is skipped.
                if (std::sqrt(dx * dx + dy * dy) <= tt.boxSize) {
                    sel().turntable = t;
                    show(30, {txt(551), lit("  " + std::to_string(t))});
                    return;
                }
            }
        }
    }

    const Layout &l;
    const HitGrid &g;
    const BlockCellMap &c;
    const int X, Y, cx, cy;
    const bool menu;
    const SheetMeasure &m;
    SheetHit hit;
};

} // namespace

SheetHit HitTestSheet(const Layout &layout, const HitGrid &grid, const BlockCellMap &cells, int x, int y,
                      bool showMenu, const SheetMeasure &measure)
{
    // The search object lives only for this line; its result is returned by value and does not
    // depend on it.
    return Search(layout, grid, cells, x, y, showMenu, measure).run();
}

// Returns the index of the first text under the point, or -1. A text 40 wide at (100, 50) is hit
// from x 95 to 136 and y 52 to 63; without a measure the width counts as 0.
int diagramTextAt(const Layout &layout, int x, int y, const SheetMeasure &measure)
{
    for (size_t i = 0; i < layout.texts.size(); ++i) {
        const DiagramText &t = layout.texts[i];
        const int w = measure.textWidth ? measure.textWidth(t) : 0;
        if (x >= t.x - 5 && x <= t.x + w - 4 && y >= t.y + 2 && y <= t.y + 13)
            return int(i);
    }
    return -1;
}

// Tells the caller what to redraw. A selected block keeps its selection, while a name label, text
// or graphic is deselected and the sheet redrawn. Other kinds, markers among them, are left as
// they are.
CancelEffect CancelEditOperation(SheetSelection &selection)
{
    switch (selection.kind) {
    case SelBlock:
        return CancelEffect::RedrawBlock;
    case SelBlockCell:
    case SelDiagramText:
    case SelLineGraphic:
    case SelRectangle:
    case SelFilledRectangle:
    case SelCircle:
    case SelFilledCircle:
        selection.kind = SelNothing;
        return CancelEffect::RedrawSheet;
    default:
        return CancelEffect::Nothing;
    }
}

} // namespace trackdraw
