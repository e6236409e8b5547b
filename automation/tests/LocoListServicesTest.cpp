/*
 * Exercises the services that work on a loaded loco list: the check of coupling bits against the
 * bus address index, the run time update of the database file, and the rows of the list display.
 * The run time tests load the file, change the entries' counters or start times, and then call the
 * update. What the update writes depends both on the entries and on the file as it stands at that
 * moment, so several tests rewrite or remove the file between load and update.
 */
#include "kvtest/ShippedDeskTexts.h"
#include "LocoListFixture.h"

#include "ReplayHarness.h"
#include "automation/LocoListServices.h"

#include <algorithm>

using namespace automation;
using namespace automation::test;

namespace {

locobase::LocoRecord coupled(const std::string &name, int address)
{
    locobase::LocoRecord r = record(name, address);
    r.setElectricCoupling(true);
    return r;
}

// The desk's shipped German texts.
std::string germanText(int n)
{
    return kvtest::shippedDeskTexts().uiText(n);
}

int kindCount(const buslink::AddressIndex &index, int address, int kind)
{
    const auto &cell = index.cell(0, address, 7);
    return int(std::count_if(cell.begin(), cell.end(), [&](const buslink::AddressAssignment &e) { return e.kind == kind; }));
}

} // namespace

// Signal 3 sits on the coupling bit of E 94 at address 12, while E 44 at 13 has its bit to itself
// and BR 01 at 14 has no electric coupling. Only the first may cause a message, and only the
// second may be bound.
TEST_F(LocoFolder, CouplingBitDrivingASignalIsReportedAndNotBound)
{
    writeRecords({coupled("E 94", 12), coupled("E 44", 13), record("BR 01", 14)});
    load();
    buslink::test::Fixture f;
    f.signal(3, 1, 0, 12, 8, "S3");
    buslink::test::ReplayHarness rig;
    rig.load(f.layout, {locos.entries().begin(), locos.entries().end()});

    // The check does two jobs: it returns the messages and also enters a delayed input into the
    // index for each free coupling bit. A taken bit gets none, because the delayed switch-off
    // would otherwise act on the signal's bit.
    const auto messages = CheckLocoAddressConflicts(locos, rig.index, germanText);
    EXPECT_EQ(messages, std::vector<std::string>{"Lokadresse: 12 ist schon belegt!   (Signal 3)"});
    EXPECT_EQ(kindCount(rig.index, 12, buslink::KindDelayedInput), 0);
    EXPECT_EQ(kindCount(rig.index, 13, buslink::KindDelayedInput), 1);
    EXPECT_EQ(kindCount(rig.index, 14, buslink::KindDelayedInput), 0);
    // A second check binds nothing twice.
    CheckLocoAddressConflicts(locos, rig.index, germanText);
    EXPECT_EQ(kindCount(rig.index, 13, buslink::KindDelayedInput), 1);

    // The free decoupler is switched off again 8 s after it was switched on.
    ASSERT_TRUE(rig.fromBus(0, 13, 0x85));
    // At 7999 ms the bit must still be set. One more millisecond makes 8000 and takes away 0x80
    // alone: 0x85 becomes 0x05, so the lower bits of the loco's byte survive.
    rig.tick(7999);
    rig.cycle();
    EXPECT_EQ(rig.image(0, 13), 0x85);
    rig.tick(1);
    rig.cycle();
    rig.drain();
    EXPECT_EQ(rig.image(0, 13), 0x05);
}

// A kind the message has no wording for is still reported, with a question mark in place of its
// name and the element's number, here 2, at the end. The messages come in the order of the
// records.
TEST_F(LocoFolder, CouplingMessageNamesAnyKind)
{
    writeRecords({coupled("A", 20), coupled("B", 21)});
    load();
    buslink::AddressIndex index;
    index.AddAddressAssignment(buslink::KindTurnoutFeedback, 7, 0, 20, 7);
    index.AddAddressAssignment(buslink::KindStationPower, 2, 0, 21, 7);
    EXPECT_EQ(CheckLocoAddressConflicts(locos, index, germanText),
              (std::vector<std::string>{"Lokadresse: 20 ist schon belegt!   (Weiche-RM 7)",
                                        "Lokadresse: 21 ist schon belegt!   (? 22  2)"}));
}

// The coupling check's message speaks the desk's language.
struct CouplingMessageRow {
    // Handed to shippedDeskTexts as it is; the rows below use 1 for German, 2 for English and 4
    // for French.
    int language;
    const char *message;
};

// LocoFolder already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CouplingMessageTest : public LocoFolder, public ::testing::WithParamInterface<CouplingMessageRow> {};

