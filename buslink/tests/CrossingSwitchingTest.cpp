#include "kvtest/HeldFields.h"
#include "SwitchingTestFixture.h"

#include <functional>

using namespace buslink;
using namespace buslink::switchtest;

namespace
{

class CrossingAutomationTest : public SwitchingFixture
{
protected:
    CrossingAutomationTest()
    {
        addBlock(12, 1, 80, 2);
        addBlock(14, 1, 81, 7);
        diagram::LevelCrossing &c = layout.crossings[3];
        c.enabled = 1;
        c.partCount = 2;
        c.blocks = { 12, 0, 14, 0, 0, 0 };
        c.closeCounter = 5;
        addButton(barrier, 2, 90, 4); // the barrier output
        buildIndex();
    }
    void cycle() { outputs.buttons.RunLevelCrossingAutomation(); }
    int barrierBit() const { return (bus.image.get(2, 90) >> 3) & 1; }

    const int barrier = diagram::barrierButton(3);
};

TEST_F(CrossingAutomationTest, BarrierIsClosedWhileAnySectionIsOccupied)
{
    struct Step {
        int byte80, byte81;
        int barrierState;
    };
    const Step steps[] = {
        { 0x00, 0x00, 0 }, { 0x02, 0x00, 1 }, // block 12 occupied
        { 0x02, 0x40, 1 }, { 0x00, 0x40, 1 }, // block 14 still occupied
        { 0x00, 0x00, 0 }, { 0x00, 0x40, 1 }, { 0xFD, 0xBF, 0 }, // other bits of the detector bytes do not count
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.byte80) + "/" + std::to_string(s.byte81));
        bus.image.set(1, 80, s.byte80);
        bus.image.set(1, 81, s.byte81);
        cycle();
        EXPECT_EQ(layout.buttons[size_t(barrier)].state, s.barrierState);
        EXPECT_EQ(barrierBit(), s.barrierState);
    }
    for (const BusWrite &w : bus.writes) {
        EXPECT_EQ(w.originTag, 2);
        EXPECT_EQ(w.address, 90);
    }
    EXPECT_EQ(desk.net.back(), (NetMessage { 'T', 2, 0, barrier, 0 }));
}

TEST_F(CrossingAutomationTest, ABarrierClosedAheadOfATrainStaysClosedUntilTheTrainHasPassed)
{
    struct Closer {
        const char *who;
        std::function<void()> close;
    };
    const Closer closers[] = {
        { "timetable", [&] { outputs.buttons.SwitchButtonOutput(barrier, 1, 2, 1); } },
        { "click", [&] { outputs.buttons.TogglePushButton(barrier); } },
        { "network", [&] { outputs.buttons.SwitchButtonOutput(barrier, 1, 0, 0); } },
    };
    for (const Closer &c : closers) {
        SCOPED_TRACE(c.who);
        layout.crossings[3].closeCounter = 5;
        c.close();
        for (int i = 0; i < 3; ++i)
            cycle(); // nothing occupied yet: the barrier waits for the train
        EXPECT_EQ(layout.buttons[size_t(barrier)].state, 1);
        EXPECT_EQ(barrierBit(), 1);
        EXPECT_EQ(layout.crossings[3].closeCounter, 5);
        bus.image.set(1, 81, 0x40); // the train on block 14
        cycle();
        bus.image.set(1, 81, 0x00);
        bus.image.set(1, 80, 0x02); // on block 12
        cycle();
        EXPECT_EQ(layout.buttons[size_t(barrier)].state, 1);
        bus.image.set(1, 80, 0x00); // passed: every section free
        cycle();
        EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
        EXPECT_EQ(barrierBit(), 0);
        EXPECT_EQ(layout.crossings[3].closeCounter, 0);
        const size_t writes = bus.writes.size();
        cycle(); // nothing further to do
        EXPECT_EQ(bus.writes.size(), writes);
    }
}

TEST_F(CrossingAutomationTest, ABarrierClosedAheadIsOpenedEarlyOnlyByWhoeverClosedIt)
{
    outputs.buttons.TogglePushButton(barrier); // closed by hand
    cycle();
    outputs.buttons.TogglePushButton(barrier); // and opened by hand
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
    EXPECT_EQ(layout.crossings[3].closeCounter, 0);
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);

    // A train closes and, once gone, opens it; a barrier closed after that waits again.
    bus.image.set(1, 80, 0x02);
    cycle();
    bus.image.set(1, 80, 0x00);
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
    outputs.buttons.SwitchButtonOutput(barrier, 1, 2, 1);
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 1);

    // Opened by the bus (another controller) and closed again ahead of the next train.
    layout.buttons[size_t(barrier)].state = 0;
    bus.image.set(1, 80, 0x02);
    cycle(); // closed for the train
    bus.image.set(1, 80, 0x00);
    layout.buttons[size_t(barrier)].state = 0; // opened on the bus while the train was there
    cycle();
    outputs.buttons.SwitchButtonOutput(barrier, 1, 2, 1);
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 1);
}

TEST_F(CrossingAutomationTest, ABarrierTheAutomationClosedIsStillOpenedWhenTheSectionsAreFree)
{
    bus.image.set(1, 80, 0x02);
    cycle();
    outputs.buttons.SwitchButtonOutput(barrier, 1, 2, 1); // the timetable closes it as well
    cycle();
    bus.image.set(1, 80, 0x00);
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
}

TEST_F(CrossingAutomationTest, RequestedButFreeSectionsLeaveTheBarrierOpen)
{
    kvtest::held(layout.blocks[12].state) = 2; // requested, not occupied: only the detector bit counts
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
    EXPECT_TRUE(bus.writes.empty());
}

TEST_F(CrossingAutomationTest, CrossingsThatAreOffOrWithoutBarsAreOpen)
{
    bus.image.set(1, 80, 0x02);
    layout.crossings[3].enabled = 0;
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
    layout.crossings[3].enabled = 1;
    layout.crossings[3].partCount = 0; // no bars: never occupied
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
    layout.crossings[3].partCount = 2;
    layout.crossings[3].blocks = { 900, -3, 12, 0, 0, 0 }; // numbers outside the table are skipped
    cycle();
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 1);
}

TEST_F(CrossingAutomationTest, LastBarrierNumberHasNoCrossingToReset)
{
    addButton(diagram::LastBarrierButton, 0, 0, 0).state = 1;
    outputs.buttons.SwitchButtonOutput(diagram::LastBarrierButton, 2, 2, 1);
    EXPECT_EQ(layout.buttons[diagram::LastBarrierButton].state, 0);
}

} // namespace
