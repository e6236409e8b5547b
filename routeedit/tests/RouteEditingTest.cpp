/*
 * Checks the editing of element runs and trigger conditions, the lookup of elements by name and by
 * click, and the values and texts that dialog entries lead to. The elements of all routes share
 * one list per set, and a route stores the position of its first element, counted from 1. A change
 * to one route can therefore shift another, which is why the run tests compare the whole list and
 * the neighbours' positions. Where order must survive saving, the layout is encoded and parsed
 * again. Expected texts such as "{232}" name the text number used, and no state is shared between
 * tests.
 */
#include "routeedit/RouteDisplayTexts.h"
#include "routeedit/RouteEditing.h"
#include "routeedit/RouteEntry.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include "NumberedTexts.h"

#include <gtest/gtest.h>

#include <memory>

using namespace routeedit;
using routeedit::test::numberedTexts;
using diagram::Layout;
using diagram::RouteElement;
using diagram::RouteTrigger;

namespace {

// The casts are there because brace initialisation refuses to narrow an int. The number is passed
// uncast, as a pause stores milliseconds in it, such as 2500.
RouteElement element(int route, int kind, int number, const std::string &state = "")
{
    return {int16_t(route), uint8_t(kind), number, state};
}

// Each run of a set as "route:kind/number" items in list order.
std::string listOf(const Layout &layout, int set)
{
    std::string out;
    for (const RouteElement &e : setElements(layout, set))
        out += std::to_string(e.route) + ":" + std::to_string(e.kind) + "/" + std::to_string(e.element) + " ";
    return out;
}

// Lists the kinds of one route's run by the positions runPositions finds, so unlike listOf it
// depends on the route's stored links as well as on the list. Each kind is followed by a blank,
// also the last.
std::string runKinds(const Layout &layout, int route, int set)
{
    std::string out;
    for (size_t i : runPositions(layout, route, set))
        out += std::to_string(setElements(layout, set)[i].kind) + " ";
    return out;
}

// Sends the layout through the file format and back. Both calls must name the same time unit, or
// the route times would come back scaled.
std::unique_ptr<Layout> readBack(const Layout &layout)
{
    auto copy = std::make_unique<Layout>();
    common::CollectingLog log;
    diagram::parseRouteFile(diagram::encodeRouteFile(layout, diagram::RouteTimeUnit::Tenths), "Plan.FS", *copy, log,
                            diagram::RouteTimeUnit::Tenths);
    return copy;
}

} // namespace

TEST(RouteRuns, RoutesEnteredAlternatelyStayTogetherAndAreSavedInThatOrder)
{
    Layout layout;
    appendToRun(layout, 1, kActivationSet, {element(1, 1, 3)});
    appendToRun(layout, 2, kActivationSet, {element(2, 1, 5)});
    // Route 1 already has a run, so these two go in behind its first element and ahead of route 2,
    // whose first position moves from 2 to 4.
    appendToRun(layout, 1, kActivationSet, {element(1, 1, 4), element(1, 4, 2, "1")});
    appendToRun(layout, 2, kActivationSet, {element(2, 7, 1, "1")});
    EXPECT_EQ(listOf(layout, kActivationSet), "1:1/3 1:1/4 1:4/2 2:1/5 2:7/1 ");
    EXPECT_EQ(layout.routes[1].firstActivationElement, 1);
    EXPECT_EQ(layout.routes[2].firstActivationElement, 4);

    const std::string file = diagram::encodeRouteFile(layout, diagram::RouteTimeUnit::Tenths);
    // Each line holds route, kind code, number and, where there is one, the state. State "1" is
    // written as "a" for the turnout and as "Hp1" for the signal; the blocks have no fourth field.
    EXPECT_EQ(file, "001%1234%003\r\n001%1234%004\r\n001%1235%002%a\r\n002%1234%005\r\n002%1236%001%Hp1\r\n");
    auto back = readBack(layout);
    EXPECT_EQ(listOf(*back, kActivationSet), listOf(layout, kActivationSet));
}

