#include "FlasherTestSupport.h"

#include "linkconfig/LatencyTimer.h"
#include "linkconfig/LinkConfig.h"

#include "common/AtomicFile.h"

#include <filesystem>
#include <fstream>

using namespace linkconfig;
using flasher::test::SimOnPty;
using flasher::test::TempFolder;
namespace fs = std::filesystem;

namespace
{

void put(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::string contents(const fs::path &file)
{
    std::ifstream in(file);
    std::string s;
    std::getline(in, s);
    return s;
}

// A sysfs tree as the kernel lays it out for USB-serial adapters.
struct FakeSysfs {
    TempFolder root { "sysfs" };
    fs::path bus() const { return fs::path(root.path()) / "sys/bus/usb-serial"; }

    void driver() { fs::create_directories(bus() / "drivers/ftdi_sio"); }
    // ttyUSBn on a USB device of the given identifiers; returns the tty's folder.
    fs::path adapter(int n, const std::string &vendor, const std::string &product)
    {
        const std::string usb = "1-" + std::to_string(n + 1);
        fs::path device = fs::path(root.path()) / "sys/devices/pci0000:00/usb1" / usb;
        put(device / "idVendor", vendor + "\n");
        put(device / "idProduct", product + "\n");
        fs::path tty = device / (usb + ":1.0") / ("ttyUSB" + std::to_string(n));
        put(tty / "latency_timer", "16\n");
        fs::create_directories(bus() / "devices");
        fs::create_directory_symlink(tty, bus() / "devices" / ("ttyUSB" + std::to_string(n)));
        return tty;
    }
};

struct RecordingSetupHost final : LinkConfigHost {
    std::vector<flasher::Message> messages;
    std::vector<flasher::Message> questions;
    std::vector<bool> answers; // taken in order; Yes when they run out
    std::vector<std::string> steps;
    int searches = 0;
    size_t endAfterSteps = 0;   // the program is asked to end after this many steps (0: never)

    void showMessage(const flasher::Message &m) override { messages.push_back(m); }
    bool askYesNo(const flasher::Message &m) override
    {
        questions.push_back(m);
        if (answers.empty())
            return true;
        bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void searchOpened() override { ++searches; }
    void searchStep(int step, const std::string &text) override { steps.push_back(std::to_string(step) + " " + text); }
    void searchClosed() override { }
    bool ending() const override { return endAfterSteps != 0 && steps.size() >= endAfterSteps; }
};

// A data folder with the general preferences mapping COM 3 to the simulator.
struct SetupRig {
    explicit SetupRig(int frameSize = 322)
        : sim(options(frameSize))
    {
        sysfs.driver();
    }
    static simulator::Options options(int frameSize)
    {
        simulator::Options o;
        o.frameSize = frameSize;
        return o;
    }
    // Every COM port but 3 leads nowhere, so no test ever touches a real adapter.
    void writeGeneral(const std::string &extra = "", const std::string &com3 = "")
    {
        std::string text = "[ComPorts]\r\n";
        for (int n = 1; n <= 8; ++n)
            text += "ComPort0" + std::to_string(n) + "Device = "
                + (n == 3 ? (com3.empty() ? sim.device() : com3) : "/nonexistent/com" + std::to_string(n)) + "\r\n";
        put(fs::path(data.path()) / "QX_PREF_Alle_V3.pref", text + extra);
    }
    LinkConfigSetup setup()
    {
        LinkConfigSetup s;
        s.dataFolder = data.path();
        s.sysRoot = sysfs.root.path();
        s.ports = [] { return std::make_unique<platform::PosixSerialPort>(); };
        return s;
    }
    void run() { runLinkConfigMain(setup(), platform::SystemClock::instance(), host); }
    std::string file(const std::string &name) { return common::readFileBytes(data.file(name)).bytes; }

    SimOnPty sim;
    TempFolder data { "data" };
    FakeSysfs sysfs;
    RecordingSetupHost host;
};

bool hasLine(const std::string &text, const std::string &line)
{
    return text.find("\r\n" + line + "\r\n") != std::string::npos || text.rfind(line + "\r\n", 0) == 0;
}

} // namespace

TEST(LatencyTimer, OnlyTheStationsAdaptersGetTwoMilliseconds)
{
    FakeSysfs sysfs;
    sysfs.driver();
    fs::path other = sysfs.adapter(0, "067b", "2303");
    fs::path a = sysfs.adapter(1, "0403", "6001");
    fs::path b = sysfs.adapter(2, "0403", "6015");
    fs::path c = sysfs.adapter(3, "0403", "6001");
    LatencyResult r = setFtdiLatencyTimer(sysfs.root.path());
    EXPECT_EQ(r.outcome, LatencyOutcome::Set);
    EXPECT_EQ(r.adapters, (std::vector<std::string> { "ttyUSB1", "ttyUSB3" }));
    EXPECT_EQ(contents(a / "latency_timer"), "2");
    EXPECT_EQ(contents(c / "latency_timer"), "2");
    EXPECT_EQ(contents(other / "latency_timer"), "16");
    EXPECT_EQ(contents(b / "latency_timer"), "16");
}

TEST(LatencyTimer, MissingDriverAdapterOrPermission)
{
    FakeSysfs sysfs;
    EXPECT_EQ(setFtdiLatencyTimer(sysfs.root.path()).outcome, LatencyOutcome::NoDriver);
    // A loaded module without any adapter plugged in: the driver is there.
    fs::create_directories(fs::path(sysfs.root.path()) / "sys/module/ftdi_sio");
    EXPECT_EQ(setFtdiLatencyTimer(sysfs.root.path()).outcome, LatencyOutcome::NoAdapter);
    sysfs.driver();
    EXPECT_EQ(setFtdiLatencyTimer(sysfs.root.path()).outcome, LatencyOutcome::NoAdapter);
    fs::path tty = sysfs.adapter(0, "0403", "6001");
    // A timer that cannot be written (a folder stands in for a file without write permission).
    fs::remove(tty / "latency_timer");
    fs::create_directory(tty / "latency_timer");
    LatencyResult r = setFtdiLatencyTimer(sysfs.root.path());
    EXPECT_EQ(r.outcome, LatencyOutcome::NoPermission);
    EXPECT_EQ(r.failed, (std::vector<std::string> { "ttyUSB0" }));
}

TEST(LinkConfigRun, StationOnCom3IsWrittenIntoTheThreeFiles)
{
    SetupRig rig;
    rig.sysfs.adapter(0, "0403", "6001");
    rig.writeGeneral("[WinPos]\r\nWPos05M = 1\r\n");
    put(fs::path(rig.data.path()) / "flasher.pref",
        "[HexDatei]\r\nDatei = orbaze.hex\r\n[Server]\r\nAdresse = http://x\r\n");
    rig.run();
    ASSERT_TRUE(rig.host.messages.empty()) << rig.host.messages[0].text;
    // The search question, then the result of the first search.
    ASSERT_EQ(rig.host.questions.size(), 2u);
    EXPECT_NE(rig.host.questions.back().text.find("Verwendeter Com-Port:  Com 3\n\n"), std::string::npos);

    const std::string general = rig.file("QX_PREF_Alle_V3.pref");
    for (const char *line : { "Bus0Com = 3", "Bus0Akt = 1", "Bus0SX1 = 0", "Bus1Com = 3", "Bus1Akt = 1", "Bus1SX1 = 1",
             "Bus2Com = 0", "Bus2Akt = 0", "Bus8Com = 0", "ComPort03used = 1", "ComPort03Typ = 6", "ComPort01Typ = 0",
             "ComPort08Typ = 0", "ComPort03Baud = 0", "WPos05M = 1", "WPos46M = 0" })
        EXPECT_TRUE(hasLine(general, line)) << line;
    EXPECT_TRUE(hasLine(general, "ComPort03Device = " + rig.sim.device())) << "the device map stays";
    EXPECT_EQ(
        rig.file("ZADedAvazivu.pref"), "[Interface]\r\nComPort = 3\r\n[Position]\r\nXPos = 100\r\nYPos = 100\r\n");
    const std::string flasherPref = rig.file("flasher.pref");
    EXPECT_TRUE(hasLine(flasherPref, "Port = 3"));
    EXPECT_TRUE(hasLine(flasherPref, "Datei = orbaze.hex")) << "the updater's other keys stay";
    EXPECT_TRUE(hasLine(flasherPref, "Adresse = http://x"));
    EXPECT_EQ(rig.host.steps.front(), "1 bin bei Com 1");
    EXPECT_EQ(rig.host.steps.back(), "8 ORBA gefunden auf Com 3");
}

// The set-up writes what it is for, the station's port and its two bus lines, and keeps the
// rest as the operator had it: another interface on COM 5 and the bus line on it, a port not
// in use, and a file without the windows' fifth key (none is added).
TEST(LinkConfigRun, TheSetUpKeepsWhatItWasNotAskedFor)
{
    SetupRig rig;
    rig.writeGeneral("ComPort05Typ = 1\r\nComPort05used = 1\r\nComPort02used = 0\r\n"
                     "[Bus2Com]\r\nBus2Com = 5\r\nBus2Akt = 1\r\nBus2SX1 = 0\r\n");
    rig.run();
    ASSERT_EQ(rig.host.questions.size(), 2u);
    ASSERT_NE(rig.host.questions.back().text.find("Verwendeter Com-Port:  Com 3\n\n"), std::string::npos);
    const std::string general = rig.file("QX_PREF_Alle_V3.pref");
    for (const char *line : { "Bus0Com = 3", "Bus0Akt = 1", "Bus1Com = 3", "Bus1SX1 = 1", "ComPort03used = 1",
             "ComPort03Typ = 6", "Bus2Com = 5", "Bus2Akt = 1", "ComPort05Typ = 1", "ComPort05used = 1",
             "ComPort02used = 0", "ComPort02Typ = 0", "ComPort08Typ = 0" })
        EXPECT_TRUE(hasLine(general, line)) << line << "\n" << general;
    EXPECT_EQ(general.find("WPos00M"), std::string::npos);
}

TEST(LinkConfigRun, LargeFrameStationIsFoundToo)
{
    SetupRig rig(418);
    rig.writeGeneral();
    rig.run();
    EXPECT_TRUE(hasLine(rig.file("ZADedAvazivu.pref"), "ComPort = 3"));
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].title, "USB-Adapter") << "no adapter of the station is attached";
    EXPECT_NE(rig.host.messages[0].text.find("kein USB-Adapter der ORBA"), std::string::npos);
    EXPECT_EQ(rig.host.messages[0].text.find("Windows"), std::string::npos);
}

