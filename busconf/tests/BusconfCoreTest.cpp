// The program's core: address fields, manual writes, the power click, applying the ports.

#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include "common/AtomicFile.h"
#include "common/SettingsModel.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace busconf;
using namespace busconf::test;

namespace {

// A core in a temporary data folder whose COM ports are fake peers.
struct CoreRig {
    platform::FakeClock clock{100000};
    // The port factory hands this map to every fake port. A COM port is present for the core once
    // peer() has entered its name here.
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    std::filesystem::path folder;
    // Declared last, since the factory inside it refers to the map above through the rig.
    std::unique_ptr<BusconfCore> core;

    CoreRig()
    {
        folder = kvtest::makeTempFolder("busconf_core");
        core = std::make_unique<BusconfCore>(clock, folder.string(),
                                             [this] { return std::make_unique<FakeSerialPort>(peers); },
                                             common::ScreenRect{0, 0, 1400, 1000});
        // These names must match the keys that peer() builds, or the core and the test would talk
        // about different ports.
        for (int n = 1; n <= common::kComPortCount; ++n)
            core->generalPrefs().comPort(n)->device = "/fake/com" + std::to_string(n);
    }
    ~CoreRig()
    {
        // The core goes first, while its data folder and the peers still exist.
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    FakePeer &peer(int com)
    {
        // Indexing the map adds an empty entry for a new name, which is filled at once, so
        // repeated calls return the same peer with its counters.
        auto &p = peers["/fake/com" + std::to_string(com)];
        if (!p)
            p = std::make_shared<FakePeer>();
        return *p;
    }
    // Line 0 on COM 1, an interface of kind 1.
    void lineZeroOnCom1()
    {
        core->generalPrefs().busLineMap[0] = common::BusLineMapEntry{1, 1, 0};
        core->generalPrefs().comPort(1)->interfaceRow = int8_t(kRowStandard);
        // Called for its side effect: it creates the peer, so that the port can be opened.
        peer(1);
    }
    // Runs one worker cycle on the test's own thread. Tests that use it do not start the link, so
    // no other cycle comes between a change and its check.
    void cycle()
    {
        core->worker().runCycle();
    }
};

} // namespace

TEST(BusconfCore, AddressFieldCheck)
{
    struct Case {
        const char *text;
        bool accepted;
    };
    // Numbers from 0 to 111 pass and those outside are refused. Text without a number, such as an
    // empty field or "abc", passes as well, and a leading blank does no harm.
    for (const Case c : {Case{"112", false}, Case{"-1", false}, Case{"111", true}, Case{"0", true}, Case{"", true},
                         Case{"abc", true}, Case{"500", false}, Case{" 17", true}}) {
        EXPECT_EQ(sxAddressFieldAccepted(c.text), c.accepted) << '"' << c.text << '"';
    }
}

TEST(BusconfCore, PowerClickQueuesOneWriteOnlyWhilePowerIsOn)
{
    CoreRig rig;
    rig.cycle();
    EXPECT_FALSE(rig.core->switchTrackPowerOff());
    EXPECT_TRUE(rig.core->writes().empty());
    buslink::BusLinkTestAccess::image(rig.core->link().link()).set(0, 127, 0x80);
    // The click goes by the power state the worker last saw, so the changed byte needs a cycle
    // before it counts.
    rig.cycle();
    EXPECT_TRUE(rig.core->switchTrackPowerOff());
    ModuleWriteRequest r;
    ASSERT_TRUE(rig.core->writes().takeOldest(r));
    // Switching off is a write of 0 to address 127, the address whose bit 7 reports the power.
    EXPECT_EQ(r, (ModuleWriteRequest{ModuleWriteAddress, 127, 0}));
    EXPECT_TRUE(rig.core->writes().empty());
}

TEST(BusconfCore, ManualRowWrites)
{
    CoreRig rig;
    ASSERT_TRUE(rig.core->link().setCurrentLine(1));
    rig.cycle();
    // Empties the queue, oldest request first, until takeOldest finds nothing. Each check
    // therefore sees only the writes made since the one before.
    auto take = [&rig] {
        std::vector<ModuleWriteRequest> out;
        ModuleWriteRequest r;
        while (rig.core->writes().takeOldest(r))
            out.push_back(r);
        return out;
    };
    // "Ein" and "Aus": one write each, whatever the bits show.
    EXPECT_EQ(rig.core->writeManualRow(true, 30, 255), ManualWrite::Queued);
    EXPECT_EQ(rig.core->writeManualRow(true, 30, 0), ManualWrite::Queued);
    EXPECT_EQ(take(), (std::vector<ModuleWriteRequest>{{2, 30, 255}, {2, 30, 0}}));
    // Bit "1" pressed on a byte 0 writes 1; released again it writes 0, from the image each time.
    EXPECT_EQ(rig.core->manualBitValue(30, 0, true), 1);
    buslink::BusLinkTestAccess::image(rig.core->link().link()).set(1, 30, 1);
    // manualBitValue only computes a byte and changes nothing. Bit 0 released turns the image's 1
    // into 0, yet the next call still starts from 1 and gives 0x80 + 0x01 = 0x81.
    EXPECT_EQ(rig.core->manualBitValue(30, 0, false), 0);
    EXPECT_EQ(rig.core->manualBitValue(30, 7, true), 0x81);
    // A row that does not follow, or holds no address, writes nothing.
    EXPECT_EQ(rig.core->writeManualRow(false, 30, 255), ManualWrite::NotFollowing);
    EXPECT_EQ(rig.core->writeManualRow(true, -1, 255), ManualWrite::NoAddress);
    EXPECT_TRUE(take().empty());
    // In programming mode every write is refused.
    buslink::BusLinkTestAccess::image(rig.core->link().link()).set(1, 106, 0x20);
    // Without this cycle the worker would not have seen bit 5 of address 106, and the write would
    // still be queued.
    rig.cycle();
    EXPECT_EQ(rig.core->writeManualRow(true, 30, 255), ManualWrite::ProgrammingMode);
    EXPECT_TRUE(take().empty());
}

TEST(BusconfCore, ApplyRewritesTheGeneralFileAndRestartsTheLinkOnce)
{
    CoreRig rig;
    rig.lineZeroOnCom1();
    rig.core->startLink();
    EXPECT_EQ(rig.peer(1).opens, 1);
    const auto path = (rig.folder / "QX_PREF_Alle_V3.pref").string();
    EXPECT_FALSE(std::filesystem::exists(path));

    // The settings are changed while the link runs; COM 1 stays at one open until they are
    // applied.
    rig.core->generalPrefs().busLineMap[2] = common::BusLineMapEntry{2, 1, 0};
    rig.core->generalPrefs().comPort(2)->interfaceRow = int8_t(kRowStandard);
    rig.peer(2);
    ASSERT_TRUE(rig.core->applyPortSettings().ok);
    EXPECT_TRUE(rig.core->worker().running());
    // The second open of COM 1 shows a single restart, and COM 2 is opened for the first time by
    // it.
    EXPECT_EQ(rig.peer(1).opens, 2);
    EXPECT_EQ(rig.peer(2).opens, 1);
    const auto written = common::readFileBytes(path);
    ASSERT_TRUE(written.ok);
    EXPECT_NE(written.bytes.find("Bus2Com = 2"), std::string::npos);
    // The worker runs as a thread after startLink, so it is stopped before the rig is taken down.
    rig.core->stopLink();
}

TEST(BusconfCore, SwitchBusLine)
{
    CoreRig rig;
    rig.lineZeroOnCom1();
    rig.core->startLink();
    EXPECT_FALSE(rig.core->switchBusLine(0));   // the current line: no port is closed
    EXPECT_FALSE(rig.core->switchBusLine(9));
    EXPECT_EQ(rig.peer(1).opens, 1);
    EXPECT_TRUE(rig.core->switchBusLine(3));
    EXPECT_EQ(rig.core->currentLine(), 3);
    EXPECT_EQ(rig.core->prefs().busLine, 3);
    // A real change of line restarts the link, hence the second open, and the new line is also
    // kept in the preferences.
    EXPECT_EQ(rig.peer(1).opens, 2);
    EXPECT_TRUE(rig.core->worker().running());
    rig.core->stopLink();
}

TEST(BusconfCore, PresentPortsAreListed)
{
    CoreRig rig;
    rig.peer(2);
    rig.peer(5);
    const auto present = rig.core->probePorts();
    EXPECT_EQ(common::presentPortsText(present), "Com 2, Com 5");
    // A second rig has its own peer map, still empty, so its list of ports gives an empty text.
    CoreRig none;
    EXPECT_EQ(common::presentPortsText(none.core->probePorts()), "");
}

TEST(BusconfCore, PreferencesAtStart)
{
    CoreRig rig;
    // Window entry 16 of the general preferences supplies the manual window's place as long as
    // busconf has no file of its own.
    rig.core->generalPrefs().windows.entry(16)->x = 333;
    // Without busconf's file the manual window keeps the general file's place.
    rig.core->loadPreferences();
    EXPECT_EQ(rig.core->prefs().language, 1);
    EXPECT_EQ(rig.core->prefs().stellerX, 333);
    {
        // The inner block closes the stream, so the bytes are in the file before it is loaded.
        std::ofstream f(rig.folder / "QX_PREF_busconf_V3.pref", std::ios::binary);
        f << "[Sprache]\r\nSprache = 2\r\n[Bus]\r\nBus = 4\r\n";
    }
    rig.core->loadPreferences();
    EXPECT_EQ(rig.core->prefs().language, 2);
    EXPECT_EQ(rig.core->currentLine(), 4);
    // The file exists but has no Steller group, so x becomes the default 200 and not the general
    // file's 333.
    EXPECT_EQ(rig.core->prefs().stellerX, 200);
}