// A route that puts signals to proceed and has no deactivation element for them leaves them
// at proceed when it is released: the editor names those signals.
TEST(RouteRuns, SignalsTheReleaseLeavesAtProceed)
{
    auto layout = std::make_unique<Layout>();
    // Signal 4 appears twice and must be named once. Signal 5 is set to "0", which is not proceed,
    // and the block is no signal.
    appendToRun(*layout, 1, kActivationSet,
                {element(1, 1, 3), element(1, 7, 4, "1"), element(1, 7, 5, "0"), element(1, 7, 6, "3"),
                 element(1, 7, 4, "2")});
    EXPECT_EQ(signalsLeftAtProceed(*layout, 1), (std::vector<int>{4, 6})) << "no deactivation set";
    // A deactivation element with state "0" takes its signal off the list, so 6 goes and 4 stays.
    appendToRun(*layout, 1, kDeactivationSet, {element(1, 7, 6, "0")});
    EXPECT_EQ(signalsLeftAtProceed(*layout, 1), (std::vector<int>{4}));
    appendToRun(*layout, 1, kDeactivationSet, {element(1, 7, 4, "0")});
    EXPECT_TRUE(signalsLeftAtProceed(*layout, 1).empty());
    // Another route's deactivation set does not count.
    appendToRun(*layout, 2, kActivationSet, {element(2, 7, 9, "1")});
    appendToRun(*layout, 3, kDeactivationSet, {element(3, 7, 9, "0")});
    EXPECT_EQ(signalsLeftAtProceed(*layout, 2), (std::vector<int>{9}));
    // Route 0 gives an empty list.
    EXPECT_TRUE(signalsLeftAtProceed(*layout, 0).empty());
}

TEST(RouteRuns, RemovingRelinksTheRoute)
{
    Layout layout;
    appendToRun(layout, 1, kActivationSet, {element(1, 1, 9)});
    appendToRun(layout, 2, kActivationSet, {element(2, 1, 3), element(2, 4, 1, "0"), element(2, 7, 4, "1")});

    // Rows count from 0 within the run, while the stored first position counts from 1 in the whole
    // list. Removing row 0 leaves route 2 starting at position 2, where its turnout has moved up.
    ASSERT_TRUE(removeFromRun(layout, 2, kActivationSet, 0));
    EXPECT_EQ(runKinds(layout, 2, kActivationSet), "4 7 ");
    EXPECT_EQ(layout.routes[2].firstActivationElement, 2);
    // Two elements are left, in rows 0 and 1, so row 2 is refused.
    EXPECT_FALSE(removeFromRun(layout, 2, kActivationSet, 2)) << "no row 2 any more";

    ASSERT_TRUE(removeFromRun(layout, 1, kActivationSet, 0));
    EXPECT_EQ(layout.routes[1].firstActivationElement, 0) << "the only element gone: no run";
    // Route 2 was not edited, but the element before it is gone, so its start moves from 2 to 1.
    EXPECT_EQ(layout.routes[2].firstActivationElement, 1);
    EXPECT_EQ(runKinds(layout, 2, kActivationSet), "4 7 ");
}

TEST(RouteRuns, SortGroupsSectionsTurnoutsSignalsThenTheRestStably)
{
    Layout layout;
    appendToRun(layout, 3, kActivationSet, {element(3, 1, 1)});
    // The kinds arrive as 7, 1, 4, 19, 1 and must come out as 1, 1, 4, 7, 19. Blocks 5 and 6 keep
    // their order, which shows that the sort is stable, and the neighbouring routes 3 and 5 must
    // stay where they are.
    appendToRun(layout, 4, kActivationSet,
                {element(4, 7, 1, "1"), element(4, 1, 5), element(4, 4, 2, "0"), element(4, 19, 2500), element(4, 1, 6)});
    appendToRun(layout, 5, kActivationSet, {element(5, 7, 9, "0")});
    ASSERT_TRUE(sortRun(layout, 4, kActivationSet));
    EXPECT_EQ(listOf(layout, kActivationSet), "3:1/1 4:1/5 4:1/6 4:4/2 4:7/1 4:19/2500 5:7/9 ");
    // Without a run in the set there is nothing to sort, and the result says so.
    EXPECT_FALSE(sortRun(layout, 4, kDeactivationSet));
}

