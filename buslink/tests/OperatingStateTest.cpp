/*
 * Takes operating state on its full trip: a layout and a host are saved as text files named after
 * a diagram path, read back into a snapshot, and applied to a second layout. The files are the
 * link between the two, so what a test finds afterwards came from their bytes. Lines that are
 * damaged or do not fit do not show as messages of the reading; they turn up in the log when the
 * snapshot is applied. The objects must be defined in the target layout before that step, because
 * lines for absent ones are skipped.
 */
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "buslink/OperatingState.h"

#include "common/AtomicFile.h"
#include "kvtest/TempFolder.h"

#include "buslink/Interlocking.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

using namespace buslink;
namespace fs = std::filesystem;

namespace
{

// The state read applied through an interlocking of the test's layout, as the desk's core
// applies it through the one of its layout.
void applyTo(const OperatingStateSnapshot &snapshot, diagram::Layout &layout, OperatingStateHost &host,
             common::LogSink &log)
{
    // The interlocking lives only for this call. What it sets stays behind in the layout passed
    // in, and that is where the tests look for it.
    Interlocking interlocking = InterlockingTestAccess::make(layout);
    applyOperatingState(snapshot, interlocking, host, log);
}

// Plays the desk's side: it answers what a save asks for and records what a restore sends.
// Replayed bytes are kept as a list and not put into the image, so a test can check their number
// and order, and that nothing else was sent.
class FakeStateHost final : public OperatingStateHost
{
public:
    int sequenceLine(int sequence) const override { return sequence >= 1 && sequence <= 2 ? lines[sequence] : 0; }
    // The bounds-checked access throws for an index above 2 or a negative one, so a sequence
    // number that slips through the range check fails the test instead of writing to foreign
    // memory.
    void setSequenceLine(int sequence, int line) override { lines.at(size_t(sequence)) = line; }
    bool lineEnabled(int line) const override { return line == 0 || line == 2; }
    int imageValue(int line, int address) const override
    {
        // An address that was not set reads as 0, so a test names only the bytes it cares about
        // while the save still finds a value for each address.
        auto it = image.find({ line, address });
        return it == image.end() ? 0 : it->second;
    }
    void replayBusByte(int line, int address, int value) override { replayed.emplace_back(line, address, value); }

    // Indexed by sequence number; element 0 has no sequence and only keeps the numbers unshifted.
    std::array<int, 3> lines {};
    std::map<std::pair<int, int>, int> image;
    // Each entry is bus line, address, value, in the order of the calls.
    std::vector<std::tuple<int, int, int>> replayed;
};

// The framework builds this fixture anew for each test, so folder, layout, host and log start
// fresh and no state file of one test is seen by another.
class OperatingStateTest : public ::testing::Test
{
protected:
    OperatingStateTest()
    {
        // The folder has to exist before the diagram path is formed in it, and the saves write
        // into it.
        m_dir = kvtest::makeTempFolder("opstate").string();
        diagramPath = (fs::path(m_dir) / "Anlage.bws").string();
        // The switches start off, as the tests with a single group rely on; here all groups are
        // turned on for the tests of the whole set.
        for (bool &on : all.group)
            on = true;
        defineObjects(layout);
    }
    ~OperatingStateTest() override { kvtest::removeTempFolder(m_dir); }

