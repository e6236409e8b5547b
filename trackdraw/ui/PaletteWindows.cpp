/*
 * Opens, fills and closes the two small palette windows and keeps the chosen symbol that floats
 * over the sheet as an outline. A button press emits command(id); choose() turns such an id into
 * the symbol held in m_state, which pointerMoved() and paintPreview() then read. Both palettes
 * share that one state, so closing either window drops the choice. open() builds a window and
 * close() discards it after storing its geometry, while the texts come from the function last
 * handed to retranslate().
 */
#include "PaletteWindows.h"

#include "trackdraw/EditorMenus.h"


#include "common/ui/WindowPlacement.h"
#include "diagram/ui/DiagramPainter.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace trackdraw {

namespace {

constexpr int kTurnoutWindow = 28, kSignalWindow = 29;
constexpr int32_t kTurnoutPreviewColour = 0xFF00FF;

void drawSignalOutline(QPainter &p, const SignalOutline &o, const QColor &colour)
{
    for (const SignalOutline::Box &b : o.boxes)
        p.fillRect(QRect(b.x, b.y, b.width, b.height), colour);
    p.setPen(QPen(colour, 1));
    for (const SignalOutline::Line &l : o.lines)
        p.drawLine(l.x1, l.y1, l.x2, l.y2);
}

// The picture of a palette button: the symbol in the middle of the button.
QIcon buttonIcon(int button)
{
    const bool turnout = button <= kLastTurnoutButton;
    QPixmap pixmap(turnout ? QSize(26, 25) : QSize(38, 36));
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    if (turnout) {
        // The position 12, 12 is about the middle of the 26 x 25 pixmap.
        diagram::ui::DrawTurnoutSymbolLines(p, turnoutPaletteKind(button), 12, 12, 0, 2);
    } else if (const auto symbol = signalSymbolForState(signalPaletteState(button))) {
        SignalOutline o = signalPreviewOutline(*symbol, 0, 0);
        // The symbol is first laid out at 0, 0 just to measure its boxes; its lines do not count.
        // The limits start at the far ends so that the first box replaces them.
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (const auto &b : o.boxes) {
            left = std::min(left, b.x), top = std::min(top, b.y);
            right = std::max(right, b.x + b.width), bottom = std::max(bottom, b.y + b.height);
        }
        // Centres the measured boxes. With left -4 and right 10 the width is 14, so the shift is
        // (38 - 14) / 2 + 4 = 16 and the boxes run from 12 to 26 of 38.
        o = signalPreviewOutline(*symbol, (38 - (right - left)) / 2 - left, (36 - (bottom - top)) / 2 - top);
        drawSignalOutline(p, o, QColor(80, 80, 80));
    }
    return QIcon(pixmap);
}

} // namespace

PaletteWindows::PaletteWindows(QWidget *owner, common::WindowGeometryTable &geometry, QObject *parent)
    : QObject(parent), m_owner(owner), m_geometry(geometry)
{
}

PaletteWindows::~PaletteWindows()
{
    // The windows are children of the owner, not of this object. If the owner went first, the
    // QPointers are null and delete does nothing.
    delete m_turnout;
    delete m_signal;
}

void PaletteWindows::retranslate(const std::function<QString(int)> &text)
{
    // Kept because a palette is built anew at each opening and open() then needs the texts again.
    m_text = text;
    for (QWidget *w : {m_turnout.data(), m_signal.data()}) {
        if (!w)
            continue;
        const bool turnouts = w == m_turnout;
        w->setWindowTitle(QStringLiteral("   ") + text(turnouts ? 206 : 207));
        // The data of each action is its button id, set in open(), and the tool tip is looked up
        // from it.
        for (QAction *a : w->findChildren<QAction *>())
            a->setToolTip(text(paletteToolTip(a->data().toInt())));
        if (auto *close = w->findChild<QPushButton *>())
            close->setText(text(205));
    }
}

