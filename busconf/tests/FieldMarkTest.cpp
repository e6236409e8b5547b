// The page fields coloured while their register is asked or written.
#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include "busconf/ChannelModule.h"
#include "busconf/TurntableModule.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace busconf;
using namespace busconf::test;
using Event = RecordingSink::Event;

namespace {

// One register number the sequence sends, with the field red at that moment. The defaulted
// equality compares all three members, so one EXPECT_EQ checks register, field and index together.
struct Marked {
    int reg;
    MarkedField field;
    int index;
    bool operator==(const Marked &) const = default;
};

// Each register number sent to SX address 0 with the field coloured at that moment; fails
// when a field is coloured twice, given back uncoloured or left coloured at the end.
std::vector<Marked> markedRegisters(const ModuleSequence &s)
{
    std::vector<Marked> out;
    // Holds the red field and its index from the step that colours it to the step that gives it
    // back, and is empty in between.
    std::optional<std::pair<MarkedField, int>> red;
    for (const SequenceStep &step : s.steps()) {
        if (step.kind == SequenceStep::Mark) {
            // In a Mark step a non-zero limit colours the field and zero gives it back; value
            // carries the field's index.
            if (step.limit) {
                EXPECT_FALSE(red) << "two fields red at once";
                red = std::pair{step.field, step.value};
            } else {
                // An empty optional is unequal to every pair, so this fails both for a field that
                // was not red and for a different field than the red one.
                EXPECT_EQ(red, (std::pair{step.field, step.value}));
                red.reset();
            }
        } else if (step.kind == SequenceStep::Write && step.address == 0) {
            // Writes to other addresses carry data and are skipped. A register sent while nothing
            // is red is kept as None with index 0, the form the tables use for registers 25 and 26
            // of the split read.
            out.push_back({step.value, red ? red->first : MarkedField::None, red ? red->second : 0});
        } else if (step.kind == SequenceStep::Read || step.kind == SequenceStep::CancelPoint) {
            // Pauses are not checked here, since a field may stay red through its register's
            // pause, but it must be given back before the answer is read or the sequence can be
            // cancelled.
            EXPECT_FALSE(red) << "a field stays red past its register";
        }
    }
    EXPECT_FALSE(red);
    return out;
}

Marked markOf(const std::vector<Marked> &all, int reg)
{
    // Finds the first entry only: a register sent twice, such as 24 in the paired program, is
    // judged by its first sending.
    const auto it = std::find_if(all.begin(), all.end(), [reg](const Marked &m) { return m.reg == reg; });
    EXPECT_NE(it, all.end()) << "register " << reg;
    // EXPECT_NE does not leave the function, so a missing register must not be dereferenced; index
    // -1 matches no expected entry.
    return it == all.end() ? Marked{reg, MarkedField::None, -1} : *it;
}

} // namespace