    // The objects the state refers to exist in the layout.
    static void defineObjects(diagram::Layout &l)
    {
        // A segment count above zero makes a block exist for the restore. Blocks 3, 7 and 9 do;
        // block 5 does not, and a saved line for it is refused.
        for (int n : { 3, 7, 9 })
            l.blocks[size_t(n)].segmentCount = 2;
        // Turnout, signal and button each have their own sign of existence: a first part, a type,
        // a part count. Turnout 5 and signal 7 lack theirs until a test sets it.
        l.turnouts[4].firstPart = 1;
        l.signals[6].type = 1;
        l.buttons[11].partCount = 1;
        l.buttons[12].partCount = 1;
        l.buttons[12].address = 40; // has a bus output: its state lives on the bus
        // Routes 1 to 19 are defined and idle, route 20 and those after it are not defined. This
        // state is saved as 12, as the row "999, 12, 0," shows.
        for (int n = 1; n <= 20; ++n)
            kvtest::held(l.routes[size_t(n)].state) = n == 20 ? diagram::RouteNotDefined : 0;
        for (int n = 21; n < int(l.routes.size()); ++n)
            kvtest::held(l.routes[size_t(n)].state) = diagram::RouteNotDefined;
    }
    // Gives the name in its plain spelling, for example Anlage_BlS.dat for the blocks. It does not
    // look for a file spelled in another letter case, which is the work of operatingStatePath.
    std::string file(StateGroup g) const
    {
        return (fs::path(m_dir) / (std::string("Anlage") + stateFileSuffix(g))).string();
    }
    // Hands back the raw bytes, so that line ends and the encoding of names are compared as they
    // stand in the file.
    std::string bytesOf(StateGroup g) const { return common::readFileBytes(file(g)).bytes; }
    void writeBytes(StateGroup g, const std::string &bytes) const
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the test then goes
        // on and fails at its own expectations.
        ASSERT_TRUE(common::writeFileAtomic(file(g), bytes).ok);
    }

    std::string m_dir;
    // The fixture does not create this file. Only its folder and its stem matter, since the state
    // files' names are formed from them.
    std::string diagramPath;
    diagram::Layout layout;
    FakeStateHost host;
    StateSwitches all;
    // Collects what applying a snapshot reports; a test that expects a clean restore checks that
    // it stayed empty.
    common::CollectingLog log;
};

TEST_F(OperatingStateTest, FilesHoldTheQualifyingObjectsInTheirLineForm)
{
    // Each group gets an object that must be written and, where the group has a rule for leaving
    // objects out, one that breaks it. Block 7 qualifies with state 3 and a loco, block 3 with
    // state 2 and no loco.
    kvtest::held(layout.blocks[7].state) = 3;
    kvtest::held(layout.blocks[7].requestLoco) = "BR 218";
    kvtest::held(layout.blocks[3].state) = 2;
    kvtest::held(layout.blocks[9].state) = 1; // occupied only: not written
    kvtest::held(layout.turnouts[4].requestLoco) = "Köf";
    kvtest::held(layout.signals[6].requestLoco) = "FS005";
    layout.buttons[11].state = 1;
    layout.buttons[12].state = 1; // with an address: not written
    kvtest::held(layout.routes[2].state) = 5;
    kvtest::held(layout.routes[2].requestedFlag) = 1;
    host.lines = { 0, 1, 14 }; // a sequence at line 1 is not written
    // One byte that is not zero among the zero rows; it must appear as "0, 005, 128", with the
    // address padded to three digits and the value in decimal.
    host.image[{ 0, 5 }] = 128;

    const auto results = WriteOperatingState(diagramPath, layout, host, all);
    ASSERT_EQ(results.size(), 7u);
    for (const auto &r : results)
        EXPECT_TRUE(r.result.ok) << r.result.error;

    // An empty loco name is written as a single blank between the commas, so the row keeps its
    // number of fields: "003, 2, ,".
    EXPECT_EQ(bytesOf(StateGroup::Blocks), "003, 2, ,\r\n007, 3, BR 218,\r\n");
    // The umlaut is one byte in the file, F6. The literal is split after it because a hex escape
    // takes in all hex digits that follow, and the "f" of the name would become part of the
    // number.
    EXPECT_EQ(bytesOf(StateGroup::Turnouts),
        "004, K\xF6"
        "f,\r\n");
    EXPECT_EQ(bytesOf(StateGroup::Signals), "006, FS005,\r\n");
    EXPECT_EQ(bytesOf(StateGroup::Buttons), "011, 1,\r\n");
    EXPECT_EQ(bytesOf(StateGroup::Timetable), "002, 14,\r\n");
    const std::string routes = bytesOf(StateGroup::Routes);
    // Unlike the other object groups, routes are written without a choice, so the row count is
    // fixed at 999, numbers 1 to 999.
    EXPECT_EQ(std::count(routes.begin(), routes.end(), '\n'), 999); // every route, defined or not
    // A row such as "001, 0, 0," has ten characters and two for the line end, so 24 characters are
    // exactly the first two rows.
    EXPECT_EQ(routes.substr(0, 24), "001, 0, 0,\r\n002, 5, 1,\r\n");
    EXPECT_NE(routes.find("999, 12, 0,\r\n"), std::string::npos);
    const std::string bus = bytesOf(StateGroup::Bus);
    EXPECT_EQ(std::count(bus.begin(), bus.end(), '\n'), 2 * 104); // lines 0 and 2
    // The line end in front of the text ties the match to the start of a row, so it cannot be
    // found inside another one.
    EXPECT_NE(bus.find("\r\n0, 005, 128\r\n"), std::string::npos);
    EXPECT_EQ(bus.substr(0, 13), "0, 000, 000\r\n");
    EXPECT_NE(bus.find("2, 103, 000\r\n"), std::string::npos);

    // With this switch on, state 2 no longer qualifies: block 3 drops out while block 7 with state
    // 3 stays. The second save must also replace the file, not add to it.
    all.blockOccupiedOnly = true;
    WriteOperatingState(diagramPath, layout, host, all);
    EXPECT_EQ(bytesOf(StateGroup::Blocks), "007, 3, BR 218,\r\n");
}