TEST(RouteRuns, MovingUpMakesTheFirstElementAndSurvivesSaving)
{
    Layout layout;
    appendToRun(layout, 1, kActivationSet, {element(1, 1, 3), element(1, 4, 1, "0"), element(1, 1, 4)});
    // The last argument chooses the direction, true for up. The turnout in row 1 changes places
    // with the block in row 0, and the returned row follows the moved element.
    const MoveResult up = moveInRun(layout, 1, kActivationSet, 1, true);
    EXPECT_TRUE(up.acted);
    EXPECT_EQ(up.row, 0);
    // Read back from the file, so the new first element must also be the one that gets saved
    // first.
    EXPECT_EQ(runKinds(*readBack(layout), 1, kActivationSet), "4 1 1 ");

    // The top row can't move up, yet acted is true and the row is -1, so a caller must not take
    // acted as proof that the order changed.
    const MoveResult top = moveInRun(layout, 1, kActivationSet, 0, true);
    EXPECT_TRUE(top.acted) << "the route is shown again";
    EXPECT_EQ(top.row, -1) << "no row stays selected";
    EXPECT_EQ(runKinds(layout, 1, kActivationSet), "4 1 1 ");
}

TEST(RouteRuns, MovingDownTheLastElementChangesNothing)
{
    Layout layout;
    appendToRun(layout, 1, kActivationSet, {element(1, 1, 3), element(1, 1, 4)});
    appendToRun(layout, 2, kActivationSet, {element(2, 1, 7)});
    // Route 2's element comes next in the list, but a move must not cross the end of the run.
    // Unlike the top row moved up, this reports that nothing was done.
    EXPECT_FALSE(moveInRun(layout, 1, kActivationSet, 1, false).acted);
    EXPECT_EQ(listOf(layout, kActivationSet), "1:1/3 1:1/4 2:1/7 ");
    const MoveResult down = moveInRun(layout, 1, kActivationSet, 0, false);
    EXPECT_EQ(down.row, 1);
    EXPECT_EQ(listOf(layout, kActivationSet), "1:1/4 1:1/3 2:1/7 ");
}

TEST(RouteRuns, RemovingARunLeavesTheNeighbours)
{
    Layout layout;
    appendToRun(layout, 1, kDeactivationSet, {element(1, 7, 1, "0")});
    appendToRun(layout, 2, kDeactivationSet, {element(2, 7, 2, "0"), element(2, 12, 1, "0")});
    appendToRun(layout, 3, kDeactivationSet, {element(3, 7, 3, "0")});
    ASSERT_TRUE(removeRun(layout, 2, kDeactivationSet));
    EXPECT_EQ(listOf(layout, kDeactivationSet), "1:7/1 3:7/3 ");
    // Route 3 stood at position 4, behind one element of route 1 and two of route 2; with those
    // two gone it starts at 2.
    EXPECT_EQ(layout.routes[3].firstDeactivationElement, 2);
    // A second removal finds no run and reports false.
    EXPECT_FALSE(removeRun(layout, 2, kDeactivationSet));
}

TEST(RouteTriggers, OneConditionPerKeyAndEachRoutesConditionsTogether)
{
    Layout layout;
    // Kind and state are fixed, so the tests below tell conditions apart by route, key and element
    // alone.
    auto condition = [](int route, int key, int element) {
        RouteTrigger t;
        t.route = int16_t(route), t.key = int16_t(key), t.element = int16_t(element), t.kind = 1, t.state = 2;
        return t;
    };
    setRouteTrigger(layout, kActivationSet, condition(1, 1, 10));
    setRouteTrigger(layout, kActivationSet, condition(2, 1, 20));
    // Goes in behind route 1's first condition, not at the end of the list, so route 2's first
    // condition moves from position 2 to 3.
    setRouteTrigger(layout, kActivationSet, condition(1, 5, 11));
    setRouteTrigger(layout, kActivationSet, condition(1, 1, 12)); // replaces key 1 in its place
    const auto &list = layout.activationTriggers;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].element, 12);
    EXPECT_EQ(list[1].element, 11);
    EXPECT_EQ(list[2].route, 2);
    // Key k sets bit k - 1: keys 1 and 5 give bits 0 and 4.
    EXPECT_EQ(layout.routes[1].activationKeyMask, 0b10001);
    EXPECT_EQ(layout.routes[2].firstActivationTrigger, 3);

    // -1 tells that the key had no condition; 0 is a valid result, so the return value must not be
    // tested as a truth value.
    EXPECT_EQ(removeRouteTrigger(layout, kActivationSet, 1, 16), -1);
    EXPECT_EQ(removeRouteTrigger(layout, kActivationSet, 1, 1), 0);
    // Only key 5 is left, so bit 0 must be cleared with the condition.
    EXPECT_EQ(layout.routes[1].activationKeyMask, 0b10000);

    setRouteTrigger(layout, kDeactivationSet, condition(1, 2, 3));
    EXPECT_TRUE(removeRouteTriggers(layout, kDeactivationSet, 1));
    EXPECT_TRUE(layout.deactivationTriggers.empty());
    EXPECT_EQ(layout.activationTriggers.size(), 2u) << "the other set keeps its conditions";
}

