// The sheet, its lists, its status bar and the turntable dialog driven by clicks, drags and
// keys through the X server, on the shown editor.
#include "DeleteSelectionDialog.h"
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
#include "TurntableDialog.h"

#include "common/ui/RealInput.h"
#include "diagram/ui/DiagramView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>

namespace editor_sheet_input_xcb_test {

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

namespace {

using Sheet = Editor;
using DeleteSelection = Editor;

// One row of the table in the centring test. The command opens the list, window then fetches it,
// and firstPart gives the sheet position that the scroll bars are checked against.
struct ListCase {
    const char *name;
    int command;
    std::function<ElementListWindow *(EditorController &)> window;
    // The first part's place of element n.
    std::function<QPoint(const diagram::Layout &, int)> firstPart;
};

// Keeps the menu's order, so comparing with an expected list checks the sequence of the items as
// well as their wording.
QStringList itemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << a->text();
    return texts;
}

// Clicks a fixed point near the top left corner, so the widget must be more than 3 px wide and
// high to be hit.
bool click(QWidget *widget)
{
    return clickAt(widget, QPoint(3, 3));
}

// Drags a rectangle on the sheet with the right button held, and closes the menu its end opens.
bool dragWithRightButton(EditorController &e, QPoint from, QPoint to)
{
    QWidget *canvas = e.window()->view()->canvas();
    // The && chain fixes the order: the pointer is at the start before the button goes down, and
    // at the far corner before it comes up. A step that fails ends the drag with false.
    if (!(moveTo(canvas, from) && pressButton(Qt::RightButton) && moveTo(canvas, to) &&
          releaseButton(Qt::RightButton)))
        return false;
    // Escape may only be sent once the menu is up, and the menu must be gone before returning, or
    // it would take the caller's next click or key.
    return waitFor([] { return QApplication::activePopupWidget() != nullptr; }) &&
           pressKeys(QStringLiteral("Escape")) &&
           waitFor([] { return QApplication::activePopupWidget() == nullptr; });
}

// Drags a selection rectangle with the right button over the whole first segment.
bool selectFirstSegment(EditorController &e)
{
    // A segment may run in either direction, so min and max find its corners. The 7 px margin
    // gives even a flat segment a rectangle with some height: one from (100,50) to (160,50) is
    // dragged from (93,43) to (167,57). at(0) throws if the layout has no segments.
    const diagram::BlockSegment &s = e.document().layout().segments.at(0);
    return showFocused(*e.window()) &&
           dragWithRightButton(e, QPoint(std::min(s.x1, s.x2) - 7, std::min(s.y1, s.y2) - 7),
                               QPoint(std::max(s.x1, s.x2) + 7, std::max(s.y1, s.y2) + 7));
}

// Notes every section it is asked to delete.
class FakeDeleter final : public BlockDeleter {
public:
    // The vector stays the test's own and is held by reference, so the calls can still be read
    // after the deleter has been moved into the editor.
    explicit FakeDeleter(std::vector<std::pair<int, BlockDeleteOptions>> &calls) : m_calls(calls) {}
    void DeleteBlock(int block, const BlockDeleteOptions &options) override { m_calls.emplace_back(block, options); }

private:
    std::vector<std::pair<int, BlockDeleteOptions>> &m_calls;
};

} // namespace