TEST_F(OperatingStateTest, StateComesBackAfterARestart)
{
    kvtest::held(layout.blocks[7].state) = 5;
    kvtest::held(layout.blocks[7].requestLoco) = "BR 218";
    kvtest::held(layout.turnouts[4].requestLoco) = "Köf";
    kvtest::held(layout.signals[6].requestLoco) = "V 200";
    layout.buttons[11].state = 1;
    kvtest::held(layout.routes[2].state) = 5;
    kvtest::held(layout.routes[2].requestedFlag) = 1;
    host.lines = { 0, 3, 0 };
    host.image[{ 2, 17 }] = 0xA5;
    WriteOperatingState(diagramPath, layout, host, all);

    // Layout and host are new, as after a restart; anything found in them below was carried by the
    // files.
    diagram::Layout fresh;
    defineObjects(fresh);
    FakeStateHost restored;
    const OperatingStateSnapshot snapshot = ReadOperatingState(diagramPath, all);
    EXPECT_TRUE(snapshot.messages.empty());
    EXPECT_EQ(snapshot.files.size(), 7u);
    applyTo(snapshot, fresh, restored, log);

    EXPECT_EQ(fresh.blocks[7].state, 5);
    EXPECT_EQ(fresh.blocks[7].requestLoco, "BR 218");
    EXPECT_EQ(fresh.turnouts[4].requestLoco, "Köf");
    EXPECT_EQ(fresh.signals[6].requestLoco, "V 200");
    EXPECT_EQ(fresh.buttons[11].state, 1);
    EXPECT_EQ(fresh.routes[2].state, 5);
    EXPECT_EQ(fresh.routes[2].requestedFlag, 1);
    // The row saved for a route that was not defined is accepted without a log line and leaves the
    // route as it is.
    EXPECT_EQ(fresh.routes[20].state, diagram::RouteNotDefined);
    EXPECT_EQ(restored.lines[1], 3);
    // The whole saved image is replayed, zero bytes included: 104 addresses for each of the two
    // enabled lines.
    ASSERT_EQ(restored.replayed.size(), 2u * 104);
    EXPECT_NE(std::find(restored.replayed.begin(), restored.replayed.end(), std::make_tuple(2, 17, 0xA5)),
        restored.replayed.end());
    EXPECT_TRUE(log.lines().empty());
}

