/*
 * Plays a user's session against the route editor's controller: clicks on the diagram, menu
 * commands, condition rows and buttons, then compares the route's stored elements and conditions,
 * the surface's pixels and the window's texts with what is expected. The fixture answers the
 * dialogs from values such as entries, deleteParts, answerYes and pdfPath, which therefore have to
 * be set before the step that opens the dialog. What was asked or reported is collected in
 * questions, messages, entryRequests and printJobs. Clicks also depend on the fixture's clock,
 * which a test moves on by hand. The last test needs none of this and examines the entry dialog
 * alone.
 */
#include "RouteEditFixture.h"
#include "routeedit/RouteEditing.h"

#include "common/ui/QtTestSupport.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <map>

using namespace routeedit;
using namespace routeedit::test;

namespace {

using RouteEditing = RouteEditStart;

// One scripted answer to the element dialog. The option is the index of the radio button, not the
// stored state: a turnout's option 1 ends as state "1", but a signal condition's option 2 is
// stored as state 3.
EntryInput entry(int kind, const std::string &field1, const std::string &field2 = "", int option = 0)
{
    EntryInput in;
    in.kind = kind, in.field1 = field1, in.field2 = field2, in.option = option;
    return in;
}

// The route's run of a set as "kind/number/state" items.
std::string runOf(RouteEditController &e, int route, int set)
{
    // Each item ends with a blank, so expected strings do too, and a route without elements in the
    // set gives "". An element without a state leaves its last part empty, as in "1/8/ ".
    std::string out;
    // The positions index the list shared by the routes of this set, not the route's own run, so
    // elements are looked up in the whole list.
    const auto &list = setElements(e.document().layout(), set);
    for (size_t i : runPositions(e.document().layout(), route, set))
        out += std::to_string(list[i].kind) + "/" + std::to_string(list[i].element) + "/" + list[i].state + " ";
    return out;
}

// A point a quarter along the block's first segment (clear of the turnouts in its middle).
QPoint pointOf(RouteEditController &e, int block)
{
    // The block number and its firstSegment are used as indexes as they stand, unlike a turnout's
    // firstPart, which counts from 1. A segment from x 100 to 200 gives x 125.
    const diagram::Layout &layout = e.document().layout();
    const diagram::BlockSegment &s = layout.segments[size_t(layout.blocks[size_t(block)].firstSegment)];
    return {s.x1 + (s.x2 - s.x1) / 4, s.y1 + (s.y2 - s.y1) / 4};
}

// The colour a drawing colour has on the surface's image.
QRgb onSurface(RouteEditController &e, int32_t colour)
{
    // The probe has the snapshot's own pixel format, so a colour that the format rounds is rounded
    // alike on both sides and can be compared exactly.
    QImage probe(1, 1, e.canvasWindow()->surface().snapshot().format());
    probe.fill(diagram::ui::colourRef(colour));
    return probe.pixel(0, 0);
}

// Takes a new snapshot at each call, so the result is the drawing at that moment. The point is
// used unscaled, with the same coordinates the tests pass to diagramClicked().
QRgb pixelAt(RouteEditController &e, QPoint p)
{
    return e.canvasWindow()->surface().snapshot().pixel(p);
}

// Makes these turnouts the only ones on the section.
void placeTurnoutsOn(diagram::Layout &layout, int block, std::initializer_list<int> turnouts)
{
    // Clearing comes first: done after the assignment below, it would take the listed turnouts off
    // the section again. A turnout holds one block only, so a listed one also leaves the section
    // it was on.
    for (auto &t : layout.turnouts)
        if (t.block == block)
            t.block = 0;
    for (int t : turnouts)
        layout.turnouts[size_t(t)].block = int16_t(block);
}

// Typing the text is enough to switch: the tests read the shown route straight afterwards, without
// Enter or a wait, so the controller has to react within this call.
void chooseRoute(RouteEditController &e, const QString &route)
{
    e.mainWindow()->routeSelector()->setEditText(route);
}

} // namespace

