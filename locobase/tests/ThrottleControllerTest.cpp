#include "FakeThrottleBus.h"

#include "locobase/ThrottleController.h"
#include "common/TextLines.h"
#include "common/Val.h"

#include <gtest/gtest.h>

using namespace locobase;
using namespace locobase::test;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

struct ThrottleTest : ::testing::Test {
    platform::FakeClock clock;
    FakeThrottleBus bus;
    ThrottleController throttle{bus, clock};

    // A slot loco registered on slot 5 with the registration already gone out.
    void openOnSlot(int decoderFormat, int address = 3)
    {
        bus.orba = true;
        ASSERT_TRUE(throttle.open(decoderFormat, address).ok);
        ASSERT_TRUE(throttle.slotPath());
        bus.commands.clear();
        bus.slot = 5;
    }
};

TEST_F(ThrottleTest, SxLocoByteCarriesStepDirectionAndLight)
{
    throttle.open(0, 12);
    EXPECT_FALSE(throttle.slotPath());
    throttle.speed = 12;
    throttle.reverse = true;
    throttle.light = true;
    throttle.send(ThrottleController::SourceSpeed);
    ASSERT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{12, 108}}));
    throttle.send(ThrottleController::SourceSpeed);   // the bus holds that byte already
    EXPECT_EQ(bus.writes.size(), 1u);
    throttle.horn = true;
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_EQ(bus.writes.back().value, 236);
}

TEST_F(ThrottleTest, SxAddressesBeyondTheObjectsAreNotDriven)
{
    throttle.open(0, 111);
    throttle.speed = 3;
    throttle.send(ThrottleController::SourceSpeed);
    throttle.sendFunctions();
    EXPECT_TRUE(bus.writes.empty());
    EXPECT_FALSE(throttle.sxView());
}

TEST_F(ThrottleTest, ALocoAtAnAddressItsFormatDoesNotTakeIsNeverLoggedOn)
{
    bus.orba = true;
    for (int format : {1, 3, 5, 7}) {
        EXPECT_FALSE(throttle.open(format, 0).ok) << format;
        throttle.speed = 5;
        throttle.send(ThrottleController::SourceSpeed);
        throttle.close();
    }
    EXPECT_FALSE(throttle.open(3, 128).ok);
    throttle.close();
    EXPECT_TRUE(bus.commands.empty()) << "nothing goes to the station, broadcast address 0 least of all";
}

TEST_F(ThrottleTest, SlotSpeedIsOneHigherExceptForSx2)
{
    struct Case {
        int format, position, sent;
    } cases[] = {{3, 5, 6}, {3, 0, 0}, {1, 5, 5}, {6, 126, 127}};
    for (const auto &c : cases) {
        openOnSlot(c.format);
        throttle.speed = c.position;
        throttle.send(ThrottleController::SourceSpeed);
        EXPECT_EQ(bus.codes(), (Pairs{{3, c.sent}})) << c.format << "/" << c.position;
        throttle.close();
    }
}

TEST_F(ThrottleTest, TheStationsSpeedIsShownOneLower)
{
    openOnSlot(3);
    bus.tables.current[48 + 5] = 6 | 0x80;
    bus.tables.current[32 + 5] = 2;
    const auto v = throttle.slotView(bus.tables, 5);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->speed, 5);
    EXPECT_TRUE(v->reverse);
    EXPECT_TRUE(v->light);
    EXPECT_FALSE(throttle.slotView(bus.tables, 16));   // a 322-byte frame carries slots 0..15
}

TEST_F(ThrottleTest, ANewerSpeedReplacesTheOneWaiting)
{
    openOnSlot(3);
    throttle.speed = 4;
    throttle.send(ThrottleController::SourceSpeed);
    throttle.send(ThrottleController::SourceForward);
    throttle.speed = 9;
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_EQ(bus.codes(), (Pairs{{4, 0}, {3, 10}}));
}

TEST_F(ThrottleTest, AMovingMotorolaLocoStopsBeforeItTurns)
{
    openOnSlot(7);
    bus.commands.clear();
    throttle.speed = 6;
    throttle.send(ThrottleController::SourceSpeed);
    bus.commands.clear();
    throttle.send(ThrottleController::SourceReverse);
    EXPECT_EQ(bus.codes(), (Pairs{{3, 0}}));
    EXPECT_TRUE(throttle.directionPending());
    clock.advance(99);
    EXPECT_FALSE(throttle.sendDueDirection());
    clock.advance(1);
    EXPECT_TRUE(throttle.sendDueDirection());
    EXPECT_EQ(bus.codes(), (Pairs{{3, 0}, {4, 128}}));
    EXPECT_FALSE(throttle.directionPending());
}