// A block requested for a loco comes back as that loco's request (no route holds it at a
// start), so that its end by other means than the loco's release is logged.
TEST_F(OperatingStateTest, ARestoredBlockRequestIsTheLocosRequest)
{
    // Both requested states are covered, 2 and 3, because the restore has to mark the loco as the
    // requester in either case.
    kvtest::held(layout.blocks[3].state) = 2;
    kvtest::held(layout.blocks[3].requestLoco) = "V 200";
    kvtest::held(layout.blocks[7].state) = 3;
    kvtest::held(layout.blocks[7].requestLoco) = "BR 218";
    StateSwitches blocksOnly;
    blocksOnly[StateGroup::Blocks] = true;
    WriteOperatingState(diagramPath, layout, host, blocksOnly);
    diagram::Layout fresh;
    defineObjects(fresh);
    applyTo(ReadOperatingState(diagramPath, blocksOnly), fresh, host, log);
    for (const int n : {3, 7}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(fresh.blocks[size_t(n)].requestLoco, layout.blocks[size_t(n)].requestLoco);
        EXPECT_EQ(fresh.blocks[size_t(n)].state, layout.blocks[size_t(n)].state);
        // The interlocking made in applyTo is gone by now, so the mark is read from what the block
        // itself holds.
        EXPECT_TRUE(buslink::InterlockingTestAccess::releaseBlock(fresh.blocks[size_t(n)]).byRequest);
    }
}

TEST_F(OperatingStateTest, OnlyTheSwitchedGroupsAreWrittenAndRead)
{
    // A file left over from an earlier run. A save with this group switched off must neither
    // rewrite nor delete it.
    writeBytes(StateGroup::Turnouts, "004, alt,\r\n");
    kvtest::held(layout.blocks[7].state) = 2;
    StateSwitches blocksOnly;
    blocksOnly[StateGroup::Blocks] = true;
    const auto results = WriteOperatingState(diagramPath, layout, host, blocksOnly);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(bytesOf(StateGroup::Turnouts), "004, alt,\r\n"); // kept from an earlier run
    EXPECT_FALSE(fs::exists(file(StateGroup::Signals)));

    StateSwitches turnoutsOnly;
    turnoutsOnly[StateGroup::Turnouts] = true;
    // The folder now holds a block file as well, with state 2 for block 7. It must not be read,
    // which the block's state of 0 confirms at the end.
    const OperatingStateSnapshot snapshot = ReadOperatingState(diagramPath, turnoutsOnly);
    ASSERT_EQ(snapshot.files.size(), 1u);
    diagram::Layout fresh;
    defineObjects(fresh);
    applyTo(snapshot, fresh, host, log);
    EXPECT_EQ(fresh.turnouts[4].requestLoco, "alt");
    EXPECT_EQ(fresh.blocks[7].state, 0);
}