// A click on a section outside the set asks about the section first and then about each turnout
// lying on it. A click on a section already in the set asks once and removes the section alone.
TEST_F(RouteEditing, ASectionOffersItsTurnoutsInNumberOrderAndASecondClickWaits)
{
    RouteEditController &e = start();
    chooseRoute(e, "7");
    diagram::Layout &layout = e.document().layout();
    // The order of this list does not reach the layout, which only records a block per turnout;
    // the questions come as 1, 2, 4 in any case.
    placeTurnoutsOn(layout, 8, {4, 1, 2});
    // Answers are used up in the order the dialogs open: turnout 1 takes option 1 and becomes
    // "4/1/1", turnout 2 takes option 0 and becomes "4/2/0", and turnout 4 finds no answer left,
    // so it is asked about but not added.
    entries = {entry(diagram::KindTurnout, "", "", 1), entry(diagram::KindTurnout, "", "", 0)}; // the third is closed
    const QPoint section = pointOf(e, 8);
    e.diagramClicked(section.x(), section.y());

    // One question for the section and three for its turnouts. This has to be an ASSERT, because
    // the checks below index into the list.
    ASSERT_EQ(questions.size(), 4) << questions.join('\n').toStdString();
    EXPECT_TRUE(questions[0].contains("008")) << questions[0].toStdString();
    EXPECT_TRUE(questions[1].contains("001"));
    EXPECT_TRUE(questions[2].contains("002"));
    EXPECT_TRUE(questions[3].contains("004"));
    ASSERT_EQ(entryRequests.size(), 3u);
    EXPECT_EQ(entryRequests[0].number, 1);
    EXPECT_EQ(entryRequests[2].number, 4);
    EXPECT_EQ(runOf(e, 7, 0), "1/8/ 4/1/1 4/2/0 ");
    EXPECT_TRUE(e.document().modified());
    // Being in the set shows at once: the section is drawn in the BlockAngef colour, and in
    // BlockFrei again after its removal.
    EXPECT_EQ(pixelAt(e, section), onSurface(e, e.canvasWindow()->drawing().style().colour(diagram::ui::BlockAngef)));
    EXPECT_EQ(e.mainWindow()->countField()->text(), "3");

    // The clock has not moved since the first click, so this one counts as 0 ms later and is
    // dropped. Advancing by 501 puts the next click just past the limit.
    e.diagramClicked(section.x(), section.y());
    EXPECT_EQ(questions.size(), 4) << "a click within 500 ms is not taken";
    clock.advance(501);
    e.diagramClicked(section.x(), section.y());
    ASSERT_EQ(questions.size(), 5);
    // Only the section goes; the turnouts added along with it stay in the run.
    EXPECT_EQ(runOf(e, 7, 0), "4/1/1 4/2/0 ") << "the section was removed";
    EXPECT_EQ(pixelAt(e, section), onSurface(e, e.canvasWindow()->drawing().style().colour(diagram::ui::BlockFrei)));
}

// The red rings mark the turnout asked about at its first part; a turnout whose part
// count is 0 has no place on the diagram and gets none, even with a first part set.
TEST_F(RouteEditing, OnlyATurnoutWithPartsIsMarkedWhileItIsOffered)
{
    std::map<int, bool> ringed; // turnout asked about -> its ring shows at that moment
    std::map<int, QPoint> ringPoint;
    // Yes to the section, no to each turnout (no element dialog follows).
    prompts.question = [&](const QString &, const QString &text) {
        // The section's question contains "008", matches neither "001" nor "002" and so falls
        // through to yes. The map is captured by reference and is filled further down, before the
        // click that raises the questions.
        for (const auto &[t, p] : ringPoint)
            if (text.contains(QString::asprintf("%03d", t))) {
                // The pixel is read inside the question, because the ring has to be on the surface
                // while the user is deciding.
                const QRgb c = pixelAt(*editor, p);
                ringed[t] = qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
                return false;
            }
        return true;
    };
    RouteEditController &e = start();
    chooseRoute(e, "7");
    diagram::Layout &layout = e.document().layout();
    placeTurnoutsOn(layout, 8, {1, 2});
    for (int t : {1, 2}) {
        // The index below depends on this: a firstPart of 0 would turn into a huge index once 1 is
        // subtracted and converted to size_t.
        ASSERT_GT(layout.turnouts[size_t(t)].partCount, 0);
        const diagram::TurnoutPart &part = layout.turnoutParts[size_t(layout.turnouts[size_t(t)].firstPart - 1)];
        // A point 12 to the right of the part lies on the ring's line; the part's own point would
        // be inside the ring.
        ringPoint[t] = QPoint(part.x + 12, part.y);
    }
    // Only the count is cleared, after both ring points have been worked out, so turnout 2 still
    // has a place to look at although nothing should be drawn there.
    layout.turnouts[2].partCount = 0;
    const QPoint section = pointOf(e, 8);
    e.diagramClicked(section.x(), section.y());
    // The count() checks prove that the turnout was asked about at all. Without them ringed[2]
    // would insert false for a question that never came, and the second check would pass for
    // nothing.
    EXPECT_TRUE(ringed.count(1) && ringed[1]) << "a turnout with parts is ringed";
    EXPECT_TRUE(ringed.count(2) && !ringed[2]) << "a turnout without parts is not";
}

