/*
 * Draws the diagram onto the shared surface, either as a whole or one object at a time. A full
 * redraw opens one drawing block, publishes its painter in m_handle and paints in layers, from
 * free graphics and track sections up to turntables, push buttons and LEDs. A single-object call
 * goes through Handle, which borrows that painter on the redrawing thread, opens a short block of
 * its own elsewhere, or comes back empty so that the call is queued. DrawOneDeferred later sends a
 * queued entry through the same public call. Texts and displays go through withSurface, which
 * waits instead of queuing. Change notifications go out after the block has closed.
 */
#include "diagram/ui/DiagramDrawing.h"

#include "common/Cp1252.h"
#include "diagram/ElementParts.h"
#include "diagram/TurntableLogic.h"
#include "diagram/ui/DiagramPainter.h"

#include <QPolygon>

#include <cmath>

namespace diagram::ui {

// A new style starts from the default colour table, so it can be used without any preferences
// being read.
DiagramStyle::DiagramStyle()
{
    for (int i = 0; i < common::kStoredDiagramColours; ++i)
        colours.set(i, common::kDefaultDiagramColours[size_t(i)]);
}

// Builds on a default style and then replaces the whole colour table, so no default colour is
// mixed in with the stored ones.
DiagramStyle DiagramStyle::fromPreferences(const common::GeneralPreferences &prefs)
{
    DiagramStyle s;
    s.colours = prefs.diagramColours;
    s.dicke = prefs.dicke;
    s.wDicke = prefs.wDicke;
    s.buttonSize = prefs.tasterSize;
    s.rmAus = prefs.rmAus;
    s.drehen = prefs.drehen;
    s.textFarbe = prefs.textFarbe;
    return s;
}

namespace {
QString qs(const std::string &utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
// True for an empty string as well as one of spaces only, since both have no other character to
// find. Button labels fall back to the number in either case.
bool blank(const std::string &s) { return s.find_first_not_of(' ') == std::string::npos; }
} // namespace

// Where a single-object redraw draws: the full redraw's open block when this thread
// holds it, else a block of its own.
class DiagramDrawing::Handle {
public:
    // The thread's ownership has to be checked before m_handle is used: during a redraw on the GUI
    // thread m_handle is also non-null for the worker, which must not touch that painter. It also
    // keeps tryOpen away from a mutex this thread already holds, which a std::mutex does not
    // allow. If this thread holds the surface but no full redraw has published a painter, the
    // handle stays empty and the caller queues its drawing.
    Handle(DiagramSurface &surface, const std::atomic<QPainter *> &fullRedraw) : m_surface(surface)
    {
        if (surface.heldByThisThread()) {
            m_painter = fullRedraw.load();
            return;
        }
        m_access = surface.tryOpen();
        if (m_access) {
            m_painter = &m_access.painter();
            m_own = true;
        }
    }
    ~Handle()
    {
        // Closing comes first, so the changed callback runs with the surface free and can open or
        // copy it. A borrowed painter is left alone, because the full redraw closes its block and
        // notifies once for everything.
        if (m_own) {
            m_access.close();
            m_surface.notifyChanged();
        }
    }
    explicit operator bool() const { return m_painter != nullptr; }
    QPainter &painter() { return *m_painter; }
    // The block was opened here rather than by a full redraw of this thread.
    bool own() const { return m_own; }

private:
    DiagramSurface &m_surface;
    DiagramSurface::Access m_access;
    QPainter *m_painter = nullptr;
    bool m_own = false;
};

DiagramDrawing::DiagramDrawing(Layout &layout, DiagramSurface &surface, const BusValues &bus,
                               const TextMetrics &metrics)
    : m_layout(layout), m_surface(surface), m_bus(bus), m_metrics(metrics)
{
}

// Goes by the stored state alone, without asking the bus as fullRedrawColours does: 1 is occupied,
// 2 requested, 3 both, and occupied wins. A section with address 0 has its own colour whatever its
// state, and a number out of range counts as free.
int32_t DiagramDrawing::blockStateColour(int block) const
{
    if (block < 1 || block > BlockCount)
        return m_style.colour(BlockFrei);
    const Block &b = m_layout.blocks[size_t(block)];
    if (b.address == 0)
        return m_style.colour(BlockOAdr);
    if (b.state == 1 || b.state == 3)
        return m_style.colour(BlockBel);
    if (b.state == 2)
        return m_style.colour(BlockAngef);
    return m_style.colour(BlockFrei);
}

// ---- full redraws ----

void DiagramDrawing::RedrawDiagram() { redraw(true, true); }
// Draws each section in one colour, without the free colour underneath, and leaves out the level
// crossings.
void DiagramDrawing::RedrawDiagramObjects() { redraw(false, false); }

void DiagramDrawing::ClearAndRedrawDiagram()
{
    m_surface.fill(colourRef(m_style.colour(Hintergrund)));
    RedrawDiagram();
}

// The order of the calls is the stacking order, so moving one changes what covers what. The inner
// scope ends the drawing block before the notification at the end. m_handle is cleared while the
// block is still open, so it never points to a painter that has already ended.
void DiagramDrawing::redraw(bool freeUnderneath, bool crossings)
{
    {
        DiagramSurface::Access access = m_surface.open();
        if (!access)
            return;
        QPainter &p = access.painter();
        m_handle = &p;
        if (m_backgroundDrawer)
            m_backgroundDrawer(p);
        drawFreeGraphics(p);
        // The colours each section was drawn in, kept while a deck is shown: the sections'
        // lines are drawn again over the decks in the same colours (an editor's colour rule
        // may advance a section's state, so it is asked only once).
        bool anyDeck = false;
        // Without a deck to show there is nothing to draw again, so the colours are not kept and
        // drawAllTurntables gets an empty list.
        for (int t = 1; t < TurntableEntries; ++t)
            anyDeck = anyDeck || turntableShown(t);
        std::vector<DrawnSection> drawn;
        for (int b = 1; b <= BlockCount; ++b) {
            const Block &block = m_layout.blocks[size_t(b)];
            if (block.segmentCount == 0)
                continue;
            std::vector<int32_t> colours = fullRedrawColours(block, freeUnderneath);
            // The colours are laid over each other in list order, the last one on top. Marks are
            // held back for the single call after the loop, and the objects on the section are
            // left to the later layers.
            for (int32_t colour : colours)
                drawBlockOn(p, b, colour, false, false);
            if (anyDeck)
                drawn.push_back({b, std::move(colours)});
        }
        // Every block drawing ends with the marks on top; once after the last block
        // gives the same picture.
        drawSeparatorMarks(p);
        for (const DisplayPart &part : m_layout.displayParts)
            drawTextDisplayPart(p, part, true);
        drawDiagramTexts(p);
        if (crossings)
            drawAllCrossings(p);
        drawAllTurnouts(p);
        drawAllSignals(p);
        drawAllTurntables(p, drawn);
        drawAllButtons(p);
        drawAllLeds(p);
        m_handle = nullptr;
    }
    m_surface.notifyChanged();
}

// Returns the colours for one section from bottom to top. With freeUnderneath an occupied section
// gives free, then occupied; drawBlockLines makes the second two pixels narrower, so with a dicke
// of 6 a 4 pixel line lies on a 6 pixel one and the free colour stays visible as an edge on both
// sides.
std::vector<int32_t> DiagramDrawing::fullRedrawColours(const Block &block, bool freeUnderneath) const
{
    std::vector<int32_t> colours;
    // An installed rule replaces the whole choice below, the case of address 0 included. It
    // returns colour numbers, not colours, and an empty result leaves the section's lines, labels
    // and arrows undrawn.
    if (m_blockColourRule) {
        for (int colour : m_blockColourRule(block, blockOccupied(block, m_bus)))
            colours.push_back(m_style.colour(colour));
        return colours;
    }
    if (block.address == 0)
        return {m_style.colour(BlockOAdr)};
    const bool occupied = blockOccupied(block, m_bus);
    const bool requested = block.state == 2 || block.state == 3;
    if (freeUnderneath) {
        colours.push_back(m_style.colour(BlockFrei));
        if (occupied)
            colours.push_back(m_style.colour(BlockBel));
        else if (requested)
            colours.push_back(m_style.colour(BlockAngef));
        return colours;
    }
    return {occupied ? m_style.colour(BlockBel) : requested ? m_style.colour(BlockAngef) : m_style.colour(BlockFrei)};
}

// ---- blocks ----

void DiagramDrawing::DrawBlock(int block, int32_t colour, int alone)
{
    if (block < 1 || block > BlockCount)
        return;
    {
        // The handle lives only in this inner scope, so a block opened here is closed and
        // announced before m_blockDrawn runs. A queued drawing returns without calling
        // m_blockDrawn; the call comes when the entry is replayed and really drawn.
        Handle h(m_surface, m_handle);
        if (!h) {
            m_surface.deferred().append({DeferBlock, int16_t(block), colour, 1, 0});
            return;
        }
        // Outside a full redraw the new lines run over the turnouts, buttons, signals and LEDs on
        // the section, so these are drawn again even when the caller passed 0 for alone. Inside a
        // full redraw their own layers follow anyway.
        drawBlockOn(h.painter(), block, colour, alone != 0 || h.own(), true);
    }
    if (m_blockDrawn)
        m_blockDrawn(block);
}

// Paints a section from the bottom up: lines, name labels, direction arrows, separator marks if
// asked for, then the objects standing on it. The caller must have checked that n is a valid
// section number. Index ranges that run past their list are cut off rather than read.
void DiagramDrawing::drawBlockOn(QPainter &p, int n, int32_t colour, bool alone, bool marks)
{
    const Block &b = m_layout.blocks[size_t(n)];
    drawBlockLines(p, b, colour, nullptr);
    for (int32_t k = 0; k < b.cellCount; ++k) {
        const int64_t i = int64_t(b.firstCell) + k;
        if (i < 0 || i >= int64_t(m_layout.cells.size()))
            break;
        const BlockCell &c = m_layout.cells[size_t(i)];
        drawBlockLabel(p, n, c.x, c.y, c.kind);
    }
    for (int32_t k = 0; k < b.labelCount; ++k) {
        const int64_t i = int64_t(b.firstLabel) + k;
        if (i < 0 || i >= int64_t(m_layout.labels.size()))
            break;
        drawLocoMarker(p, n, m_layout.labels[size_t(i)]);
    }
    if (marks)
        drawSeparatorMarks(p);
    if (!alone)
        return;
    // The objects standing on the block; every walk is bounded by its list's length.
    const auto &tparts = m_layout.turnoutParts;
    size_t steps = 0;
    for (int64_t i = int64_t(b.firstTurnoutPart) - 1; i >= 0 && i < int64_t(tparts.size()) && steps++ < tparts.size();) {
        const TurnoutPart &part = tparts[size_t(i)];
        // Redrawn as settled and live, so only the address decides between the turnout colour and
        // grey here; the switching colour appears only through DrawTurnout.
        if (part.turnout >= 1 && part.turnout <= TurnoutCount)
            drawTurnoutPart(p, size_t(i), turnoutColour(part.turnout, 1, 1));
        if (part.nextOnBlock <= 0)
            break;
        i = part.nextOnBlock;
    }
    auto walk = [&](const std::vector<BlockObjectLink> &chain, int32_t head, auto &&draw) {
        size_t count = 0;
        for (int64_t i = int64_t(head) - 1; i >= 0 && i < int64_t(chain.size()) && count++ < chain.size();) {
            draw(chain[size_t(i)].object);
            if (chain[size_t(i)].next <= 0)
                break;
            i = chain[size_t(i)].next;
        }
    };
    walk(m_layout.buttonLinks, b.firstButtonLink, [&](int obj) { drawButtonOn(p, obj, true); });
    walk(m_layout.signalLinks, b.firstSignalLink, [&](int obj) { drawSignalOn(p, obj); });
    walk(m_layout.ledLinks, b.firstLedLink, [&](int obj) {
        if (obj >= 1 && obj < LedEntries) {
            const auto parts = partsOf(m_layout, m_layout.leds[size_t(obj)]);
            // Only the LED's first part is drawn, as in DrawLed; UpdateLedImage is the call that
            // covers every part.
            if (!parts.empty())
                drawLedPart(p, obj, parts.front(), true);
        }
    });
}

// A section's lines in colour (an occupied or requested colour two pixels narrower, a
// requested and occupied section dotted on top); with a deck given, only their parts on it.
void DiagramDrawing::drawBlockLines(QPainter &p, const Block &b, int32_t colour, const Turntable *deck)
{
    int width = m_style.dicke;
    // The test compares colour values, not the section's state. A style that gives the free colour
    // the same value as the occupied one therefore gets the narrower line for free sections too.
    if (colour == m_style.colour(BlockBel) || colour == m_style.colour(BlockAngef))
        width -= 2;
    for (int32_t k = 0; k < b.segmentCount; ++k) {
        const int64_t i = int64_t(b.firstSegment) + k;
        if (i < 0 || i >= int64_t(m_layout.segments.size()))
            break;
        // Taken as a copy because onDeck shortens it in place; the layout's own segment must keep
        // its full length.
        BlockSegment s = m_layout.segments[size_t(i)];
        if (deck && !onDeck(s, *deck))
            continue;
        DrawLine(p, s.x1, s.y1, s.x2, s.y2, width, colour);
        // The dots are one pixel wide and need a line of more than 2 to show up on. With a dicke
        // of 5 the occupied line is 3 wide and gets them; with a dicke of 4 it is 2 wide and does
        // not.
        if (b.state == 3 && width > 2)
            DrawDottedLine(p, s.x1, s.y1, s.x2, s.y2, 1, m_style.colour(BlockAngef));
    }
}

// The marks come from the hit grid, so without a grid none are drawn.
void DiagramDrawing::drawSeparatorMarks(QPainter &p)
{
    if (!m_grid)
        return;
    for (const SeparatorMark &m : m_grid->separatorMarks())
        fillCircle(p, m.x, m.y, 2, m_style.colour(Trenn));
}

// ---- block labels and direction arrows ----

void DiagramDrawing::drawBlockLabel(QPainter &p, int n, int x, int y, int kind)
{
    const Block &b = m_layout.blocks[size_t(n)];
    const QString label = b.shortName.empty() ? QString::number(n) : qs(b.shortName);
    QString loco;
    // An installed second-line source decides the text alone, even for a section in state 0.
    // Otherwise a section in any other state shows its detected loco, or the requested one if none
    // was detected.
    if (m_blockSecondLine)
        loco = m_blockSecondLine(n);
    else if (b.state != 0)
        loco = qs(!b.detectedLoco.empty() ? b.detectedLoco : b.requestLoco);
    // Indexed by kind, with -1 for kinds that carry no label. Kinds 1 to 4 use the single-line
    // layouts 15, 17, 0 and 12; kinds 11 to 14 use 14, 16, 4 and 8, which have room for the loco
    // as well. Kind 13, for example, gives layout 4 with the loco on a second flag.
    static constexpr int layouts[15] = {-1, 15, 17, 0, 12, -1, -1, -1, -1, -1, -1, 14, 16, 4, 8};
    if (kind < 1 || kind > 14 || layouts[kind] < 0)
        return;
    drawRotatedLabel(p, layouts[kind], x, y, label, kind >= 11 ? loco : QString(), b);
}

namespace {
// Corner offsets of the slanted label backgrounds, with y growing downwards. Entries 0 and 1 rise
// to the right, 2 and 3 to the left; 1 and 2 are the long ones used behind a loco name. Entry 0
// placed at (62, 127) has its corners at (62, 127), (74, 127), (90, 111) and (78, 111).
constexpr int Flags[4][4][2] = {
    {{0, 0}, {12, 0}, {28, -16}, {16, -16}},
    {{0, 0}, {12, 0}, {42, -30}, {30, -30}},
    {{0, 0}, {12, 0}, {-18, -30}, {-30, -30}},
    {{0, 0}, {12, 0}, {-4, -16}, {-16, -16}},
};
void flag(QPainter &p, int f, int x, int y, int32_t colour)
{
    QPoint points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = QPoint(x + Flags[f][i][0], y + Flags[f][i][1]);
    fillPolygon(p, points, 4, colour);
}
// In the default rounding mode halves go to the even neighbour: 1.5 and 2.5 both give 2. The
// letter positions below depend on this, so a different rounding would move some of them by a
// pixel.
int nearest(double v) { return int(std::nearbyint(v)); }
} // namespace

// Draws the label letter by letter, because the letters step diagonally or downwards while each
// one stays upright. The offsets containing n or m move the start back as the text grows, which
// keeps it about centred on its background. The background colour tells whether a loco has been
// detected on the section.
void DiagramDrawing::drawRotatedLabel(QPainter &p, int layout, int x, int y, const QString &label, QString loco,
                                      const Block &b)
{
    const int32_t bg = m_style.colour(b.detectedLoco.empty() ? Bezeichner : BezeichnerDRM);
    const int32_t ink = m_style.colour(BezSchrift);
    const QFont font = deskFont(1);
    const int n = int(label.size());
    // i counts from 1, as in the loops below, so the first letter is at index 0 of the string.
    auto ch = [&](const QString &s, int i, int cx, int cy) { textAt(p, cx, cy, s.mid(i - 1, 1), font, ink); };
    switch (layout) {
    case 0:
        flag(p, 0, x - 38, y + 27, bg);
        for (int i = 1; i <= n; ++i)
            ch(label, i, x - 31 - 2 * (n - 1) + 5 * i, y + 17 + 2 * (n - 1) - 5 * i);
        break;
    case 4: {
        flag(p, 0, x - 4, y - 8, bg);
        flag(p, 1, x + 14, y - 26, bg);
        for (int i = 1; i <= n; ++i)
            ch(label, i, x + 1 - 2 * (n - 1) + 5 * i, y - 16 + 2 * (n - 1) - 5 * i);
        // Six letters are the most the second flag takes; the rest of the name is dropped. The
        // copy passed by value is cut, so the caller's text is unchanged.
        loco = loco.left(6);
        const int m = int(loco.size());
        for (int i = 1; i <= m; ++i)
            ch(loco, i, x + 25 + 2 - 2 * m + 5 * i, y - 40 + 2 * m - 2 - 5 * i);
        break;
    }
    case 8: {
        flag(p, 3, x - 6, y - 5, bg);
        flag(p, 2, x + 26, y + 27, bg);
        for (int i = 1; i <= n; ++i)
            ch(label, i, x - 16 - 2 * (n - 1) + 5 * i, y - 26 - 2 * (n - 1) + 5 * i);
        loco = loco.left(6);
        const int m = int(loco.size());
        for (int i = 1; i <= m; ++i)
            ch(loco, i, x + 8 + 2 - 2 * m + 5 * i, y - 2 - (2 * m - 2) + 5 * i);
        break;
    }
    case 12:
        flag(p, 3, x - 8, y - 6, bg);
        for (int i = 1; i <= n; ++i)
            ch(label, i, x - 17 - 2 * (n - 1) + 5 * i, y - 26 - 2 * (n - 1) + 5 * i);
        break;
    case 14:
    case 15: {
        fillBox(p, x - 7, y - 15, 22, 10, bg);
        if (layout == 14)
            fillBox(p, x + 16, y - 15, 42, 10, bg);
        int w = 0;
        for (int i = 1; i <= n; ++i) {
            // Letters are 6.2 pixels apart before rounding: with x = 100 a label of three lands at
            // 94, 100 and 107. After a W, the wide letter, the following ones move 3 pixels right;
            // the shift is set, not added up, so a second W moves nothing further.
            ch(label, i, nearest(6.2 * i + x - 8 + 4 - 4 * n + w + 4.0), y - 17);
            if (label.at(i - 1) == QLatin1Char('W'))
                w = 3;
        }
        if (layout == 14) {
            // Here the name is cut by its measured width, because the box behind it is 42 pixels
            // wide. The loop also stops when no letter is left.
            while (!loco.isEmpty() && m_metrics.width(font, loco) > 42)
                loco.chop(1);
            const int m = int(loco.size());
            w = 0;
            for (int i = 1; i <= m; ++i) {
                ch(loco, i, x - 8 - 2 * (m - 1) + 5 * i + w + 34, y - 17);
                if (loco.at(i - 1) == QLatin1Char('W'))
                    w = 3;
            }
        }
        break;
    }
    // The upright two-part layout: the label in the upper box 22 pixels high, the loco in the
    // lower one of 48. Label letters drift 2.5 pixels right for every 7.5 down, while the loco's
    // letters stay in one column.
    case 16: {
        fillBox(p, x - 4, y - 74, 9, 22, bg);
        fillBox(p, x - 4, y - 51, 9, 48, bg);
        const int v = n == 2 ? 0 : 3 - n;
        for (int i = 1; i <= n; ++i)
            ch(label, i, nearest(2.5 * i + x + nearest(1.5 * (3 - n)) + v - 8.0), nearest(7.5 * i + y - 4 + 4 - 4 * n - 73.0));
        loco = loco.left(6);
        const int m = int(loco.size());
        for (int i = 1; i <= m; ++i)
            ch(loco, i, x - 2, nearest(7.5 * i + y - 4 + 24 - 4 * m - 57.0));
        break;
    }
    case 17:
        fillBox(p, x - 4, y - 29, 9, 22, bg);
        for (int i = 1; i <= n; ++i)
            ch(label, i, x + nearest(1.5 * (3 - n)) + 2 * i - 6, y - 4 + 7 * i + 4 - 4 * n - 28);
        break;
    default:
        break;
    }
}

namespace {
// Corner offsets of the direction arrows, each in a box of about 8 by 8 pixels. Entries 0, 3, 6
// and 7 point right, left, up and down; 1, 2, 4 and 5 point down right, up right, down left and up
// left.
constexpr int Triangles[8][3][2] = {
    {{0, 0}, {8, 4}, {0, 8}},   {{-1, 4}, {4, -1}, {7, 7}}, {{-1, 4}, {5, 9}, {7, 1}},  {{0, 4}, {8, 0}, {8, 8}},
    {{4, -1}, {9, 4}, {1, 7}},  {{1, 1}, {4, 9}, {9, 4}},   {{0, 8}, {4, 0}, {8, 8}},   {{0, 0}, {4, 8}, {8, 0}},
};
void triangle(QPainter &p, int t, int x, int y, int32_t colour)
{
    QPoint points[3];
    for (int i = 0; i < 3; ++i)
        points[i] = QPoint(x + Triangles[t][i][0], y + Triangles[t][i][1]);
    fillPolygon(p, points, 3, colour);
}
// The colour numbers hold blue in the high byte and red in the low one, so yellow is 0x00FFFF and
// cyan 0xFFFF00.
constexpr int32_t ArrowWhite = 0xFFFFFF, ArrowGreen = 0x00FF00, ArrowYellow = 0x00FFFF, ArrowCyan = 0xFFFF00,
                  ArrowViolet = 0xFF0099;
// t1 and t2 are indexes into Triangles, and each dx, dy is that triangle's offset from the label
// place.
struct ArrowPlace {
    int t1, dx1, dy1, t2, dx2, dy2; // t2 < 0: a single triangle
};
// Indexed by the place's kind from 1 to 12; entry 0 only fills the gap. Kinds 1, 4, 7 and 10 show
// two opposite triangles, the others a single one.
constexpr ArrowPlace ArrowPlaces[13] = {
    {-1, 0, 0, -1, 0, 0},
    {0, -3, -9, 3, -13, -9}, {3, -13, -9, -1, 0, 0}, {0, -4, -9, -1, 0, 0},  {6, -9, -10, 7, -9, 0},
    {6, -9, -10, -1, 0, 0},  {7, -9, 0, -1, 0, 0},   {2, -4, -10, 4, -10, -4}, {2, -4, -9, -1, 0, 0},
    {4, -9, -4, -1, 0, 0},   {5, -12, -16, 1, -6, -10}, {5, -11, -15, -1, 0, 0}, {1, -5, -9, -1, 0, 0},
};
} // namespace

// Draws the direction arrows at one place. They stay white unless a loco is detected, its marker
// is switched on and the lookup knows it. Places with a coordinate below 1 or an unknown kind are
// skipped, which also keeps the index into ArrowPlaces in range.
void DiagramDrawing::drawLocoMarker(QPainter &p, int n, const BlockLabel &place)
{
    if (place.x < 1 || place.y < 1 || place.kind < 1 || place.kind > 12)
        return;
    const Block &b = m_layout.blocks[size_t(n)];
    int lit = 0;
    bool dirBit = false;
    if (!b.detectedLoco.empty() && b.showLocoMarker && m_locoLookup) {
        if (const std::optional<LocoInfo> loco = m_locoLookup(b.detectedLoco)) {
            dirBit = testBit(m_bus.busValue(0, loco->sxAddress), 5);
            const bool orientation = place.orientation != 0;
            // Three flags decide the lit side, and changing any one of them swaps it. With an
            // orientation set, a detected direction of true and the loco's own flag true, pFlag is
            // true and lit is 2; with the detected direction false, pFlag is false and lit is 1.
            const bool pFlag = b.detectedDirection ? orientation : !orientation;
            lit = pFlag == loco->directionFlag ? 2 : 1;
        }
    }
    const ArrowPlace &a = ArrowPlaces[place.kind];
    const int x = place.x, y = place.y;
    // For a pair, lit 1 makes the second triangle green and lit 2 the first. The other one stays
    // white, or turns yellow when the loco's bus bit is set.
    if (a.t2 >= 0) {
        int32_t ca = ArrowWhite, cb = ArrowWhite;
        if (lit == 1) {
            ca = dirBit ? ArrowYellow : ArrowWhite;
            cb = ArrowGreen;
        } else if (lit == 2) {
            cb = dirBit ? ArrowYellow : ArrowWhite;
            ca = ArrowGreen;
        }
        triangle(p, a.t1, x + a.dx1, y + a.dy1, ca);
        triangle(p, a.t2, x + a.dx2, y + a.dy2, cb);
        return;
    }
    int32_t c = ArrowWhite;
    // A single triangle has no partner to compare with, so it shows both cases itself: green or
    // cyan for one direction, violet or yellow for the other, the second of each when the bus bit
    // is set. Kinds 2, 6, 9 and 11 take green or cyan at lit 1, the other single kinds at lit 2.
    const bool firstOfPair = place.kind == 2 || place.kind == 6 || place.kind == 9 || place.kind == 11;
    if (lit == 1)
        c = firstOfPair ? (dirBit ? ArrowCyan : ArrowGreen) : (dirBit ? ArrowYellow : ArrowViolet);
    else if (lit == 2)
        c = firstOfPair ? (dirBit ? ArrowYellow : ArrowViolet) : (dirBit ? ArrowCyan : ArrowGreen);
    triangle(p, a.t1, x + a.dx1, y + a.dy1, c);
}

// ---- turnouts ----

int32_t DiagramDrawing::turnoutColour(int t, int settled, int live) const
{
    if (!live)
        return TurnoutGrey;
    if (!settled)
        return m_style.colour(WeicheSchalt);
    const int address = m_layout.turnouts[size_t(t)].address;
    return (address >= 1 && address <= 128) ? m_style.colour(Weiche) : TurnoutGrey;
}

// Reads the turnout through part.turnout without a check, so callers walking the raw part list
// must test that number first.
void DiagramDrawing::drawTurnoutPart(QPainter &p, size_t index, int32_t colour)
{
    const TurnoutPart &part = m_layout.turnoutParts[index];
    const Turnout &t = m_layout.turnouts[size_t(part.turnout)];
    // Whole figures ignore the position, so all legs of the turnout are drawn alike.
    if (m_wholeTurnoutFigures)
        DrawTurnoutSymbolLines(p, part.kind, part.x, part.y - 1, colour, m_style.wDicke);
    else
        DrawTurnoutSymbol(p, part.kind, part.x, part.y - 1, colour, t.shownPosition, m_style.wDicke);
}

void DiagramDrawing::DrawTurnout(int turnout, int alone, int settled, int live)
{
    if (turnout < 1 || turnout > TurnoutCount)
        return;
    const int32_t colour = turnoutColour(turnout, settled, live);
    Handle h(m_surface, m_handle);
    if (!h) {
        // Settled and live are queued with the entry because they are arguments, not layout state;
        // the replay could not find them out again.
        m_surface.deferred().append({DeferTurnout, int16_t(turnout), 1, settled, live});
        return;
    }
    const auto parts = partsOf(m_layout, m_layout.turnouts[size_t(turnout)]);
    // The index comes from the part's address, so partsOf has to hand out a view of
    // m_layout.turnoutParts. With copied parts the subtraction would be meaningless.
    for (const TurnoutPart &part : parts)
        drawTurnoutPart(h.painter(), size_t(&part - m_layout.turnoutParts.data()), colour);
}

// Walks the part list itself rather than the turnouts, so each part is drawn once with its label
// on top; parts with a turnout number out of range are skipped.
void DiagramDrawing::drawAllTurnouts(QPainter &p)
{
    for (size_t i = 0; i < m_layout.turnoutParts.size(); ++i) {
        const TurnoutPart &part = m_layout.turnoutParts[i];
        const int t = part.turnout;
        if (t < 1 || t > TurnoutCount)
            continue;
        const Turnout &turnout = m_layout.turnouts[size_t(t)];
        drawTurnoutPart(p, i, turnoutColour(t, 1, 1));
        if (part.labelX > 0) {
            const QString text = turnout.name.empty() ? QString::number(t) : qs(turnout.name);
            DrawObjectLabel(p, part.labelX, part.labelY - 6, text, part.style == 0 ? LabelPlain : LabelVertical, 4, true);
        }
    }
}

// ---- signals ----

void DiagramDrawing::drawSignalOn(QPainter &p, int s)
{
    if (s < 1 || s > SignalCount)
        return;
    const Signal &sig = m_layout.signals[size_t(s)];
    // A fixed aspect of 0 or more replaces the stored aspect of every signal; a negative one
    // leaves each signal its own.
    const int aspect = m_fixedSignalAspect >= 0 ? m_fixedSignalAspect : sig.aspect;
    for (const SignalPart &part : partsOf(m_layout, sig))
        DrawSignalSymbol(p, sig.type, aspect, part.x, part.y - 1, part.kind, sig.address, sig.inverted);
}

void DiagramDrawing::DrawSignal(int signal, int alone)
{
    // A signal without parts returns before a handle is made, so neither a queue entry nor a
    // change notification arises for nothing.
    if (signal < 1 || signal > SignalCount || m_layout.signals[size_t(signal)].firstPart <= 0)
        return;
    Handle h(m_surface, m_handle);
    if (!h) {
        m_surface.deferred().append({DeferSignal, int16_t(signal), 1, 0, 0});
        return;
    }
    drawSignalOn(h.painter(), signal);
}

void DiagramDrawing::drawAllSignals(QPainter &p)
{
    for (const SignalPart &part : m_layout.signalParts) {
        const int s = part.signal;
        if (s < 1 || s > SignalCount)
            continue;
        const Signal &sig = m_layout.signals[size_t(s)];
        // The label goes first, so the symbol stays on top where the two overlap.
        if (part.labelX > 0 || part.labelY > 0) {
            const QString text = sig.name.empty() ? QString::number(s) : qs(sig.name);
            DrawObjectLabel(p, part.labelX, part.labelY - 6, text, LabelPlain, 7, true);
        }
        const int aspect = m_fixedSignalAspect >= 0 ? m_fixedSignalAspect : sig.aspect;
        DrawSignalSymbol(p, sig.type, aspect, part.x, part.y - 1, part.kind, sig.address, sig.inverted);
    }
}

// ---- push buttons and LEDs ----

bool DiagramDrawing::turntableShown(int t) const
{
    return t >= 1 && t < TurntableEntries && m_layout.turntables[size_t(t)].x > 0
        && (m_unusableTurntablesDrawn || turntableUsable(m_layout, t));
}

void DiagramDrawing::drawButtonPart(QPainter &p, int n, const ButtonPart &part)
{
    const PushButton &b = m_layout.buttons[size_t(n)];
    // A turntable's position buttons are drawn with their turntable only.
    if (n >= FirstTurntableButton && n < FirstTurntableButton + 20 && !turntableShown((n - FirstTurntableButton) / 5 + 1))
        return;
    const ButtonSquare square = buttonSquare(n, part, m_style.buttonSize);
    DrawBevelBox(p, square.x, square.y, b.state, part.offColour, part.onColour, b.address, b.resetTime, n,
                 square.size, m_style.colour(Hintergrund));
}

void DiagramDrawing::drawButtonOn(QPainter &p, int n, bool labels)
{
    if (n < 1 || n >= ButtonEntries)
        return;
    const PushButton &b = m_layout.buttons[size_t(n)];
    for (const ButtonPart &part : partsOf(m_layout, b)) {
        // Labels are for plain buttons only, and a label coordinate below 1 means the part has
        // none. labelDx and labelDy are used as positions on the surface, not as distances from
        // the button.
        if (labels && n <= LastPlainButton && part.labelDx >= 1 && part.labelDy >= 1) {
            const QString text = blank(b.name) ? QString::number(n) : qs(b.name);
            DrawObjectLabel(p, part.labelDx - 2, part.labelDy - 4, text, LabelPlain, 9, false);
        }
        drawButtonPart(p, n, part);
    }
}

void DiagramDrawing::DrawButton(int button, int alone)
{
    if (button < 1 || button >= ButtonEntries)
        return;
    Handle h(m_surface, m_handle);
    if (!h) {
        m_surface.deferred().append({DeferButton, int16_t(button), 1, 0, 0});
        return;
    }
    // Labels are drawn only when alone is 0. A queued button is replayed with alone set to 1, so
    // its label is not drawn again.
    drawButtonOn(h.painter(), button, alone == 0);
}

void DiagramDrawing::drawAllButtons(QPainter &p)
{
    for (const ButtonPart &part : m_layout.buttonParts) {
        const int n = part.button;
        if (n < 1 || n >= ButtonEntries)
            continue;
        const PushButton &b = m_layout.buttons[size_t(n)];
        if (n <= LastPlainButton && part.labelDx >= 1 && part.labelDy >= 1) {
            const QString text = blank(b.name) ? QString::number(n) : qs(b.name);
            DrawObjectLabel(p, part.labelDx - 2, part.labelDy - 4, text, LabelPlain, 9, false);
        }
        drawButtonPart(p, n, part);
    }
}

void DiagramDrawing::drawLedPart(QPainter &p, int n, const LedPart &part, bool label)
{
    const Led &led = m_layout.leds[size_t(n)];
    if (label && part.labelDx > 0 && part.labelDy > 0) {
        const QString text = led.name.empty() ? QString::number(n) : qs(led.name);
        DrawObjectLabel(p, part.labelDx, part.labelDy, text, LabelPlain, 9, false);
    }
    // Chooses between the two LED figures for the whole drawing, not per LED.
    if (m_crossedOffLeds)
        DrawRouteLed(p, part.x, part.y, led.state, part.offColour, part.onColour);
    else
        DrawLedCircle(p, part.x, part.y, led.state, part.offColour, part.onColour);
}

void DiagramDrawing::DrawLed(int n, int alone)
{
    if (n < 1 || n >= LedEntries)
        return;
    const auto parts = partsOf(m_layout, m_layout.leds[size_t(n)]);
    if (parts.empty())
        return;
    Handle h(m_surface, m_handle);
    if (!h) {
        // The first argument is the mark DrawOneDeferred reads: 0 leads back to this method, while
        // UpdateLedImage queues a 1 to have all its parts drawn.
        m_surface.deferred().append({DeferLed, int16_t(n), 0, 1, 0});
        return;
    }
    drawLedPart(h.painter(), n, parts.front(), alone == 0);
}

// Repaints every part of the LED without labels, where DrawLed paints only the first part and may
// add the label.
void DiagramDrawing::UpdateLedImage(int n)
{
    if (n < 1 || n >= LedEntries)
        return;
    Handle h(m_surface, m_handle);
    if (!h) {
        m_surface.deferred().append({DeferLed, int16_t(n), 1, 0, 0});
        return;
    }
    for (const LedPart &part : partsOf(m_layout, m_layout.leds[size_t(n)]))
        drawLedPart(h.painter(), n, part, false);
}

void DiagramDrawing::drawAllLeds(QPainter &p)
{
    for (const LedPart &part : m_layout.ledParts)
        if (part.led >= 1 && part.led < LedEntries)
            drawLedPart(p, part.led, part, true);
}

void DiagramDrawing::drawAllCrossings(QPainter &p)
{
    for (int c = 1; c < LevelCrossingEntries; ++c) {
        for (const CrossingPart &part : partsOf(m_layout, m_layout.crossings[size_t(c)]))
            DrawBarrier(p, part.x, part.y, part.length, part.spacing, part.orientation, part.lineWidth, 0);
    }
}

// ---- turntables ----

void DiagramDrawing::drawTurntableStateOn(QPainter &p, int t, int value, int32_t colour)
{
    const Turntable &tt = m_layout.turntables[size_t(t)];
    const int x = tt.x, y = tt.y;
    fillBox(p, x - 28, y - 20, 40, 18, 0xD0D0D0);
    const QFont font = deskFont(7);
    QString text;
    int tx;
    // The two special values are tested before the range, so they cannot be taken for a position
    // or an address whatever their numbers are. Each text has its own left edge to sit roughly
    // centred in the box.
    if (value == TurntableShowManual) {
        text = QStringLiteral("man");
        tx = x - 19;
    } else if (value == TurntableShowManual180) {
        text = QStringLiteral("m180");
        tx = x - 23;
    } else if (value > 48) {
        text = QString::number(tt.busLine) + QLatin1Char(':') + QStringLiteral("%1").arg(int(tt.address), 2, 10, QLatin1Char('0'));
        tx = x - 24;
    } else {
        text = QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        tx = x - 15;
    }
    textAt(p, tx, y - 19, text, font, colour);
}

void DiagramDrawing::DrawTurntableState(int t, int value, int alone, int32_t colour)
{
    if (t < 1 || t >= TurntableEntries)
        return;
    Handle h(m_surface, m_handle);
    if (!h) {
        m_surface.deferred().append({DeferTurntable, int16_t(t), value, colour, 0});
        return;
    }
    drawTurntableStateOn(h.painter(), t, value, colour);
}

// How far from a deck's centre a line's pixels may lie under the deck: its radius and half
// the widest line.
double DiagramDrawing::deckReach(const Turntable &tt) const
{
    return tt.boxSize + m_style.dicke / 2.0;
}

// Cuts s down to its part within reach of the deck; false when none of it is.
bool DiagramDrawing::onDeck(BlockSegment &s, const Turntable &tt) const
{
    // Solves where the line x1 + t * dx, y1 + t * dy crosses the circle of radius r, with t from 0
    // to 1 along the segment. For a deck at (100, 100) with r = 43 and a line from (0, 100) to
    // (200, 100), a is 40000, b is -20000 and the root of d is 8600. That gives t from 0.285 to
    // 0.715, so the line is cut to x 57 to 143.
    const double r = deckReach(tt);
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, fx = s.x1 - tt.x, fy = s.y1 - tt.y;
    const double a = dx * dx + dy * dy, c = fx * fx + fy * fy - r * r;
    // A segment of no length is a point, either inside or outside; going on would divide by zero.
    if (a == 0)
        return c <= 0;
    const double b = fx * dx + fy * dy, d = b * b - a * c;
    if (d < 0)
        return false;
    // Limiting both values to 0 and 1 keeps the cut inside the segment. If the line meets the
    // circle only beyond one of its ends, from becomes greater than to and nothing is left.
    const double from = std::max(0.0, (-b - std::sqrt(d)) / a), to = std::min(1.0, (-b + std::sqrt(d)) / a);
    if (from > to)
        return false;
    // Both new ends are measured from the original start. Without this copy the second end would
    // be reckoned from the x1 and y1 just overwritten.
    const BlockSegment whole = s;
    s.x1 = int16_t(nearest(whole.x1 + from * dx));
    s.y1 = int16_t(nearest(whole.y1 + from * dy));
    s.x2 = int16_t(nearest(whole.x1 + to * dx));
    s.y2 = int16_t(nearest(whole.y1 + to * dy));
    return true;
}

// The decks first, then the track sections' lines where they run over a deck, drawn again in
// the colours the full redraw drew them in (with the separator marks there) so that they are
// seen and can be picked; then the decks' captions, name labels, position boxes and arrows,
// which stay on top.
void DiagramDrawing::drawAllTurntables(QPainter &p, const std::vector<DrawnSection> &sections)
{
    // Each of the three steps runs over all turntables before the next begins, so one deck's disc
    // cannot cover the lines or captions of another. drawParam1 is the disc's fill colour.
    for (int t = 1; t < TurntableEntries; ++t) {
        const Turntable &tt = m_layout.turntables[size_t(t)];
        if (!turntableShown(t))
            continue;
        fillCircle(p, tt.x, tt.y, tt.boxSize, tt.drawParam1);
        p.setPen(Qt::black);
        p.drawEllipse(QPoint(tt.x, tt.y), int(tt.boxSize), int(tt.boxSize));
    }
    for (int t = 1; t < TurntableEntries; ++t) {
        const Turntable &tt = m_layout.turntables[size_t(t)];
        if (!turntableShown(t))
            continue;
        // The colours of a section are repeated in their first order, so the edge of free colour
        // around an occupied line appears on the deck as well.
        for (const DrawnSection &section : sections)
            for (int32_t colour : section.colours)
                drawBlockLines(p, m_layout.blocks[size_t(section.block)], colour, &tt);
        if (m_grid) {
            const double r = deckReach(tt);
            for (const SeparatorMark &m : m_grid->separatorMarks())
                if (std::hypot(m.x - tt.x, m.y - tt.y) <= r)
                    fillCircle(p, m.x, m.y, 2, m_style.colour(Trenn));
        }
    }
    for (int t = 1; t < TurntableEntries; ++t) {
        const Turntable &tt = m_layout.turntables[size_t(t)];
        if (!turntableShown(t))
            continue;
        const int x = tt.x, y = tt.y;
        const QFont f1 = deskFont(1);
        textAt(p, x - 28, y + 20, QStringLiteral("?"), f1, 0xFFFFFF);
        textAt(p, x - 10, y + 17, QStringLiteral("go"), f1, 0xFFFFFF);
        textAt(p, x + 28, y - 28, QStringLiteral("+"), f1, 0xFFFFFF);
        textAt(p, x + 28, y - 13, QStringLiteral("-"), f1, 0xFFFFFF);
        // drawParam2 and drawParam3 are the position of the turntable's name label, and a
        // drawParam2 of 0 or less leaves it out.
        if (tt.drawParam2 > 0)
            textAt(p, tt.drawParam2, tt.drawParam3, QStringLiteral("DS ") + QString::number(t), f1, 0);
        fillBox(p, x - 28, y - 20, 40, 18, 0xD0D0D0);
        DrawLine(p, x - 28, y - 21, x + 12, y - 21, 1, 0x808080);
        DrawLine(p, x - 28, y - 21, x - 28, y - 5, 1, 0x808080);
        DrawLine(p, x - 28, y - 4, x + 12, y - 4, 1, 0xF0F0F0);
        DrawLine(p, x - 29, y - 3, x + 13, y - 3, 1, 0xF0F0F0);
        DrawLine(p, x + 12, y - 5, x + 12, y - 21, 1, 0xF0F0F0);
        DrawLine(p, x + 13, y - 4, x + 13, y - 22, 1, 0xF0F0F0);
        DrawLine(p, x - 29, y - 22, x + 12, y - 22, 1, 0xA0A0A0);
        DrawLine(p, x - 29, y - 22, x - 29, y - 5, 1, 0xA0A0A0);
        // k / 7.0 runs from 0 to about 3.14, half a turn. As y grows downwards, this dots the
        // lower half of a circle of radius 7 around (x + 21, y + 23), and the two lines after it
        // put an arrowhead at its right end.
        for (int k = 0; k <= 22; ++k)
            setPixel(p, nearest(x + 21 + 7 * std::cos(k / 7.0)), nearest(y + 23 + 7 * std::sin(k / 7.0)), 0xFFFFFF);
        DrawLine(p, x + 29, y + 23, x + 29, y + 29, 1, 0xFFFFFF);
        DrawLine(p, x + 24, y + 25, x + 29, y + 23, 1, 0xFFFFFF);
        drawTurntableStateOn(p, t, TurntableShowAddress, 0x0000FF);
    }
}

// ---- texts, displays, graphics ----

void DiagramDrawing::drawTextDisplayPart(QPainter &p, const DisplayPart &part, bool frame)
{
    const int n = part.display;
    if (n < 1 || n >= TextDisplayEntries)
        return;
    const TextDisplay &d = m_layout.displays[size_t(n)];
    const int x = part.x, y = part.y, w = part.width, h = part.height;
    // Without a frame the display's area is only blacked out; neither its text nor its label is
    // drawn.
    if (!frame) {
        fillBox(p, x, y, w, h, 0);
        return;
    }
    ui::DrawTextDisplayBox(p, x, y, w, h, part.boxColour, qs(d.text2), part.textColour, m_metrics);
    if (part.textX > 0 && part.textY > 0) {
        const QString label = d.text1.empty() ? QString::number(n) : qs(d.text1);
        textAt(p, part.textX + 1, part.textY + 1, label, deskFont(4), part.labelColour);
    }
}

// Text drawings wait for the surface instead of queuing: the deferred list carries no
// text. Inside a full redraw of this thread they draw through its painter.
template <typename Draw>
void DiagramDrawing::withSurface(Draw &&draw)
{
    // Opening a block here would wait for one this thread already holds. If no full redraw has
    // published its painter, nothing is drawn.
    if (m_surface.heldByThisThread()) {
        if (QPainter *p = m_handle.load())
            draw(*p);
        return;
    }
    {
        DiagramSurface::Access access = m_surface.open();
        if (!access)
            return;
        draw(access.painter());
    }
    // Comes after the scope above has closed the block, so the callback finds the surface free.
    m_surface.notifyChanged();
}

// A display may have several parts, so the whole part list is searched and each match is drawn
// within the same drawing block.
void DiagramDrawing::DrawTextDisplayAlone(int display, int frame)
{
    if (display < 1 || display >= TextDisplayEntries)
        return;
    withSurface([&](QPainter &p) {
        for (const DisplayPart &part : m_layout.displayParts)
            if (part.display == display)
                drawTextDisplayPart(p, part, frame != 0);
    });
}

void DiagramDrawing::DrawFittedText(int, int x, int y, const std::string &text, int32_t textColour,
                                    int32_t background)
{
    // An empty text ends here without opening the surface, so it does not erase a text drawn
    // earlier at this place.
    if (text.empty())
        return;
    withSurface([&](QPainter &p) { ui::DrawFittedText(p, x, y, qs(text), textColour, background, m_metrics); });
}

void DiagramDrawing::DrawTimerText(int alone, int x, int y, const std::string &text, int32_t textColour)
{
    DrawFittedText(alone, x, y, text, textColour, m_style.colour(Hintergrund));
}

void DiagramDrawing::drawDiagramTexts(QPainter &p)
{
    for (const DiagramText &t : m_layout.texts) {
        // Texts without a font name or a size above 0 are left out, so no font is made for them.
        if (t.font.empty() || !(t.size > 0))
            continue;
        const QFont font = freeTextFont(qs(t.font), t.size, t.style);
        textAt(p, t.x, t.y, qs(t.text), font, t.colour);
    }
}

void DiagramDrawing::drawFreeGraphics(QPainter &p)
{
    for (const FreeGraphic &g : m_layout.graphics) {
        // An installed drawer replaces the standard drawing for every graphic; it has to draw
        // whatever should be seen.
        if (m_freeGraphicDrawer)
            m_freeGraphicDrawer(p, g);
        else
            DrawFreeGraphic(p, g.x, g.y, g.width, g.height, g.lineWidth, g.colour, g.kind);
    }
}

// ---- deferred ----

bool DiagramDrawing::DrawOneDeferred()
{
    const std::optional<DeferredDraw> e = m_surface.deferred().takeFirst();
    if (!e)
        return false;
    switch (e->kind) {
    // A section is replayed with the colour it was queued with, even if its state has changed
    // since; signals, buttons and LEDs are drawn from the layout as it is at the time of the
    // replay.
    case DeferBlock: DrawBlock(e->number, e->arg1, 1); break;
    case DeferTurnout: DrawTurnout(e->number, 1, e->arg2, e->arg3); break;
    case DeferSignal: DrawSignal(e->number, 1); break;
    case DeferButton: DrawButton(e->number, 1); break;
    case DeferLed:
        if (e->arg1 != 0)
            UpdateLedImage(e->number);
        else
            DrawLed(e->number, 1);
        break;
    case DeferTurntable: DrawTurntableState(e->number, e->arg1, 1, e->arg2); break;
    default: break;
    }
    return true;
}

} // namespace diagram::ui
