/*
 * Turns a click on the sheet into a selection, a highlight and a queue of context menus. pick
 * undoes the former highlight, hit-tests the point, marks what was found and queues the menus,
 * which showNextMenu opens one at a time as each closes. Choosing an item emits command with its
 * number, while m_selection tells which element is meant. retranslate must have run before a menu
 * can appear, since it supplies both the texts and the items.
 */
#include "SheetPicker.h"
#include "common/ui/QtStrings.h"

#include "EditorWindow.h"
#include "trackdraw/EditorMenus.h"

#include "diagram/ui/DiagramFonts.h"
#include "diagram/ui/DiagramPainter.h"
#include "diagram/ui/DiagramView.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>

#include <cmath>

namespace trackdraw {

namespace {

// The context menus of the sheet's elements, by number.
constexpr int kContextMenus[] = {5, 7, 8, 9, 10, 12, 13, 15, 16, 18, 19, 21, 23, 27, 29, 30, 32, 33, 34};
constexpr int32_t kPickedBlockColour = 255;

using common::ui::qs;

} // namespace

SheetPicker::SheetPicker(EditorWindow &window, diagram::Layout &layout, QObject *parent)
    : QObject(parent), m_window(window), m_layout(layout)
{
    // Labels are measured in the label font; a diagram text in its own font.
    m_measure.labelWidth = [](const std::string &s) {
        // Static inside the function, so the font is made at the first measurement and then
        // reused.
        static const QFont font(QStringLiteral("Times New Roman"), 8);
        return QFontMetrics(font).horizontalAdvance(qs(s));
    };
    // The size is rounded to a whole number before measuring: 9.4 gives 9 and 9.5 gives 10.
    m_measure.textWidth = [](const diagram::DiagramText &t) {
        const QFont font = diagram::ui::freeTextFont(qs(t.font), float(std::lround(t.size)), t.style);
        return QFontMetrics(font).horizontalAdvance(qs(t.text));
    };
    for (int number : kContextMenus) {
        auto *menu = new QMenu(&window);
        menu->setObjectName(QStringLiteral("menu%1").arg(number));
        // aboutToHide comes while the menu is still visible, and showNextMenu gives up when it
        // sees a visible menu. The zero timer delays the call until control is back in the event
        // loop.
        connect(menu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, &SheetPicker::showNextMenu); });
        m_menus[number] = menu;
    }
}

void SheetPicker::retranslate(const std::function<QString(int)> &text)
{
    m_text = text;
    // Each menu has its own actions: the title and the barrier-button states are its own.
    int number = 0;
    // A std::function, so that the lambda can call itself for submenus. It reads number by
    // reference, so the loop below must set that before each call.
    std::function<void(QMenu *, const std::vector<MenuEntry> &)> fill = [&](QMenu *menu,
                                                                            const std::vector<MenuEntry> &entries) {
        for (const MenuEntry &e : entries) {
            if (e.kind == MenuEntry::Separator) {
                menu->addSeparator();
            } else if (e.kind == MenuEntry::Submenu) {
                fill(menu->addMenu(text(e.text)), e.items);
            } else if (e.kind == MenuEntry::Item) {
                QAction *a = menu->addAction(text(e.text));
                // showNextMenu finds the barrier-button items again by this name.
                a->setObjectName(QStringLiteral("cmd%1").arg(e.id));
                // After a level-crossing item the crossing is no longer selected.
                const bool crossing = number == kCrossingMenu;
                // The command goes out first, while the crossing is still selected for its
                // receivers. The flag is captured by value because number changes with the next
                // menu.
                connect(a, &QAction::triggered, this, [this, id = e.id, crossing] {
                    Q_EMIT command(id);
                    if (crossing)
                        m_selection.levelCrossing = 0;
                });
            }
        }
    };
    for (auto &[n, menu] : m_menus) {
        number = n;
        menu->clear();
        menu->addAction(QString())->setObjectName(QStringLiteral("title")); // the title, set when shown
        // Every number in kContextMenus needs a toolbarMenu entry, as the result is used without a
        // check.
        fill(menu, toolbarMenu(n)->items);
    }
}

QMenu *SheetPicker::menu(int number) const
{
    auto it = m_menus.find(number);
    return it == m_menus.end() ? nullptr : it->second;
}

