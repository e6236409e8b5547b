#include "EditorFixture.h"

#include "ElementListWindow.h"
#include "LedEditor.h"
#include "LedListWindow.h"
#include "PushButtonListWindow.h"
#include "PushButtonTools.h"
#include "SignalListWindow.h"
#include "SignalTools.h"
#include "TurnoutEditor.h"
#include "TurnoutListWindow.h"

#include "diagram/ui/DiagramView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

struct ListCase {
    const char *name;
    int command;
    std::function<ElementListWindow *(EditorController &)> window;
    // The first part's place of element n.
    std::function<QPoint(const diagram::Layout &, int)> firstPart;
};

void clickRow(QTreeWidget *table, QTreeWidgetItem *item)
{
    const QPoint at = table->visualItemRect(item).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    }
}

} // namespace

// A row clicked in any element list brings its element's first part to the middle of the
// sheet the same way: one pixel above the part, 50 px further down.
TEST_F(Editor, EveryListCentresTheSheetOnItsElementTheSameWay)
{
    EditorController &e = start();
    e.window()->resize(600, 400);
    const ListCase cases[] = {
        {"turnouts", 49, [](EditorController &ed) { return ed.turnouts().listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.turnoutParts[size_t(l.turnouts[size_t(n)].firstPart - 1)];
             return QPoint(p.x, p.y);
         }},
        {"signals", 50, [](EditorController &ed) { return ed.signalTools().listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.signalParts[size_t(l.signals[size_t(n)].firstPart - 1)];
             return QPoint(p.x, p.y);
         }},
        {"push buttons", 51, [](EditorController &ed) { return ed.pushButtonTools().listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.buttonParts[size_t(l.buttons[size_t(n)].firstPart)];
             return QPoint(p.x, p.y);
         }},
        {"LEDs", 52, [](EditorController &ed) { return ed.leds()->listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.ledParts[size_t(l.leds[size_t(n)].firstPart)];
             return QPoint(p.x, p.y);
         }},
    };
    auto *view = e.window()->view();
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        e.command(c.command);
        ElementListWindow *list = c.window(e);
        ASSERT_TRUE(list && list->isVisible());
        ASSERT_GT(list->table()->topLevelItemCount(), 0);
        // The last row: its element lies away from the sheet's top left.
        QTreeWidgetItem *row = list->table()->topLevelItem(list->table()->topLevelItemCount() - 1);
        const int n = row->text(0).trimmed().toInt();
        ASSERT_GT(n, 0);
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        clickRow(list->table(), row);
        const QPoint part = c.firstPart(e.document().layout(), n);
        const int x = std::clamp(part.x() - view->viewport()->width() / 2, 0, view->horizontalScrollBar()->maximum());
        const int y = std::clamp(part.y() - 1 - view->viewport()->height() / 2 + 50, 0,
                                 view->verticalScrollBar()->maximum());
        EXPECT_EQ(view->horizontalScrollBar()->value(), x);
        EXPECT_EQ(view->verticalScrollBar()->value(), y);
        list->close();
    }
}

// While a family's list is open, an element clicked on the sheet (its context menu opening)
// has its row selected and shown.
TEST_F(Editor, AnElementClickedOnTheSheetSelectsItsRowInTheOpenList)
{
    EditorController &e = start();
    const diagram::Layout &layout = e.document().layout();
    struct PickCase : ListCase {
        int cellKind;
        std::function<int(const SheetSelection &)> picked;
    };
    const PickCase cases[] = {
        {{"signals", 50, [](EditorController &ed) { return ed.signalTools().listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.signalParts[size_t(l.signals[size_t(n)].firstPart - 1)];
             return QPoint(p.x, p.y);
         }},
         SelSignal, [](const SheetSelection &s) { return s.signal; }},
        {{"push buttons", 51, [](EditorController &ed) { return ed.pushButtonTools().listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.buttonParts[size_t(l.buttons[size_t(n)].firstPart)];
             return QPoint(p.x, p.y);
         }},
         SelPushButton, [](const SheetSelection &s) { return s.pushButton; }},
        {{"LEDs", 52, [](EditorController &ed) { return ed.leds()->listWindow(); },
         [](const diagram::Layout &l, int n) {
             const auto &p = l.ledParts[size_t(l.leds[size_t(n)].firstPart)];
             return QPoint(p.x, p.y);
         }},
         SelLed, [](const SheetSelection &s) { return s.led; }},
    };
    e.command(CmdSelectTool);
    for (const PickCase &c : cases) {
        SCOPED_TRACE(c.name);
        e.command(c.command);
        ElementListWindow *list = c.window(e);
        ASSERT_TRUE(list && list->isVisible());
        // The last row's element, picked where the hit grid has it.
        const int rows = list->table()->topLevelItemCount();
        ASSERT_GT(rows, 1);
        const int n = list->table()->topLevelItem(rows - 1)->text(0).trimmed().toInt();
        const QPoint part = c.firstPart(layout, n);
        // A point of the element itself (a label may lie over part of it).
        bool hit = false;
        for (int d = 0; d < 25 && !hit; ++d) {
            list->table()->setCurrentItem(list->table()->topLevelItem(0));
            e.sheetClicked(part.x() - 5 + d % 5 * 2, part.y() - 5 + d / 5 * 2, Qt::LeftButton, Qt::NoModifier);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu *>(w) && w->isVisible())
                    w->close();
            const SheetSelection &picked = e.sheetSelection();
            if (picked.kind != c.cellKind || c.picked(picked) != n)
                continue;
            hit = true;
            ASSERT_NE(list->table()->currentItem(), nullptr);
            EXPECT_EQ(list->table()->currentItem()->text(0).trimmed().toInt(), n);
        }
        EXPECT_TRUE(hit);
        list->close();
    }
}
