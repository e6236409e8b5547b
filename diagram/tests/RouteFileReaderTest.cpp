/*
 * Tests the reading and writing of route files: codes, words and numbers become routes, elements
 * and triggers in a Layout, and encodeRouteFile turns them back into text. One test reads a
 * fixture from disk; the others pass short lists of lines through the routes helper, or build a
 * Layout by hand for the writer. Log texts are checked along with the data, because a line that
 * cannot be taken shows up there by its number. All calls here use milliseconds as the time unit,
 * so seconds in the file appear as thousands in the Layout.
 */
#include "TestFiles.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <memory>

using namespace diagram;
using namespace diagram::test;

namespace {

std::unique_ptr<Layout> routes(std::initializer_list<std::string> lines, common::LogSink &log)
{
    std::string bytes;
    for (const auto &l : lines)
        bytes += l + "\r\n";
    auto layout = std::make_unique<Layout>();
    parseRouteFile(bytes, "Plan.FS", *layout, log, RouteTimeUnit::Milliseconds);
    return layout;
}

} // namespace

TEST(RouteFileReader, FixtureLinksAndStates)
{
    auto l = std::make_unique<Layout>();
    ASSERT_TRUE(readRouteFile(dataFile("AllRecords.FS"), *l, common::NullLog::instance(), RouteTimeUnit::Milliseconds).ok());
    const Route &r1 = l->routes[1];
    EXPECT_EQ(r1.name, "Durchfahrt Süd");
    EXPECT_EQ(r1.time, 12500);
    EXPECT_EQ(r1.shuntingFlag, 1);
    EXPECT_EQ(r1.state, RouteIdle);
    EXPECT_EQ(r1.firstActivationElement, 1);
    EXPECT_EQ(r1.firstBlock, 1);
    EXPECT_EQ(r1.lastBlock, 2);
    // Key n sets bit n-1: keys 1..9 give 0x01FF and key 16 adds 0x8000.
    EXPECT_EQ(r1.activationKeyMask, 0x81FF); // keys 1..9 and 16
    EXPECT_EQ(r1.firstActivationTrigger, 1);
    // Set B only: not defined, no step, but its deactivation elements are linked.
    const Route &r2 = l->routes[2];
    EXPECT_EQ(r2.state, RouteNotDefined);
    EXPECT_EQ(r2.firstDeactivationElement, 2);
    EXPECT_EQ(r2.deactivationKeyMask, 0x3);
    ASSERT_EQ(l->routeSteps.size(), 1u);
    EXPECT_EQ(l->routeSteps[0].route, 1);
    EXPECT_EQ(l->checkEntries.size(), 4u);
    EXPECT_EQ(r1.firstCheckEntry, 1);

    const auto &a = l->activationElements;
    EXPECT_EQ(a[1].state, "1");     // turnout "a"
    EXPECT_EQ(a[2].state, "3");     // Sh1
    EXPECT_EQ(a[3].state, "0");     // button aus
    EXPECT_EQ(a[4].state, "0");     // other route frei
    EXPECT_EQ(a[5].state, "Glocke.wav");
    EXPECT_EQ(a[8].state, "2%3%1");
    EXPECT_EQ(a[12].kind, KindPause);
    EXPECT_EQ(a[12].element, 300);
    EXPECT_EQ(l->deactivationElements[2].element, 2500);

    const auto &t = l->activationTriggers;
    EXPECT_EQ(t[0].state, 1);        // frei
    EXPECT_EQ(t[1].state, 2);        // belegt
    EXPECT_EQ(t[2].state, 1);        // abbiedend
    EXPECT_EQ(t[3].state, 3);        // Hp2
    EXPECT_EQ(t[5].kind, KindSxBit);
    EXPECT_EQ(t[5].element, 40);
    EXPECT_EQ(t[5].bit, 2);
    EXPECT_EQ(t[5].state, 1);
    EXPECT_EQ(t[5].busLine, 3);
    EXPECT_EQ(t[5].key, 6);
    EXPECT_EQ(t[6].text, "V 200");
    EXPECT_EQ(t[9].state, 12);       // turntable position
    EXPECT_EQ(t[9].key, 16);

    const auto entries = routeSelectionEntries(*l);
    // Two routes were checked above, but the selection offers one: route 2 is left out.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].second, "001  Durchfahrt Süd");
}

TEST(RouteFileReader, WordsAndNumbersAsTheDeskTakesThem)
{
    common::CollectingLog log;
    auto l = routes({"007%1250%1234567890123456789012345678901234567890XYZ", "007%1234%005", "007%1235%006%A",
                     "007%1238%008%Frei", "007%1255%007%0.3", "008%1234%001", "008%1234%002", "008%1234%003"},
                    log);
    // The name has 43 characters; the limit of 40 drops "XYZ".
    EXPECT_EQ(l->routes[7].name, "1234567890123456789012345678901234567890");
    EXPECT_EQ(l->activationElements[1].state, "1");
    // "Frei" with a capital is not matched and leaves the state empty, while "A" for the turnout
    // is taken. The unmatched word adds no log line, as the count below proves.
    EXPECT_EQ(l->activationElements[2].state, "");
    // The pause line repeats the route number in its third field; the time is the fourth, so 0.3
    // seconds becomes 300.
    EXPECT_EQ(l->activationElements[3].element, 300);
    EXPECT_EQ(l->routes[7].firstBlock, 5);
    // With a single block the last block stays 0 and does not repeat the first; route 8 has blocks
    // 1, 2 and 3, so its last is 3.
    EXPECT_EQ(l->routes[7].lastBlock, 0);
    EXPECT_EQ(l->routes[8].lastBlock, 3);
    EXPECT_EQ(routeSelectionEntries(*l)[0].second.substr(0, 5), "007  ");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("Plan.FS line 1: name longer than 40 characters, cut"));
}

