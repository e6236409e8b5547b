// The turntable module: settings, the step and pattern tables, their files and the live
// commands.
#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include "busconf/TurntableModule.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

using namespace busconf;
using namespace busconf::turntable_module;
using namespace busconf::test;

namespace {

// Puts the same text in all 48 fields, so a test has to change just the ones it is about.
Table filled(const std::string &v)
{
    Table t;
    t.fill(v);
    return t;
}

} // namespace

TEST(TurntableModule, StepSumsOfDefaultsEmptyAndLastStepZero)
{
    // 48 steps of 800 make 38400, a full turn, so one step is 800 / 38400 of 360 degrees, or 7.5.
    // The -1 stands for no edited field.
    Table steps = filled("800");
    StepCheck c = CheckTrackSteps(steps, -1);
    EXPECT_FALSE(c.warned);
    EXPECT_EQ(c.sums.angles[0], "7.50000");
    EXPECT_EQ(c.sums.sum, "38400");
    EXPECT_EQ(c.sums.angleSum, "360.00000");
    EXPECT_EQ(c.sums.total, kFullTurn);
    EXPECT_TRUE(c.sums.lastStepSet);

    // Empty texts count as steps of zero.
    Table empty{};
    c = CheckTrackSteps(empty, -1);
    EXPECT_EQ(c.sums.sum, "0");
    EXPECT_EQ(c.sums.angleSum, "0.00000");
    EXPECT_TRUE(c.sums.zero[0] && c.sums.zero[47]);
    EXPECT_FALSE(c.sums.lastStepSet);

    Table lastZero = filled("800");
    // The first step takes over the 800 missing at the end: 1600 + 46 * 800 = 38400. The total is
    // a full turn, yet the table is refused because its last step is empty.
    lastZero[0] = "1600";
    lastZero[47] = "";
    c = CheckTrackSteps(lastZero, -1);
    EXPECT_EQ(c.sums.total, kFullTurn);
    EXPECT_FALSE(c.sums.lastStepSet);
    EXPECT_FALSE(stepsProgramSequence(lastZero));
    // A table short of a full turn whose last step is set may be programmed.
    EXPECT_TRUE(stepsProgramSequence(filled("700")));
}

TEST(TurntableModule, OverSumWarnsOnceAndDropsOneCharacter)
{
    Table steps = filled("800");
    // 47 * 800 + 801 is 38401, one over a full turn. Field 7 is named as the edited one, so it
    // loses its last character: 801 becomes 80 and the sum falls to 37680.
    steps[7] = "801";
    StepCheck c = CheckTrackSteps(steps, 7);
    EXPECT_TRUE(c.warned);
    EXPECT_TRUE(c.dropped);
    EXPECT_EQ(steps[7], "80");
    EXPECT_LT(c.sums.total, kFullTurn);
    // A loaded table no field can bring down: one warning, nothing removed, no loop.
    Table loaded = filled("9999");
    c = CheckTrackSteps(loaded, -1);
    EXPECT_TRUE(c.warned);
    EXPECT_FALSE(c.dropped);
    EXPECT_EQ(loaded[0], "9999");
    EXPECT_FALSE(stepsProgramSequence(loaded));
}

TEST(TurntableModule, FillRemainingSteps)
{
    Table five{};
    // Five steps use 5000 of the 38400. The other 33400 over 43 fields gives 776 each with 32
    // left, and the last step takes that rest: 776 + 32 = 808.
    for (int k = 0; k < 5; ++k)
        five[size_t(k)] = "1000";
    five[20] = "5";   // after the first zero step: overwritten too
    FillRemainingSteps(five);
    EXPECT_EQ(five[5], "776");
    EXPECT_EQ(five[20], "776");
    EXPECT_EQ(five[46], "776");
    EXPECT_EQ(five[47], "808");
    EXPECT_EQ(sumSteps(five).total, kFullTurn);

    // The sum is far below a full turn, but without a zero step there is no place to start
    // filling, so nothing changes.
    Table full = filled("100");
    FillRemainingSteps(full);
    EXPECT_EQ(full, filled("100"));
    // 47 * 800 = 37600 leaves 800 for the single free field.
    Table oneFree = filled("800");
    oneFree[47] = "";
    FillRemainingSteps(oneFree);
    EXPECT_EQ(oneFree[47], "800");
}