TEST(FieldMark, EachRegisterColoursItsOwnField)
{
    using M = MarkedField;
    channel_module::Fields fields;
    fields.channels[3].address = "42";
    int rowCount = 0;
    turntable_module::Table steps;
    // The result of stepsProgramSequence is dereferenced in the table below, so the steps are
    // given a value first.
    steps.fill("800");
    struct Case {
        const char *name;
        ModuleSequence sequence;
        std::vector<Marked> expected;   // a sample of registers and their fields
    };
    // Most indices are the register less a fixed offset: channel register 20 gives 19, step
    // register 57 gives 57 - 10 = 47. The header fields differ: registers 22, 21 and 23 give 0, 1
    // and 2.
    const std::vector<Case> cases{
        {"split read", channel_module::splitReadSequence(),
         {{27, M::Version, 0}, {1, M::ChannelAddress, 0}, {20, M::ChannelAddress, 19}, {22, M::HeaderAddress, 0},
          {21, M::HeaderAddress, 1}, {23, M::HeaderAddress, 2}, {24, M::ExtraValue, 0}, {25, M::None, 0},
          {26, M::None, 0}}},
        {"paired read", channel_module::pairedReadSequence(57600),
         {{27, M::Version, 0}, {24, M::ExtraValue, 0}, {26, M::CountRow, 0}, {25, M::CountRow, 1},
          {4, M::ChannelAddress, 3}, {21, M::HeaderAddress, 1}}},
        {"split program", channel_module::splitProgramSequence(fields),
         {{4, M::ChannelAddress, 3}, {11, M::ChannelAddress, 10}, {23, M::HeaderAddress, 2}, {24, M::ExtraValue, 0}}},
        {"paired program", channel_module::pairedProgramSequence(fields, rowCount),
         {{20, M::ChannelAddress, 19}, {22, M::HeaderAddress, 0}, {24, M::ExtraValue, 0}}},
        {"steps read", turntable_module::tableReadSequence(turntable_module::TrackSteps),
         {{10, M::StepValue, 0}, {57, M::StepValue, 47}}},
        {"patterns read", turntable_module::tableReadSequence(turntable_module::TrackPatterns),
         {{10, M::PositionPattern, 0}, {33, M::PositionPattern, 23}}},
        {"steps program", *turntable_module::stepsProgramSequence(steps),
         {{10, M::StepValue, 0}, {57, M::StepValue, 47}}},
        {"patterns program", turntable_module::patternsProgramSequence({}),
         {{12, M::PositionPattern, 2}, {57, M::PositionPattern, 47}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto all = markedRegisters(c.sequence);
        for (const Marked &m : c.expected)
            EXPECT_EQ(markOf(all, m.reg), m);
    }
    // The paired program's last look at register 24 colours nothing.
    const auto paired = markedRegisters(channel_module::pairedProgramSequence(fields, rowCount));
    // Checked through back() because markOf would return the earlier sending of 24, which colours
    // ExtraValue.
    EXPECT_EQ(paired.back(), (Marked{24, MarkedField::None, 0}));
}

// The events of the colouring and of the sequence, without the status shown beside them.
static std::vector<Event> sequenceEvents(RecordingSink &sink)
{
    auto events = sink.take();
    // Dropping the status events lets a test compare the whole list exactly.
    std::erase_if(events, [](const Event &e) { return e.what != "red" && e.what != "back" && e.what != "answer" && e.what != "finished"; });
    return events;
}

TEST(FieldMark, RedFromBeforeTheRegisterGoesOutUntilItsPauseHasPassed)
{
    SequenceRig rig;
    ModuleSequence s;
    // Register 5, a pause of 100 ms, answer tag 1, and the field with its index 4.
    s.askRegister(5, 100, 1, MarkedField::ChannelAddress, 4);
    ASSERT_TRUE(rig.worker.startSequence(s));
    // Each cycle 1 ms: when the field turned red and back, and when register 5 went out.
    int64_t red = -1, back = -1, sent = -1;
    for (int64_t t = 0; t < 300 && rig.worker.sequenceRunning(); ++t) {
        rig.worker.runCycle();
        const auto bytes = rig.peer(1).take();
        // A write goes out as address + 128, so 0x80 is the first byte of a write to address 0;
        // only its first appearance counts.
        if (sent < 0 && std::find(bytes.begin(), bytes.end(), uint8_t(0x80)) != bytes.end())
            sent = t;
        // Events are taken every cycle, so t is the cycle in which each was reported.
        for (const Event &e : sequenceEvents(rig.sink)) {
            if (e.what == "red")
                red = t;
            if (e.what == "back") {
                back = t;
                EXPECT_EQ(e, (Event{"back", int(MarkedField::ChannelAddress), 4}));
            }
        }
        rig.clock.advance(1);
    }
    // Without these two checks an unseen event, still at -1, could satisfy the comparisons below.
    ASSERT_GE(red, 0);
    ASSERT_GE(sent, 0);
    // Equal is allowed: the colour and the write may fall in the same cycle.
    EXPECT_LE(red, sent);
    EXPECT_GE(back, sent + 100);
}

TEST(FieldMark, AnEndedSequenceLeavesNoFieldRed)
{
    SequenceRig rig;
    ModuleSequence s;
    // A field red while the sequence waits for the module, cancelled by the user.
    s.mark(MarkedField::StepValue, 7, true).waitUntil(3, 0, 0x80, 0, 0).mark(MarkedField::StepValue, 7, false);
    buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 3, 0x80);
    ASSERT_TRUE(rig.worker.startSequence(s));
    rig.worker.runCycle();
    rig.worker.cancelSequence();
    rig.runToEnd();
    const int f = int(MarkedField::StepValue);
    // The field is given back before the end is reported, although the sequence was cancelled
    // ahead of its own step for that; finished carries 1 for cancelled.
    EXPECT_EQ(sequenceEvents(rig.sink), (std::vector<Event>{{"red", f, 7}, {"back", f, 7}, {"finished", 1}}));
}