// A row clicked in any element list brings its element's first part to the middle of the
// sheet the same way: one pixel above the part, 50 px further down.
TEST_F(Editor, EveryListCentresTheSheetOnItsElementTheSameWay)
{
    EditorController &e = start();
    // The scroll bars need room to move. If the whole sheet fitted into the view, both maxima
    // would be 0 and the expected position would equal the starting one, so the check would show
    // nothing.
    e.window()->resize(600, 400);
    ASSERT_TRUE(showFocused(*e.window()));
    const ListCase cases[] = {
        {"turnouts", 49, [](EditorController &ed) { return ed.turnouts().listWindow(); },
         [](const diagram::Layout &l, int n) {
             // firstPart of turnouts and signals counts from 1, hence the - 1 to reach the part.
             // For push buttons and LEDs it is used as the index directly.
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
        ASSERT_TRUE(showFocused(*list));
        ASSERT_GT(list->table()->topLevelItemCount(), 0);
        // The last row: its element lies away from the sheet's top left.
        QTreeWidgetItem *row = list->table()->topLevelItem(list->table()->topLevelItemCount() - 1);
        // The first column holds the element's number. toInt gives 0 for text that is not a
        // number, which the next line catches before n is used as an index.
        const int n = row->text(0).trimmed().toInt();
        ASSERT_GT(n, 0);
        // Each case starts from the top left corner, otherwise the position left by the list
        // before could pass for this one's result.
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        // visualItemRect is in viewport coordinates, so the click goes to the table's viewport and
        // not to the table itself.
        ASSERT_TRUE(clickAt(list->table()->viewport(), list->table()->visualItemRect(row).center()));
        const QPoint part = c.firstPart(e.document().layout(), n);
        // The part belongs in the middle of the view, as far as the scroll range allows. With a
        // viewport 580 px wide, a part at x 1000 gives 1000 - 290 = 710, while one at x 200 gives
        // -90 and is held at 0.
        const int x = std::clamp(part.x() - view->viewport()->width() / 2, 0, view->horizontalScrollBar()->maximum());
        // With a viewport 300 px high, a part at y 500 gives 500 - 1 - 150 + 50 = 399, so the part
        // ends up 101 px below the view's upper edge.
        const int y = std::clamp(part.y() - 1 - view->viewport()->height() / 2 + 50, 0,
                                 view->verticalScrollBar()->maximum());
        EXPECT_TRUE(waitFor([&] {
            return view->horizontalScrollBar()->value() == x && view->verticalScrollBar()->value() == y;
        })) << view->horizontalScrollBar()->value() << "," << view->verticalScrollBar()->value() << " for " << x
            << "," << y;
        list->close();
    }
}

// A click on the port field or the clock shows the legend of the port states in the
// interface's language; its items run nothing. Other fields but the page field show no menu.
TEST_F(Editor, PortAndClockFieldsShowThePortStateLegend)
{
    EditorController &e = start();
    EditorWindow *window = e.window();
    ASSERT_TRUE(showFocused(*window));
    // One menu object serves all three fields and both languages, so the pointer is fetched once
    // and used to the end of the test.
    QMenu *legend = window->portLegendMenu();
    ASSERT_NE(legend, nullptr);
    const QStringList german = {"Grau: Anschluss geschlossen", "Rot: Anschluss nicht zu öffnen",
                                "Gelb: keine Antwort", "Blau: Anschluss offen", "Grün: Interface antwortet"};
    const QStringList english = {"Grey: port closed", "Red: port cannot be opened", "Yellow: no answer",
                                 "Blue: port open", "Green: interface answering"};
    // Counts every command the actions send from here on; it must still be 0 after a legend item
    // has been triggered.
    int commands = 0;
    QObject::connect(&e.actions(), &EditorActions::command, [&] { ++commands; });

    for (const char *field : {"statusField4", "statusPicture4", "statusField5"}) {
        SCOPED_TRACE(field);
        auto *label = window->findChild<QLabel *>(QString::fromLatin1(field));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(click(label));
        ASSERT_TRUE(waitFor([&] { return legend->isVisible(); }));
        EXPECT_EQ(itemTexts(legend), german);
        // The items carry consecutive numbers in menu order: the five of them run from 398 to 402.
        int id = 398;
        for (const QAction *a : legend->actions())
            EXPECT_EQ(a->data().toInt(), id++);
        // A legend left open would satisfy the next round's wait at once, without that field's
        // click having done anything.
        legend->close();
    }

    // An item closes the menu and changes nothing.
    const QString message = window->statusText(MessageField);
    ASSERT_TRUE(click(window->findChild<QLabel *>(QStringLiteral("statusField4"))));
    ASSERT_TRUE(waitFor([&] { return legend->isVisible(); }));
    // trigger() runs the action directly, without a mouse click on the item. Index 3 is the fourth
    // entry, the one for the open port.
    legend->actions().at(3)->trigger();
    legend->close();
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(window->statusText(MessageField), message);
    EXPECT_FALSE(e.document().modified());

    // The cell fields show nothing: a menu they opened would take the next click, and the
    // port field's click would not show the legend.
    for (const char *field : {"statusField1", "statusField2", "statusField6"}) {
        ASSERT_TRUE(click(window->findChild<QLabel *>(QString::fromLatin1(field))));
        ASSERT_TRUE(click(window->findChild<QLabel *>(QStringLiteral("statusField4"))));
        EXPECT_TRUE(waitFor([&] { return legend->isVisible(); })) << field;
        EXPECT_FALSE(window->pageMenu()->isVisible()) << field;
        legend->close();
    }

    // The legend is not opened again: the switch itself has to change the texts of the existing
    // menu.
    e.switchLanguage(2);
    EXPECT_EQ(itemTexts(legend), english);
}

// Covers the same area as selectFirstSegment but with the corners swapped, so the drag ends at
// smaller coordinates than it began and the selection must not depend on its direction.
TEST_F(Sheet, ARectangleDraggedUpwardsAndLeftSelectsTheSectionsBetweenItsCorners)
{
    EditorController &e = start();
    const diagram::Layout &layout = e.document().layout();
    const diagram::BlockSegment &s = layout.segments.at(0);
    ASSERT_TRUE(showFocused(*e.window()));
    // From below right of the first segment's end up to above left of its start.
    ASSERT_TRUE(dragWithRightButton(e, QPoint(std::max(s.x1, s.x2) + 7, std::max(s.y1, s.y2) + 7),
                                    QPoint(std::min(s.x1, s.x2) - 7, std::min(s.y1, s.y2) - 7)));
    EXPECT_TRUE(waitFor([&] { return !e.multiSelection().empty(); }));
    e.command(859);
    EXPECT_TRUE(e.multiSelection().empty());
}

TEST_F(DeleteSelection, EachSelectedSectionIsDeletedWithTheChosenElements)
{
    EditorController &e = start();
    std::vector<std::pair<int, BlockDeleteOptions>> calls;
    e.setBlockDeleter(std::make_unique<FakeDeleter>(calls));
    ASSERT_TRUE(selectFirstSegment(e));
    ASSERT_TRUE(waitFor([&] { return !e.multiSelection().empty(); }));
    // Copied before the command runs, because the command empties the selection and the calls are
    // compared with it afterwards.
    const std::vector<int> selected = e.multiSelection();

    // The values alternate in the order turnouts, signals, push buttons, LEDs, so a mix-up of two
    // neighbouring options would show.
    deleteAnswer = BlockDeleteOptions{true, false, true, false};
    e.command(858);
    // Fatal on purpose: the loop below indexes selected by the number of calls, which is only in
    // range when both sizes agree.
    ASSERT_EQ(calls.size(), selected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].first, selected[i]);
        EXPECT_TRUE(calls[i].second.turnouts);
        EXPECT_FALSE(calls[i].second.signals);
        EXPECT_TRUE(calls[i].second.pushButtons);
        EXPECT_FALSE(calls[i].second.leds);
    }
    EXPECT_TRUE(e.multiSelection().empty());
    EXPECT_TRUE(e.document().modified());

    e.command(858); // nothing selected: nothing asked, nothing deleted
    EXPECT_EQ(calls.size(), selected.size());
}

