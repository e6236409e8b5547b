// The SX bus modules answering the register protocol on addresses 0..3.
#include "simulator/Simulator.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace simulator;

namespace {

// The hook passes desk writes from the layout on to the modules, as the tests have no Simulator to
// do so. It captures this, so a rig must stay where it was built: a copied or moved one would
// still call into the old object. modules is built from layout, which therefore has to be declared
// first.
struct ModulesRig {
    Layout layout;
    BusModules modules{layout};
    int64_t now = 1000;
    ModulesRig()
    {
        layout.setDeskWriteHook([this](int bus, int address, uint8_t value, int64_t at) {
            modules.deskWrite(bus, address, value, at);
        });
    }
    void write(int address, int value) { layout.deskWrite(0, address, uint8_t(value), now); }
    // Time moves before advance runs, so work due exactly at the new moment is seen as due. Later
    // writes carry the new time too.
    void pass(int ms)
    {
        now += ms;
        modules.advance(now);
    }
    std::array<int, 3> answer() const { return {layout.value(0, 1), layout.value(0, 2), layout.value(0, 3)}; }
};

} // namespace

TEST(BusModules, ControlLinesSwitchTheProgrammingModeAndRefuseBadKinds)
{
    ModulesRig rig;
    // A line that is no module command gives nullopt, which is different from a refusal: refusals
    // are texts starting with "error".
    EXPECT_EQ(rig.modules.control("write 0 1 2"), std::nullopt);
    EXPECT_EQ(rig.modules.control("module 2"), "ok");
    EXPECT_EQ(rig.layout.value(0, BusModules::kModeAddress) & 0x20, 0x20);
    EXPECT_EQ(rig.modules.control("module"), "module 2 bus 0");
    EXPECT_EQ(rig.modules.control("module 9").value().rfind("error", 0), 0u);
    EXPECT_EQ(rig.modules.control("module x").value().rfind("error", 0), 0u);
    EXPECT_EQ(rig.modules.control("module off"), "ok");
    EXPECT_EQ(rig.layout.value(0, BusModules::kModeAddress) & 0x20, 0);
}

TEST(BusModules, RegistersAreAnsweredKeptAndReadOnlyBytesStay)
{
    ModulesRig rig;
    rig.modules.control("module 1");
    rig.write(0, 1);
    EXPECT_EQ(rig.answer(), (std::array<int, 3>{16, 17, 0}));
    // Data bytes go to the register last selected through address 0, here register 1, so the order
    // of these writes matters.
    rig.write(1, 40);
    rig.write(2, 41);
    rig.write(0, 12);
    rig.write(1, 0);   // the version cannot be written: the module shows it again
    EXPECT_EQ(rig.answer()[0], 31);
    // Selecting register 1 again fetches its stored bytes, which proves that 40 and 41 survived
    // the visit to register 12.
    rig.write(0, 1);
    EXPECT_EQ(rig.answer(), (std::array<int, 3>{40, 41, 0}));
    // An unknown register leaves the last answer.
    rig.write(0, 99);
    EXPECT_EQ(rig.answer(), (std::array<int, 3>{40, 41, 0}));
    // Without the programming mode nothing answers.
    rig.modules.control("module off");
    rig.write(0, 12);
    EXPECT_EQ(rig.answer()[0], 40);
}

TEST(BusModules, PairedChannelModuleReportsVersionAndPairKinds)
{
    ModulesRig rig;
    rig.modules.control("module 0 paired");
    rig.write(0, 27);
    EXPECT_GE(rig.answer()[0], 32);
    rig.write(0, 3);
    rig.write(1, 12);
    rig.write(2, 2);
    rig.write(0, 3);
    EXPECT_EQ(rig.answer(), (std::array<int, 3>{12, 2, 57}));
}

TEST(BusModules, TurntableTurnsStepsAndAnswersThePositionQuery)
{
    ModulesRig rig;
    // The written value is 5 + 192 = 197. It stays on the bus until the turn ends and then becomes
    // 64 + 5 = 69, so the bit worth 128 goes off on arrival. Stopping 1 ms early pins the exact
    // moment.
    rig.write(90, 5 | 192);
    rig.pass(BusModules::kTurnMs - 1);
    EXPECT_EQ(rig.layout.value(0, 90), 197);
    rig.pass(1);
    EXPECT_EQ(rig.layout.value(0, 90), 64 | 5);
    // The query value 240 is replaced by the position, 69, once the answer time has passed.
    rig.write(90, 240);
    rig.pass(BusModules::kAnswerMs);
    EXPECT_EQ(rig.layout.value(0, 90), 64 | 5);
    // The step command under register 3: echoed, then cleared when done.
    rig.modules.control("module 2");
    rig.write(0, 3);
    rig.write(2, 128);
    EXPECT_EQ(rig.layout.value(0, 2), 128);
    rig.pass(300);
    EXPECT_EQ(rig.layout.value(0, 2), 0);
    EXPECT_EQ(rig.modules.registerBytes(2, 3)[1], 1);   // the command is not kept as a setting
}

TEST(BusModules, BitPatternModuleConfirmsOnItsAddress)
{
    ModulesRig rig;
    rig.modules.control("module 8");
    rig.write(BusModules::kPatternAddress, 5);
    rig.pass(BusModules::kAnswerMs);
    EXPECT_EQ(rig.layout.value(0, BusModules::kPatternAddress), 255);
}