// The set chosen in the window decides where a clicked element goes: with index 1 the turnout
// enters the deactivation run and the activation run stays empty.
TEST_F(RouteEditing, ClickedElementsOfTheSelectedSetAndNoQuestionBeforeAdding)
{
    RouteEditController &e = start();
    chooseRoute(e, "7");
    e.mainWindow()->sets()->setCurrentIndex(1);
    const diagram::Layout &layout = e.document().layout();
    const diagram::TurnoutPart &part = layout.turnoutParts[size_t(layout.turnouts[2].firstPart - 1)];
    entries = {entry(diagram::KindTurnout, "", "", 1)};
    e.diagramClicked(part.x, part.y);
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(entryRequests.size(), 1u);
    EXPECT_EQ(entryRequests[0].name, "W2");
    EXPECT_EQ(runOf(e, 7, 1), "4/2/1 ");
    EXPECT_EQ(runOf(e, 7, 0), "");

    const QPoint section = pointOf(e, 8);
    // Without this the click would be dropped as too early, and the checks below would hold
    // without the section having been looked at.
    clock.advance(501);
    e.diagramClicked(section.x(), section.y());
    EXPECT_EQ(runOf(e, 7, 0), "") << "track sections belong to the activation set only";
    EXPECT_TRUE(questions.isEmpty()) << "so nothing is asked";
    EXPECT_EQ(runOf(e, 7, 1), "4/2/1 ");
}

// The desk releases a route by its deactivation set alone: where the route is edited, the
// signals it puts to proceed and its deactivation set does not set back are named.
TEST_F(RouteEditing, ARouteWhoseReleaseLeavesASignalAtProceedSaysSo)
{
    RouteEditController &e = start();
    chooseRoute(e, "7");
    QLabel *hint = e.mainWindow()->releaseHint();
    // Goes by way of route 8 because setting the text already shown signals no change, and the
    // hint would not be worked out again from the edited layout. isVisibleTo() asks whether the
    // hint would show in its window, whether or not the window itself is on screen; a hidden hint
    // counts as empty text.
    const auto shows = [&](const char *route) {
        chooseRoute(e, "8");
        chooseRoute(e, route);
        return hint->isVisibleTo(e.mainWindow()) ? hint->text() : QString();
    };
    diagram::Layout &layout = e.document().layout();
    // Both runs are emptied first, so the hint depends only on the signals added here. A route
    // that sets no signal gets no hint.
    removeRun(layout, 7, kActivationSet);
    removeRun(layout, 7, kDeactivationSet);
    EXPECT_EQ(shows("7"), QString());
    // Signal 2 is put to proceed (state "1") and signal 3 to stop (state "0"), so only signal 2
    // needs setting back. Adding signal 2 with "0" to the deactivation set then clears the hint.
    appendToRun(layout, 7, kActivationSet, {{7, diagram::KindSignal, 2, "1"}, {7, diagram::KindSignal, 3, "0"}});
    const QString named = shows("7");
    // The first letter is left out so that the text may spell the word with a capital or without.
    EXPECT_TRUE(named.contains(QStringLiteral("ignal 2."))) << named.toStdString();
    EXPECT_FALSE(named.contains(QLatin1Char('3')));
    appendToRun(layout, 7, kDeactivationSet, {{7, diagram::KindSignal, 2, "0"}});
    EXPECT_EQ(shows("7"), QString());
}

