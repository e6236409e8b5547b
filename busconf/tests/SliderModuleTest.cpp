// The slider module: reading, programming, the live commands and its settings file.
#include "BusconfRig.h"

#include "busconf/SliderModule.h"

#include <gtest/gtest.h>

namespace slider_module_test {

using namespace busconf;
using namespace busconf::slider_module;
using namespace busconf::test;

TEST(SliderModule, VersionDecidesTheFirmwareFields)
{
    struct Case {
        int version;
        const char *shown;
        LiveFields live;
    };
    // Version 5 is shown as 5.00, while 23 and 30 split into tens and units: 2.03 and 3.00. The
    // three cases also cover the three LiveFields states used here.
    for (const Case c : {Case{5, "5.00", LiveFields::Off}, Case{23, "2.03", LiveFields::On},
                         Case{30, "3.00", LiveFields::OnWithExtra}}) {
        Fields f;
        int version = 0;
        LiveFields live = LiveFields::Off;
        // The answer carries the version in d[1] and the extra value in d[2]. The 9 may reach
        // f.extra only in the OnWithExtra case; otherwise the field has to stay empty.
        showAnswer({kVersionTag, {0, c.version, 9, 0}}, f, version, live);
        EXPECT_EQ(f.version, c.shown);
        EXPECT_EQ(live, c.live);
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(f.extra, c.live == LiveFields::OnWithExtra ? "9" : "");
    }
    Fields f{"1", "2", "", ""};
    int version = 0;
    LiveFields live{};
    // f.first starts as "1", so the empty text proves that the zero in d[1] cleared it. The second
    // answer then shows the padding: 17 becomes 017.
    showAnswer({1, {0, 0, 5, 0}}, f, version, live);
    EXPECT_EQ(f.first, "");
    showAnswer({1, {0, 16, 17, 0}}, f, version, live);
    EXPECT_EQ(f.second, "017");
}

TEST(SliderModule, ProgramWritesRegisterTwelveOnlyFromVersionThirty)
{
    const Fields f{"16", "17", "5", ""};
    // The expected triples are address, value and wait. Address 0 selects the register, so version
    // 0 gets register 1 with its two values, and the 5 is not written.
    EXPECT_EQ(plannedWrites(programSequence(f, 0)), (std::vector<PlannedWrite>{{0, 1, 400}, {1, 16, 100}, {2, 17, 100}}));
    const auto w = plannedWrites(programSequence(f, 30));
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[3], (PlannedWrite{0, 12, 400}));
    EXPECT_EQ(w[4], (PlannedWrite{2, 5, 100}));
    // The read asks register 12, then writes 0 to address 1 before it looks.
    const auto r = plannedWrites(readSequence());
    EXPECT_EQ(r, (std::vector<PlannedWrite>{{0, 1, 700}, {0, 12, 700}, {1, 0, 700}}));
}

TEST(SliderModule, LiveCommands)
{
    // Channel n lives in register n + 1: channel 3 asks for register 4, and channel 2 below uses
    // register 3.
    EXPECT_EQ(plannedWrites(liveChannelSequence(3)), (std::vector<PlannedWrite>{{0, 4, 700}}));
    EXPECT_EQ(plannedWrites(pairWriteSequence("20", 7, 8)),
              (std::vector<PlannedWrite>{{0, 11, 700}, {1, 20, 100}, {2, 7, 100}, {3, 8, 100}}));
    EXPECT_EQ(plannedWrites(channelValueSequence(2, 1, 99)), (std::vector<PlannedWrite>{{0, 3, 400}, {2, 99, 100}}));
    EXPECT_EQ(plannedWrites(functionSequence(2, 4)),
              (std::vector<PlannedWrite>{{0, 10, 500}, {1, 2, 0}, {2, 4, 100}}));
    // The last function reads the channel again after 300 ms.
    EXPECT_EQ(plannedWrites(functionSequence(2, 128)),
              (std::vector<PlannedWrite>{{0, 10, 500}, {1, 2, 0}, {2, 128, 300}, {0, 3, 700}}));
}

TEST(SliderModule, FileLinesProgramAndView)
{
    EXPECT_EQ(fileLine(3, 16, 128, 0), "03, 016, 128, 000");
    const FileLine shortLine = parseFileLine("05, 7");
    EXPECT_EQ(shortLine.reg, 5);
    EXPECT_EQ(shortLine.a, 7);
    EXPECT_EQ(shortLine.b, 0);
    std::vector<std::string> lines;
    // Register 12 gets a setting of 0, which is what makes the sequence leave it out; the other
    // lines carry a 2 in that place.
    for (int r = 1; r <= 12; ++r)
        lines.push_back(fileLine(r, r == 12 ? 31 : r, r == 12 ? 0 : 2, 3));
    const auto w = plannedWrites(fileProgramSequence(lines));
    // Ten registers of four writes; register 10 skipped, register 12 without its setting.
    ASSERT_EQ(w.size(), 40u);
    for (const PlannedWrite &x : w)
        EXPECT_FALSE(x.address == 0 && (x.value == 10 || x.value == 12));
    // With a setting of 5 the same file now ends by selecting register 12 and writing the 5.
    lines[11] = fileLine(12, 31, 5, 0);
    const auto w12 = plannedWrites(fileProgramSequence(lines));
    EXPECT_EQ(w12.back(), (PlannedWrite{2, 5, 100}));
    EXPECT_EQ(w12[w12.size() - 2], (PlannedWrite{0, 12, 700}));

    auto text = [](int n) { return "<" + std::to_string(n) + ">"; };
    // The stub returns the number it was asked for, so the rows show which texts are used.
    // Register 12 gives a row for its setting only when that is not zero, then one for its
    // version: 031 becomes 3.1.
    const auto view = fileView({"12, 031, 045, 000", "12, 025, 000, 000", "11, 000, 001, 002", "99"}, text);
    EXPECT_EQ(view, (std::vector<std::string>{"<523>45", "<522>3.1", "<522>2.5", "<518>", "", ""}));
    EXPECT_EQ(fileView({"02, 001, 002, 003"}, text).front(), "<514> 1:   <515>001<516>002<517>003");
}

TEST(SliderModule, FileLinesKeepEveryValueThroughTwoRoundTrips)
{
    for (int reg = 1; reg <= 12; ++reg)
        for (const int v : {0, 1, 9, 10, 99, 100, 255}) {
            // The values cover one, two and three digits. 255 gives a line of 255, 0 and 127, and
            // the padding must not change a number on the way back.
            std::string line = fileLine(reg, v, 255 - v, v / 2);
            for (int round = 0; round < 2; ++round) {
                const FileLine f = parseFileLine(line);
                EXPECT_EQ(f.reg, reg);
                EXPECT_EQ(f.a, v);
                EXPECT_EQ(f.b, 255 - v);
                EXPECT_EQ(f.c, v / 2);
                const std::string again = fileLine(f.reg, f.a, f.b, f.c);
                EXPECT_EQ(again, line);
                line = again;
            }
        }
}

} // namespace slider_module_test