TEST(RouteFileReader, OutOfRangeLinesAreSkippedAndLogged)
{
    common::CollectingLog log;
    auto l = routes({"001%1234%900", "001%2000%001%frei%  17", "-12%1234%001", "001%1236%801%Hp1", "001%2004%040%9%1%1%  3",
                     "001%1248%001%ein", "garbage", ""},
                    log);
    ASSERT_EQ(l->activationElements.size(), 1u);
    EXPECT_EQ(l->activationElements[0].kind, KindLed);
    // Trigger lines are kept as conditions that never hold (see below).
    ASSERT_EQ(l->activationTriggers.size(), 2u);
    EXPECT_EQ(l->activationTriggers[0].unreadLine, "001%2000%001%frei%  17");
    EXPECT_EQ(l->activationTriggers[1].unreadLine, "001%2004%040%9%1%1%  3");
    EXPECT_TRUE(log.contains("Plan.FS line 1: block 900"));
    EXPECT_TRUE(log.contains("Plan.FS line 2: key 17"));
    EXPECT_TRUE(log.contains("Plan.FS line 3: route -12"));
    EXPECT_TRUE(log.contains("Plan.FS line 4: signal 801"));
    EXPECT_TRUE(log.contains("Plan.FS line 5: bit 9"));
    EXPECT_TRUE(log.contains("Plan.FS line 7: route number or code not in columns 1-3 and 5-8; line skipped"));
    EXPECT_EQ(log.lines().size(), 6u) << "a blank line is passed over";
}

// A condition line the reader cannot take is not dropped: its condition would stop counting in
// its group, and the route would be set on the other conditions alone. It is kept in its row
// (when the row can be read) as a condition that never holds, named in the report, and
// written back as it was.
TEST(RouteFileReader, ConditionLinesItCannotTakeAreKeptAsConditionsThatNeverHold)
{
    // The flag activation picks the trigger list to look in, and logged is the reason between the
    // line number and the fixed ending. In the 2004 lines the bit comes before its value, so 1%2%1
    // means bit 1 with value 2. A key that is missing or out of range is expected as 0.
    struct Case {
        const char *line;
        bool activation;
        int kind, key;
        const char *logged;
    } cases[] = {
        {"001%2004%012%1%2%1%  2", true, KindSxBit, 2, "bit value 2 outside 0..1"},
        {"001%2004%012%0%1%1%  3", true, KindSxBit, 3, "bit 0 outside 1..8"},
        {"001%2000%900%frei%  4", true, KindBlock, 4, "block 900 outside 1..800"},
        {"001%3001%005%ab%  17", false, KindTurnout, 0, "key 17 outside 1..16"},
        {"001%2002%005%hp1", true, KindSignal, 0, "trigger without \"%\" and key"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        common::CollectingLog log;
        auto l = routes({"001%2000%005%frei%  1", c.line, "001%1234%005"}, log);
        const auto &list = c.activation ? l->activationTriggers : l->deactivationTriggers;
        // The good first line is an activation trigger too, hence 2 there and 1 for deactivation;
        // either way the case's line is the last in its list.
        ASSERT_EQ(list.size(), c.activation ? 2u : 1u);
        const RouteTrigger &kept = list.back();
        EXPECT_EQ(kept.unreadLine, c.line);
        EXPECT_EQ(kept.route, 1);
        EXPECT_EQ(kept.kind, c.kind);
        EXPECT_EQ(kept.key, c.key);
        EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("Plan.FS line 2: ") + c.logged
                                                        + "; kept as a condition that never holds"});
        // Saved, the line comes back as it was written.
        const std::string saved = encodeRouteFile(*l, RouteTimeUnit::Milliseconds);
        EXPECT_NE(saved.find(std::string(c.line) + "\r\n"), std::string::npos) << saved;
        Layout again;
        common::CollectingLog log2;
        parseRouteFile(saved, "Plan.FS", again, log2, RouteTimeUnit::Milliseconds);
        // Reading the saved text and writing it again must change nothing, so a kept line has to
        // survive more than one save.
        EXPECT_EQ(encodeRouteFile(again, RouteTimeUnit::Milliseconds), saved);
    }
}

TEST(RouteFileWriter, StatesAndTimesAsTheRouteEditorWrites)
{
    Layout layout;
    layout.routes[3].time = 2500;
    // Deactivation elements are added first but expected last in the output: the writer goes by
    // list, not by the order in which the test fills them.
    layout.deactivationElements.push_back({3, KindOtherRoute, 4, "1"});
    layout.deactivationElements.push_back({3, KindSound, 0, "Pfiff"});
    layout.activationElements.push_back({3, KindSxBit, 12, "3%x%1"});
    layout.activationElements.push_back({3, KindPause, 2500, ""});
    // State 7 matches no turnout word, so the line is written with nothing after its last "%".
    layout.activationElements.push_back({3, KindTurnout, 9, "7"});
    RouteTrigger t;
    t.route = 3;
    t.kind = KindLed;
    t.element = 2;
    t.state = 2;
    t.key = 16;
    layout.activationTriggers.push_back(t);
    // Both times are 2500 and come out as 2.5, but the route's time is padded to five characters
    // and the pause is not.
    EXPECT_EQ(encodeRouteFile(layout, RouteTimeUnit::Milliseconds), "003%1251%  2.5\r\n"
                                       "003%2006%002%an%  16\r\n"
                                       "003%1245%012%3%1%1\r\n" // a bus that is no digit: line 1
                                       "003%1255%003%2.5\r\n"
                                       "003%1235%009%\r\n"
                                       "003%2238%004%ange\r\n"
                                       "003%2240%0%0%Pfiff\r\n");
}