TEST_P(CouplingMessageTest, MessageInTheDesksLanguage)
{
    writeRecords({coupled("A", 20)});
    load();
    buslink::AddressIndex index;
    index.AddAddressAssignment(buslink::KindTurnoutFeedback, 7, 0, 20, 7);
    const common::LanguageTexts &texts = kvtest::shippedDeskTexts(GetParam().language);
    EXPECT_EQ(CheckLocoAddressConflicts(locos, index, [&](int n) { return texts.uiText(n); }),
              std::vector<std::string>{GetParam().message});
}

// The French literal is split after \xA9 because a hex escape takes in every hex digit that
// follows, and the next letter, e, is one.
INSTANTIATE_TEST_SUITE_P(
    Languages, CouplingMessageTest,
    ::testing::Values(CouplingMessageRow { 1, "Lokadresse: 20 ist schon belegt!   (Weiche-RM 7)" },
                      CouplingMessageRow { 2, "Loco address: 20 is already in use!   (Turnout feedback 7)" },
                      CouplingMessageRow { 4, "Adresse de loco : 20 est d\xC3\xA9j\xC3\xA0 utilis\xC3\xA9" "e !   (Retour d'aiguillage 7)" }));

TEST_F(LocoFolder, RunTimesOfARunningLocoGoIntoItsRecordAndNothingElse)
{
    locobase::LocoRecord a = record("A", 10);
    a.runTimeSinceMaintenance = 100;
    a.totalRunTime = 1000;
    locobase::LocoRecord b = record("B", 11);
    b.runTimeSinceMaintenance = 50;
    b.totalRunTime = 60;
    writeRecords({a, b});
    load();
    const std::string before = fileBytes();
    // Starts well above 0, because a runningSince of 0 stands for a loco that is not running.
    platform::FakeClock clock{500000};
    // A starts to move; 95.4 s later the desk ends.
    locos.entries()[0].runningSince = clock.nowMs();
    clock.advance(95400);
    const RunTimeUpdate update = UpdateLocoRunTimes(locos, clock.nowMs(), log);
    EXPECT_TRUE(update.written);
    // The start time has to be cleared once its seconds are in the counters, or a further update
    // would add the same stretch again.
    EXPECT_EQ(locos.entries()[0].runningSince, 0);
    const std::string after = fileBytes();
    ASSERT_EQ(after.size(), before.size());
    // Each byte goes through uint8_t first: where char is signed, a byte from 0x80 up would
    // otherwise spread its sign over the higher bits.
    const auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(after[at])) | uint32_t(uint8_t(after[at + 1])) << 8 |
               uint32_t(uint8_t(after[at + 2])) << 16 | uint32_t(uint8_t(after[at + 3])) << 24;
    };
    // 95400 ms count as 95 whole seconds, so 100 becomes 195 and 1000 becomes 1095. Records are
    // 805 bytes long, which puts the counters of B at 805 + 28 and 805 + 600; B never ran and
    // keeps 50 and 60.
    EXPECT_EQ(le32(28), 195u);
    EXPECT_EQ(le32(600), 1095u);
    EXPECT_EQ(le32(805 + 28), 50u);
    EXPECT_EQ(le32(805 + 600), 60u);
    // Only the two four-byte counters of the first record are exempt. The same offsets in B are
    // compared too, so a write to the wrong record shows up here.
    for (size_t i = 0; i < after.size(); ++i) {
        const size_t off = i % 805;
        if (i < 805 && ((off >= 28 && off < 32) || (off >= 600 && off < 604)))
            continue;
        ASSERT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_TRUE(log.lines().empty());
}

// An entry remembers the row it was read from. After the swap, the row of B holds C and the other
// way round, so writing by row alone would give each loco the other's run times.
TEST_F(LocoFolder, AResortedFileIsNotPatchedAtTheMovedRows)
{
    writeRecords({record("A", 10), record("B", 11), record("C", 12)});
    load();
    // The loco database program rewrote the file meanwhile: B and C changed places.
    const std::vector<locobase::LocoRecord> resorted = {record("A", 10), record("C", 12), record("B", 11)};
    writeRecords(resorted);
    // All three entries now differ from the file, so each would be written if its record still
    // matched.
    for (LocoEntry &e : locos.entries())
        e.runTime1 = e.runTime2 = 777;
    const RunTimeUpdate update = UpdateLocoRunTimes(locos, 0, log);
    // Still true although two of the three records were passed over; the log lines alone tell
    // which, numbered from 1 while rows start at 0.
    EXPECT_TRUE(update.written);
    const auto now = locobase::decodeDatabase(fileBytes());
    EXPECT_EQ(now[0].runTimeSinceMaintenance, 777u);
    EXPECT_EQ(now[1], resorted[1]);
    EXPECT_EQ(now[2], resorted[2]);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  path + " record 2 (B): run times not written, the file was changed since it was read",
                  path + " record 3 (C): run times not written, the file was changed since it was read"}));
}