TEST_F(RouteEditing, MenuKindsCheckTheirNumbersAndAnEmptySetShowsBlankRows)
{
    RouteEditController &e = start();
    chooseRoute(e, "7");
    // One above the highest number allowed. The message names the limit 999, and a refused entry
    // leaves both the run and the modified flag alone.
    entries = {entry(diagram::KindOtherRoute, "1000")};
    e.actions().action(CmdOtherRoute)->trigger();
    EXPECT_EQ(runOf(e, 7, 0), "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("999")) << messages[0].toStdString();
    EXPECT_FALSE(e.document().modified());

    entries = {entry(diagram::KindPause, "2.5")};
    e.actions().action(CmdPause)->trigger();
    // The pause is typed in seconds and kept as whole milliseconds in the element's number: "2.5"
    // becomes 2500, and the list turns it back into "2.5 s".
    EXPECT_EQ(runOf(e, 7, 0), "19/2500/ ");
    EXPECT_TRUE(e.document().modified());
    QTreeWidget *list = e.mainWindow()->elementList(0);
    // The list keeps 64 rows whatever the set holds. Unused rows are blank, so the number of
    // elements has to be read from the count field, not from the rows.
    EXPECT_EQ(list->topLevelItemCount(), 64);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "Pause");
    EXPECT_EQ(list->topLevelItem(0)->text(2), "warten 2.5 s");
    EXPECT_EQ(list->topLevelItem(0)->text(3), "       007/01");
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(e.mainWindow()->countField()->text(), "1");

    // The count field follows the chosen set: 1 for the activation set with its pause, 0 after
    // this switch.
    e.mainWindow()->sets()->setCurrentIndex(1);
    QTreeWidget *other = e.mainWindow()->elementList(1);
    EXPECT_EQ(e.mainWindow()->countField()->text(), "0");
    ASSERT_EQ(other->topLevelItemCount(), 64);
    for (int r = 0; r < 64; ++r)
        EXPECT_TRUE(other->topLevelItem(r)->text(0).isEmpty()) << r;
}

TEST_F(RouteEditing, ShowingAnotherRouteDrawsTheFirstIdleAndGivesTextDisplaysTheirTextBack)
{
    RouteEditController &e = start();
    const auto &style = e.canvasWindow()->drawing().style();
    const QPoint block1 = pointOf(e, 1); // in route 1, not in route 2
    EXPECT_EQ(pixelAt(e, block1), onSurface(e, style.colour(diagram::ui::BlockAngef)));
    chooseRoute(e, "2");
    EXPECT_EQ(e.shownRoute(), 2);
    EXPECT_EQ(pixelAt(e, block1), onSurface(e, style.colour(diagram::ui::BlockFrei)));
    EXPECT_EQ(pixelAt(e, pointOf(e, 2)), onSurface(e, style.colour(diagram::ui::BlockAngef)));

    // A reference into the document's own layout, with a copy of the text taken before route 5 is
    // shown. Showing a route writes its text into the display itself, so leaving the route has to
    // put the old text back, or the document would be left changed.
    diagram::TextDisplay &display = e.document().layout().displays[1];
    const std::string own = display.text2;
    chooseRoute(e, "5");
    EXPECT_EQ(display.text2, "Rundfahrt");
    chooseRoute(e, "1");
    EXPECT_EQ(display.text2, own);
    EXPECT_FALSE(e.document().modified()) << "showing changes nothing";
}

