/*
 * Shows a route by writing its states into the shared Layout and having the canvas repaint just
 * the elements concerned. show() first repaints the previous route idle, then draws the new one
 * and remembers its number and set. Only these numbers are kept, not the elements, so the idle
 * pass looks the old run up again in the layout as it then stands. Display texts are the
 * exception: the originals are set aside in a map until the idle pass or forget() puts them back.
 * The turnout mark works apart from this, by saving and restoring pixels.
 */
#include "diagram/EditorPreview.h"
#include "RouteDiagramDisplay.h"

#include "RouteCanvasWindow.h"
#include "routeedit/RouteEditing.h"

#include "common/Val.h"
#include "diagram/ElementParts.h"
#include "diagram/ui/DiagramPainter.h"

namespace routeedit {

using namespace diagram;
using diagram::ui::DiagramDrawing;

namespace {
constexpr int32_t kRed = 0x0000FF;         // colour values carry red in the low byte
constexpr int kTurntableIdleValue = 64;    // the box shows the bus line and address
constexpr int kMarkSize = 50;

// The point the view centres on and the rings are drawn around: the first part's place, a
// pixel above it. False for an element without parts.
template <typename Part>
bool firstPartPoint(std::span<const Part> parts, int &x, int &y)
{
    if (parts.empty())
        return false;
    x = parts.front().x, y = parts.front().y - 1;
    return true;
}
} // namespace

RouteDiagramDisplay::RouteDiagramDisplay(Layout &layout, RouteCanvasWindow &canvas)
    : m_layout(layout), m_canvas(canvas)
{
}

void RouteDiagramDisplay::forget()
{
    // Only the layout is put right here; nothing is painted, because the whole diagram is drawn
    // anew afterwards.
    for (const auto &[display, text] : m_savedDisplayTexts)
        m_layout.displays[size_t(display)].text2 = text;
    reset();
}

void RouteDiagramDisplay::reset()
{
    // The saved texts are dropped without being written back. After a diagram was replaced they
    // belong to the old one and would overwrite the displays of the new.
    m_shownRoute = 0;
    m_savedDisplayTexts.clear();
}

void RouteDiagramDisplay::show(int route, int set, bool centre)
{
    const auto &shownList = setElements(m_layout, m_shownSet);
    // This must run before m_shownRoute and m_shownSet are overwritten below. An element taken out
    // of the run since it was drawn is no longer found here and needs its own drawElementIdle()
    // call.
    for (size_t i : runPositions(m_layout, m_shownRoute, m_shownSet))
        drawElementIdle(shownList[i].kind, shownList[i].element);
    // One flag runs through both loops. The first element with a place on the diagram centres the
    // view and clears it, so later elements do not move the view again.
    bool armed = centre;
    const auto &list = setElements(m_layout, set);
    const std::vector<size_t> run = runPositions(m_layout, route, set);
    // Blocks go first so that turnouts, signals and the rest are painted over them, and so that
    // the view prefers to centre on a block.
    for (size_t i : run)
        if (list[i].kind == KindBlock)
            drawElement(list[i], armed);
    for (size_t i : run)
        if (list[i].kind != KindBlock)
            drawElement(list[i], armed);
    // A number that is no route is remembered as 0, which stands for no route shown.
    m_shownRoute = isRouteNumber(route) ? route : 0;
    m_shownSet = set;
    if (m_canvas.view())
        m_canvas.view()->surfaceChanged();
}

// Finds the point for centring and marking. The number is used as an index unchecked, so the
// caller must make sure that it is in range.
bool RouteDiagramDisplay::firstPointOf(int kind, int n, int &x, int &y) const
{
    switch (kind) {
    case KindBlock: {
        const Block &b = m_layout.blocks[size_t(n)];
        // A block without segments, or whose first segment lies outside the list, has no point.
        if (b.segmentCount <= 0 || b.firstSegment < 0 || size_t(b.firstSegment) >= m_layout.segments.size())
            return false;
        x = m_layout.segments[size_t(b.firstSegment)].x1, y = m_layout.segments[size_t(b.firstSegment)].y1;
        return true;
    }
    case KindTurnout:
        return firstPartPoint(partsOf(m_layout, m_layout.turnouts[size_t(n)]), x, y);
    case KindSignal:
        return firstPartPoint(partsOf(m_layout, m_layout.signals[size_t(n)]), x, y);
    case KindPushButton:
        return firstPartPoint(partsOf(m_layout, m_layout.buttons[size_t(n)]), x, y);
    case KindLed:
        return firstPartPoint(partsOf(m_layout, m_layout.leds[size_t(n)]), x, y);
    case KindTextDisplay: {
        const auto parts = partsOf(m_layout, m_layout.displays[size_t(n)]);
        if (parts.empty())
            return false;
        x = parts.front().x, y = parts.front().y;
        return true;
    }
    case KindTurntable:
        x = m_layout.turntables[size_t(n)].x, y = m_layout.turntables[size_t(n)].y;
        // x and y are already written when this is false, so callers may use them only after true.
        return x > 0;
    case KindLevelCrossing:
        // A level crossing has no position of its own here; its barrier button stands in for it.
        return firstPointOf(KindPushButton, barrierButton(n), x, y);
    default:
        return false;
    }
}

void RouteDiagramDisplay::centre(bool &armed, int x, int y)
{
    if (!armed)
        return;
    armed = false;
    m_canvas.centreOn(x, y);
}

// A button's faces drawn by hand: the turntable's position box (dx = -6), or the red
// cross over the faces of a button that a route switches off. Each face is the square the
// diagram draws and hits the button by (a turntable's capped in size), moved by dx.
void RouteDiagramDisplay::drawButtonFace(int n, int dx, bool on, bool crossed)
{
    const PushButton &b = m_layout.buttons[size_t(n)];
    const ui::DiagramStyle &style = m_canvas.drawing().style();
    ui::DiagramSurface::Access access = m_canvas.surface().open();
    if (!access)
        return;
    for (const ButtonPart &part : partsOf(m_layout, b)) {
        const ButtonSquare square = buttonSquare(n, part, style.buttonSize);
        const int x = square.x + dx, y = square.y, h = square.half;
        // dx also selects the job. With dx = 0 the button has already been painted by DrawButton
        // and only the cross may be added, so on has an effect only with a shifted box.
        if (dx != 0)
            ui::DrawBevelBox(access.painter(), x, y, on ? 1 : 0, part.offColour, part.onColour, b.address,
                             b.resetTime, n, square.size, style.colour(ui::Hintergrund));
        // The cross joins the corners of the square: centre 100, 60 with half 8 gives lines from
        // 92, 52 to 108, 68 and from 92, 68 to 108, 52.
        if (crossed && x > 0) {
            ui::DrawLine(access.painter(), x - h, y - h, x + h, y + h, 1, kRed);
            ui::DrawLine(access.painter(), x - h, y + h, x + h, y - h, 1, kRed);
        }
    }
}

// Each case checks the number, writes the route's state into the layout, paints, and then centres.
// The state has to be written before the paint call, which is given only the element's number.
void RouteDiagramDisplay::drawElement(const RouteElement &e, bool &armed)
{
    DiagramDrawing &drawing = m_canvas.drawing();
    const int n = e.element;
    int x = 0, y = 0;
    // An element without a point leaves armed set, so the next one drawn can still centre the
    // view.
    auto centreOnFirst = [&] {
        if (firstPointOf(e.kind, n, x, y))
            centre(armed, x, y);
    };
    switch (e.kind) {
    case KindBlock:
        if (n < 1 || n > BlockCount)
            return;
        drawing.DrawBlock(n, drawing.style().colour(ui::BlockAngef), 1);
        centreOnFirst();
        return;
    case KindTurnout:
        if (n < 1 || n > TurnoutCount || m_layout.turnouts[size_t(n)].partCount <= 0)
            return;
        // Only "1" gives position 1; any other state, an empty one included, gives 0.
        m_layout.turnouts[size_t(n)].shownPosition = e.state == "1" ? 1 : 0;
        drawing.DrawTurnout(n, 1, 1, 1);
        centreOnFirst();
        return;
    case KindSignal: {
        if (n < 1 || n > SignalCount)
            return;
        Signal &s = m_layout.signals[size_t(n)];
        previewSignalAspect(s, routeSignalAspect(e.state, s.inverted != 0, s.type));
        drawing.DrawSignal(n, 1);
        centreOnFirst();
        return;
    }
    case KindPushButton:
        if (n < 1 || n > LastPlainButton)
            return;
        m_layout.buttons[size_t(n)].state = e.state == "1" ? 1 : 0;
        drawing.DrawButton(n, 1);
        // The cross must follow DrawButton, which would otherwise paint over it. Only an explicit
        // "0" is crossed; other states besides "1" leave the button off and uncrossed.
        drawButtonFace(n, 0, false, e.state == "0");
        centreOnFirst();
        return;
    case KindLed:
        if (n < 1 || n >= LedEntries)
            return;
        // The test is the other way round from the buttons: anything but "0" lights the LED.
        m_layout.leds[size_t(n)].state = e.state == "0" ? 0 : 1;
        drawing.UpdateLedImage(n);
        centreOnFirst();
        return;
    case KindTextDisplay: {
        if (n < 1 || n >= TextDisplayEntries)
            return;
        TextDisplay &d = m_layout.displays[size_t(n)];
        // try_emplace keeps an entry that is already there. If a route sets one display twice,
        // first to "A" and then to "B", the second call finds "A" in text2 but the display's own
        // text stays saved.
        m_savedDisplayTexts.try_emplace(n, d.text2);
        d.text2 = e.state;
        drawing.DrawTextDisplayAlone(n);
        centreOnFirst();
        return;
    }
    case KindTurntable: {
        if (n < 1 || n >= TurntableEntries || m_layout.turntables[size_t(n)].x <= 0)
            return;
        drawButtonFace(turntableButton(n, 1), -6, true, false);
        drawing.DrawTurntableState(n, int(common::Val(e.state)), 1, 0);
        centreOnFirst();
        return;
    }
    case KindLevelCrossing: {
        if (n < 1 || n >= LevelCrossingEntries)
            return;
        const int button = barrierButton(n);
        // Reversed against a plain button: "0" sets the barrier button's state to 1, while "1"
        // sets it to 0 and crosses it out.
        m_layout.buttons[size_t(button)].state = e.state == "0" ? 1 : 0;
        drawing.DrawButton(button, 1);
        drawButtonFace(button, 0, false, e.state == "1");
        centreOnFirst();
        return;
    }
    default:
        return; // other routes, SX bits, pauses, locos and sounds have no place on the diagram
    }
}

void RouteDiagramDisplay::drawElementIdle(int kind, int n)
{
    DiagramDrawing &drawing = m_canvas.drawing();
    switch (kind) {
    case KindBlock:
        if (n >= 1 && n <= BlockCount)
            drawing.DrawBlock(n, drawing.style().colour(ui::BlockFrei), 1);
        return;
    case KindTurnout:
        if (n >= 1 && n <= TurnoutCount)
            drawing.DrawTurnout(n, 1, 1, 0);
        return;
    case KindSignal:
        if (n >= 1 && n <= SignalCount) {
            previewSignalAspect(m_layout.signals[size_t(n)], 6);
            drawing.DrawSignal(n, 1);
        }
        return;
    case KindPushButton:
        if (n >= 1 && n <= LastPlainButton) {
            m_layout.buttons[size_t(n)].state = 0;
            drawing.DrawButton(n, 1);
        }
        return;
    case KindLed:
        if (n >= 1 && n < LedEntries) {
            m_layout.leds[size_t(n)].state = 0;
            drawing.UpdateLedImage(n);
        }
        return;
    case KindTextDisplay: {
        if (n < 1 || n >= TextDisplayEntries)
            return;
        auto saved = m_savedDisplayTexts.find(n);
        // The entry is erased once restored, so the next route saves the text afresh. If the run
        // names the display twice, the second pass finds nothing and just redraws it.
        if (saved != m_savedDisplayTexts.end()) {
            m_layout.displays[size_t(n)].text2 = saved->second;
            m_savedDisplayTexts.erase(saved);
        }
        drawing.DrawTextDisplayAlone(n);
        return;
    }
    case KindTurntable:
        if (n >= 1 && n < TurntableEntries && m_layout.turntables[size_t(n)].x > 0) {
            drawButtonFace(turntableButton(n, 1), -6, false, false);
            drawing.DrawTurntableState(n, kTurntableIdleValue, 1, 0x0000FF);
        }
        return;
    case KindLevelCrossing:
        if (n >= 1 && n < LevelCrossingEntries) {
            m_layout.buttons[size_t(barrierButton(n))].state = 0;
            drawing.DrawButton(barrierButton(n), 1);
        }
        return;
    default:
        return;
    }
}

// Copies the square under the rings before drawing them, so that unmarkTurnout() can put it back.
// Only one copy is held: an earlier mark has to be taken away before another turnout is marked, or
// its rings stay on the surface.
void RouteDiagramDisplay::markTurnout(int turnout)
{
    int x = 0, y = 0;
    if (!firstPointOf(KindTurnout, turnout, x, y)) {
        // With an empty image a later unmarkTurnout() does nothing.
        m_markSaved = QImage();
        return;
    }
    // Takes back the one pixel that firstPartPoint subtracted.
    ++y; // the part's own position
    ui::DiagramSurface::Access access = m_canvas.surface().open();
    if (!access)
        return;
    QPainter &p = access.painter();
    m_markX = x - kMarkSize / 2, m_markY = y - kMarkSize / 2;
    // The copy must come before the rings are drawn. It reaches 25 pixels to each side of the
    // centre and the largest ring 14, so the rings fit inside. The cast relies on the surface's
    // painter working on a QImage.
    m_markSaved = static_cast<QImage *>(p.device())->copy(m_markX, m_markY, kMarkSize, kMarkSize);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    for (int r = 10; r <= 14; ++r)
        p.drawEllipse(QPoint(x, y), r, r);
    // Painting is ended before the surface is reported as changed.
    access.close();
    m_canvas.surface().notifyChanged();
    if (m_canvas.view())
        m_canvas.view()->surfaceChanged();
}

void RouteDiagramDisplay::unmarkTurnout()
{
    if (m_markSaved.isNull())
        return;
    {
        ui::DiagramSurface::Access access = m_canvas.surface().open();
        // The saved pixels are kept when the surface cannot be opened, so a later call can still
        // remove the rings.
        if (!access)
            return;
        // This restores the square as it was when marked; anything painted there in between is
        // lost and has to be drawn again after unmarking.
        access.painter().drawImage(m_markX, m_markY, m_markSaved);
    }
    m_markSaved = QImage();
    if (m_canvas.view())
        m_canvas.view()->surfaceChanged();
}

} // namespace routeedit