TEST_F(LocoFolder, DueLocosAreNotedAndTheSinceMaintenanceTimeSaturates)
{
    locobase::LocoRecord due = record("Due", 10);
    due.maintenanceInterval = 100;
    due.runTimeSinceMaintenance = 5990;   // 99 min 50 s; 15 s more reach 100 min
    locobase::LocoRecord full = record("Full", 11);
    // With 1000 s more, both counters would reach 16778000. The time since maintenance stops at
    // 16777215, which is 2^24 - 1, while the total goes on to 16778000.
    full.runTimeSinceMaintenance = 16777000;
    full.totalRunTime = 16777000;
    writeRecords({due, full, record("NoInterval", 12)});
    load();
    locos.entries()[0].runningSince = 1000;
    locos.entries()[1].runningSince = 1000;
    // The difference to runningSince is 1000000 ms, thus 1000 s. Due then has 5990 + 1000 = 6990
    // s, shown as 116 whole minutes against its interval of 100.
    const RunTimeUpdate update = UpdateLocoRunTimes(locos, 1000 + 1000 * 1000, log);
    ASSERT_EQ(update.due.size(), 1u);
    EXPECT_EQ(update.due[0].name, "Due");
    EXPECT_EQ(maintenanceColumns(update.due[0]), (std::array<std::string, 4>{"Due", "10", "116", "100"}));
    const auto now = locobase::decodeDatabase(fileBytes());
    EXPECT_EQ(now[1].runTimeSinceMaintenance, 16777215u);
    EXPECT_EQ(now[1].totalRunTime, 16778000u);
}

TEST_F(LocoFolder, NoDatabaseNoWritingAtExit)
{
    // Missing at start: nothing is written, even when a file appears meanwhile.
    load();
    writeRecords({record("A", 10)});
    const std::string before = fileBytes();
    EXPECT_FALSE(UpdateLocoRunTimes(locos, 5000, log).written);
    EXPECT_EQ(fileBytes(), before);
    // Loaded, then removed: nothing is written and no maintenance list.
    locobase::LocoRecord due = record("Due", 10);
    // 600 s are 10 minutes against an interval of 1, so this loco would be listed as due if the
    // file were still there.
    due.maintenanceInterval = 1;
    due.runTimeSinceMaintenance = 600;
    writeRecords({due});
    load();
    std::filesystem::remove(path);
    const RunTimeUpdate update = UpdateLocoRunTimes(locos, 5000, log);
    EXPECT_FALSE(update.written);
    EXPECT_TRUE(update.due.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The loco is due as soon as the minutes reach the interval: 6000 s are exactly 100 minutes, while
// 5999 s count as 99. The last column says whether the speed table is complete, and the single 0
// at step 30 turns it to "nein".
TEST_F(LocoFolder, LocoListRowsShowMinutesAndTheSpeedTable)
{
    locobase::LocoRecord due = record("Due", 37);
    due.defaultDelay = 8;
    due.maintenanceInterval = 100;
    due.runTimeSinceMaintenance = 6000;
    locobase::LocoRecord gap = record("Gap", 5);
    gap.speeds[29] = 0.0f;   // step 30
    gap.maintenanceInterval = 100;
    gap.runTimeSinceMaintenance = 5999;
    writeRecords({due, gap});
    load();
    const auto rows = LocoListRows(locos, testText);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].columns, (std::array<std::string, 6>{"Due", "37", "8", "100", "100", "ja"}));
    EXPECT_TRUE(rows[0].due);
    EXPECT_EQ(rows[1].columns[5], "nein");
    EXPECT_FALSE(rows[1].due);
}

TEST_F(LocoFolder, UnchangedCountersAreNotWritten)
{
    writeRecords({record("A", 10), record("B", 11)});
    load();
    // Rewritten meanwhile with other names: nothing to write, so nothing is skipped either.
    writeRecords({record("X", 10), record("Y", 11)});
    const std::string before = fileBytes();
    // True means here that nothing stood in the way, not that a byte changed. The names no longer
    // match the entries, yet no skip is logged, because equal counters leave nothing to write.
    EXPECT_TRUE(UpdateLocoRunTimes(locos, 5000, log).written);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(log.lines().empty());
}