TEST_F(RouteEditing, TriggerConditionsByNameAndRemovedByNoCondition)
{
    RouteEditController &e = start();
    // The section is given by name in the second field, with the number left empty. The blanks
    // around the name do not matter: it is found as block 1.
    entries = {entry(diagram::KindBlock, "", " g1 ", 1)};
    // The arguments are the side (0 for activation), the row, which is also the condition's key,
    // and the item data of the chosen entry. Here 87 opens the dialog for a block.
    e.triggerChosen(0, 2, 87);
    ASSERT_EQ(entryRequests.size(), 1u);
    EXPECT_EQ(entryRequests[0].kind, diagram::KindBlock);
    const auto &triggers = e.document().layout().activationTriggers;
    // Searches again at each call, because adding or removing a condition can invalidate a pointer
    // kept from before.
    auto findKey = [&](int key) {
        for (const auto &c : triggers)
            if (c.route == 1 && c.key == key)
                return &c;
        return static_cast<const diagram::RouteTrigger *>(nullptr);
    };
    ASSERT_TRUE(findKey(2));
    EXPECT_EQ(findKey(2)->element, 1);
    EXPECT_EQ(findKey(2)->state, 1) << "option 241: free";
    EXPECT_EQ(e.mainWindow()->triggerRowText(0, 2), "Gleis 1 frei?");
    EXPECT_TRUE(e.document().modified());

    // Choosing no condition removes the one on this row without opening a dialog; the other keys
    // of the route are not touched.
    e.triggerChosen(0, 2, kNoConditionText);
    EXPECT_FALSE(findKey(2));
    EXPECT_EQ(e.mainWindow()->triggerRowText(0, 2), "");
    EXPECT_TRUE(findKey(1)) << "key 1 stays";

    // The entries are told apart by their item data, whatever the language calls them.
    e.actions().action(CmdLanguageFrench)->trigger();
    // Changing a combo box's index from code does not emit activated(), which stands for the
    // user's choice, so the test emits it. findData() gives the entry's index whatever its text is
    // in the current language.
    QComboBox *row = e.mainWindow()->triggerRow(0, 3);
    entries = {entry(diagram::KindSxBit, "5", "1")};
    Q_EMIT row->activated(row->findData(93));
    ASSERT_EQ(entryRequests.size(), 2u);
    EXPECT_EQ(entryRequests[1].kind, diagram::KindSxBit);
    EXPECT_TRUE(findKey(3));
}

// The SX bit's dialog opened on a row that holds an SX bit condition shows that condition;
// on an empty row, or one holding another kind, it shows the presets. What the user changes
// there is taken, and the condition keeps its place in the list.
TEST_F(RouteEditing, AnSxBitConditionOpensWithItsStoredValues)
{
    RouteEditController &e = start();
    chooseRoute(e, "5");
    const auto &triggers = e.document().layout().activationTriggers;
    // Returns the place in the whole list, not just whether the condition exists, so that an edit
    // that removed the condition and appended it again would be noticed.
    auto at = [&](int key) {
        for (size_t i = 0; i < triggers.size(); ++i)
            if (triggers[i].route == 5 && triggers[i].key == key)
                return int(i);
        return -1;
    };
    const int place = at(3);
    ASSERT_GE(place, 0);
    ASSERT_EQ(triggers[size_t(place)].kind, diagram::KindSxBit);
    const QString row = e.mainWindow()->triggerRowText(0, 3);

    // Closed without OK: nothing changes.
    e.triggerChosen(0, 3, 93);
    ASSERT_EQ(entryRequests.size(), 1u);
    ASSERT_TRUE(entryRequests[0].shown);
    // The stored condition as dialog fields: address 33, bus 1, bit 3, value 1. The request has to
    // carry exactly these, as no field may fall back to its preset.
    EntryInput stored;
    stored.kind = diagram::KindSxBit, stored.field1 = "33", stored.field2 = "1", stored.bit = "3", stored.value = "1";
    EXPECT_EQ(*entryRequests[0].shown, stored);
    EXPECT_EQ(e.mainWindow()->triggerRowText(0, 3), row);
    EXPECT_FALSE(e.document().modified());

    // The dialog itself shows what it is given.
    RouteEntryDialog dialog(entryRequests[0], [](int n) { return QString::number(n); });
    EXPECT_EQ(dialog.input(), stored);

    // The bit changed: only the bit changes.
    EntryInput edited = stored;
    edited.bit = "6";
    entries = {edited};
    e.triggerChosen(0, 3, 93);
    ASSERT_EQ(at(3), place);
    const diagram::RouteTrigger &c = triggers[size_t(place)];
    EXPECT_EQ(c.element, 33);
    EXPECT_EQ(c.busLine, 1);
    EXPECT_EQ(c.bit, 6);
    EXPECT_EQ(c.state, 1);
    EXPECT_TRUE(e.document().modified());

    // A row holding a loco condition, and an empty row: the presets.
    for (int key : {4, 5}) {
        // The scripted answers are used up, so these dialogs close without a result and the rows
        // keep what they had. Only the request is of interest.
        e.triggerChosen(0, key, 93);
        EXPECT_FALSE(entryRequests.back().shown) << key;
        RouteEntryDialog fresh(entryRequests.back(), [](int n) { return QString::number(n); });
        EntryInput presets;
        presets.kind = diagram::KindSxBit, presets.field1 = "1", presets.field2 = "1";
        EXPECT_EQ(fresh.input(), presets) << key;
    }
}

