#include "NumberedTexts.h"
#include "TestFolder.h"
#include "routeedit/RouteDocument.h"
#include "routeedit/RouteEditing.h"
#include "routeedit/RouteEntry.h"
#include "routeedit/RouteInputLimits.h"

#include "common/Cp1252.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "diagram/RouteFileLimits.h"

#include <gtest/gtest.h>

namespace route_file_limits_test {

using namespace routeedit;
using namespace routeedit::test;
namespace limits = diagram::routefile;

namespace {

// Fifteen characters the route file's code page holds, none of them ASCII.
const std::string kCp1252Text = "ÄÖÜäöüß€„“–—…‰Œ";

std::string firstChars(const std::string &text, size_t n)
{
    return common::cutToCharacters(text, n);
}

EntryInput entry(int kind, std::string f1, std::string f2 = "", std::string bit = "1", std::string value = "0")
{
    EntryInput in;
    in.kind = kind, in.field1 = std::move(f1), in.field2 = std::move(f2), in.bit = std::move(bit),
    in.value = std::move(value);
    return in;
}

std::string n(int64_t v)
{
    return std::to_string(v);
}

const auto noBackupNeeded = [](const std::string &) { return true; };

// Saves, reopens and saves again: the second save must write the first one's bytes, and
// the reopening must read every line without a complaint.
std::string savedTwice(const TestFolder &dir, RouteDocument &doc)
{
    EXPECT_TRUE(doc.save(noBackupNeeded).ok);
    const std::string first = bytesOf(dir.file("Plan.FS"));
    RouteDocument again;
    common::CollectingLog log;
    EXPECT_TRUE(again.open(dir.file("Plan.bws"), log).ok());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(again.layout().activationElements.size(), doc.layout().activationElements.size());
    EXPECT_EQ(again.layout().deactivationElements.size(), doc.layout().deactivationElements.size());
    EXPECT_EQ(again.layout().activationTriggers.size(), doc.layout().activationTriggers.size());
    again.setModified();
    EXPECT_TRUE(again.save(noBackupNeeded).ok);
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), first);
    return first;
}

} // namespace

