/*
 * Checks that a click on a sheet element moves the row selection of its family's open list to that
 * element. A table of cases gives, for signals, push buttons and LEDs, the command that opens the
 * list, a way to its window and the place of an element's first part. The test takes the number in
 * the last row, clicks around that element on the sheet until the selection names it, and then
 * compares the list's current row.
 */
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

} // namespace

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
             // A signal's firstPart counts from 1, so 1 is taken off; the push buttons and LEDs
             // below use theirs as an index directly.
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
        // Two rows at least: row 0 is the starting selection, and the last row has to differ from
        // it.
        ASSERT_GT(rows, 1);
        const int n = list->table()->topLevelItem(rows - 1)->text(0).trimmed().toInt();
        const QPoint part = c.firstPart(layout, n);
        // A point of the element itself (a label may lie over part of it).
        bool hit = false;
        for (int d = 0; d < 25 && !hit; ++d) {
            // Back to row 0 before each click, so a match below can come from this click alone.
            list->table()->setCurrentItem(list->table()->topLevelItem(0));
            // Tries a 5 by 5 grid in steps of 2, from -5 to +3 around the part: d = 7 gives x - 1
            // and y - 3.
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
        // Without this a family whose element is never hit would pass with nothing compared.
        EXPECT_TRUE(hit);
        list->close();
    }
}