QWidget *PaletteWindows::open(bool turnouts)
{
    // The reference lets the rest of the method set the member itself, so m_turnout or m_signal is
    // valid as soon as the window exists.
    QPointer<QWidget> &window = turnouts ? m_turnout : m_signal;
    if (window)
        return window;
    window = new QWidget(m_owner, Qt::Tool | Qt::WindowStaysOnTopHint);
    window->setObjectName(turnouts ? QStringLiteral("turnoutPalette") : QStringLiteral("signalPalette"));
    window->setFixedSize(turnouts ? QSize(133, 214) : QSize(180, 328));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(4, 4, 4, 4);
    // One row of buttons per group.
    auto *grid = new QGridLayout;
    grid->setSpacing(1);
    auto *group = new QActionGroup(window);
    // At most one button of the palette is down, and a click on the button that is down may raise
    // it again.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const int first = turnouts ? kFirstTurnoutButton : kFirstSignalButton;
    const int last = turnouts ? kLastTurnoutButton : kLastSignalButton;
    const std::vector<int> &groups = turnouts ? turnoutPaletteGroupStarts() : signalPaletteGroupStarts();
    int row = 0, column = 0;
    for (int id = first; id <= last; ++id) {
        // An id listed as a group start begins a new row; the others continue to the right.
        if (std::find(groups.begin(), groups.end(), id) != groups.end()) {
            ++row;
            column = 0;
        }
        auto *a = new QAction(buttonIcon(id), QString(), window);
        a->setObjectName(QStringLiteral("cmd%1").arg(id));
        a->setData(id);
        a->setCheckable(true);
        group->addAction(a);
        // triggered comes from a user's press and not from setChecked(), so check() and release()
        // can move the marks without sending a command.
        connect(a, &QAction::triggered, this, [this, id] { Q_EMIT command(id); });
        auto *button = new QToolButton(window);
        button->setDefaultAction(a);
        button->setIconSize(turnouts ? QSize(26, 25) : QSize(38, 36));
        button->setAutoRaise(true);
        grid->addWidget(button, row, column++);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    auto *closeButton = new QPushButton(window);
    closeButton->setObjectName(QStringLiteral("closePalette"));
    connect(closeButton, &QPushButton::clicked, this, [this, turnouts] { close(turnouts, true); });
    layout->addWidget(closeButton, 0, Qt::AlignHCenter);
    // Esc closes the palette also while it has the keyboard.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    connect(escape, &QShortcut::activated, this, [this, turnouts] { close(turnouts, true); });
    (turnouts ? m_turnoutButtons : m_signalButtons) = group;
    // Without a text function yet, the window stays untitled until retranslate() is called.
    if (m_text)
        retranslate(m_text);
    if (!common::ui::restoreWindowGeometry(window, m_geometry, turnouts ? kTurnoutWindow : kSignalWindow) && m_owner)
        window->move(m_owner->window()->pos());   // never placed: at the main window, below its menus
    common::ui::keepClearOfMenuBar(window, m_owner);
    window->show();
    return window;
}

void PaletteWindows::close(bool turnouts, bool backToSelect)
{
    QPointer<QWidget> &window = turnouts ? m_turnout : m_signal;
    if (!window)
        return;
    // The place has to be stored while the window is still reachable through the pointer.
    common::ui::StoreWindowGeometry(window, m_geometry, turnouts ? kTurnoutWindow : kSignalWindow);
    // Deletion waits for the event loop because close() can run inside a signal of the window's
    // own button or shortcut, which must outlive that signal.
    window->deleteLater();
    window->hide();
    // Cleared before any signal goes out: a handler that leads back into close() then returns at
    // once, and open() builds a new window.
    window = nullptr;
    if (backToSelect)
        Q_EMIT backToSelectTool();
    m_state.clear();
    m_previewShown = false;
    Q_EMIT redrawSheet();
    Q_EMIT previewChanged();
}

void PaletteWindows::closeAll(bool backToSelect)
{
    // Read before the windows close, since both pointers are null afterwards. The select tool is
    // asked for once, even when two palettes were open.
    const bool any = m_turnout || m_signal;
    close(true, false);
    close(false, false);
    if (any && backToSelect)
        Q_EMIT backToSelectTool();
}

void PaletteWindows::toolChosen(int tool)
{
    // The turnout tool keeps its palette, the signal tool its own; every other tool
    // closes both.
    if (tool != CmdTurnoutTool)
        close(true, false);
    if (tool != CmdSignalTool)
        close(false, false);
    if (tool == CmdTurnoutTool || tool == CmdSignalTool) {
        m_previewShown = false;
        open(tool == CmdTurnoutTool);
    }
}

void PaletteWindows::release(bool turnouts)
{
    // The groups belong to their windows, so these pointers become null when a closed palette is
    // finally deleted.
    QActionGroup *group = turnouts ? m_turnoutButtons : m_signalButtons;
    if (!group)
        return;
    for (QAction *a : group->actions()) {
        const int id = a->data().toInt();
        // The last two on-track signals keep their state.
        if (!turnouts && id >= 770)
            continue;
        a->setChecked(false);
    }
}

// Marking a button unmarks its neighbours through the exclusive group, but not the buttons of the
// other palette; choose() uses release() for those.
void PaletteWindows::check(int button)
{
    for (QActionGroup *group : {m_turnoutButtons.data(), m_signalButtons.data()})
        if (group)
            for (QAction *a : group->actions())
                if (a->data().toInt() == button)
                    a->setChecked(true);
}

bool PaletteWindows::choose(int id)
{
    if (turnoutPaletteKind(id) == 0 && signalPaletteState(id) == 0)
        return false;
    const PaletteState::Release r = m_state.choose(id);
    // A second click on a marked button has raised it, so the mark is set again here.
    check(id);
    m_previewShown = false;
    Q_EMIT redrawSheet();
    if (r == PaletteState::Release::SignalButtons)
        release(false);
    else if (r == PaletteState::Release::TurnoutButtons)
        release(true);
    return true;
}

void PaletteWindows::stepSymbol()
{
    if (!m_state.step())
        return;
    const int state = m_state.state();
    // States up to 33 are turnouts and have their button looked up. Signal buttons lie 710 above
    // their state: state 35 is button 745 and state 61 is button 771.
    check(state <= 33 ? turnoutPaletteButton(state) : state + 710);
    m_previewShown = false;
    Q_EMIT redrawSheet();
    Q_EMIT previewChanged();
}

void PaletteWindows::setSignalState(int state)
{
    // Tested here as well because choose() would also take a turnout button's id.
    if (signalPaletteState(state + 710) == 0)
        return;
    choose(state + 710);
}

void PaletteWindows::pointerMoved(int x, int y)
{
    const int state = m_state.state();
    if (state == 0)
        return;
    // Snapped to the grid; turnouts sit one pixel right of the cell corner.
    const int px = x / 5 * 5 + (state <= 33 ? 1 : 0), py = y / 5 * 5;
    // Movement inside one cell changes nothing, so no repaint is asked for.
    if (m_previewShown && px == m_previewX && py == m_previewY)
        return;
    m_previewShown = true;
    m_previewX = px;
    m_previewY = py;
    Q_EMIT previewChanged();
}

void PaletteWindows::paintPreview(QPainter &p) const
{
    const int state = m_state.state();
    if (!m_previewShown || state == 0)
        return;
    // The XOR mode must not leak into whatever is painted next with the same painter.
    p.save();
    // The outline shows against any background.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (state <= 33) {
        diagram::ui::DrawTurnoutSymbolLines(p, state, m_previewX, m_previewY, kTurnoutPreviewColour, 2);
    } else if (const auto symbol = signalSymbolForState(state)) {
        // White under XOR inverts each colour channel, so a grey of 80 turns into 175.
        drawSignalOutline(p, signalPreviewOutline(*symbol, m_previewX, m_previewY), QColor(255, 255, 255));
    }
    p.restore();
}

} // namespace trackdraw