// Every limit of the route file's table, at its smallest and largest, entered through
// the element and trigger dialogs' rules: what they accept is written and read back
// byte for byte; one step beyond is refused at entry.
TEST(RouteFileLimits, LargestAndSmallestAcceptedValuesSurviveWriteAndRead)
{
    TestFolder dir;
    dir.write("Plan.bws", "KVA-GB-V3\r\n");
    RouteDocument doc;
    ASSERT_TRUE(doc.open(dir.file("Plan.bws"), common::NullLog::instance()).ok());
    diagram::Layout &layout = doc.layout();
    const RouteEditTexts texts = numberedTexts();

    // Elements: each case at its smallest (activation set) and largest (deactivation set).
    struct ElementCase {
        EntryInput smallest, largest, beyond;
        int beyondText;
    };
    const auto range = [](int kind) { return limits::objectRange(uint8_t(kind)); };
    const std::string text15 = kCp1252Text;
    const std::vector<ElementCase> elements = {
        {entry(diagram::KindOtherRoute, n(limits::RouteNumber.lo)), entry(diagram::KindOtherRoute, n(limits::RouteNumber.hi)),
         entry(diagram::KindOtherRoute, n(limits::RouteNumber.hi + 1)), MsgRouteRange},
        {entry(diagram::KindTextDisplay, n(range(diagram::KindTextDisplay).lo), "x"),
         entry(diagram::KindTextDisplay, n(range(diagram::KindTextDisplay).hi), text15),
         entry(diagram::KindTextDisplay, n(range(diagram::KindTextDisplay).hi + 1), "x"), MsgNumberRange},
        {entry(diagram::KindTurntable, n(range(diagram::KindTurntable).lo), ""),
         entry(diagram::KindTurntable, n(range(diagram::KindTurntable).hi), text15),
         entry(diagram::KindTurntable, "1", text15 + "x"), MsgTextTooLong},
        {entry(diagram::KindLevelCrossing, n(range(diagram::KindLevelCrossing).lo)),
         entry(diagram::KindLevelCrossing, n(range(diagram::KindLevelCrossing).hi)),
         entry(diagram::KindLevelCrossing, n(range(diagram::KindLevelCrossing).hi + 1)), MsgNumberRange},
        {entry(diagram::KindSxBit, n(limits::SxAddress.lo), n(limits::SxBusLine.lo), n(limits::SxBit.lo),
               n(limits::SxValue.lo)),
         entry(diagram::KindSxBit, n(limits::SxAddress.hi), n(limits::SxBusLine.hi), n(limits::SxBit.hi),
               n(limits::SxValue.hi)),
         entry(diagram::KindSxBit, n(limits::SxAddress.hi + 1), "1"), MsgNumberRange},
        {entry(diagram::KindSxBit, "5", "1", "1", "0"), entry(diagram::KindSxBit, "5", "1", "1", "1"),
         entry(diagram::KindSxBit, "5", n(limits::SxBusLine.hi + 1)), MsgSxDigits},
        {entry(diagram::KindSxBit, "5", "1"), entry(diagram::KindSxBit, "5", "1"),
         entry(diagram::KindSxBit, "5", "1", n(limits::SxBit.hi + 1)), MsgSxDigits},
        {entry(diagram::KindPause, "0"), entry(diagram::KindPause, "2147483.6"), entry(diagram::KindPause, "2147483.7"),
         MsgPauseRange},
        {entry(diagram::KindLoco, "L", n(range(diagram::KindLoco).lo)), entry(diagram::KindLoco, text15, n(range(diagram::KindLoco).hi)),
         entry(diagram::KindLoco, "L", n(range(diagram::KindLoco).hi + 1)), MsgNumberRange},
        {entry(diagram::KindSound, "a.wav"), entry(diagram::KindSound, text15), entry(diagram::KindSound, text15 + "x"),
         MsgTextTooLong},
    };
    int route = limits::RouteNumber.lo;
    for (const ElementCase &c : elements) {
        for (int set : {0, 1}) {
            const ElementEntry made = elementFromEntry(set == 0 ? c.smallest : c.largest, route, 0);
            ASSERT_TRUE(made.element) << "kind " << c.smallest.kind << " set " << set << " refused " << made.errorText;
            appendToRun(layout, route, set, {*made.element});
        }
        EXPECT_EQ(elementFromEntry(c.beyond, route, 0).errorText, c.beyondText) << "kind " << c.beyond.kind;
        ++route;
    }
    // Clicked diagram elements at the ends of their tables.
    for (int kind : {diagram::KindBlock, diagram::KindTurnout, diagram::KindSignal, diagram::KindPushButton,
                     diagram::KindLed}) {
        EntryInput in = entry(kind, "");
        for (int64_t number : {range(kind).lo, range(kind).hi}) {
            // A clicked section is added as it is, without the dialog.
            const ElementEntry made = kind == diagram::KindBlock
                                          ? ElementEntry{diagram::RouteElement{int16_t(route), uint8_t(kind),
                                                                               int32_t(number), ""},
                                                         0, {}}
                                          : elementFromEntry(in, route, int(number));
            ASSERT_TRUE(made.element) << kind;
            appendToRun(layout, route, number == range(kind).lo ? 0 : 1, {*made.element});
        }
        ++route;
    }

    // Trigger conditions at key 1 with the smallest values, key 16 with the largest.
    struct TriggerCase {
        EntryInput smallest, largest, beyond;
        int beyondText;
    };
    const auto lowest = [&](int kind) { return std::max<int64_t>(1, range(kind).lo); }; // 0 asks for a name
    std::vector<TriggerCase> triggers;
    for (int kind : {diagram::KindBlock, diagram::KindTurnout, diagram::KindSignal, diagram::KindPushButton,
                     diagram::KindLed, diagram::KindLevelCrossing})
        triggers.push_back({entry(kind, n(lowest(kind))), entry(kind, n(range(kind).hi)),
                            entry(kind, n(range(kind).hi + 1)), MsgNoElement});
    triggers.push_back({entry(diagram::KindTurntable, "1", n(limits::TurntablePosition.lo)),
                        entry(diagram::KindTurntable, n(range(diagram::KindTurntable).hi), n(limits::TurntablePosition.hi)),
                        entry(diagram::KindTurntable, "1", n(limits::TurntablePosition.hi + 1)), MsgNoElement});
    triggers.push_back({entry(diagram::KindSxBit, n(limits::SxAddress.lo), n(limits::SxBusLine.lo), n(limits::SxBit.lo),
                              n(limits::SxValue.lo)),
                        entry(diagram::KindSxBit, n(limits::SxAddress.hi), n(limits::SxBusLine.hi), n(limits::SxBit.hi),
                              n(limits::SxValue.hi)),
                        entry(diagram::KindSxBit, "5", n(limits::SxBusLine.hi + 1)), MsgSxDigits});
    // A loco's name fills what its key leaves, "%" and characters beyond ASCII included.
    triggers.push_back({entry(diagram::KindLoco, firstChars("E%" + kCp1252Text, limits::locoTriggerNameMax(1)),
                              n(range(diagram::KindLoco).lo)),
                        entry(diagram::KindLoco, firstChars("%" + kCp1252Text, limits::locoTriggerNameMax(16)),
                              n(range(diagram::KindLoco).hi)),
                        entry(diagram::KindLoco, firstChars(kCp1252Text, limits::locoTriggerNameMax(16) + 1), "1"),
                        MsgLocoNameLong});
    for (const TriggerCase &c : triggers) {
        for (int set : {0, 1}) {
            const int key = set == 0 ? kFirstKey : kLastKey;
            const TriggerEntry made =
                triggerFromEntry(layout, texts, set == 0 ? c.smallest : c.largest, route, key);
            ASSERT_TRUE(made.trigger) << "kind " << c.smallest.kind << " refused " << made.errorText;
            setRouteTrigger(layout, set, *made.trigger);
        }
        EXPECT_EQ(triggerFromEntry(layout, texts, c.beyond, route, kLastKey).errorText, c.beyondText)
            << "kind " << c.beyond.kind;
        ++route;
    }

    // Route headers: the longest name, the shortest and longest time, the flag.
    const std::string name40 = firstChars(kCp1252Text + kCp1252Text + kCp1252Text, kNameMaxChars);
    doc.setRouteName(limits::RouteNumber.hi, name40 + "cut");
    doc.setRouteTime(limits::RouteNumber.hi, kTimeMax);
    doc.setRouteTime(limits::RouteNumber.lo, kTimeMin);
    doc.setRouteFlag(limits::RouteNumber.hi, true);
    EXPECT_EQ(layout.routes[limits::RouteNumber.hi].name, name40);
    relinkRoutes(layout);
    doc.setModified();

    const std::string bytes = savedTwice(dir, doc);
    EXPECT_NE(bytes.find(common::utf8ToCp1252(name40)), std::string::npos);
    EXPECT_NE(bytes.find("%2147483.6\r\n"), std::string::npos);

    RouteDocument reread;
    ASSERT_TRUE(reread.open(dir.file("Plan.bws"), common::NullLog::instance()).ok());
    const auto &readTriggers = reread.layout().deactivationTriggers;
    ASSERT_FALSE(readTriggers.empty());
    EXPECT_EQ(readTriggers.back().text, firstChars("%" + kCp1252Text, limits::locoTriggerNameMax(16)));
    EXPECT_EQ(readTriggers.back().key, kLastKey);
    EXPECT_EQ(reread.layout().activationTriggers.back().text,
              firstChars("E%" + kCp1252Text, limits::locoTriggerNameMax(1)));
}