TEST(TurntableModule, TablesBothWays)
{
    // d[1] is the high byte and d[2] the low one: 150 * 256 = 38400. A pattern comes from d[3] as
    // eight binary digits.
    EXPECT_EQ(stepFromAnswer({10, {0, 150, 0, 0}}), "38400");
    EXPECT_EQ(patternFromAnswer({10, {0, 0, 0, 5}}), "00000101");
    // 800 is 3 * 256 + 32, so address 1 gets 3 and address 2 gets 32. The low byte is expected
    // twice, the second time without a wait. Counted from 0, step k goes to register 10 + k, so
    // step 47 selects register 57, at write 47 * 4 = 188.
    const auto steps = stepsProgramSequence(filled("800"));
    ASSERT_TRUE(steps);
    const auto w = plannedWrites(*steps);
    ASSERT_EQ(w.size(), 48u * 4u);
    EXPECT_EQ(w[0], (PlannedWrite{0, 10, 500}));
    EXPECT_EQ(w[1], (PlannedWrite{1, 3, 100}));
    EXPECT_EQ(w[2], (PlannedWrite{2, 32, 100}));
    EXPECT_EQ(w[3], (PlannedWrite{2, 32, 0}));
    EXPECT_EQ(w[188].value, 57);
    // Bits 5, 4, 3 and 1 of a pattern: its 4th, 5th, 6th and 8th digit.
    EXPECT_EQ(patternByte("11110101"), 16 + 4 + 1);
    EXPECT_EQ(patternByte("11101010"), 8);
    EXPECT_EQ(patternByte(""), 0);
    Table patterns = filled("00000001");
    const auto pw = plannedWrites(patternsProgramSequence(patterns));
    EXPECT_EQ(pw[0], (PlannedWrite{0, 10, 400}));
    EXPECT_EQ(pw[1], (PlannedWrite{3, 1, 200}));
}

TEST(TurntableModule, TableFilesLoadAtMostTheTable)
{
    std::vector<std::string> fifty(50, "700");
    fifty[0] = "1";
    Table t = filled("800");
    // Fifty lines meet 48 fields: the last two are left over and do not count as refused.
    EXPECT_EQ(loadTableLines(fifty, t, false), 0);
    EXPECT_EQ(t[0], "1");
    EXPECT_EQ(t[47], "700");
    Table ten = filled("800");
    loadTableLines(std::vector<std::string>(10, "5"), ten, false);
    EXPECT_EQ(ten[9], "5");
    EXPECT_EQ(ten[10], "800");
    Table none = filled("800");
    loadTableLines({}, none, false);
    EXPECT_EQ(none[0], "");   // an empty file empties the first field
    EXPECT_EQ(none[1], "800");
    // Lines that are no step or no pattern leave their fields.
    Table bad = filled("800");
    // 12345 is too long and x1 is no number, so two lines are refused. The empty line is accepted
    // and clears its field, and 0101 keeps its leading zero.
    EXPECT_EQ(loadTableLines({"12345", "x1", "", "0101"}, bad, false), 2);
    EXPECT_EQ(bad[0], "800");
    EXPECT_EQ(bad[1], "800");
    EXPECT_EQ(bad[2], "");
    EXPECT_EQ(bad[3], "0101");
    Table pat = filled("00000000");
    // Nine digits are too many for a pattern and 2 is not a binary digit. A refused line still
    // uses up its field, so the third line lands in field 2.
    EXPECT_EQ(loadTableLines({"000000012", "2", "11111111"}, pat, true), 2);
    EXPECT_EQ(pat[2], "11111111");
    EXPECT_EQ(tableFileLines(filled("800")), std::vector<std::string>(48, "800"));
}

TEST(TurntableModule, DriveWritesThePositionAndWaitsForTheModule)
{
    SequenceRig rig;
    ASSERT_TRUE(rig.worker.startSequence(driveSequence(90, 5)));
    auto written = rig.runToEnd(2000);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].address, 90);
    // 197 is 128 + 64 + 5: the position goes out with two more bits set.
    EXPECT_EQ(written[0].value, 197);
    EXPECT_TRUE(rig.worker.sequenceRunning());   // the module still turns
    // The test plays the module here: address 90 now reads 69, the position and the 64 without the
    // 128, and that ends the wait.
    buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 90, 64 | 5);
    rig.runToEnd(100);
    EXPECT_FALSE(rig.worker.sequenceRunning());
    EXPECT_TRUE(driveSequence(0, 5).empty());

    // The cancel button ends the wait.
    SequenceRig cancelled;
    ASSERT_TRUE(cancelled.worker.startSequence(driveSequence(90, 7)));
    cancelled.runToEnd(700);
    cancelled.worker.cancelSequence();
    cancelled.runToEnd(100);
    EXPECT_FALSE(cancelled.worker.sequenceRunning());
}

