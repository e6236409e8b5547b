// buswatch against the simulated command station: sxsim answers on a pseudo-terminal that
// the data folder's COM port points at.
#include "BusWatchController.h"

#include "common/PrefFile.h"
#include "platform/Clock.h"
#include "common/ui/QtTestSupport.h"
#include "kvtest/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace buswatch {
namespace {

namespace fs = std::filesystem;

using common::ui::test::waitFor;

// The monitor speaks German: Qt's own Yes/No buttons too.
TEST(BusWatchLanguageTest, QtsButtonsAreGerman)
{
    const fs::path folder = kvtest::makeTempFolder("bwlang");
    {
        BusWatchController::Options options;
        options.startHubMenu = false;
        BusWatchController controller(platform::DataFolder(folder.string()), platform::SystemClock::instance(), options);
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"), QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
    }
    kvtest::removeTempFolder(folder);
}

class BusWatchLiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("bwlive");
        // hubmenu stand-in: writes its arguments into a file.
        hubMenu = (folder / "hubmenu").string();
        const std::string args = (folder / "hubmenu.args").string();
        std::ofstream(hubMenu) << "#!/bin/sh\necho \"$@\" > \"" << args << ".tmp\"\nmv \"" << args << ".tmp\" \"" << args
                               << "\"\n";
        fs::permissions(hubMenu, fs::perms::owner_all);
    }
    void TearDown() override
    {
        if (controller && window() && window()->isVisible()) {
            options.ask = [](const QString &, const QString &) { return false; };
            controller->endSession();
        }
        controller.reset();
        sim.stop();
        kvtest::removeTempFolder(folder);
    }

    // The general preferences put COM `port` on the simulator's link; buswatch's own file
    // names `chosenPort`.
    void writePreferences(int port, int chosenPort)
    {
        std::ofstream(folder / "QX_PREF_Alle_V3.pref", std::ios::binary)
            << "[ComPorts]\r\nComPort0" << port << "Device = " << (folder / "sim").string() << "\r\n";
        std::ofstream(folder / "ZADedAvazivu.pref", std::ios::binary)
            << "[Interface]\r\nComPort = " << chosenPort << "\r\n[Position]\r\nXPos = 30\r\nYPos = 40\r\n";
    }
    void startSimulator()
    {
        sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                  {QStringLiteral("--link"), QString::fromStdString((folder / "sim").string())});
        ASSERT_TRUE(sim.waitForStarted(30000));
        ASSERT_TRUE(sim.waitForReadyRead(30000));
        sim.readLine();   // the device path
    }
    QString simSays(const QString &line) { return common::ui::test::simulatorSays(sim, line); }
    int simValue(int bus, int address) { return common::ui::test::simulatorValue(sim, bus, address); }
    void startMonitor()
    {
        options.startHubMenu = true;
        options.hubMenuPath = hubMenu;
        options.large = false;
        options.message = [this](const QString &title, const QString &text) { messages << title + "|" + text; };
        options.linkMessage = options.message;
        options.ask = [this](const QString &, const QString &) { return answerYes; };
        // The simulator answers in real time; on a busy machine it can miss the station's
        // 200 ms (which the link's own tests check with a fake clock), and a command whose
        // answer the link gave up on is lost to it though the station carried it out.
        options.answerTimeoutMs = 2000;
        controller = std::make_unique<BusWatchController>(platform::DataFolder(folder.string()),
                                                          platform::SystemClock::instance(), options);
        ASSERT_TRUE(controller->start());
    }
    // The station on COM 1 in the given system format, its first frames taken.
    void startConnected(int systemFormat)
    {
        writePreferences(1, 1);
        startSimulator();
        ASSERT_EQ(simSays(QStringLiteral("write 0 110 %1").arg(systemFormat)), QStringLiteral("ok"));
        startMonitor();
        ASSERT_TRUE(waitFor([&] { return controller->state().frameLength == kLargeFrame; }));
    }
    BusWatchWindow *window() const { return controller ? controller->window() : nullptr; }
    std::string hubMenuArguments()
    {
        std::ifstream in(folder / "hubmenu.args");
        std::string line;
        std::getline(in, line);
        return line;
    }

    fs::path folder;
    std::string hubMenu;
    common::ui::test::ChildProcess sim{"quit\n"};
    BusWatchController::Options options;
    std::unique_ptr<BusWatchController> controller;
    QStringList messages;
    bool answerYes = true;
};