// Damaged lines of a route file: each problem is logged with its line, and open + save
// keeps what can be kept byte for byte.
TEST(RouteFileLimits, DamagedLinesAreLoggedAndOpenSaveKeepsTheRest)
{
    struct Case {
        std::string line;
        std::string logged; // empty: read without a complaint
        bool kept;          // written back as it was
        std::string cut = {}; // else written back as this, when not empty
    };
    const std::vector<Case> cases = {
        {"1000%1234%001", "line 1: route number or code not in columns", false},
        {"001%9999%001%x", "line 1: no route line", false},
        // A loco trigger running past the 15 text columns keeps its name and key.
        {"001%2005%003%Dampflok BR 01 118%  16", "", true},
        {"001%2005%003%E%94%  3", "", true},
        // A condition line that cannot be read is kept as written (it never holds on the desk).
        {"001%2005%003%E 94", "line 1: trigger without", true},
        {"001%2005%003%E 94%  0", "line 1: key 0 outside 1..16", true},
        // An SX-bit element's bus that is not a digit is bus line 1, and saved so; texts that
        // are not bit%bus%value are kept as written. Each with a log line.
        {"001%1245%033%3%x%1", "line 1: SX bit text \"3%x%1\": bus \"x\" is not a digit, taken as bus line 1",
         false, "001%1245%033%3%1%1"},
        {"001%1245%033%12%", "line 1: SX bit text", true},
        {"001%1245%033%abcdefg", "line 1: SX bit text", true},
        {"001%2245%033%3%9%1", "line 1: SX bit text", true},
        {"001%1245%033%3%1%1", "", true},
        {"001%2004%128%3%1%2%  5", "line 1: SX address 128 outside 0..127", true},
        {"001%2004%033%9%1%2%  5", "line 1: bit 9 outside 1..8", true},
        {"001%2004%033%0%1%2%  5", "line 1: bit 0 outside 1..8", true},
        {"001%2004%033%3%2%2%  5", "line 1: bit value 2 outside 0..1", true},
        {"001%1245%033%0%1%1", "line 1: SX bit text", true},
        {"001%2008%001%49%  5", "line 1: turntable position 49 outside 0..48", true},
        // Texts beyond their columns are cut as the format reads them, and named.
        {"001%1250%" + std::string(41, 'N'), "line 1: name longer than 40 characters, cut", false,
         "001%1250%" + std::string(40, 'N')},
        {"001%1243%001%" + std::string(16, 'T'), "line 1: text longer than 15 characters, cut", false,
         "001%1243%001%" + std::string(15, 'T')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        TestFolder dir;
        dir.write("Plan.bws", "KVA-GB-V3\r\n");
        dir.write("Plan.FS", c.line + "\r\n");
        RouteDocument doc;
        common::CollectingLog log;
        ASSERT_TRUE(doc.open(dir.file("Plan.bws"), log).ok());
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        } else {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].find("Plan.FS " + c.logged), std::string::npos) << log.lines()[0];
        }
        doc.setModified();
        ASSERT_TRUE(doc.save(noBackupNeeded).ok);
        EXPECT_EQ(bytesOf(dir.file("Plan.FS")),
                  c.kept ? c.line + "\r\n" : (c.cut.empty() ? std::string() : c.cut + "\r\n"));
    }

    // The long loco trigger is a condition on its row.
    diagram::Layout layout;
    diagram::parseRouteFile("001%2005%003%Dampflok BR 01 118%  16\r\n", "Plan.FS", layout,
                            common::NullLog::instance(), diagram::RouteTimeUnit::Tenths);
    ASSERT_EQ(layout.activationTriggers.size(), 1u);
    EXPECT_EQ(layout.activationTriggers[0].text, "Dampflok BR 01 118");
    EXPECT_EQ(layout.activationTriggers[0].key, 16);
    EXPECT_EQ(layout.routes[1].activationKeyMask, 1 << 15);
}

} // namespace route_file_limits_test