TEST(LinkConfigRun, NoAtTheEndWritesNothing)
{
    SetupRig rig;
    rig.writeGeneral();
    const std::string before = rig.file("QX_PREF_Alle_V3.pref");
    rig.host.answers = { true, false };
    rig.run();
    EXPECT_EQ(rig.file("QX_PREF_Alle_V3.pref"), before);
    EXPECT_FALSE(fs::exists(rig.data.file("ZADedAvazivu.pref")));
}

TEST(LinkConfigRun, NoStationAsksToSearchAgain)
{
    SetupRig rig;
    rig.writeGeneral("", "/nonexistent/c");
    const std::string before = rig.file("QX_PREF_Alle_V3.pref");
    rig.host.answers = { true, true, false }; // search, search again, then give up
    rig.run();
    EXPECT_EQ(rig.host.searches, 2);
    EXPECT_EQ(
        rig.host.questions.back().text.rfind("\nEs konnte leider keine funktionierende ORBA erkannt werden!", 0), 0u);
    EXPECT_EQ(rig.file("QX_PREF_Alle_V3.pref"), before);
}

// A machine without the USB adapter's driver: the message says so, and the search of the
// serial ports still runs and sets the programs up for the station it finds.
TEST(LinkConfigRun, MissingDriverStillSearchesTheSerialPorts)
{
    SetupRig rig;
    fs::remove_all(rig.sysfs.bus());
    rig.writeGeneral();
    rig.run();
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].title, "Fehler");
    EXPECT_EQ(rig.host.messages[0].text, "Der USB-Treiber konnte nicht gefunden werden!    ");
    EXPECT_EQ(rig.host.searches, 1);
    ASSERT_FALSE(rig.host.steps.empty());
    EXPECT_EQ(rig.host.steps.front(), "1 bin bei Com 1");
    ASSERT_EQ(rig.host.questions.size(), 2u) << "the search question, then the result";
    EXPECT_NE(rig.host.questions.back().text.find("Verwendeter Com-Port:  Com 3\n\n"), std::string::npos);
    EXPECT_TRUE(hasLine(rig.file("QX_PREF_Alle_V3.pref"), "Bus0Com = 3"));
    EXPECT_TRUE(hasLine(rig.file("ZADedAvazivu.pref"), "ComPort = 3"));
}