TEST_F(BusWatchLiveTest, ShowsTheStationsBitsAndDrivesAnSx2Loco)
{
    ASSERT_NO_FATAL_FAILURE(startConnected(2));
    LinkState &state = controller->state();
    EXPECT_TRUE(waitFor([&] { return window()->formatLabel()->text() == QStringLiteral("SX1+SX2"); }));
    EXPECT_TRUE(waitFor([&] {
        return window()->statusText() == QStringLiteral("   Zentrale (Interface) an COM-Port 1  ok.    Com1:230400,n,8,1") +
                                             QString(10, QLatin1Char(' ')) +
                                             QStringLiteral("System arbeitet im Erweiterten-Format: SX1+SX2");
    }));

    // A bit set in the station shows; a click in the grid toggles one in the station.
    simSays(QStringLiteral("set 0 5 1 1"));
    EXPECT_TRUE(waitFor([&] { return state.imageByte(5) == 1; }));
    controller->gridClicked(1, 63 + 6 * 90 + 5 * 7 + 1, 18 + 10 * 18 + 2);   // bus 1, address 5, bit 3
    EXPECT_TRUE(waitFor([&] { return simValue(1, 5) == 0x04; }));

    // The station's registers on bus 0 are shown but a click does not toggle them; 103 is the
    // layout's. Leftmost column: addresses 96..111, row 15 at the top, bit 8 first.
    simSays(QStringLiteral("write 0 106 0"));
    controller->gridClicked(0, 63 + 1 * 7 + 1, 18 + 5 * 18 + 2);   // bus 0, address 106, bit 7
    EXPECT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_TRUE(messages.value(0).contains(QStringLiteral("Adresse 106 auf Bus 0")));
    controller->gridClicked(0, 63 + 7 * 7 + 1, 18 + 8 * 18 + 2);   // bus 0, address 103, bit 1
    EXPECT_TRUE(waitFor([&] { return simValue(0, 103) == 0x01; }));
    EXPECT_EQ(simValue(0, 106), 0);
    messages.clear();

    // The loco panel registers and drives the loco.
    window()->locoButton()->click();
    LocoWindow *loco = controller->locoWindow();
    ASSERT_TRUE(loco->isVisible());
    loco->addressField()->setText(QStringLiteral("1207"));
    loco->registerButton()->click();
    ASSERT_TRUE(waitFor([&] { return state.registeredSlots() == std::vector<int>{0}; }));
    EXPECT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColFormat)) == FormatSx2; }));
    EXPECT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColAddressHigh)) == 24; }));
    loco->speedSlider()->setValue(50);
    EXPECT_TRUE(waitFor([&] { return (state.imageByte(slotOffset(0, ColSpeed)) & 0x7F) == 50; }));
    loco->functionBox(3)->click();
    EXPECT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColF1to8)) == 0x04; }));
    loco->directionBox()->click();
    EXPECT_TRUE(waitFor([&] { return (state.imageByte(slotOffset(0, ColSpeed)) & 0x80) != 0; }));
    loco->stopButton()->click();
    EXPECT_TRUE(waitFor([&] { return (state.imageByte(slotOffset(0, ColSpeed)) & 0x7F) == 0; }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral("; ")).toStdString();

    // The "Format" chain runs through: the registers are back at 0 (a chain cut short leaves
    // one of them set).
    controller->runFormatChain();
    EXPECT_EQ(simValue(0, 104), 0);
    EXPECT_EQ(simValue(0, 105), 0);
    EXPECT_EQ(simValue(0, 106), 0);

    // The exit releases the loco, saves the preferences and starts hubmenu with the tick count.
    // It releases only over a link that is up (a station that missed an answer counts as
    // silent until the link's next complete answer), so the test waits for that first.
    ASSERT_TRUE(waitFor([&] { return !state.linkDown; }));
    controller->exit();
    EXPECT_TRUE(state.registeredSlots().empty());
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(waitFor([&] { return !hubMenuArguments().empty(); }));
    const std::string args = hubMenuArguments();
    EXPECT_GT(std::stoll(args), 0);
    EXPECT_NE(args.find("--data " + folder.string()), std::string::npos);
}

