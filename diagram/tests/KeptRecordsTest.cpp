/*
 * Opens diagrams that hold out-of-range values and checks that the reader drops just the bad link,
 * binding, part or value, logs it with its line number and keeps the rest of the record. Each
 * fixture goes through open(), and the tests then compare the model, the address sources derived
 * from it and the exact list of log lines, so the wording and order of the messages count too. The
 * parameterized test at the end runs over the .bws fixtures and compares whole saved files byte
 * for byte, which covers fields the other tests do not name.
 */
#include "TestFiles.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

using namespace diagram;
using namespace diagram::test;

namespace {

// Success is expected although the fixtures hold bad values: a dropped field is logged but leaves
// the result ok. The check is an EXPECT because a failing ASSERT returns without a value, which
// does not compile in a function that returns one.
std::unique_ptr<Loaded> open(const std::string &fixture)
{
    auto o = load(bytesOf(dataFile(fixture)), fixture);
    EXPECT_TRUE(o->result.ok()) << o->result.message;
    return o;
}

// Counts the bindings the index holds for one element. The number can be above one, since a
// two-bit signal has a source for each bit; zero shows that a dropped binding left nothing behind.
int sources(const Layout &l, int kind, int number)
{
    return int(std::count_if(l.addressSources.begin(), l.addressSources.end(),
                             [&](const AddressSource &s) { return s.kind == kind && s.number == number; }));
}

} // namespace

// Partners coded as p x 1024 in fields 8 and 9 pair both signals, also for p of 32 and more
// (fields above 16 bits); a coded partner outside the table is dropped alone.
TEST(KeptRecords, CodedPartnersOfEverySize)
{
    auto o = open("CodedPartners.bws");
    const auto &s = o->layout.signals;
    EXPECT_EQ(o->result.skippedLines, 0);
    EXPECT_EQ(s[4].partnerSignal2, 5);
    EXPECT_EQ(s[5].partnerSignal2, 4);
    EXPECT_EQ(s[4].partnerSignal, 3);
    EXPECT_EQ(s[3].partnerSignal, 4);
    // With p = 32 the coded value is 32768, one more than a signed 16-bit number holds. Partners
    // 33 (33792) and 40 (40960) both lie above that limit, while 4 and 5 above lie below it.
    EXPECT_EQ(s[33].partnerSignal2, 40);
    EXPECT_EQ(s[40].partnerSignal2, 33);
    EXPECT_EQ(s[40].partnerSignal, 33);
    EXPECT_EQ(s[33].partnerSignal, 40);
    EXPECT_EQ(s[40].turnoutField, 7);
    EXPECT_EQ(s[33].partCount, 1);
    EXPECT_EQ(s[40].partCount, 1);
    // The coded partner is taken out of the field; the plain rest stays.
    EXPECT_EQ(s[4].turnoutField, 0);
    EXPECT_EQ(s[4].secondBlock, 0);
    EXPECT_EQ(s[4].turnout, 0);
    // Partner 900 is beyond the table's 800, so that link becomes 0, while the plain 12 in
    // turnoutField and the name are kept.
    EXPECT_EQ(s[41].partnerSignal2, 0);
    EXPECT_EQ(s[41].turnoutField, 12);
    EXPECT_EQ(s[41].name, "Vor 41");
    EXPECT_EQ(o->log.lines(), (std::vector<std::string>{
                                  "CodedPartners.bws line 8: coded partner signal 900 outside 1..800; link dropped"}));
}

