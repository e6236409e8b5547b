#include "SwitchingTestFixture.h"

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

TEST_F(CrossingAutomationTest, OpeningResetsTheCloseCounterWhoeverClosedIt)
{
    outputs.buttons.SwitchButtonOutput(barrier, 1, 6, 1); // closed by the operator
    EXPECT_EQ(layout.crossings[3].closeCounter, 5);
    const size_t writes = bus.writes.size();
    cycle(); // nothing occupied: opened again
    EXPECT_EQ(layout.buttons[size_t(barrier)].state, 0);
    EXPECT_EQ(layout.crossings[3].closeCounter, 0);
    EXPECT_EQ(bus.writes.size(), writes + 1);
    cycle(); // nothing further to do
    EXPECT_EQ(bus.writes.size(), writes + 1);
}

TEST_F(CrossingAutomationTest, RequestedButFreeSectionsLeaveTheBarrierOpen)
{
    layout.blocks[12].state = 2; // requested, not occupied: only the detector bit counts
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