// A signal is offered only the aspects its type can show, in the element dialog and as a
// trigger condition; an aspect it cannot show is refused with a message.
TEST_F(RouteEditing, SignalAspectsFollowTheSignalsType)
{
    RouteEditController &e = start();
    diagram::Layout &layout = e.document().layout();
    layout.signals[1].type = 2;   // two lamps: Hp0 and Hp1
    layout.signals[2].type = 4;   // every aspect
    struct Case {
        int signal;
        // Indexed by option, where 0 is Hp0, 1 is Hp1 and 2 is Hp2. The two-lamp signal 1 offers
        // the first two only.
        std::array<bool, 4> offered;
    };
    for (const Case &c : {Case{1, {true, true, false, false}}, Case{2, {true, true, true, true}}}) {
        SCOPED_TRACE(c.signal);
        // The element dialog opened by a click on the signal.
        RouteEntryDialog dialog({diagram::KindSignal, QStringLiteral("118"), c.signal, QString(), nullptr,
                                 [&layout](const EntryInput &in, int o) { return entryOptionOffered(layout, in, o); }},
                                [](int n) { return QString::number(n); });
        for (int o = 0; o < 4; ++o)
            EXPECT_EQ(dialog.findChild<QRadioButton *>(QStringLiteral("entryOption%1").arg(o))->isEnabled(),
                      c.offered[size_t(o)])
                << o;
        // A trigger condition on the signal typed by number.
        for (int o = 0; o < 4; ++o)
            EXPECT_EQ(entryOptionOffered(layout, entry(diagram::KindSignal, std::to_string(c.signal), "", o), o),
                      c.offered[size_t(o)])
                << o;
    }
    // An Hp2 condition on the two-aspect signal is refused, and nothing is stored.
    messages.clear();
    entries = {entry(diagram::KindSignal, "1", "", 2)};
    e.triggerChosen(0, 4, 89);
    for (const auto &c : layout.activationTriggers)
        EXPECT_FALSE(c.route == 1 && c.key == 4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Dieses Signal kann dieses Signalbild nicht zeigen."))) << messages[0].toStdString();
    entries = {entry(diagram::KindSignal, "2", "", 2)};
    e.triggerChosen(0, 4, 89);
    // Exactly one match: the refused attempt left nothing behind, and option 2 of signal 2 is
    // stored as state 3.
    EXPECT_EQ(std::count_if(layout.activationTriggers.begin(), layout.activationTriggers.end(),
                            [](const auto &c) { return c.route == 1 && c.key == 4 && c.state == 3; }),
              1);
}

TEST_F(RouteEditing, DeletePartsWithOnlyTheDeactivationConditions)
{
    RouteEditController &e = start();
    chooseRoute(e, "3");
    const std::string activation = runOf(e, 3, 0), deactivation = runOf(e, 3, 1);
    // Route 3 has one deactivation condition, so the common list has to shrink by one and no more.
    const size_t others = e.document().layout().deactivationTriggers.size() - 1;
    // Only the fourth flag is set, the one for the deactivation conditions. The runs of both sets
    // have to come through unchanged.
    deleteParts = DeleteParts{false, false, false, true};
    e.mainWindow()->button(BtnDeleteParts)->click();
    EXPECT_EQ(runOf(e, 3, 0), activation);
    EXPECT_EQ(runOf(e, 3, 1), deactivation);
    EXPECT_EQ(e.document().layout().deactivationTriggers.size(), others) << "route 2's condition stays";
    // 0 means the route has no condition. Left at its old value, the field would point at an entry
    // that is gone or belongs to another route.
    EXPECT_EQ(e.document().layout().routes[3].firstDeactivationTrigger, 0);
    EXPECT_TRUE(e.document().modified());
    EXPECT_EQ(e.mainWindow()->triggerRowText(1, 16), "");

    // A route with conditions only is cleared as well.
    chooseRoute(e, "8");
    // Gives route 8 a condition, so that the deletion has something to clear even though no
    // element was added.
    entries = {entry(diagram::KindLevelCrossing, "1", "", 0)};
    e.triggerChosen(0, 1, 94);
    ASSERT_NE(e.document().layout().routes[8].firstActivationTrigger, 0);
    deleteParts = DeleteParts{true, true, true, true};
    e.mainWindow()->button(BtnDeleteParts)->click();
    EXPECT_EQ(e.document().layout().routes[8].firstActivationTrigger, 0);
}

TEST_F(RouteEditing, MoveSortAndDeleteTheSelectedElement)
{
    RouteEditController &e = start();
    EXPECT_EQ(runOf(e, 1, 0), "1/3/ 4/1/0 1/1/ 7/4/1 12/1/1 ");
    // Without a chosen row the button only reports this; it asks nothing and deletes nothing.
    e.mainWindow()->button(BtnDeleteElement)->click();
    ASSERT_EQ(messages.size(), 1) << "no row chosen";

    // Rows count from 0, so this is turnout 1. Moving it up swaps it with section 3, and the
    // selection goes with it to row 0, so a further press would act on the same element.
    e.selectRow(1);
    e.mainWindow()->button(BtnUp)->click();
    EXPECT_EQ(runOf(e, 1, 0), "4/1/0 1/3/ 1/1/ 7/4/1 12/1/1 ");
    EXPECT_EQ(e.selectedRow(), 0);
    EXPECT_EQ(e.mainWindow()->elementList(0)->topLevelItem(0)->text(0), "Weiche");
    EXPECT_TRUE(e.document().modified());

    // Sorting goes by kind only and keeps the order within a kind: section 3 stays ahead of
    // section 1, and the turnout falls back behind both.
    e.mainWindow()->button(BtnSort)->click();
    EXPECT_EQ(runOf(e, 1, 0), "1/3/ 1/1/ 4/1/0 7/4/1 12/1/1 ");

    // Row 4 is the last one, the LED 12/1/1. Its question names the element, and the yes brings
    // the count from 5 to 4.
    e.selectRow(4);
    e.mainWindow()->button(BtnDeleteElement)->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("LED 001")) << questions[0].toStdString();
    EXPECT_EQ(runOf(e, 1, 0), "1/3/ 1/1/ 4/1/0 7/4/1 ");
    EXPECT_EQ(e.mainWindow()->countField()->text(), "4");
}