TEST(RouteLookup, FindElementByNameTrimsAndIgnoresCase)
{
    Layout layout;
    layout.blocks[7].shortName = "ABC";
    layout.signals[3].name = "ÉST";
    layout.leds[511].name = "Lampe";
    layout.buttons[12].name = " go ";
    // Blanks are trimmed from the typed name here and from the stored name " go " below.
    EXPECT_EQ(findElementByName(layout, diagram::KindBlock, " abc "), 7);
    EXPECT_EQ(findElementByName(layout, diagram::KindSignal, "ést"), 3) << "letters from 224 match their capitals";
    EXPECT_EQ(findElementByName(layout, diagram::KindLed, "LAMPE"), 511);
    EXPECT_EQ(findElementByName(layout, diagram::KindPushButton, "GO"), 12);
    // Only the given kind is searched: "ABC" belongs to a block, so neither a turnout nor a
    // turntable is found, and 0 stands for no match.
    EXPECT_EQ(findElementByName(layout, diagram::KindTurnout, "abc"), 0);
    EXPECT_EQ(findElementByName(layout, diagram::KindTurntable, "abc"), 0);
}

TEST(RouteHitTest, BarrierButtonsAreCrossingsAndTurntablesGoByRadius)
{
    Layout layout;
    diagram::ButtonPart part;
    // Button 535 must be reported as level crossing 2, while button 12 below stays a push button.
    part.x = 200, part.y = 200, part.button = 535;
    layout.buttonParts.push_back(part);
    layout.buttons[535].partCount = 1;
    part.x = 400, part.button = 12;
    layout.buttonParts.push_back(part);
    // The part of button 12 was pushed second, and firstPart is an index from 0, hence 1.
    layout.buttons[12].firstPart = 1, layout.buttons[12].partCount = 1;
    layout.turntables[2].x = 600, layout.turntables[2].y = 600, layout.turntables[2].boxSize = 30;
    diagram::DisplayPart box;
    // The box covers x 100 to 160 and y 500 to 520. The click at 160,521 still hits its corner
    // because y is lowered by 1 first.
    box.display = 5, box.x = 100, box.y = 500, box.width = 60, box.height = 20;
    layout.displayParts.push_back(box);
    diagram::HitGrid grid;
    // The grid is built from the layout, so the parts are added before this call.
    grid.BuildHitGrid(layout, 2000, 2000, 10);

    struct Case {
        int x, y, kind, number;
    } cases[] = {
        {200, 200, diagram::KindLevelCrossing, 2}, {400, 200, diagram::KindPushButton, 12},
        {621, 621, diagram::KindTurntable, 2},     {622, 622, 0, 0},
        {160, 521, diagram::KindTextDisplay, 5},   {100, 500, 0, 0}, // y - 1 lies above the box
        {3, 3, 0, 0},                              {-5, 200, 0, 0},
    };
    for (const Case &c : cases) {
        const RouteHit hit = hitTestRouteElement(layout, grid, c.x, c.y);
        EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.number, c.number) << c.x << "," << c.y;
    }
}