TEST_F(BusWatchLiveTest, EmergencyStopOfADccLocoIsFollowedByAStop)
{
    ASSERT_NO_FATAL_FAILURE(startConnected(4));
    LinkState &state = controller->state();
    window()->locoButton()->click();
    LocoWindow *loco = controller->locoWindow();
    loco->addressField()->setText(QStringLiteral("9"));
    loco->systemList()->setCurrentIndex(2);   // DCC short address, 28 steps
    loco->registerButton()->click();
    ASSERT_TRUE(waitFor([&] { return state.registeredSlots().size() == 1u; }));
    loco->speedSlider()->setValue(3);
    ASSERT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColSpeed)) == 4; }));
    loco->stopButton()->click();
    ASSERT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColSpeed)) == 1; }));
    EXPECT_TRUE(waitFor([&] { return loco->speedLabel()->text() == QStringLiteral("NHLT"); }));
    // About two seconds later the panel stops the loco for good.
    EXPECT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColSpeed)) == 0; }));
    EXPECT_EQ(state.followUpMark, 0);
}

TEST_F(BusWatchLiveTest, SearchFindsTheStationAndItsPortIsSaved)
{
    writePreferences(4, 0);
    startSimulator();
    startMonitor();
    // No port chosen: no option pressed, and the port is reported missing.
    for (int n = 1; n <= 9; ++n)
        EXPECT_FALSE(window()->portButton(n)->isChecked());
    EXPECT_TRUE(waitFor([&] { return window()->statusText().contains(QStringLiteral("steht NICHT zur Verfügung")); }));
    EXPECT_TRUE(controller->state().linkDown);
    // The search gives the station a short time to answer; a loaded machine may need a
    // second search.
    EXPECT_TRUE(waitFor([&] {
        controller->searchStation();
        return controller->currentPort() == 4;
    }));
    EXPECT_TRUE(window()->portButton(4)->isChecked());
    EXPECT_TRUE(waitFor([&] { return window()->statusText().contains(QStringLiteral("COM-Port 4  ok.")); }));
    controller->exit();
    common::PrefFile saved;
    ASSERT_TRUE(saved.load((folder / "ZADedAvazivu.pref").string()).ok());
    saved.selectGroup("Interface");
    EXPECT_EQ(saved.readInteger("ComPort", -1), 4);
}

TEST_F(BusWatchLiveTest, LocoPanelRefusalsAndTheReleaseQuestion)
{
    ASSERT_NO_FATAL_FAILURE(startConnected(4));
    LinkState &state = controller->state();
    window()->locoButton()->click();
    LocoWindow *loco = controller->locoWindow();
    loco->registerButton()->click();
    loco->addressField()->setText(QStringLiteral("0"));
    loco->registerButton()->click();
    loco->releaseButton()->click();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Anmelden|Zum Anmelden der Lok bitte eine Lok-Adresse eingeben!    "),
                                     QStringLiteral("Anmelden|Lok-Adressen beginnen mit 1!     "),
                                     QStringLiteral("Abmelden|Lok ist nicht angemeldet!")}));
    // A DCC loco on 14 steps: registered with the mode flag, which the link sets.
    loco->addressField()->setText(QStringLiteral("3"));
    loco->systemList()->setCurrentIndex(1);
    loco->registerButton()->click();
    ASSERT_TRUE(waitFor([&] { return state.registeredSlots().size() == 1u; }));
    loco->speedSlider()->setValue(3);
    EXPECT_TRUE(waitFor([&] { return (state.imageByte(slotOffset(0, ColAddressLow)) & 1) == 1; }));
    EXPECT_TRUE(waitFor([&] { return (state.imageByte(slotOffset(0, ColSpeed)) & 0x7F) == 4; }));
    // Closing the window with the question answered No keeps the loco.
    answerYes = false;
    loco->closeWithQuestion();
    EXPECT_FALSE(loco->isVisible());
    EXPECT_EQ(state.registeredSlots().size(), 1u);
    // Opened from the slot table (once the panel is no longer frozen after its last
    // command), the panel shows the loco; closing with Yes releases it.
    ASSERT_TRUE(waitFor([&] { return platform::SystemClock::instance().nowMs() >= state.panelFreezeUntil; }));
    controller->slotTableDoubleClicked(0, 700, 18 + 15 * 18 + 2);
    ASSERT_TRUE(loco->isVisible());
    EXPECT_EQ(loco->addressField()->text(), QStringLiteral("3"));
    EXPECT_TRUE(waitFor([&] { return loco->speedLabel()->text() == QStringLiteral("3"); }));
    answerYes = true;
    loco->closeWithQuestion();
    EXPECT_TRUE(waitFor([&] { return state.imageByte(slotOffset(0, ColFormat)) == 0; }));
    EXPECT_TRUE(state.registeredSlots().empty());
}

} // namespace
} // namespace buswatch