TEST_F(RouteEditing, DeleteAllRoutesAsksWithTheDiagramsName)
{
    RouteEditController &e = start();
    // The first pass answers no and must leave everything in place; only the second one deletes.
    // Both ask, which makes two questions.
    answerYes = false;
    e.actions().action(CmdDeleteAllRoutes)->trigger();
    EXPECT_FALSE(e.document().layout().activationElements.empty());
    answerYes = true;
    e.actions().action(CmdDeleteAllRoutes)->trigger();
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[1].contains("Demo.bws")) << questions[1].toStdString();
    EXPECT_TRUE(e.document().layout().activationElements.empty());
    EXPECT_TRUE(e.document().layout().deactivationTriggers.empty());
    // The count is blank here, not "0" as for a route with an empty set.
    EXPECT_EQ(e.mainWindow()->countField()->text(), "");
    EXPECT_TRUE(e.document().modified());
}

TEST_F(RouteEditing, PrintsTheRouteToPdf)
{
    RouteEditController &e = start();
    // Route 0 is turned down with a message before any question is asked.
    chooseRoute(e, "0");
    e.mainWindow()->button(BtnPrint)->click();
    ASSERT_EQ(messages.size(), 1) << "route 0 is refused";
    EXPECT_TRUE(questions.isEmpty());

    chooseRoute(e, "1");
    pdfPath = QString::fromStdString(file("route1.pdf"));
    e.mainWindow()->button(BtnPrint)->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("001"));
    const QString printed = common::ui::test::pdfText(pdfPath);
    for (const char *expected : {"Fahrstraßen-Editor", "Demo.bws", "Zeit: 2.5 s", "Taster 001 ein", "Fahrstraße 001/01",
                                 "Gleisabschnitt", "003", "gerade", "Hp1 (Fahrt)", "Fahrstraße ausschalten",
                                 "Hp0 (Halt)"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n" << printed.toStdString();
    // The extracted text has a form feed at the end of a page, so the first one marks the end of
    // page one. Text found before it is on that page, text after it on a later one.
    const qsizetype page = printed.indexOf(QLatin1Char('\f'));
    ASSERT_GE(page, 0);
    EXPECT_GT(printed.indexOf(QStringLiteral("Fahrstraße ausschalten")), page) << "the deactivation part starts a page";
    // indexOf() gives -1 for missing text, which would pass here; the loop above has already made
    // sure the text is there.
    EXPECT_LT(printed.indexOf(QStringLiteral("Zeit: 2.5 s")), page);
    EXPECT_FALSE(e.document().modified());
}

// The print job is named in the language of the shipped files; German as before.
TEST_F(RouteEditing, ThePrintJobIsNamedInTheLanguage)
{
    struct Case {
        int language;
        const char *job;
    };
    for (const Case &c : {Case{1, "Fahrstrassen"}, Case{2, "Routes"}, Case{3, "Itinerari"}, Case{4, "Itinéraires"}}) {
        SCOPED_TRACE(c.language);
        // The previous editor has to be gone before the language is written, since the setting
        // takes effect with the next start().
        editor.reset();
        common::writeFileAtomic(file("QX_PREF_routeedit_V3.pref"),
                                "[Sprache]\r\nSprache = " + std::to_string(c.language) + "\r\n");
        RouteEditController &e = start();
        chooseRoute(e, "1");
        pdfPath = QString::fromStdString(file("route1.pdf"));
        printJobs.clear();
        e.mainWindow()->button(BtnPrint)->click();
        // Comparing the joined list also checks that there was a single job: a second one would
        // add "|" and its name.
        EXPECT_EQ(printJobs.join(QLatin1Char('|')).toStdString(), c.job);
    }
}

TEST(RouteEntryDialogLook, FieldsAndOptionsOfTheKinds)
{
    // Shows each text as its number, so the test depends on no language file.
    auto text = [](int n) { return QString::number(n); };
    {
        RouteEntryDialog sx({diagram::KindSxBit, QStringLiteral("118"), 0, QString(), nullptr}, text);
        sx.findChild<QComboBox *>(QStringLiteral("entryField1"))->setEditText(QStringLiteral("33"));
        sx.findChild<QComboBox *>(QStringLiteral("entryBit"))->setEditText(QStringLiteral("3"));
        const EntryInput in = sx.input();
        EXPECT_EQ(in.field2, "1") << "bus 1 preset";
        EXPECT_EQ(in.value, "0");
        ASSERT_TRUE(elementFromEntry(in, 4, 0).element);
        // The state packs bit, bus and value as "bit%bus%value": bit 3 as typed, bus 1 and value 0
        // from the presets.
        EXPECT_EQ(elementFromEntry(in, 4, 0).element->state, "3%1%0");
        // Only the bits and values the desk acts on are offered.
        auto items = [&sx](const char *name) {
            QStringList all;
            const auto *combo = sx.findChild<QComboBox *>(QString::fromLatin1(name));
            for (int i = 0; i < combo->count(); ++i)
                all << combo->itemText(i);
            return all.join(QLatin1Char(','));
        };
        EXPECT_EQ(items("entryBit"), "1,2,3,4,5,6,7,8");
        EXPECT_EQ(items("entryValue"), "0,1");
    }
    {
        // A number other than 0 stands for a clicked element: the dialog fills in number and name
        // and locks the number. With 0, as above, the user enters it.
        RouteEntryDialog signal({diagram::KindSignal, QStringLiteral("118"), 6, QStringLiteral("B6"), nullptr}, text);
        auto *number = signal.findChild<QLineEdit *>(QStringLiteral("entryField1"));
        EXPECT_EQ(number->text(), "6");
        EXPECT_FALSE(number->isEnabled()) << "a clicked element's number stays";
        EXPECT_EQ(signal.findChild<QLineEdit *>(QStringLiteral("entryField2"))->text(), "B6");
        ASSERT_TRUE(signal.findChild<QRadioButton *>(QStringLiteral("entryOption3")));
        signal.findChild<QRadioButton *>(QStringLiteral("entryOption1"))->setChecked(true);
        EXPECT_EQ(signal.input().option, 1);
    }
    {
        RouteEntryDialog pause({diagram::KindPause, QStringLiteral("118"), 0, QString(), nullptr}, text);
        // The dialog is never shown, so isVisible() would be false for any of its fields;
        // isHidden() tells whether this one was hidden on purpose.
        EXPECT_TRUE(pause.findChild<QLineEdit *>(QStringLiteral("entryField2"))->isHidden());
        EXPECT_FALSE(pause.findChild<QRadioButton *>());
    }
}