// A track section that runs under a turntable's deck (its bridge, or a track beside a large
// deck) is picked wherever a click lands on its cells; the rest of the deck picks the turntable.
TEST(RouteHitTest, ASectionUnderATurntableDeckIsPickedBeforeTheDeck)
{
    Layout layout;
    layout.blocks[7].firstSegment = 0;
    layout.blocks[7].segmentCount = 2;
    layout.segments.push_back({500, 600, 700, 600});   // across the deck
    layout.segments.push_back({640, 560, 640, 640});   // near its edge
    layout.turntables[1].x = 600, layout.turntables[1].y = 600, layout.turntables[1].boxSize = 50;
    // The turntable's buttons also occupy cells on the deck. They come before the section, so the
    // loops below leave those cells out.
    diagram::AddTurntableButtons(layout, 1);
    diagram::HitGrid grid;
    grid.BuildHitGrid(layout, 2000, 2000, 10);
    int missed = 0;
    for (int x = 552; x <= 648; x += 2) {
        const RouteHit hit = hitTestRouteElement(layout, grid, x, 600);
        // Grid cells are 5 units wide, so y 600 is row 120, and x 640 in the second loop is column
        // 128.
        const bool underButton = grid.kind(x / 5, 120) == diagram::HitButton;
        if (!underButton && (hit.kind != diagram::KindBlock || hit.number != 7))
            ++missed;
    }
    // At x 640 the deck of radius 50 reaches from y 570 to 630, as 40 and 30 make a distance of
    // 50. The loop starts and ends beyond it, so the section is tested under the deck and outside.
    for (int y = 562; y <= 638; y += 2) {
        const RouteHit hit = hitTestRouteElement(layout, grid, 640, y);
        const bool underButton = grid.kind(128, y / 5) == diagram::HitButton;
        if (!underButton && (hit.kind != diagram::KindBlock || hit.number != 7))
            ++missed;
    }
    EXPECT_EQ(missed, 0);
    // 20 left and 30 below the centre is a distance of about 36, so the click is on the deck but
    // away from both segments.
    const RouteHit deck = hitTestRouteElement(layout, grid, 580, 630);
    EXPECT_EQ(deck.kind, diagram::KindTurntable);
    EXPECT_EQ(deck.number, 1);
}

TEST(RouteHitTest, SectionTurnoutsInNumberOrder)
{
    Layout layout;
    // The turnouts are assigned out of order, and turnout 5 lies on another block, so the result
    // must be both filtered and in number order.
    layout.turnouts[9].block = 4;
    layout.turnouts[2].block = 4;
    layout.turnouts[5].block = 1;
    layout.turnouts[3].block = 4;
    EXPECT_EQ(turnoutsOnBlock(layout, 4), (std::vector<int>{2, 3, 9}));
    EXPECT_TRUE(turnoutsOnBlock(layout, 0).empty());
}

TEST(RouteDisplay, SignalAspectByStateMarkAndType)
{
    // state x (mark 0, mark 1 type 3, type 4, type 6, type 1)
    const int expected[4][5] = {{0, 2, 2, 4, 1}, {1, 3, 3, 3, 0}, {2, 0, 0, 1, 0}, {3, 1, 1, 1, 1}};
    for (int s = 0; s < 4; ++s) {
        const std::string state = std::to_string(s);
        EXPECT_EQ(routeSignalAspect(state, false, 1), expected[s][0]) << s;
        EXPECT_EQ(routeSignalAspect(state, true, 3), expected[s][1]) << s;
        EXPECT_EQ(routeSignalAspect(state, true, 4), expected[s][2]) << s;
        EXPECT_EQ(routeSignalAspect(state, true, 6), expected[s][3]) << s;
        EXPECT_EQ(routeSignalAspect(state, true, 1), expected[s][4]) << s;
    }
    EXPECT_EQ(routeSignalAspect("2", false, 6), 4) << "an unmarked type 6 shows Hp2 as 4";
}