TEST_F(ThrottleTest, AStandingMotorolaLocoTurnsAtOnce)
{
    openOnSlot(8);
    throttle.send(ThrottleController::SourceReverse);
    EXPECT_EQ(bus.codes(), (Pairs{{4, 128}}));
}

TEST_F(ThrottleTest, FourteenStepLocosGetTheirStepModeFirst)
{
    openOnSlot(2);
    bus.tables.current[32 + 5] = 2;   // the slot's light is on
    throttle.speed = 3;
    throttle.send(ThrottleController::SourceSpeed);
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_EQ(bus.codes(), (Pairs{{5, 3}, {3, 4}}));

    throttle.close();
    openOnSlot(9);
    throttle.light = true;
    throttle.send(ThrottleController::SourceLight);   // the light alone: only the step mode
    EXPECT_EQ(bus.codes(), (Pairs{{5, 3}}));
    throttle.light = false;
    throttle.send(ThrottleController::SourceLight);
    EXPECT_EQ(bus.codes(), (Pairs{{5, 3}, {5, 1}}));
}

TEST_F(ThrottleTest, LightOfOtherFormats)
{
    openOnSlot(5);
    throttle.light = true;
    throttle.send(ThrottleController::SourceLight);
    EXPECT_EQ(bus.codes(), (Pairs{{5, 2}}));
}

TEST_F(ThrottleTest, FunctionKeysOnlyWhileShown)
{
    openOnSlot(3);
    throttle.send(ThrottleController::SourceKey1 + 2);
    EXPECT_TRUE(bus.commands.empty());
    throttle.keysShown = true;
    throttle.send(ThrottleController::SourceKey1 + 2);
    EXPECT_EQ(bus.codes(), (Pairs{{6, 4}}));
    EXPECT_EQ(throttle.keys1, 4);
    throttle.keys2 = 0x81;
    throttle.sendFunctions();
    EXPECT_EQ(bus.codes(), (Pairs{{6, 4}, {6, 4}, {7, 0x81}}));
}

TEST_F(ThrottleTest, WithoutASlotNothingIsQueued)
{
    openOnSlot(3);
    bus.slot = kNoSlot;
    throttle.speed = 5;
    throttle.send(ThrottleController::SourceSpeed);
    throttle.send(ThrottleController::SourceLight);
    throttle.sendFunctions();
    bus.slot = 16;   // beyond the 16 slots of the frame
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_TRUE(bus.commands.empty());
}

TEST_F(ThrottleTest, OpeningRegistersAndClosingReleases)
{
    bus.orba = true;
    const Registration r = throttle.open(3, 3);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(bus.commands.size(), 1u);
    const auto &e = bus.commands.front();
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.addressHigh, 0);
    EXPECT_EQ(e.addressLow, 12);
    EXPECT_EQ(e.slotFormat, 1);
    EXPECT_EQ(e.decoderFormat, 3);
    bus.commands.clear();
    throttle.close();   // never answered: nothing to release
    EXPECT_TRUE(bus.commands.empty());

    throttle.open(3, 3);
    bus.commands.clear();
    bus.slot = 7;
    throttle.close();
    ASSERT_EQ(bus.commands.size(), 1u);
    EXPECT_EQ(bus.commands.front().code, 2);
    EXPECT_EQ(bus.commands.front().slot, 7);
    EXPECT_EQ(bus.slot, kNoSlot);
}

TEST_F(ThrottleTest, SxFormatsStayOnTheSxPathWithAStation)
{
    bus.orba = true;
    throttle.open(0, 20);
    EXPECT_FALSE(throttle.slotPath());
    EXPECT_TRUE(bus.commands.empty());
    throttle.keys1 = 0x05;
    throttle.sendFunctions();
    EXPECT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{21, 5}}));
    throttle.switchPower(true);
    EXPECT_EQ(bus.writes.back(), (FakeThrottleBus::Write{127, 128}));
}

TEST_F(ThrottleTest, KeysPerFormat)
{
    const int expected[] = {8, 16, 16, 16, 16, 16, 16, 0, 4, 16, 0};
    for (int f = 0; f <= 10; ++f) {
        throttle.open(f, 3);
        EXPECT_EQ(throttle.functionKeyCount(), expected[f]) << f;
    }
}

} // namespace