TEST(TurntableModule, LiveButtons)
{
    // A count of 0 goes out as 1 at address 3.
    auto plan = livePlan(SetCount, "0");
    EXPECT_EQ(plannedWrites(plan.sequence),
              (std::vector<PlannedWrite>{{0, 3, 400}, {3, 1, 100}, {2, 32, 100}}));
    EXPECT_EQ(livePlan(SetCount, "201").refusalText, 544);
    EXPECT_EQ(livePlan(Step, "48").refusalText, 546);
    EXPECT_TRUE(plannedWrites(livePlan(Step, "48").sequence).empty());
    EXPECT_EQ(livePlan(Step, "3").steps, 3);
    EXPECT_EQ(plannedWrites(livePlan(FunctionA, "").sequence), (std::vector<PlannedWrite>{{0, 3, 400}, {2, 16, 0}}));
    EXPECT_EQ(plannedWrites(livePlan(FunctionB, "").sequence).back().value, 64);

    // A step the module never finishes ends the command with its message.
    SequenceRig rig;
    ASSERT_TRUE(rig.worker.startSequence(livePlan(Step, "2").sequence));
    rig.runToEnd(20000);
    EXPECT_FALSE(rig.worker.sequenceRunning());
    bool unfinished = false;
    for (const auto &e : rig.sink.take())
        unfinished = unfinished || (e.what == "answer" && e.a == kStepUnfinishedTag);
    EXPECT_TRUE(unfinished);
}

TEST(TurntableModule, SettingsFileLoadsInAnyLanguage)
{
    const kvtest::TempFolder dir("turntable");
    const std::string path = dir.file("turntable_settings.ini");
    const SettingsFileNames de{"Drehscheibe", {"Adresse", "Wert2", "Wert3", "Wert4"}};
    const SettingsFileNames en{"Turntable", {"Address", "Value2", "Value3", "Value4"}};
    SettingsFields f{"90", "1", "16", "26", "40", "", ""};
    ASSERT_TRUE(saveSettingsFile(path, de, f).ok);
    // Opened as binary so that the CR LF line ends are compared as they stand in the file.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("[Drehscheibe]\r\nAdresse = 90\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("Gleiszahl = 40\r\n"), std::string::npos);
    SettingsFields back;
    // The file was saved with the German names, which stand second in the list, and still loads.
    ASSERT_TRUE(loadSettingsFile(path, {en, de}, back));
    EXPECT_EQ(back.address, "90");
    EXPECT_EQ(back.setting4, "26");
    EXPECT_EQ(back.readout1, "40");
    // Keys of no language known: zeros and 48 tracks.
    SettingsFields other;
    // The file holds 40 tracks, but with its section and keys unknown the count falls back to 48
    // as well.
    ASSERT_TRUE(loadSettingsFile(path, {en}, other));
    EXPECT_EQ(other.address, "0");
    EXPECT_EQ(other.readout1, "48");
    EXPECT_FALSE(loadSettingsFile(path + ".missing", {en}, other));
}

TEST(TurntableModule, SettingsFileKeepsItsWidestValuesThroughTwoRoundTrips)
{
    // The process id keeps test processes that run at the same time in separate folders.
    const std::string folder = ::testing::TempDir() + "turntable_roundtrip_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const SettingsFileNames en{"Turntable", {"Address", "Value2", "Value3", "Value4"}};
    for (const SettingsFields &f : {SettingsFields{"1", "1", "1", "1", "1", "", ""},
                                    SettingsFields{"110", "255", "255", "255", "48", "", ""}}) {
        std::string saved;
        SettingsFields fields = f;
        // Three saves make two round trips: round 0 writes the given values, and rounds 1 and 2
        // save what was just read and must match it byte for byte.
        for (int round = 0; round < 3; ++round) {
            const std::string path = folder + "/round" + std::to_string(round) + ".ini";
            ASSERT_TRUE(saveSettingsFile(path, en, fields).ok);
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (round > 0)
                EXPECT_EQ(bytes, saved) << f.address << " round " << round;
            saved = bytes;
            SettingsFields back;
            ASSERT_TRUE(loadSettingsFile(path, {en}, back));
            EXPECT_EQ(back.address, f.address);
            EXPECT_EQ(back.setting2, f.setting2);
            EXPECT_EQ(back.setting3, f.setting3);
            EXPECT_EQ(back.setting4, f.setting4);
            EXPECT_EQ(back.readout1, f.readout1);
            fields = back;
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(TurntableModule, RandomTableFilesChangeOnlyWhatTheyHold)
{
    // A fixed seed gives the same files on each run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Zero to 69 lines of zero to 11 characters reach past both the 48 fields and the 8 digits
        // of a pattern.
        std::vector<std::string> lines(random() % 70);
        for (std::string &line : lines) {
            line.assign(random() % 12, ' ');
            for (char &c : line)
                c = char(random() % 2 ? '0' + random() % 10 : random() % 256);
        }
        Table t = filled("800");
        // Even rounds load steps, odd rounds patterns.
        loadTableLines(lines, t, round % 2);
        for (const std::string &v : t)
            EXPECT_LE(v.size(), 8u);
    }
}