TEST(RouteEntryDialog, ElementResults)
{
    auto entry = [](int kind, std::string f1, std::string f2, int option = 0) {
        EntryInput in;
        in.kind = kind, in.field1 = std::move(f1), in.field2 = std::move(f2), in.option = option;
        return in;
    };
    EntryInput sx = entry(diagram::KindSxBit, "33", "1");
    sx.bit = "3", sx.value = "0";
    ElementEntry r = elementFromEntry(sx, 5, 0);
    ASSERT_TRUE(r.element);
    // The SX address from field1 becomes the element number, and the state is joined as bit, bus
    // and value: 3, 1 and 0 give "3%1%0".
    EXPECT_EQ(r.element->state, "3%1%0");
    EXPECT_EQ(r.element->element, 33);

    // A pause is typed in seconds and stored in whole milliseconds: 2.5 gives 2500, and 0.0004 is
    // 0.4 ms, which becomes 0 and is still accepted.
    EXPECT_EQ(elementFromEntry(entry(diagram::KindPause, "2.5", ""), 5, 0).element->element, 2500);
    EXPECT_EQ(elementFromEntry(entry(diagram::KindPause, "0.0004", ""), 5, 0).element->element, 0);
    EXPECT_EQ(elementFromEntry(entry(diagram::KindPause, "-1", ""), 5, 0).errorText, MsgPauseRange);

    EXPECT_EQ(elementFromEntry(entry(diagram::KindOtherRoute, "1000", ""), 5, 0).errorText, MsgRouteRange);
    EXPECT_EQ(elementFromEntry(entry(diagram::KindOtherRoute, "0", ""), 5, 0).errorText, MsgRouteRange);
    r = elementFromEntry(entry(diagram::KindOtherRoute, "999", "", 1), 5, 0);
    ASSERT_TRUE(r.element);
    // The option is not simply copied into the state: here 1 gives "0", and for the push button
    // below 0 gives "1", whereas signal, turnout and crossing keep the number.
    EXPECT_EQ(r.element->state, "0") << "option 241 releases";

    EXPECT_EQ(elementFromEntry(entry(diagram::KindLoco, "V200", "1000"), 5, 0).errorText, MsgNumberRange);
    // For a loco the number comes from the second field, and the name in the first becomes the
    // state.
    r = elementFromEntry(entry(diagram::KindLoco, "V200", "12"), 5, 0);
    EXPECT_EQ(r.element->element, 12);
    EXPECT_EQ(r.element->state, "V200");
    // The text has 16 characters, one more than a state may hold.
    EXPECT_EQ(elementFromEntry(entry(diagram::KindTextDisplay, "5", "sixteen chars xx"), 5, 5).errorText,
              MsgTextTooLong);
    EXPECT_EQ(elementFromEntry(entry(diagram::KindSignal, "", "", 3), 5, 4).element->state, "3");
    EXPECT_EQ(elementFromEntry(entry(diagram::KindPushButton, "", "", 0), 5, 4).element->state, "1");
    EXPECT_EQ(elementFromEntry(entry(diagram::KindTurnout, "", "", 1), 5, 4).element->state, "1");
    EXPECT_EQ(elementFromEntry(entry(diagram::KindLevelCrossing, "2", "", 1), 5, 2).element->state, "1");
}

TEST(RouteEntryDialog, TriggerResults)
{
    Layout layout;
    layout.blocks[12].shortName = "ABC";
    const RouteEditTexts texts = numberedTexts();
    auto entry = [](int kind, std::string f1, std::string f2, int option = 0) {
        EntryInput in;
        in.kind = kind, in.field1 = std::move(f1), in.field2 = std::move(f2), in.option = option;
        return in;
    };
    // With no number typed, the block is looked up by its name, trimmed and without regard to
    // case.
    TriggerEntry t = triggerFromEntry(layout, texts, entry(diagram::KindBlock, "", " abc "), 3, 2);
    ASSERT_TRUE(t.trigger);
    EXPECT_EQ(t.trigger->element, 12);
    EXPECT_EQ(t.trigger->state, 2) << "option 240: occupied";
    // Block 12 is shown without leading zeros here, while signal 7 below appears as 007.
    EXPECT_EQ(t.rowText, "{200}12{201}{224}");

    EXPECT_FALSE(triggerFromEntry(layout, texts, entry(diagram::KindBlock, "", "xyz"), 3, 2).trigger);
    EXPECT_EQ(triggerFromEntry(layout, texts, entry(diagram::KindBlock, "", "xyz"), 3, 2).errorText, MsgNoElement);
    // An empty entry gives neither a trigger nor an error, so a caller must test trigger;
    // errorText 0 does not mean success.
    EXPECT_FALSE(triggerFromEntry(layout, texts, entry(diagram::KindBlock, "", ""), 3, 2).trigger);
    EXPECT_EQ(triggerFromEntry(layout, texts, entry(diagram::KindBlock, "", ""), 3, 2).errorText, 0)
        << "nothing entered empties the row without a message";

    // 48 is the last turntable position accepted, 49 the first refused.
    EXPECT_FALSE(triggerFromEntry(layout, texts, entry(diagram::KindTurntable, "2", "49"), 3, 1).trigger);
    t = triggerFromEntry(layout, texts, entry(diagram::KindTurntable, "2", "48"), 3, 1);
    ASSERT_TRUE(t.trigger);
    EXPECT_EQ(t.trigger->state, 48);
    EXPECT_FALSE(triggerFromEntry(layout, texts, entry(diagram::KindLevelCrossing, "33", ""), 3, 1).trigger);

    t = triggerFromEntry(layout, texts, entry(diagram::KindSignal, "7", "", 3), 3, 1);
    // Trigger states of a signal count from 1, so option 3 becomes 4, whereas elementFromEntry
    // turns the same option into "3".
    EXPECT_EQ(t.trigger->state, 4);
    EXPECT_EQ(t.rowText, "{206}007{210}{224}");

    EntryInput sx = entry(diagram::KindSxBit, "5", "1");
    sx.bit = "3", sx.value = "1";
    t = triggerFromEntry(layout, texts, sx, 3, 1);
    ASSERT_TRUE(t.trigger);
    // A trigger keeps bit, bus and value in fields of their own, not joined in one string as an
    // element does. The row shows them as bus, address and bit: 1/005/3.
    EXPECT_EQ(t.trigger->bit, 3);
    EXPECT_EQ(t.trigger->busLine, 1);
    EXPECT_EQ(t.trigger->state, 1);
    EXPECT_EQ(t.rowText, "{219}1/005/3 = 1{224}");

    // The eleven-character name would fit with key 9 but not with the two digits of key 16.
    EXPECT_EQ(triggerFromEntry(layout, texts, entry(diagram::KindLoco, "Dampflok 01", "3"), 3, 16).errorText,
              MsgLocoNameLong);
    t = triggerFromEntry(layout, texts, entry(diagram::KindLoco, "V200", "3"), 3, 16);
    EXPECT_EQ(t.trigger->text, "V200");
    EXPECT_EQ(t.trigger->element, 3);
}