// A PC interface writes SX1 loco bytes only: a loco of another format there would move the SX1
// loco of the same number. Its throttle sends nothing, whichever control is used, and so does
// an SX throttle once the form shows such a loco; an SX1 loco is driven as before.
TEST_F(ThrottleTest, OnAPcInterfaceOnlyAnSx1LocoIsDriven)
{
    for (int format : {1, 3, 5, 7, 8, 10}) {
        bus.writes.clear();
        throttle.open(format, 100);
        EXPECT_FALSE(throttle.slotPath()) << format;
        throttle.speed = 5;
        throttle.keysShown = true;
        throttle.keys1 = 1;
        for (int source : {int(ThrottleController::SourceSpeed), int(ThrottleController::SourceLight),
                           int(ThrottleController::SourceReverse), int(ThrottleController::SourceKey1)})
            throttle.send(source);
        throttle.sendFunctions();
        EXPECT_TRUE(bus.writes.empty()) << format;
        EXPECT_FALSE(throttle.sxView()) << format;
        throttle.close();
    }
    throttle.open(0, 100);
    throttle.speed = 5;
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{100, 5}}));
    // The form shows a DCC loco now: nothing goes to its number, and the SX1 loco again.
    EXPECT_TRUE(throttle.followForm("30", 3, true, LocoTexts()));
    throttle.speed = 9;
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_FALSE(throttle.followForm("31", 0, true, LocoTexts()));
    throttle.send(ThrottleController::SourceSpeed);
    EXPECT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{100, 5}, {31, 9}}));
}

// The one check of whether a throttle drives, on opening and on every change of the form:
// a form without a usable address, a format the path cannot drive or a link that does not
// answer stops an open SX throttle at once (never SX address 0); the form's SX1 loco is
// driven again as soon as the check passes.
TEST_F(ThrottleTest, AnOpenSxThrottleDrivesTheFormsLocoOnlyWhileTheCheckPasses)
{
    struct Case {
        const char *address;
        int format;
        bool station;
        bool answering;
        bool drives;
    };
    const Case cases[] = {
        {"", 0, false, true, false},     {"  ", 0, true, true, false},   {"0", 0, false, true, true},
        {"110", 0, false, true, true},   {"111", 0, true, true, false},  {"112", 0, false, true, false},
        {"999", 0, true, true, false},   {"1x", 0, false, true, false},  {"12", 3, true, true, false},
        {"12", 3, false, true, false},   {"12", 0, false, false, false}, {" 12 ", 0, true, true, true},
        // The command station's registers 104..111; a PC interface's bus has none.
        {"104", 0, true, true, false},   {"106", 0, true, true, false},  {"110", 0, true, true, false},
        {"0106", 0, true, true, false},  {"106", 0, false, true, true},  {"102", 0, true, true, true},
    };
    for (const Case &c : cases) {
        const std::string what = std::string("'") + c.address + "' / " + std::to_string(c.format) +
                                 (c.station ? " station" : " interface") + (c.answering ? "" : " silent");
        bus.orba = c.station;
        bus.writes.clear();
        bus.values = {};
        ASSERT_FALSE(throttle.followForm("7", 0, true, LocoTexts())) << what;   // closed: the opening's check
        throttle.open(0, 7);
        ASSERT_FALSE(throttle.slotPath()) << what;
        const auto refused = throttle.followForm(c.address, c.format, c.answering, LocoTexts());
        EXPECT_EQ(!refused, c.drives) << what;
        EXPECT_EQ(throttle.drivesLoco(), c.drives) << what;
        throttle.speed = 10;
        throttle.light = true;
        throttle.keysShown = true;
        throttle.keys1 = 3;
        throttle.send(ThrottleController::SourceSpeed);
        throttle.send(ThrottleController::SourceLight);
        throttle.sendFunctions();
        if (c.drives) {
            const int a = int(common::Val(common::trim(c.address)));
            EXPECT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{a, 74}, {a + 1, 3}})) << what;
        } else {
            EXPECT_TRUE(bus.writes.empty()) << what;
        }
        // The form shows an SX1 loco again: the throttle drives it.
        EXPECT_FALSE(throttle.followForm("12", 0, true, LocoTexts())) << what;
        throttle.speed = 4;
        throttle.send(ThrottleController::SourceSpeed);
        EXPECT_EQ(bus.writes.back(), (FakeThrottleBus::Write{12, 68})) << what;
        throttle.close();
    }
}