TEST_F(DeleteSelection, ClosingTheWindowDropsTheSelectionAndDeletesNothing)
{
    EditorController &e = start();
    std::vector<std::pair<int, BlockDeleteOptions>> calls;
    e.setBlockDeleter(std::make_unique<FakeDeleter>(calls));
    ASSERT_TRUE(selectFirstSegment(e));
    ASSERT_TRUE(waitFor([&] { return !e.multiSelection().empty(); }));
    // An empty answer stands for the closed window. It differs from an answer with all four
    // options false, which would still be an answer.
    deleteAnswer.reset();
    e.command(858);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(e.multiSelection().empty());
}

TEST(TurntableDialogKeys, ReturnInTheAddressFieldIsOk)
{
    auto layout = std::make_unique<diagram::Layout>();
    buslink::AddressIndex index;
    // Turntable 1 has to be set up in the layout before the dialog is built on it; the dialog's
    // result is read back from the same layout.
    startNewTurntable(*layout, 1);
    TurntableDialogContext context{*layout, index, [](int n) { return std::to_string(n); }, {}};
    int32_t colour = 0x909090;
    TurntableDialog dialog(context, 1, true, colour, 0xC0C0C0, [](int n) { return QString::number(n); },
                           [](const QColor &) { return QColor(); }, [](const QString &, const QString &) {});
    // The dialog is shown without exec(), which would block here until it closed. That lets the
    // test send its keys and read result() afterwards.
    ASSERT_TRUE(showFocused(dialog));
    QLineEdit *address = dialog.addressBox()->lineEdit();
    ASSERT_TRUE(clickAt(address));
    ASSERT_TRUE(waitFor([&] { return address->hasFocus(); }));
    // Selects what the field already holds so that the typing replaces it. Without this the digits
    // would be added to the old text, and a field showing 0 could end up as 450.
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(typeText(QStringLiteral("45")));
    // Keys sent through the X server arrive later than the call that sends them, so Return waits
    // until the field shows the whole number.
    ASSERT_TRUE(waitFor([&] { return address->text() == QLatin1String("45"); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(layout->turntables[1].address, 45);
    EXPECT_EQ(layout->buttons[512].partCount, 1);
}

} // namespace editor_sheet_input_xcb_test

namespace editor_sheet_input_xcb_test {

// Return in a field is one OK: an address the dialog refuses is refused once, with one
// message box, and the dialog stays open for the next try.
TEST(TurntableDialogKeys, ReturnOnARefusedAddressSaysItOnce)
{
    auto layout = std::make_unique<diagram::Layout>();
    buslink::AddressIndex index;
    startNewTurntable(*layout, 1);
    TurntableDialogContext context{*layout, index, [](int n) { return std::to_string(n); }, {}};
    int32_t colour = 0x909090;
    int refusals = 0;
    // The last callback receives the dialog's messages. Here it counts them, so a refusal needs no
    // real message box that would have to be closed.
    TurntableDialog dialog(context, 1, true, colour, 0xC0C0C0, [](int n) { return QString::number(n); },
                           [](const QColor &) { return QColor(); },
                           [&refusals](const QString &, const QString &) { ++refusals; });
    ASSERT_TRUE(showFocused(dialog));
    QLineEdit *address = dialog.addressBox()->lineEdit();
    ASSERT_TRUE(clickAt(address));
    ASSERT_TRUE(waitFor([&] { return address->hasFocus(); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
    // The field itself takes 200 as text; the refusal comes only with OK, unlike 45 in the test
    // above, which is accepted.
    ASSERT_TRUE(typeText(QStringLiteral("200")));
    ASSERT_TRUE(waitFor([&] { return address->text() == QLatin1String("200"); }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    // Lets all pending input run out instead of waiting for the first refusal. A wait for a count
    // of 1 would end too early to notice a second message from the same key press.
    ASSERT_TRUE(settle());
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(dialog.isVisible());
    // A refused address must not reach the layout, so the turntable keeps 0.
    EXPECT_EQ(layout->turntables[1].address, 0);
    // The refusal left the dialog open, so the test closes it itself before its locals go.
    dialog.reject();
}

// An existing turntable's dialog shows its own number of positions.
TEST(TurntableDialogKeys, AnExistingTurntableShowsItsPositions)
{
    auto layout = std::make_unique<diagram::Layout>();
    buslink::AddressIndex index;
    startNewTurntable(*layout, 1);
    // extraValue is where the turntable keeps its number of positions; 12 must appear in the box
    // as the text "12".
    layout->turntables[1].extraValue = 12;
    layout->turntables[1].address = 40;
    TurntableDialogContext context{*layout, index, [](int n) { return std::to_string(n); }, {}};
    int32_t colour = 0x909090;
    // The false marks an existing turntable, where the tests above pass true for a new one. The
    // dialog is never shown: the boxes are checked as the constructor leaves them, with the number
    // of positions displayed but locked.
    TurntableDialog dialog(context, 1, false, colour, 0xC0C0C0, [](int n) { return QString::number(n); },
                           [](const QColor &) { return QColor(); }, [](const QString &, const QString &) {});
    EXPECT_EQ(dialog.positionsBox()->currentText(), QStringLiteral("12"));
    EXPECT_FALSE(dialog.positionsBox()->isEnabled());
}

} // namespace editor_sheet_input_xcb_test