TEST(RouteEntryDialog, TriggerKindsComeFromTheEntriesNotTheirWords)
{
    // The argument is the number of the entry's text, so the kind stays the same in whatever
    // language the text is shown. The entry for no condition gives 0.
    EXPECT_EQ(triggerKindOfEntry(87), diagram::KindBlock);
    EXPECT_EQ(triggerKindOfEntry(93), diagram::KindSxBit);
    EXPECT_EQ(triggerKindOfEntry(95), diagram::KindTurntable);
    EXPECT_EQ(triggerKindOfEntry(kNoConditionText), 0);
}

TEST(RouteDisplay, RowAndTriggerTexts)
{
    Layout layout;
    layout.turnouts[2].name = "W2";
    const RouteEditTexts texts = numberedTexts();
    ElementRow row = elementRow(layout, texts, element(7, 4, 2, "1"), 7, 3);
    EXPECT_EQ(row.columns[0], "{232}");
    EXPECT_EQ(row.columns[1], "   002\\W2");
    // Turnout state texts start at 233 for "0", so "1" takes 234.
    EXPECT_EQ(row.columns[2], "{234}");
    // Route and row number, padded to three and two digits.
    EXPECT_EQ(row.columns[3], "       007/03");
    EXPECT_TRUE(row.icon.shown);

    // The printout differs here: its stateOf prints an unknown state unchanged.
    row = elementRow(layout, texts, element(7, 4, 2, "x"), 7, 1);
    EXPECT_EQ(row.columns[2], "");
    EXPECT_FALSE(row.icon.shown) << "an unknown state shows no state and no icon";
    // The middle part "x" is no bus number and is shown as bus 1.
    EXPECT_EQ(elementRow(layout, texts, element(7, 18, 5, "3%x%1"), 7, 1).columns[2],
              "{249}3{250}1{251}1{252}");
    EXPECT_EQ(elementRow(layout, texts, element(7, 19, 2500), 7, 1).columns[2], "{246}2.5{247}");

    RouteTrigger sx;
    sx.route = 7, sx.key = 1, sx.element = 5, sx.kind = diagram::KindSxBit, sx.state = 1, sx.bit = 3, sx.busLine = 1;
    // The last argument chooses the opening words: 1 gives the fixed "SX-Adr: ", 0 takes text 219.
    EXPECT_EQ(triggerRowText(texts, sx, 1), "SX-Adr: 1/005/3 = 1{224}");
    EXPECT_EQ(triggerRowText(texts, sx, 0), "{219}1/005/3 = 1{224}");
    RouteTrigger block;
    block.kind = diagram::KindBlock, block.element = 4, block.state = 1;
    EXPECT_EQ(triggerRowText(texts, block, 0), "{200}004{202} {224}");
    // A block condition has texts for states 1 and 2 only, so state 0 leaves the row empty.
    block.state = 0;
    EXPECT_EQ(triggerRowText(texts, block, 0), "");

    // Each # takes the next value in turn, and @ becomes a line break.
    EXPECT_EQ(fillTemplate("a#b@c#d", {"1", "2"}), "a1b\nc2d");
    EXPECT_EQ(clickQuestion(texts, 333, 5, 12), "{333}") << "a text without fields stays as it is";
}
