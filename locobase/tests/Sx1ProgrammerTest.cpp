// SX1 decoders: the two bytes in five fields, the extended byte and the checks before a write.

#include "ProgrammingRig.h"

#include <gtest/gtest.h>

using namespace locobase;
using namespace locobase::test;

namespace {

Sx1Fields fields(const char *address, const char *f533, const char *f534, const char *f535, const char *f536)
{
    return Sx1Fields{{address, f533, f534, f535, f536}};
}

// 0xD3 splits into 3 (bits 0 to 2), 2 (bits 3 to 5) and 3 (bits 6 and 7), the last shown one
// higher as 4. The fifth field comes from bit 7 of the address byte: 0x85 is 128 + 5, so it shows
// 2 beside address 5.
TEST(Sx1ProgrammerTest, TheBytesShowInFiveFieldsAndPackBack)
{
    const Sx1Fields shown = sx1FieldsFromBytes(0x85, 0xD3);
    EXPECT_EQ(shown, fields("5", "3", "2", "4", "2"));
    EXPECT_EQ(sx1BytesFromFields(shown), std::make_pair(0x85, 0xD3));
    EXPECT_EQ(sx1BytesFromFields(fields("111", "7", "7", "1", "1")), std::make_pair(111, 0x3F));
}

// Bit 3 works the other way round: clear means ticked. 0x49 is therefore 64 for option 1, 8 for
// the unticked box and 1 for the first check.
TEST(Sx1ProgrammerTest, TheExtendedByteMapsToItsGadgets)
{
    const Sx1Extended e = sx1ExtendedFromByte(0x25);
    EXPECT_EQ(e.option, 0);   // 547
    EXPECT_EQ(e.checks, (std::array<bool, 5>{true, false, true, true, true}));   // 539, 541, 542, 543
    EXPECT_EQ(sx1ExtendedByte(e), 0x25);

    Sx1Extended written;
    written.option = 1;        // 548
    written.checks[0] = true;  // 539; 543 unticked adds 8
    EXPECT_EQ(sx1ExtendedByte(written), 0x49);
}

// The result is the index into Sx1Fields::text, or -1 when all five pass. Blank text is refused,
// not read as 0, and the third number starts at 1 because it is stored one lower.
TEST(Sx1ProgrammerTest, FieldChecksNameTheFirstBadField)
{
    struct Case {
        Sx1Fields f;
        int bad;
    };
    const Case cases[] = {
        {fields("5", "3", "2", "4", "2"), -1},   {fields("0", "0", "0", "1", "0"), -1},
        {fields("112", "3", "2", "4", "2"), 0},  {fields("", "3", "2", "4", "2"), 0},
        {fields("5", "8", "2", "4", "2"), 1},    {fields("5", "3", " ", "4", "2"), 2},
        {fields("5", "3", "2", "0", "2"), 3},    {fields("5", "3", "2", "5", "2"), 3},
        {fields("5", "3", "2", "4", "3"), 4},    {fields("-1", "3", "2", "4", "2"), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstBadSx1Field(c.f), c.bad) << c.f.text[0] << "/" << c.f.text[3];
}

// The check has to come before any traffic or prompt. The index of the bad field also decides
// which field gets the focus.
TEST(Sx1ProgrammerTest, ARefusedFieldSendsNothing)
{
    for (const Sx1Fields &f : {fields("112", "3", "2", "4", "2"), fields("5", "3", "2", "0", "2")}) {
        ProgrammingRig rig;
        rig.view.sx1 = f;
        rig.sx1.run(Sx1Programmer::Write);
        EXPECT_TRUE(rig.station.log.empty());
        EXPECT_EQ(rig.prompts.opened, 0);
        EXPECT_EQ(rig.view.focused, f.text[0] == "112" ? 0 : 3);
        EXPECT_EQ(rig.prompts.messages.back(), f.text[0] == "112" ? "U49: u163u100u164" : "U49: u163u129u164");
    }
}

TEST(Sx1ProgrammerTest, ReadAndWriteTheDecoder)
{
    ProgrammingRig rig;
    auto &decoder = rig.station.track().sx1();
    decoder.address = 0x85;
    decoder.parameters = 0xD3;
    rig.sx1.run(Sx1Programmer::Read);
    EXPECT_EQ(rig.view.sx1, fields("5", "3", "2", "4", "2"));
    EXPECT_FALSE(rig.inProgrammingMode());
    EXPECT_FALSE(rig.prompts.open);

    rig.view.sx1 = fields("17", "1", "6", "2", "1");
    rig.sx1.run(Sx1Programmer::Write);
    EXPECT_EQ(decoder.address, 17);
    // The 2 in the fourth field is stored as 1 * 64, giving 113 in all. The 1 in the fifth leaves
    // bit 7 of the address byte clear, so the address is plain 17.
    EXPECT_EQ(decoder.parameters, 1 + 6 * 8 + 64);
    EXPECT_FALSE(rig.inProgrammingMode());
    // The last timeout set must be the normal one, or later traffic would keep the one used for
    // programming.
    EXPECT_EQ(rig.station.frameTimeouts.back(), kNormalFrameTimeoutMs);
}

TEST(Sx1ProgrammerTest, TheExtendedByteIsReadAndWrittenAndTheNormalPairStays)
{
    ProgrammingRig rig;
    auto &decoder = rig.station.track().sx1();
    decoder.address = 0x85;
    decoder.parameters = 0xD3;
    decoder.extended = 0x25;
    rig.sx1.run(Sx1Programmer::ReadExtended);
    EXPECT_EQ(rig.view.extended, sx1ExtendedFromByte(0x25));
    EXPECT_EQ(rig.view.sx1, fields("5", "3", "2", "4", "2"));
    // Reading the extended byte must leave the decoder's normal pair as it was, and the write
    // below must do so too.
    EXPECT_EQ(decoder.address, 0x85);
    EXPECT_EQ(decoder.parameters, 0xD3);

    // Drops the traffic of the read, so the search for 128 below sees the write alone.
    rig.station.log.clear();
    Sx1Extended e;
    e.option = 1;
    e.checks[0] = true;
    rig.view.extended = e;
    rig.sx1.run(Sx1Programmer::WriteExtended);
    EXPECT_EQ(decoder.extended, 0x49);
    const std::vector<int> highs = rig.station.writesTo(kRegisterHigh);
    EXPECT_NE(std::find(highs.begin(), highs.end(), 128), highs.end());
    EXPECT_EQ(decoder.address, 0x85);
    EXPECT_EQ(decoder.parameters, 0xD3);
    EXPECT_FALSE(rig.inProgrammingMode());
    EXPECT_FALSE(rig.prompts.open);
}

// The refusal comes before the first frame, so the log stays empty and the only message is the
// refusal.
TEST(Sx1ProgrammerTest, AStationThatDoesNotAnswerIsRefused)
{
    ProgrammingRig rig;
    rig.station.isAnswering = false;
    rig.sx1.run(Sx1Programmer::Read);
    EXPECT_EQ(rig.prompts.messages, std::vector<std::string>{"u334: u335"});
    EXPECT_TRUE(rig.station.log.empty());
}

} // namespace