// An SX1 address the SX path cannot drive is refused naming the path's highest address, on
// opening and on the open throttle alike.
TEST_F(ThrottleTest, SxAddressesAbove110AreRefusedNamingTheHighest)
{
    for (const char *address : {"111", "112", "999", "0000112", "99999999999"})
        for (const ThrottleState state : {ThrottleState::Closed, ThrottleState::SxPath}) {
            const auto refused = throttleDriveProblem(address, 0, true, true, state, LocoTexts());
            ASSERT_TRUE(refused) << address;
            EXPECT_EQ(refused->field, FormField::Address) << address;
            EXPECT_EQ(refused->message, "110") << address;
        }
    EXPECT_FALSE(throttleDriveProblem("0110", 0, false, true, ThrottleState::SxPath, LocoTexts()));
}

// The command station's registers 104..111 are never a loco byte: refused on opening and on
// the open throttle, naming the address, whatever control is used; nothing is written there.
// Loco 103 drives, but its functions byte would be register 104 and is not written.
TEST_F(ThrottleTest, TheStationsRegistersAreNeverDrivenAsALoco)
{
    LocoTexts texts;
    texts.ui[size_t(kStationAddressText)] = "station %1";
    bus.orba = true;
    for (int a = 104; a <= 110; ++a) {
        for (const ThrottleState state : {ThrottleState::Closed, ThrottleState::SxPath}) {
            const auto refused = throttleDriveProblem(std::to_string(a), 0, true, true, state, texts);
            ASSERT_TRUE(refused) << a;
            EXPECT_EQ(refused->field, FormField::Address) << a;
            EXPECT_EQ(refused->message, "station " + std::to_string(a)) << a;
        }
        // Opened there all the same (a caller that skipped the check): no control writes.
        throttle.open(0, a);
        throttle.speed = 0;
        throttle.light = true;
        throttle.keysShown = true;
        throttle.keys1 = 1;
        throttle.send(ThrottleController::SourceLight);
        throttle.send(ThrottleController::SourceSpeed);
        throttle.sendFunctions();
        EXPECT_TRUE(bus.writes.empty()) << a;
        throttle.close();
    }
    ASSERT_FALSE(throttleDriveProblem("103", 0, true, true, ThrottleState::Closed, texts));
    throttle.open(0, 103);
    throttle.light = false;
    throttle.speed = 7;
    throttle.send(ThrottleController::SourceSpeed);
    throttle.keysShown = true;
    throttle.keys1 = 5;
    throttle.sendFunctions();
    EXPECT_EQ(bus.writes, (std::vector<FakeThrottleBus::Write>{{103, 7}}));
    // The power switch keeps its own write of 127.
    throttle.switchPower(true);
    EXPECT_EQ(bus.writes.back(), (FakeThrottleBus::Write{127, 128}));
}

// A throttle on a slot drives its registered loco whatever the form shows: it names the form's
// loco only while that is the registered one; a link that stops answering stops it.
TEST_F(ThrottleTest, ASlotThrottleKeepsItsLocoWhateverTheFormShows)
{
    openOnSlot(3, 37);
    for (const auto &[address, format] : std::vector<std::pair<std::string, int>>{{"12", 0}, {"", 0}, {"37", 1}}) {
        EXPECT_FALSE(throttle.followForm(address, format, true, LocoTexts())) << address;
        EXPECT_FALSE(throttle.drivesFormLoco(address, format)) << address;
        throttle.speed = 5;
        throttle.send(ThrottleController::SourceSpeed);
        ASSERT_FALSE(bus.commands.empty()) << address;
        EXPECT_EQ(bus.commands.back().slot, 5) << address;
        bus.commands.clear();
    }
    EXPECT_FALSE(throttle.followForm(" 37", 3, true, LocoTexts()));
    EXPECT_TRUE(throttle.drivesFormLoco(" 37", 3));
    EXPECT_TRUE(throttle.followForm("37", 3, false, LocoTexts()));
    EXPECT_FALSE(throttle.drivesFormLoco("37", 3));
    throttle.send(ThrottleController::SourceSpeed);
    throttle.sendFunctions();
    EXPECT_TRUE(bus.commands.empty());
}
