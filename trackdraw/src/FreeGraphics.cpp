/*
 * Draws and edits the free figures of a diagram: lines, boxes, circles and brackets. A command
 * such as adding, moving or recolouring enters a step, either waiting for a figure to be clicked
 * or carrying one with the pointer, and the mouse and key handlers advance that step and return
 * whether they used the input. The commands share the index of the current figure, so inserting or
 * erasing has to adjust it along with the list. Drawing is separate: the geometry function turns a
 * stored figure into plain shapes without touching the tool.
 */
#include "trackdraw/FreeGraphics.h"

#include "diagram/FreeGraphicShape.h"

namespace trackdraw {

namespace {

// Texts of the graphic commands.
constexpr int kTextEnds = 63;            // "right click or Esc ends"
constexpr int kTextTakeColourPick = 552;
constexpr int kTextMoving = 553;
constexpr int kTextPick = 555;
constexpr int kTextRemoveTitle = 558;
constexpr int kTextRemoving = 562;
constexpr int kTextColour = 563;
constexpr int kTextRemoveLine = 564;
constexpr int kTextRemoveBox = 565;
constexpr int kTextRemoveCircle = 566;

// Where a new figure starts, and where the pointer is put for it.
constexpr int kStartX = 400, kStartY = 60;
constexpr int kPointerX = 460, kPointerY = 60;
constexpr int kMaxLineWidth = 61;

// Kinds 30 to 37 and 50 to 57 are the same eight brackets; the second range is drawn with fewer
// lines.
bool isBracket(int kind)
{
    return (kind >= 30 && kind <= 37) || (kind >= 50 && kind <= 57);
}

// These hit kinds share their numbers with add modes of newFreeGraphic; other hits are ignored
// while picking.
bool isFigureHit(int kind)
{
    return kind >= 24 && kind <= 28;
}

} // namespace

FigureGeometry freeGraphicGeometry(const diagram::FreeGraphic &g)
{
    FigureGeometry f;
    const int kind = static_cast<uint8_t>(g.kind);
    const int n = static_cast<uint8_t>(g.lineWidth);
    // A stored width of 0 is allowed, KeyMinus goes that low, but the pen stays at least 1.
    f.penWidth = n < 1 ? 1 : n;
    const int x = g.x, y = g.y, w = g.width, h = g.height;
    switch (kind) {
    case 0:
        f.lines.push_back({x, y, x + w, y + h});
        break;
    case 1:
        // Thickness comes from nested outlines, n + 1 of them: a 20 by 20 box at 400,60 with n = 2
        // gives sides of 20, 18 and 16 starting at x 400, 401 and 402.
        for (int i = 0; i <= n; ++i)
            f.boxes.push_back({x + i, y + i, w - 2 * i, h - 2 * i});
        break;
    case 2:
        for (int i = 0; i <= n; ++i)
            f.circles.push_back({x, y, w - i});
        break;
    case 10:
        f.filledBox = FigureGeometry::Box{x, y, w, h};
        break;
    case 20:
        f.filledCircle = FigureGeometry::Circle{x, y, w};
        break;
    default:
        if (isBracket(kind)) {
            // Kind 53 takes its lines from 33 but uses the first three of the five.
            const int base = kind >= 50 ? kind - 20 : kind;
            const auto lines = diagram::bracketLines(base, w, h);
            const int count = kind >= 50 ? 3 : 5;
            for (int i = 0; i < count; ++i) {
                const diagram::RelativeLine &l = lines[size_t(i)];
                f.lines.push_back({x + l.x1, y + l.y1, x + l.x2, y + l.y2});
            }
            const auto mark = diagram::bracketDirectionMark(base);
            f.marks = {{x, y}, {x + mark[0], y + mark[1]}};
        }
        break;
    }
    return f;
}

std::optional<diagram::FreeGraphic> newFreeGraphic(int mode, int32_t colour)
{
    // Fields not set here keep the defaults of FreeGraphic, and the starting x and y are replaced
    // by the click that places the figure. An unknown mode gives nullopt, on which add() leaves
    // the layout alone.
    diagram::FreeGraphic g;
    g.x = kStartX;
    g.y = kStartY;
    g.width = 20;
    g.colour = colour;
    switch (mode) {
    case 24: g.kind = 0; g.lineWidth = 2; break;
    case 25: g.kind = 1; g.height = 20; break;
    case 26: g.kind = 10; g.height = 20; break;
    case 27: g.kind = 2; break;
    case 28: g.kind = 20; break;
    case 30: g.kind = 30; break;
    case 36: g.kind = 50; g.height = 50; break;
    default: return std::nullopt;
    }
    return g;
}

const diagram::FreeGraphic *FreeGraphicTool::movingFigure() const
{
    return m_step == Step::Moving && hasCurrent() ? &m_layout.graphics[size_t(m_current)] : nullptr;
}

void FreeGraphicTool::reset()
{
    m_step = Step::Idle;
    m_current = -1;
    m_addMode = 0;
    m_previewShown = false;
}

void FreeGraphicTool::figureHit(int index, int kind)
{
    if (index < 0 || index >= int(m_layout.graphics.size()))
        return;
    m_current = index;
    // Kind 0 keeps the kind of the previous hit, which askToRemove uses to word its question.
    if (kind != 0)
        m_hitKind = kind;
    // The clicked figure's colour becomes the tool colour; this is how takeColour does its work.
    m_toolColour = m_layout.graphics[size_t(index)].colour;
}

void FreeGraphicTool::insertAfterCurrent(const diagram::FreeGraphic &g)
{
    // With figure 2 current the new one becomes 3; with none current it goes to the end, so in a
    // list of five it gets index 5. Later figures move up by one.
    m_current = hasCurrent() ? m_current + 1 : int(m_layout.graphics.size());
    // g may lie in this same vector, as in copy(); vector::insert by const reference allows that.
    m_layout.graphics.insert(m_layout.graphics.begin() + m_current, g);
    m_host.changed();
}

void FreeGraphicTool::add(int mode)
{
    if (active())
        return;
    if (m_toolColour == 0)
        m_toolColour = 1; // colour 0 stands for "none chosen yet"
    const std::optional<diagram::FreeGraphic> g = newFreeGraphic(mode, m_toolColour);
    if (!g)
        return;
    m_addMode = mode;
    // Purpose::Move makes the new figure follow the pointer like a moved one; m_addMode is what
    // lets endMove tell them apart.
    m_repeat = false;
    m_purpose = Purpose::Move;
    m_host.pressGraphicTool();
    insertAfterCurrent(*g);
    m_host.movePointerTo(kPointerX, kPointerY);
    startMove();
}

void FreeGraphicTool::move(bool selected)
{
    if (active())
        return;
    m_addMode = 0;
    m_purpose = Purpose::Move;
    m_repeat = !selected;
    if (!selected)
        startPick(Purpose::Move, kTextPick);
    else if (hasCurrent())
        startMove();
}

void FreeGraphicTool::copy(bool selected)
{
    if (active())
        return;
    m_addMode = 0;
    m_purpose = Purpose::Copy;
    m_repeat = !selected;
    if (!selected) {
        startPick(Purpose::Copy, kTextPick);
    } else if (hasCurrent()) {
        // The copy is inserted and made current first, so the move carries the copy and the
        // original stays in place.
        insertAfterCurrent(m_layout.graphics[size_t(m_current)]);
        startMove();
    }
}

void FreeGraphicTool::remove(bool selected)
{
    if (active())
        return;
    keepStatus();
    m_purpose = Purpose::Remove;
    m_repeat = !selected;
    m_host.showStatus(m_host.text(kTextRemoving) + " " + m_host.text(kTextEnds));
    if (!selected) {
        startPick(Purpose::Remove, kTextPick);
        return;
    }
    if (hasCurrent())
        askToRemove();
    end();
}

void FreeGraphicTool::changeColour(bool selected, bool redraw)
{
    if (active())
        return;
    keepStatus();
    m_purpose = Purpose::Colour;
    m_colourRedraw = redraw;
    m_repeat = !selected;
    m_host.showStatus(m_host.text(kTextColour));
    if (!selected) {
        startPick(Purpose::Colour, kTextPick);
        return;
    }
    if (hasCurrent())
        chooseColourOfCurrent(redraw);
    end();
}

void FreeGraphicTool::takeColour()
{
    if (active())
        return;
    keepStatus();
    m_repeat = false;
    startPick(Purpose::TakeColour, kTextTakeColourPick);
}

void FreeGraphicTool::startPick(Purpose purpose, int prompt)
{
    m_purpose = purpose;
    m_step = Step::Picking;
    showPickPrompt(prompt);
}

void FreeGraphicTool::startMove()
{
    m_step = Step::Moving;
    m_previewShown = false;
    m_host.showStatus(m_host.text(kTextMoving) + " " + m_host.text(kTextEnds));
}

void FreeGraphicTool::askToRemove()
{
    const int kind = m_hitKind;
    const int question = kind == 27 || kind == 28 ? kTextRemoveCircle
                         : kind == 25 || kind == 26 ? kTextRemoveBox
                                                    : kTextRemoveLine;
    if (!m_host.askYesNo(kTextRemoveTitle, question))
        return;
    m_layout.graphics.erase(m_layout.graphics.begin() + m_current);
    // The index would now point at the next figure, so it is dropped; an insertion after this
    // appends.
    m_current = -1;
    m_host.changed();
    m_host.redraw();
}

void FreeGraphicTool::chooseColourOfCurrent(bool redraw)
{
    const std::optional<int32_t> colour = m_host.chooseColour(m_toolColour);
    if (!colour || !hasCurrent())
        return;
    m_layout.graphics[size_t(m_current)].colour = *colour;
    m_host.changed();
    if (redraw)
        m_host.redraw();
}

void FreeGraphicTool::picked()
{
    switch (m_purpose) {
    case Purpose::Move:
        startMove();
        return;
    case Purpose::Copy:
        insertAfterCurrent(m_layout.graphics[size_t(m_current)]);
        startMove();
        return;
    case Purpose::Remove:
        askToRemove();
        // The step stays Picking, so the next click can remove another figure; the status is set
        // again after the question.
        m_host.showStatus(m_host.text(kTextRemoving) + " " + m_host.text(kTextEnds));
        return; // the next pick
    case Purpose::Colour:
        chooseColourOfCurrent(m_colourRedraw);
        return; // the next pick
    case Purpose::TakeColour:
        m_host.redraw();
        end();
        return;
    }
}

void FreeGraphicTool::endMove(bool cancelled)
{
    m_previewShown = false;
    m_host.previewChanged();
    // Adding goes on until it is cancelled: a placed figure is followed at once by another of the
    // same kind.
    if (m_addMode != 0) {
        if (cancelled) {
            // A new figure that was not placed goes again.
            if (hasCurrent())
                m_layout.graphics.erase(m_layout.graphics.begin() + m_current);
            // With the new figure at 3 this gives 2, and in a list that was empty before it gives
            // -1, no current figure.
            --m_current; // the figure it was added after
            m_addMode = 0;
            m_host.redraw();
            end();
            return;
        }
        // The next figure of the same kind.
        insertAfterCurrent(*newFreeGraphic(m_addMode, m_toolColour));
        m_host.movePointerTo(kPointerX, kPointerY);
        startMove();
        return;
    }
    next();
}

void FreeGraphicTool::pick() { startPick(m_purpose, kTextPick); }

void FreeGraphicTool::end()
{
    const Purpose purpose = m_purpose;
    const bool wasMoving = purpose == Purpose::Move || purpose == Purpose::Copy;
    m_step = Step::Idle;
    m_previewShown = false;
    m_addMode = 0;
    if (purpose == Purpose::Remove || purpose == Purpose::Colour)
        m_host.redraw();
    // Move and Copy finish at the select tool; the others bring back the earlier status text.
    if (wasMoving) {
        endAtSelectTool();
    } else {
        m_host.showStatus(m_previousStatus);
    }
}

bool FreeGraphicTool::leftClick(int x, int y)
{
    switch (m_step) {
    case Step::Idle:
    case Step::PickingLabel:
    case Step::MovingLabel: // no label steps here
        return false;
    case Step::Picking: {
        const FreeGraphicHost::Hit hit = m_host.hitAt(x, y);
        if (!isFigureHit(hit.kind))
            return true; // keeps waiting
        figureHit(hit.index, hit.kind);
        picked();
        return true;
    }
    case Step::Moving:
        if (hasCurrent()) {
            diagram::FreeGraphic &g = m_layout.graphics[size_t(m_current)];
            // The click's own position counts, so a figure is placed even if the pointer was not
            // moved before.
            g.x = static_cast<int16_t>(x);
            g.y = static_cast<int16_t>(y);
            m_host.changed();
        }
        m_host.redraw();
        endMove(false);
        return true;
    }
    return false;
}

bool FreeGraphicTool::rightClick()
{
    switch (m_step) {
    case Step::Idle:
    case Step::PickingLabel:
    case Step::MovingLabel: // no label steps here
        return false;
    case Step::Picking:
        end();
        return true;
    case Step::Moving:
        endMove(true);
        return true;
    }
    return false;
}

bool FreeGraphicTool::mouseMoved(int x, int y)
{
    if (m_step != Step::Moving)
        return false;
    showPreviewAt(x, y);
    return true;
}

bool FreeGraphicTool::key(Key key)
{
    if (m_step == Step::Picking) {
        if (key == KeyEsc)
            end();
        return true;
    }
    if (m_step != Step::Moving || !hasCurrent())
        return false;
    diagram::FreeGraphic &g = m_layout.graphics[size_t(m_current)];
    const int kind = static_cast<uint8_t>(g.kind);
    // Kind 33 runs its width the other way; kinds 31..33 their height.
    const int widthSign = kind == 33 ? -1 : 1;
    // For kind 33, KeyRight takes 1 off the width and KeyDown 1 off the height; kind 31 reverses
    // the height alone.
    const int heightSign = kind >= 31 && kind <= 33 ? -1 : 1;
    switch (key) {
    case KeyEsc:
        m_host.redraw();
        // Esc cancels the placement; sizes already changed by the keys are kept in a figure that
        // was being moved.
        endMove(true);
        return true;
    case KeyLeft: g.width = static_cast<int16_t>(g.width - widthSign); break;
    case KeyRight: g.width = static_cast<int16_t>(g.width + widthSign); break;
    case KeyUp: g.height = static_cast<int16_t>(g.height - heightSign); break;
    case KeyDown: g.height = static_cast<int16_t>(g.height + heightSign); break;
    // Steps through the eight directions within the figure's own range: 36 to 37 to 30, or 57 to
    // 50. Kinds that are not brackets stay as they are.
    case KeyD:
        if (kind >= 30 && kind <= 37)
            g.kind = static_cast<int8_t>(kind == 37 ? 30 : kind + 1);
        else if (kind >= 50 && kind <= 57)
            g.kind = static_cast<int8_t>(kind == 57 ? 50 : kind + 1);
        break;
    case KeyPlus:
        if (g.lineWidth < kMaxLineWidth)
            ++g.lineWidth;
        break;
    case KeyMinus:
        if (g.lineWidth > 0)
            --g.lineWidth;
        break;
    case KeyF: {
        const std::optional<int32_t> colour = m_host.chooseColour(m_toolColour);
        // The figure is looked up again by index, since g would dangle if the list changed while
        // the requester was open.
        if (colour && hasCurrent()) {
            m_layout.graphics[size_t(m_current)].colour = *colour;
            m_host.changed();
        }
        return true; // no preview after the requester
    }
    case KeyOther:
        return true;
    }
    m_host.changed();
    m_host.previewChanged();
    return true;
}

} // namespace trackdraw