// Saving writes the plain fields and the partners in their own fields, so a partner
// changed in memory is the one read back.
TEST(KeptRecords, EditedPartnerSticks)
{
    auto o = open("CodedPartners.bws");
    Layout &l = o->layout;
    // The edits leave some links one-sided: signal 40 now names 5 as partnerSignal while signal 33
    // still names 40. Reading the saved text must take them as written, without pairing them up
    // and without a log line.
    l.signals[33].partnerSignal2 = 4;
    l.signals[4].partnerSignal2 = 33;
    l.signals[40].partnerSignal = 5;
    const std::string saved = encodeTrackDiagram(l);
    // The two numbers after the name are partnerSignal and partnerSignal2. The eighth and ninth
    // fields carry only plain values, 0 and 0 for signal 33 and 7 and 0 for signal 40, so no coded
    // partner can compete with the edited one on the next read.
    EXPECT_NE(saved.find("1236, 3, 33, 9, 3, 2, 6, 0, 0,Vor 33,40,4\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("1236, 3, 40, 9, 1, 2, 7, 7, 0,Vor 40,5,33\r\n"), std::string::npos) << saved;

    auto back = std::make_unique<Layout>();
    common::CollectingLog log;
    ASSERT_TRUE(parseTrackDiagram(saved, "saved.bws", *back, log).ok());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(back->signals[33].partnerSignal2, 4);
    EXPECT_EQ(back->signals[4].partnerSignal2, 33);
    EXPECT_EQ(back->signals[40].partnerSignal, 5);
    EXPECT_EQ(back->signals[40].turnoutField, 7);
    // Writing the reread model once more must change nothing, which also covers the fields not
    // checked one by one above.
    EXPECT_EQ(encodeTrackDiagram(*back), saved);
}

// Signals 2 to 6 have one bad value each, and the loop shows that none of them loses its part or
// its link to block 1 over it.
TEST(KeptRecords, SignalKeepsAllButItsBadLink)
{
    auto o = open("SignalLinks.bws");
    const Layout &l = o->layout;
    EXPECT_EQ(o->result.skippedLines, 0);
    for (int n = 2; n <= 6; ++n) {
        EXPECT_EQ(l.signals[n].partCount, 1) << n;
        EXPECT_EQ(l.signals[n].block, 1) << n;
    }
    // The turnout link above 800 is ignored; the rest of the signal is bound.
    EXPECT_EQ(l.signals[2].turnout, 0);
    EXPECT_EQ(l.signals[2].address, 20);
    EXPECT_EQ(sources(l, AddrSignal, 2), 1);
    // A two-bit signal at bit 8 is bound on bit 8 alone.
    EXPECT_EQ(l.signals[3].bit, 8);
    // Signal bits count from 1 and source bits from 0, so a two-bit signal at bit 8 would take
    // source bits 7 and 8. Source bits end at 7, which leaves one source instead of two.
    EXPECT_EQ(sources(l, AddrSignal, 3), 1);
    EXPECT_EQ(l.signals[4].secondBlock, 0);
    EXPECT_EQ(l.signals[4].bit, 2);
    EXPECT_EQ(l.signals[5].partnerSignal, 0);
    // A bit field of 300 does not fit 0..255, so the binding goes as a whole: the address is
    // cleared as well and no source is made, but the name survives.
    EXPECT_EQ(l.signals[6].address, 0);
    EXPECT_EQ(l.signals[6].name, "F300");
    EXPECT_EQ(sources(l, AddrSignal, 6), 0);
    EXPECT_EQ(o->log.lines(), (std::vector<std::string>{
                                  "SignalLinks.bws line 2: turnout 900 outside 0..800; link dropped",
                                  "SignalLinks.bws line 4: bit of a two-bit signal 8 outside 0..7; second bit not bound",
                                  "SignalLinks.bws line 6: second block 801 outside 0..800; link dropped",
                                  "SignalLinks.bws line 8: partner signal 900 outside 0..800; link dropped",
                                  "SignalLinks.bws line 10: bit field 300 outside 0..255; address binding dropped",
                              }));
}

// The command binding and the feedback binding fail separately: turnout 1 loses feedback address
// 128 and keeps address 5 with its source. Turnout 2 has three bad values in one record, and each
// gets its own log line instead of the first one ending the read.
TEST(KeptRecords, TurnoutKeepsAllButItsBadBinding)
{
    auto o = open("TurnoutLinks.bws");
    const Layout &l = o->layout;
    const Turnout &t1 = l.turnouts[1];
    EXPECT_EQ(t1.partCount, 1);
    EXPECT_EQ(t1.address, 5);
    EXPECT_EQ(t1.feedbackAddress, 0);
    EXPECT_EQ(t1.name, "Rueck");
    EXPECT_EQ(sources(l, AddrTurnout, 1), 1);
    EXPECT_EQ(sources(l, AddrTurnoutFeedback, 1), 0);
    const Turnout &t2 = l.turnouts[2];
    EXPECT_EQ(t2.partCount, 1);
    EXPECT_EQ(t2.address, 0);
    EXPECT_EQ(t2.block, 0);
    EXPECT_EQ(t2.coupledTurnout, 0);
    EXPECT_EQ(t2.driveKind, 1);
    ASSERT_EQ(l.turnoutParts.size(), 2u);
    // The dropped block 801 must not live on in the part either, or the part would still point
    // outside the block table.
    EXPECT_EQ(l.turnoutParts[1].block, 0);
    EXPECT_EQ(sources(l, AddrTurnout, 2), 0);
    EXPECT_EQ(o->log.lines(), (std::vector<std::string>{
                                  "TurnoutLinks.bws line 2: feedback address 128 outside 0..127; feedback binding dropped",
                                  "TurnoutLinks.bws line 4: address 200 outside 0..127; address binding dropped",
                                  "TurnoutLinks.bws line 4: block 801 outside 0..800; link dropped",
                                  "TurnoutLinks.bws line 4: coupled turnout 900 outside 0..800; link dropped",
                              }));
}

// A bad field costs only itself, but a bad element number costs the record, because there is no
// valid entry to store it in. That is why LED 0 is the one skipped line here.
TEST(KeptRecords, OtherKindsKeepAllButTheirBadField)
{
    auto o = open("OtherRecords.bws");
    const Layout &l = o->layout;
    EXPECT_EQ(o->result.skippedLines, 1); // LED 0
    const Block &b = l.blocks[5];
    EXPECT_EQ(b.description, "Bus 9");
    EXPECT_EQ(b.address, 0);
    // Part 2 has cell x 35000, above the 16-bit limit of 32767, so the count stays at 1 and does
    // not include the dropped part.
    EXPECT_EQ(b.cellCount, 1);
    EXPECT_EQ(b.segmentCount, 1);
    EXPECT_EQ(l.buttons[5].name, "Adr 128");
    EXPECT_EQ(l.buttons[5].partCount, 1);
    EXPECT_EQ(l.buttons[5].address, 0);
    EXPECT_EQ(l.displays[4].text2, "Text");
    EXPECT_EQ(l.displays[4].timer, 0);
    EXPECT_EQ(l.displays[4].partCount, 1);
    EXPECT_EQ(l.turntables[1].boxSize, 40);
    EXPECT_EQ(l.turntables[1].address, 0);
    // Entry 0 exists in the array but is no valid LED number, so neither a part nor a name may end
    // up there.
    EXPECT_EQ(l.leds[0].partCount, 0);
    EXPECT_EQ(l.leds[0].name, "");
    EXPECT_EQ(l.leds[5].partCount, 1);
    EXPECT_EQ(l.leds[5].bit, 0);
    // The two block links are judged one by one: 801 is cleared, block 4 stays in its own slot and
    // the crossing remains enabled.
    EXPECT_EQ(l.crossings[2].blocks[0], 0);
    EXPECT_EQ(l.crossings[2].blocks[1], 4);
    EXPECT_EQ(l.crossings[2].enabled, 1);
    ASSERT_EQ(l.texts.size(), 1u);
    EXPECT_EQ(l.texts[0].text, "Gross");
    EXPECT_EQ(l.texts[0].size, 0.0f);
    EXPECT_EQ(l.texts[0].x, 100);
    ASSERT_EQ(l.graphics.size(), 1u);
    // The graphic stays in the list with x at 0. Its logged value 99999999994 is far above the
    // 32-bit limit, so the number has to reach the range check without wrapping around.
    EXPECT_EQ(l.graphics[0].x, 0);
    EXPECT_EQ(l.graphics[0].y, 0);
    EXPECT_TRUE(l.addressSources.empty());
    EXPECT_EQ(o->log.lines(), (std::vector<std::string>{
                                  "OtherRecords.bws line 2: bus line 9 outside 0..8; detector binding dropped",
                                  "OtherRecords.bws line 3: part 2: cell x 35000 outside -32768..32767; part dropped",
                                  "OtherRecords.bws line 6: address 128 outside 0..127; address binding dropped",
                                  "OtherRecords.bws line 8: timer 70000 outside -32768..32767; value dropped",
                                  "OtherRecords.bws line 9: part 2: box x 99993 outside -32768..32767; part dropped",
                                  "OtherRecords.bws line 10: bus line 9 outside 0..8; address binding dropped",
                                  "OtherRecords.bws line 11: LED 0 outside 1..511; record 1248 skipped",
                                  "OtherRecords.bws line 13: bit 9 outside 0..8; address binding dropped",
                                  "OtherRecords.bws line 15: block 801 outside 0..800; link dropped",
                                  "OtherRecords.bws line 17: font size 1e300 not a size; value dropped",
                                  "OtherRecords.bws line 18: graphic x 99999999994 outside -32768..32767; value dropped",
                              }));
}

namespace {

// Every layout fixture; its saved form is the fixture itself, or, where the fixture holds
// values the editor never writes, the file of the same name in saved/.
std::vector<std::string> layoutFixtures()
{
    std::vector<std::string> names;
    // The iterator does not descend into subfolders, so the files in saved/ are not taken as
    // fixtures themselves.
    for (const auto &entry : std::filesystem::directory_iterator(KV_TEST_DATA_DIR))
        if (entry.path().extension() == ".bws")
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting gives the tests the same order on every machine.
    std::sort(names.begin(), names.end());
    return names;
}

class SavedFixture : public ::testing::TestWithParam<std::string> {};

} // namespace

// Open + save keeps every record the editor can write; a saved form opens without a log
// line and saves to itself.
TEST_P(SavedFixture, OpenAndSaveKeepsEveryRecord)
{
    const std::string name = GetParam();
    const std::string savedPath = dataFile("saved/" + name);
    const std::string expected = bytesOf(std::filesystem::exists(savedPath) ? savedPath : dataFile(name));
    auto first = std::make_unique<Layout>();
    common::CollectingLog firstLog;
    ASSERT_TRUE(openLayout(dataFile(name), *first, firstLog).ok());
    // When no file in saved/ has this name, expected is the fixture's own content, so opening and
    // saving must then leave the file unchanged.
    EXPECT_EQ(encodeTrackDiagram(*first), expected);

    auto again = std::make_unique<Layout>();
    again->drmFlags = first->drmFlags; // the detector-flag file is read beside the diagram
    common::CollectingLog log;
    ASSERT_TRUE(parseTrackDiagram(expected, name, *again, log).ok());
    EXPECT_EQ(encodeTrackDiagram(*again), expected);
    // What was dropped is gone; only problems kept in the records may be reported again.
    auto problems = [](const common::CollectingLog &l) {
        std::set<std::string> out;
        // Keeps the text from the first colon and space on, so file name and line number drop out;
        // lines move up when records before them are gone. A log line without that separator would
        // make substr throw.
        for (const std::string &line : l.lines())
            out.insert(line.substr(line.find(": ")));
        return out;
    };
    const std::set<std::string> before = problems(firstLog);
    for (const std::string &p : problems(log))
        EXPECT_TRUE(before.count(p)) << p;
}

// The test name is the file name up to its first dot, since test names may not contain dots. Two
// fixtures with the same stem would clash.
INSTANTIATE_TEST_SUITE_P(Fixtures, SavedFixture, ::testing::ValuesIn(layoutFixtures()),
                         [](const auto &info) {
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });
