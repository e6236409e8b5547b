// The menu against the simulated command station on a pseudo-terminal.
#include "HubMenuController.h"
#include "HubMenuTestSupport.h"

#include "common/ui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;

namespace {

// Each test gets its own folder, simulator process and menu. The two programs meet through the
// path "sim" in that folder: the settings file names it as the port's device and the simulator is
// told to link its terminal there. Tests then drive either end and look at the window or at the
// simulator's write log.
class HubMenuStationTest : public ::testing::Test {
protected:
    // The menu goes first, so it closes its link while the simulator is still there at the other
    // end.
    void TearDown() override
    {
        menu.reset();
        sim.stop();
    }
    // COM 1 carries the command station (interface row 6) with bus lines 0 and 1.
    void startSimulatorAndMenu()
    {
        // The order matters: the menu must find both the settings and a live device when it
        // starts, because the tests check stationOnLink() straight afterwards without waiting.
        writeSettings();
        startSimulator();
        startMenu();
    }
    void writeSettings()
    {
        // Binary mode keeps the \r\n line ends exactly as written here.
        std::ofstream(dir.file("QX_PREF_Alle_V3.pref"), std::ios::binary)
            << "[Bus2Com]\r\nBus0Com = 1\r\nBus0Akt = 1\r\nBus0SX1 = 0\r\nBus1Com = 1\r\nBus1Akt = 1\r\nBus1SX1 = 1\r\n"
            << "[ComPorts]\r\nComPort01used = 1\r\nComPort01Typ = 6\r\nComPort01Baud = 0\r\nComPort01Device = "
            << dir.file("sim") << "\r\n";
    }
    void startSimulator()
    {
        sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                  {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"), QString::fromStdString(dir.file("sim")),
                   QStringLiteral("--write-log"), QString::fromStdString(dir.file("writes.log"))});
        ASSERT_TRUE(sim.waitForStarted(30000));
        // Waits for the simulator's first line of output and takes it off the stream, so the menu
        // is not started before the simulator has spoken.
        ASSERT_TRUE(sim.waitForReadyRead(30000));
        sim.readLine();
    }
    void startMenu()
    {
        platform::DataFolder folder(dir.path.string());
        folder.setResourcePath(KV_RESOURCES_DIR);
        HubMenuController::Options o;
        // Programs are looked up in the test folder, so a panel button can only start a stub
        // placed there.
        o.pathOf = [this](platform::Program p) { return dir.file(platform::programExecutableName(p)); };
        o.message = [](const QString &, const QString &, bool) {};
        // The real clock, since the link talks to another process that runs in real time.
        menu = std::make_unique<HubMenuController>(folder, platform::SystemClock::instance(), o);
        ASSERT_TRUE(menu->start());
    }

    TempFolder dir;
    common::ui::test::ChildProcess sim{"quit\n"};
    std::unique_ptr<HubMenuController> menu;
};

} // namespace

TEST_F(HubMenuStationTest, TheStationsFormatIsMenuTitleThreeAndThePanelOffersTheMonitors)
{
    startSimulatorAndMenu();
    ASSERT_TRUE(menu->core().stationOnLink());
    auto *w = menu->window();
    EXPECT_EQ(w->panel()->height(), 364);
    // Lets pending layout events run before the geometry is compared.
    QApplication::processEvents();
    EXPECT_TRUE(w->centralWidget()->rect().contains(w->panel()->geometry())) << "the exit button is seen whole";
    ASSERT_NE(w->panelButton(9), nullptr);
    ASSERT_NE(w->panelButton(10), nullptr);
    EXPECT_EQ(w->panelButton(12)->y(), 325);
    ASSERT_NE(w->formatMenu(), nullptr);

    // The last number is the value that selects the title: 4 gives SX1+SX2+DCC, 7 gives MM and 3
    // an empty title.
    common::ui::test::simulatorSays(sim, QStringLiteral("write 0 110 4"));
    EXPECT_TRUE(common::ui::test::waitFor([&] { return w->formatMenu()->title() == QStringLiteral("SX1+SX2+DCC"); }));
    common::ui::test::simulatorSays(sim, QStringLiteral("write 0 110 7"));
    EXPECT_TRUE(common::ui::test::waitFor([&] { return w->formatMenu()->title() == QStringLiteral("MM"); }));
    // Sent after 7, so the title has to change from MM to empty for this to pass.
    common::ui::test::simulatorSays(sim, QStringLiteral("write 0 110 3"));
    EXPECT_TRUE(common::ui::test::waitFor([&] { return w->formatMenu()->title().isEmpty(); }));
}

// The settings' Apply that reaches the command station shows its monitors and its format
// menu at once, without starting the menu again.
TEST_F(HubMenuStationTest, ApplyThatReachesTheStationOffersItsMonitorsAtOnce)
{
    writeSettings();   // COM 1 names the station's device, which is not there yet
    startMenu();
    ASSERT_FALSE(menu->core().stationOnLink());
    auto *w = menu->window();
    EXPECT_EQ(w->panelButton(9), nullptr);
    EXPECT_EQ(w->formatMenu(), nullptr);
    EXPECT_EQ(w->panel()->height(), 304);

    startSimulator();
    w->action(Command::Settings)->trigger();
    ASSERT_TRUE(menu->settingsWindow().isOpen());
    // Nothing is waited for after this call, so the link, the buttons and the format menu must all
    // be in place when apply() returns.
    menu->settingsWindow().dialog()->apply();
    ASSERT_TRUE(menu->core().stationOnLink());
    ASSERT_NE(w->panelButton(9), nullptr);
    ASSERT_NE(w->panelButton(10), nullptr);
    // A widget added to a window already on screen stays hidden until it is shown, so existing is
    // not enough.
    EXPECT_TRUE(w->panelButton(9)->isVisible());
    EXPECT_EQ(w->panelButton(12)->y(), 325);
    EXPECT_EQ(w->panel()->height(), 364);
    ASSERT_NE(w->formatMenu(), nullptr);
    EXPECT_TRUE(w->menuBar()->actions().contains(w->formatMenu()->menuAction()));
    common::ui::test::simulatorSays(sim, QStringLiteral("write 0 110 4"));
    EXPECT_TRUE(common::ui::test::waitFor([&] { return w->formatMenu()->title() == QStringLiteral("SX1+SX2+DCC"); }));
}

// The port field says the station's state in the language chosen, whole.
TEST_F(HubMenuStationTest, ThePortFieldSpeaksTheChosenLanguage)
{
    startSimulatorAndMenu();
    auto *w = menu->window();
    QLabel *port = w->statusField(0);
    // Without this wait the German text could be empty, and the comparisons below would prove
    // little.
    ASSERT_TRUE(common::ui::test::waitFor([&] { return !port->text().isEmpty(); }));
    const QString german = port->text();
    w->action(Command::LanguageEnglish)->trigger();
    EXPECT_NE(port->text(), german);
    EXPECT_TRUE(port->text() == w->text(253) || port->text().startsWith(QStringLiteral("Com 1")))
        << port->text().toStdString();
    // The text must fit beside the indent: a width of 200 with an indent of 4 leaves room for 196
    // pixels.
    EXPECT_GE(port->contentsRect().width() - port->indent(), port->fontMetrics().horizontalAdvance(port->text()));
    w->action(Command::LanguageGerman)->trigger();
    EXPECT_EQ(port->text(), german);
}

TEST_F(HubMenuStationTest, APanelStartFreesThePortsFirst)
{
    // The stub must exist before the click, as a missing program leaves the menu and its link
    // running.
    writeStub(dir, "buswatch");
    startSimulatorAndMenu();
    ASSERT_NE(menu->window()->panelButton(9), nullptr);
    menu->window()->panelButton(9)->click();
    // Checked without waiting, so the link must be down before click() returns; the stub's file
    // comes from another process and is waited for.
    EXPECT_FALSE(menu->core().linkRunning());
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir.file("buswatch.args")); }));
}

TEST_F(HubMenuStationTest, ChangingTheFormatWritesTheStationsRegistersInOrder)
{
    startSimulatorAndMenu();
    ASSERT_NE(menu->window()->formatMenu(), nullptr);
    menu->window()->action(Command::ChangeFormat)->trigger();
    // The station confirms each step, so the handshake runs to its end: every register back to 0.
    const std::string expected = "0 106 32\n0 104 1\n0 105 1\n0 106 160\n0 104 0\n0 105 0\n0 106 0\n";
    // The whole log is compared, so an extra, missing or reordered write fails too. Register 106
    // goes 32, 160, 0, while 104 and 105 each go to 1 and back to 0.
    EXPECT_TRUE(common::ui::test::waitFor([&] { return readBytes(dir.file("writes.log")) == expected; }, 20000))
        << readBytes(dir.file("writes.log"));
}