// A damaged line is skipped alone with a log line; the lines around it are restored.
TEST_F(OperatingStateTest, DamagedLineIsSkippedAlone)
{
    // The bytes are one state file with a single bad row; the problem is the middle part of the
    // log line, between the file's name and "; line skipped".
    struct Case {
        StateGroup group;
        std::string bytes;
        const char *problem;
    };
    // Rows are numbered from 1. All groups but the bus end a row with a comma, and this decides
    // the bus cases: "0, 006," has an empty third field and so is not a number, while "0, 006,
    // 128," has a fourth field and so has too many. A last row without a line end counts as cut
    // short, and an empty row is not passed over in silence.
    const Case cases[] = {
        { StateGroup::Blocks, "003, 2, ,\r\n007, 3, BR 2", "line 2: the line is cut short" },
        { StateGroup::Blocks, "003, 2, ,\r\n007, 3\r\n", "line 2: the line does not end with \",\"" },
        { StateGroup::Blocks, "003, 2, ,\r\n007,\r\n", "line 2: the line has fewer fields than expected" },
        { StateGroup::Blocks, "007, x, ,\r\n003, 2, ,\r\n", "line 1: field 2 is not a number" },
        { StateGroup::Routes, "001, 5, 1,\r\n002, 5, 1, 7,\r\n", "line 2: the line has more fields than expected" },
        { StateGroup::Bus, "0, 005, 128\r\n0, 006,\r\n", "line 2: field 3 is not a number" },
        { StateGroup::Bus, "0, 006\r\n0, 005, 128\r\n", "line 1: the line has fewer fields than expected" },
        { StateGroup::Bus, "0, 006, 128,\r\n0, 005, 128\r\n", "line 1: the line has more fields than expected" },
        { StateGroup::Timetable, "\r\n", "line 1: the line does not end with \",\"" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        writeBytes(c.group, c.bytes);
        // The files of earlier cases stay in the folder, so only the group of this case may be
        // switched on; otherwise their bad rows would be logged too.
        StateSwitches one;
        one[c.group] = true;
        const OperatingStateSnapshot snapshot = ReadOperatingState(diagramPath, one);
        // A bad row does not count as a failed read. It is reported only when the snapshot is
        // applied.
        EXPECT_TRUE(snapshot.messages.empty());
        diagram::Layout fresh;
        defineObjects(fresh);
        FakeStateHost restored;
        // A log of its own for each case allows an exact comparison with one expected line.
        common::CollectingLog lines;
        applyTo(snapshot, fresh, restored, lines);
        EXPECT_EQ(lines.lines(),
            std::vector<std::string> { "Anlage" + std::string(stateFileSuffix(c.group)) + " " + c.problem
                + "; line skipped" });
        // In the block cases the good row is for block 3 and the bad one for block 7, in either
        // order, so a bad first row must not stop the reading of the second.
        if (c.group == StateGroup::Blocks) {
            EXPECT_EQ(fresh.blocks[3].state, 2);
            EXPECT_EQ(fresh.blocks[7].state, 0); // nothing of a bad line, nothing made up
        }
        if (c.group == StateGroup::Routes)
            EXPECT_EQ(fresh.routes[1].state, 5);
        // The whole list is compared, so a byte for address 6 with a made-up value would be
        // noticed.
        if (c.group == StateGroup::Bus)
            EXPECT_EQ(restored.replayed, (std::vector<std::tuple<int, int, int>> { { 0, 5, 128 } }));
    }
}

// A state file set with damaged lines in every group (tests/data/DamagedState): every good
// line is restored, every bad one skipped with its own log line.
TEST_F(OperatingStateTest, DamagedFilesRestoreTheirGoodLines)
{
    // The set is read from the test data and nothing is saved in this test, so the data stays as
    // it is.
    const std::string damaged = std::string(KV_TEST_DATA_DIR) + "/DamagedState/Anlage.bws";
    const OperatingStateSnapshot snapshot = ReadOperatingState(damaged, all);
    EXPECT_TRUE(snapshot.messages.empty());
    ASSERT_EQ(snapshot.files.size(), 7u);
    diagram::Layout fresh;
    defineObjects(fresh);
    // The good rows of these files also name turnout 5, signal 7 and button 13. Without them in
    // the layout those rows would be refused and would add log lines of another kind.
    fresh.turnouts[5].firstPart = 2;
    fresh.signals[7].type = 2;
    fresh.buttons[13].partCount = 1;
    applyTo(snapshot, fresh, host, log);

    EXPECT_EQ(fresh.blocks[3].state, 2);
    EXPECT_EQ(fresh.blocks[9].state, 5);
    EXPECT_EQ(fresh.blocks[9].requestLoco, "V 200");
    EXPECT_EQ(fresh.blocks[7].state, 0);
    EXPECT_EQ(fresh.turnouts[4].requestLoco, "K\u00f6f");
    EXPECT_EQ(fresh.turnouts[5].requestLoco, "B");
    EXPECT_EQ(fresh.signals[6].requestLoco, "");
    EXPECT_EQ(fresh.signals[7].requestLoco, "D");
    EXPECT_EQ(fresh.buttons[11].state, 0);
    EXPECT_EQ(fresh.buttons[13].state, 1);
    EXPECT_EQ(fresh.routes[1].state, 4);
    EXPECT_EQ(fresh.routes[2].state, 0);
    EXPECT_EQ(fresh.routes[3].state, 6);
    EXPECT_EQ(host.lines[1], 0);
    EXPECT_EQ(host.lines[2], 9);
    // The two good rows are replayed in the order of the file, each without regard to the bad row
    // after it.
    EXPECT_EQ(host.replayed, (std::vector<std::tuple<int, int, int>> { { 0, 5, 128 }, { 0, 7, 12 } }));
    // The order is part of the check: blocks, turnouts, signals, buttons, routes, timetable, bus,
    // and within a file by row.
    const std::vector<std::string> expected = {
        "Anlage_BlS.dat line 2: field 1 is not a number; line skipped",
        "Anlage_BlS.dat line 4: the line has fewer fields than expected; line skipped",
        "Anlage_BlS.dat line 5: the line is cut short; line skipped",
        "Anlage_WeS.dat line 2: the line does not end with \",\"; line skipped",
        "Anlage_SiS.dat line 1: the line does not end with \",\"; line skipped",
        "Anlage_TaS.dat line 1: the line does not end with \",\"; line skipped",
        "Anlage_FsS.dat line 2: the line has more fields than expected; line skipped",
        "Anlage_FpS.dat line 1: the line has fewer fields than expected; line skipped",
        "Anlage_SxS.dat line 2: field 3 is not a number; line skipped",
        "Anlage_SxS.dat line 4: the line is cut short; line skipped",
    };
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(OperatingStateTest, LinesThatNoLongerFitTheLayoutAreSkipped)
{
    // The rows in this test are well formed; what is wrong is their content. Here block 7 is good,
    // 801 and 5 do not exist, and block 9 exists but state 6 is above the range.
    writeBytes(StateGroup::Blocks, "007, 3, BR 218,\r\n801, 2, X,\r\n005, 2, Y,\r\n009, 6, Z,\r\n");
    writeBytes(StateGroup::Turnouts, "004, A,\r\n005, B,\r\n");
    writeBytes(StateGroup::Signals, "006, C,\r\n007, D,\r\n");
    // Button 12 exists but has a bus address, so its state is not taken from the file. Button 11
    // comes twice: the second row's 7 is refused, and the 1 of the first row stands.
    writeBytes(StateGroup::Buttons, "011, 1,\r\n012, 1,\r\n600, 1,\r\n011, 7,\r\n");
    // Route 20 is not defined now, and route 2 was not defined at the save (12). Both are passed
    // over without a log line, while state 15 and route 1000 are logged as out of range.
    writeBytes(StateGroup::Routes, "001, 4, 1,\r\n020, 4, 1,\r\n002, 12, 0,\r\n003, 15, 0,\r\n1000, 1, 0,\r\n");
    writeBytes(StateGroup::Timetable, "001, 9,\r\n003, 9,\r\n002, 0,\r\n");
    writeBytes(StateGroup::Bus, "0, 010, 255\r\n1, 010, 7\r\n9, 010, 7\r\n2, 104, 7\r\n2, 011, 256\r\n");

    const OperatingStateSnapshot snapshot = ReadOperatingState(diagramPath, all);
    EXPECT_TRUE(snapshot.messages.empty());
    diagram::Layout fresh;
    defineObjects(fresh);
    kvtest::held(fresh.routes[2].state) = 0;
    applyTo(snapshot, fresh, host, log);

    EXPECT_EQ(fresh.blocks[7].state, 3);
    EXPECT_EQ(fresh.blocks[5].state, 0); // not in this layout
    EXPECT_EQ(fresh.blocks[9].state, 0); // no such block state
    EXPECT_EQ(fresh.turnouts[4].requestLoco, "A");
    EXPECT_EQ(fresh.turnouts[5].requestLoco, "");
    EXPECT_EQ(fresh.signals[6].requestLoco, "C");
    EXPECT_EQ(fresh.signals[7].requestLoco, "");
    EXPECT_EQ(fresh.buttons[11].state, 1);
    EXPECT_EQ(fresh.buttons[12].state, 0);
    EXPECT_EQ(fresh.routes[1].state, 4);
    EXPECT_EQ(fresh.routes[20].state, diagram::RouteNotDefined); // gone from the route file
    EXPECT_EQ(fresh.routes[2].state, 0); // was not defined then
    EXPECT_EQ(fresh.routes[3].state, 0);
    EXPECT_EQ(host.lines[1], 9);
    EXPECT_EQ(host.lines[2], 0);
    // Line 1 is not enabled now; the others are out of range.
    EXPECT_EQ(host.replayed, (std::vector<std::tuple<int, int, int>> { { 0, 10, 255 } }));

    const auto lines = log.lines();
    // The rows passed over in silence are missing here by intent: rows 2 and 3 of the routes and
    // row 2 of the bus. A log line for one of them would break the comparison.
    const std::vector<std::string> expected = {
        "Anlage_BlS.dat line 2: block 801 is not in this layout; line skipped",
        "Anlage_BlS.dat line 3: block 5 is not in this layout; line skipped",
        "Anlage_BlS.dat line 4: block state 6 is out of range; line skipped",
        "Anlage_WeS.dat line 2: turnout 5 is not in this layout; line skipped",
        "Anlage_SiS.dat line 2: signal 7 is not in this layout; line skipped",
        "Anlage_TaS.dat line 2: push button 12 is not an internal button of this layout; line skipped",
        "Anlage_TaS.dat line 3: push button 600 is not an internal button of this layout; line skipped",
        "Anlage_TaS.dat line 4: button state 7 is out of range; line skipped",
        "Anlage_FsS.dat line 4: route state 15 is out of range; line skipped",
        "Anlage_FsS.dat line 5: route 1000 is out of range; line skipped",
        "Anlage_FpS.dat line 2: sequence 3 is out of range; line skipped",
        "Anlage_FpS.dat line 3: sequence line 0 is out of range; line skipped",
        "Anlage_SxS.dat line 3: bus line, address or value out of range; line skipped",
        "Anlage_SxS.dat line 4: bus line, address or value out of range; line skipped",
        "Anlage_SxS.dat line 5: bus line, address or value out of range; line skipped",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(OperatingStateTest, FilesAreFoundWhateverTheirLetterCase)
{
    const std::string upper = (fs::path(m_dir) / "ANLAGE_bls.DAT").string();
    ASSERT_TRUE(common::writeFileAtomic(upper, "007, 2, Lok,\r\n").ok);
    // The path returned has the spelling of the file on the disk, not the one formed from the
    // diagram's name.
    EXPECT_EQ(operatingStatePath(diagramPath, StateGroup::Blocks), upper);
    StateSwitches blocks;
    blocks[StateGroup::Blocks] = true;
    const OperatingStateSnapshot snapshot = ReadOperatingState(diagramPath, blocks);
    ASSERT_EQ(snapshot.files.size(), 1u);
    // Applied to the fixture's own layout, so that the save below writes the loco name that was
    // just read.
    applyTo(snapshot, layout, host, log);
    EXPECT_EQ(layout.blocks[7].requestLoco, "Lok");

    // Saving replaces that file rather than adding a second one beside it.
    kvtest::held(layout.blocks[7].state) = 3;
    WriteOperatingState(diagramPath, layout, host, blocks);
    EXPECT_EQ(common::readFileBytes(upper).bytes, "007, 3, Lok,\r\n");
    EXPECT_FALSE(fs::exists(file(StateGroup::Blocks)));

    // A missing file is no error; the diagram's extension is replaced whatever its case.
    EXPECT_EQ(operatingStatePath((fs::path(m_dir) / "Zwei.BWS").string(), StateGroup::Bus),
        (fs::path(m_dir) / "Zwei_SxS.dat").string());
    EXPECT_TRUE(ReadOperatingState((fs::path(m_dir) / "Zwei.BWS").string(), all).messages.empty());
}

TEST_F(OperatingStateTest, FailedSaveIsReported)
{
    // The folder "gone" is not there, and a save does not create it. The group still gets its
    // result, with an error text for the operator.
    const std::string missingFolder = (fs::path(m_dir) / "gone" / "Anlage.bws").string();
    StateSwitches blocks;
    blocks[StateGroup::Blocks] = true;
    const auto results = WriteOperatingState(missingFolder, layout, host, blocks);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].result.ok);
    EXPECT_FALSE(results[0].result.error.empty());
}

TEST_F(OperatingStateTest, LocoNamesWithCommasSurviveTheRoundTrip)
{
    // The row becomes "004, BR 218, Zug 7,". The comma inside the name must not end the field: the
    // last comma closes the row, and what stands before it back to the number is the name.
    kvtest::held(layout.turnouts[4].requestLoco) = "BR 218, Zug 7";
    StateSwitches turnouts;
    turnouts[StateGroup::Turnouts] = true;
    WriteOperatingState(diagramPath, layout, host, turnouts);
    diagram::Layout fresh;
    defineObjects(fresh);
    applyTo(ReadOperatingState(diagramPath, turnouts), fresh, host, log);
    EXPECT_EQ(fresh.turnouts[4].requestLoco, "BR 218, Zug 7");
}

} // namespace