// Without the driver and without a station, every port 1..8 is tried before the question
// to search again.
TEST(LinkConfigRun, MissingDriverAndNoStationTriesEveryPort)
{
    SetupRig rig;
    fs::remove_all(rig.sysfs.bus());
    rig.writeGeneral("", "/nonexistent/c");
    rig.host.answers = { true, false };
    rig.run();
    ASSERT_EQ(rig.host.steps.size(), 8u);
    EXPECT_EQ(rig.host.steps.back(), "8 bin bei Com 8");
    EXPECT_EQ(
        rig.host.questions.back().text.rfind("\nEs konnte leider keine funktionierende ORBA erkannt werden!", 0), 0u);
}

// Asked to end during the search (on the station's own port, or before it), the program
// stops searching at the next step: no further port is tried, nothing is asked and nothing
// written, even where the station answers.
TEST(LinkConfigRun, EndingDuringTheSearchStopsItAtTheNextStep)
{
    for (size_t steps : {size_t(1), size_t(3)}) {
        SCOPED_TRACE(steps);
        SetupRig rig;
        rig.writeGeneral();
        const std::string before = rig.file("QX_PREF_Alle_V3.pref");
        rig.host.endAfterSteps = steps;
        rig.run();
        EXPECT_EQ(rig.host.steps.size(), steps);
        EXPECT_EQ(rig.host.questions.size(), 1u) << "only the question before the search";
        EXPECT_TRUE(rig.host.messages.empty() || rig.host.messages[0].title == "USB-Adapter");
        EXPECT_EQ(rig.file("QX_PREF_Alle_V3.pref"), before);
        EXPECT_FALSE(fs::exists(rig.data.file("ZADedAvazivu.pref")));
    }
}