void SheetPicker::pick(int x, int y)
{
    // Runs before the hit test because it works on the former selection. It leaves
    // m_highlightedBlock set, so the block is restored and forgotten just below.
    cancelEditOperation();
    if (m_highlightedBlock) {
        m_window.drawBlock(m_highlightedBlock, 0);
        m_highlightedBlock = 0;
    }
    const SheetHit hit = HitTestSheet(m_layout, m_window.hitGrid(), m_window.blockCellMap(), x, y, true, m_measure);
    m_selection = hit.selection;
    if (hit.highlightBlock) {
        m_highlightedBlock = hit.highlightBlock;
        m_window.drawBlock(m_highlightedBlock, kPickedBlockColour);
    }
    if (m_selection.graphicSelected)
        highlightGraphic(m_layout.graphics.at(size_t(m_selection.listIndex)));
    // Replaces the queue, so menus still waiting from an earlier click are dropped.
    m_waiting.assign(hit.menus.begin(), hit.menus.end());
    showNextMenu();
}

// Paints into the sheet's own image, not the overlay, so the mark stays until that area is drawn
// again. The threshold looks at red, the low byte: 63 still gets red, 64 gets white.
void SheetPicker::highlightGraphic(const diagram::FreeGraphic &g)
{
    // White over reddish figures, else pure red; lines in their width, figures as outlines.
    const int32_t colour = (g.colour & 0xFF) > 63 ? 0xFFFFFF : 0x0000FF;
    // Kinds 1 and 10 are drawn as 1, kinds 2 and 20 as 2, and the rest as 0, which alone keeps its
    // own line width.
    const int kind = g.kind == 1 || g.kind == 10 ? 1 : g.kind == 2 || g.kind == 20 ? 2 : 0;
    if (diagram::ui::DiagramSurface::Access access = m_window.surface().open())
        diagram::ui::DrawFreeGraphic(access.painter(), g.x, g.y, g.width, g.height, kind == 0 ? g.lineWidth : 1,
                                     colour, kind);
    // The access object has gone out of scope by now, so the view is told only after painting has
    // ended.
    if (m_window.view())
        m_window.view()->surfaceChanged();
}

void SheetPicker::cancelEditOperation()
{
    switch (CancelEditOperation(m_selection)) {
    case CancelEffect::RedrawBlock:
        if (m_highlightedBlock)
            m_window.drawBlock(m_highlightedBlock, 0);
        return;
    case CancelEffect::RedrawSheet:
        m_window.redrawSheet();
        return;
    case CancelEffect::Nothing:
        return;
    }
}

void SheetPicker::showNextMenu()
{
    if (m_waiting.empty() || !m_text)
        return;
    for (const auto &[number, menu] : m_menus)
        if (menu->isVisible())
            return; // the next one follows when this one closes
    // Copied, because pop_front destroys the entry in the queue.
    const SheetMenu next = m_waiting.front();
    m_waiting.pop_front();
    QMenu *menu = this->menu(next.number);
    if (!menu)
        return;
    QString title;
    // A piece with a nonzero text number is looked up in the current language; with 0 its literal
    // is used as it stands.
    for (const TitlePiece &piece : next.title)
        title += piece.text ? m_text(piece.text) : qs(piece.literal);
    // Relies on retranslate having added the title as the first action.
    menu->actions().constFirst()->setText(title);
    if (next.number == kCrossingMenu) {
        // Just one of the two items is enabled: with the button missing it can be placed,
        // otherwise deleted.
        for (QAction *a : menu->findChildren<QAction *>()) {
            if (a->objectName() == QStringLiteral("cmd%1").arg(kDeleteBarrierButton))
                a->setEnabled(!next.barrierButtonMissing);
            if (a->objectName() == QStringLiteral("cmd%1").arg(kPlaceBarrierButton))
                a->setEnabled(next.barrierButtonMissing);
        }
    }
    // popup returns at once, so the following menu is started by aboutToHide and not from here.
    // The shift puts the pointer just inside the corner: a click at 100, 200 opens the menu at 99,
    // 199.
    menu->popup(QCursor::pos() - QPoint(1, 1));
}

} // namespace trackdraw
