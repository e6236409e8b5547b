/*
 * Exercises the station's firmware update paths: its own boot loader, and the relay that passes
 * pages on to a device. BootFixture enters the programming mode by control line, whereas the relay
 * tests open the relay with a message and follow its state in the upper bits of address 110. Both
 * paths depend on order, as a page is taken only after an accepted address or an opened relay.
 */
#include "SimFixture.h"

using namespace simulator;
using namespace simulator::testing;

namespace
{

Bytes page(uint8_t fill)
{
    return Bytes(size_t(kFirmwarePage), fill);
}

struct BootFixture : SimFixture {
    BootFixture()
        : SimFixture(5, kSmallFrame)
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is only recorded.
        EXPECT_EQ(sim->control("bootloader"), "ok");
    }
    BootLoader &loader() { return sim->station()->bootLoader(); }
};

} // namespace

TEST(BootLoader, PageAddressThenDataWritesThePage)
{
    BootFixture f;
    EXPECT_EQ(f.send({ 'U', 0x10, 0x00 }), bytes({ 'u' }));
    EXPECT_EQ(f.send(page(0xA5)), bytes({ 'f' }));
    // The address is sent high byte first, 0x10 0x00 being 0x1000. A page is 128 bytes and ends at
    // 0x107F; the bytes on either side must keep 0xFF.
    EXPECT_EQ(f.loader().memory()[0x1000], 0xA5);
    EXPECT_EQ(f.loader().memory()[0x107F], 0xA5);
    EXPECT_EQ(f.loader().memory()[0x1080], 0xFF);
    EXPECT_EQ(f.loader().memory()[0x0FFF], 0xFF);
}

TEST(BootLoader, RefusesItsOwnAreaAndUnalignedPages)
{
    BootFixture f;
    EXPECT_EQ(f.send({ 'U', 0x70, 0x00 }), bytes({ 'e' }));
    // 0x1040 is not a multiple of the page size 0x80.
    EXPECT_EQ(f.send({ 'U', 0x10, 0x40 }), bytes({ 'e' }));
    // Data without an accepted page address is not taken.
    EXPECT_TRUE(f.send(page(0x11)).empty());
    EXPECT_EQ(f.loader().pagesWritten(), 0);
}

TEST(BootLoader, VersionAndResetLeaveForNormalOperation)
{
    BootFixture f;
    Bytes v = f.send({ 'V' });
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0], 'v');
    EXPECT_EQ(v[8], kFirmwareMajor);
    EXPECT_EQ(v[7], kFirmwareMinor);
    // No frames while in the programming mode.
    EXPECT_TRUE(f.send({ 0x78, 0xC3 }).empty());
    EXPECT_EQ(f.send({ 'R' }), bytes({ 'r' }));
    EXPECT_EQ(int(f.send({ 0x78, 0xC3 }).size()), kSmallFrame);
}

TEST(BootLoader, CutAddressIsDroppedAfterAPause)
{
    BootFixture f;
    EXPECT_TRUE(f.send({ 'U', 0x10 }).empty());
    // Without the pause, the next 'U' would be taken as the missing low address byte.
    f.wait(kResyncGapMs + 1);
    EXPECT_EQ(f.send({ 'U', 0x00, 0x80 }), bytes({ 'u' }));
}

TEST(StationProbe, PresenceProbeIsAnsweredWithAFrame)
{
    SimFixture f(5, kSmallFrame);
    EXPECT_EQ(int(f.send({ 0x78, 0x83 }).size()), kSmallFrame);
}

TEST(StationRead, StatusReadCarriesThePowerInBit7)
{
    SimFixture f(5, kSmallFrame);
    // An address without the top bit reads; 0xFF below has it and so writes 0 to address 127.
    EXPECT_EQ(f.send({ 0x00, 109, 0x00 }), bytes({ 0x00 }));
    f.sim->control("power on");
    EXPECT_EQ(f.send({ 0x00, 109, 0x00 }), bytes({ 0x80 }));
    EXPECT_EQ(f.send({ 0x00, 0xFF, 0x00 }), bytes({ 0x00 })) << "power off is a bus write";
    EXPECT_FALSE(f.layout().power());
}

TEST(DeviceRelayTest, RelayPassesPagesWithTwoAnswers)
{
    SimFixture f(5, kSmallFrame);
    EXPECT_EQ(f.send({ 0x00, 110, 0x00 }), bytes({ 11 })) << "system format outside the relay";
    EXPECT_EQ(f.send({ 0x7D, 0x83, 0x0A, 0x00 }), bytes({ 0x00 }));
    // The relay state is laid over the system format: 0xE0 | 11 reads as 0xEB.
    EXPECT_EQ(f.send({ 0x00, 110, 0x00 }), bytes({ 0xE0 | 11 }));
    for (int p = 0; p < 3; ++p) {
        // Pages carry no address and are stored one after another: fill 1 from 0, 2 from 128, 3
        // from 256, leaving 384 untouched.
        Bytes cmd = concat({ bytes({ 0x7E }), page(uint8_t(p + 1)) });
        EXPECT_EQ(f.send(cmd), bytes({ 0x00 }));
        EXPECT_TRUE(f.wait(1).empty()) << "the second answer comes when the page is written";
        EXPECT_EQ(f.wait(45), bytes({ 0x80 }));
    }
    EXPECT_EQ(f.send({ 0x7D, 0x00, 0x00, 0x00 }), bytes({ 0x00 }));
    const auto &mem = f.sim->station()->relay().memory(RelayTarget::Tobrin);
    EXPECT_EQ(mem[0], 1);
    EXPECT_EQ(mem[128 + 127], 2);
    EXPECT_EQ(mem[256], 3);
    EXPECT_EQ(mem[384], 0);
    EXPECT_EQ(f.send({ 0x00, 110, 0x00 }), bytes({ 11 }));
}

TEST(DeviceRelayTest, DeviceOutOfUpdateModeAndUnknownTargets)
{
    SimFixture f(5, kSmallFrame);
    EXPECT_EQ(f.send({ 0x7D, 0x12, 0x00, 0x00 }), bytes({ kRefused }));
    EXPECT_EQ(f.sim->control("device off"), "ok");
    EXPECT_EQ(f.send({ 0x7D, 0x61, 0x14, 0x00 }), bytes({ 0x00 }));
    // Opening still succeeds, but bit 5 is missing compared with 0xE0, and the page is then
    // refused.
    EXPECT_EQ(f.send({ 0x00, 110, 0x00 }), bytes({ 0xC0 | 11 }));
    EXPECT_EQ(f.send(concat({ bytes({ 0x7E }), page(9) })), bytes({ kRefused }));
}

TEST(DeviceRelayTest, OtherKindsRefuseTheStationControls)
{
    SimFixture f(1);
    // rfind() with position 0 tests for a prefix only.
    EXPECT_EQ(f.sim->control("bootloader").rfind("error:", 0), 0u);
}
