// The desk's commands and clicks through the real dispatch: stop, the station menu, the
// information clicks, the block request window, and the routes' text displays and sounds.
#include "DeskTestSupport.h"

#include "diagram/HitGrid.h"

#include <QLabel>
#include <QMenuBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <mutex>

namespace opsdesk {
namespace {

using test::waitFor;
using test::whilePaused;

// Records the sounds the desk asked for (from the worker thread).
class FakeSound final : public SoundOutput {
public:
    bool available() const override { return true; }
    bool play(const std::string &path, bool) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_played.push_back(path);
        return true;
    }
    void stop() override {}
    bool playing() const override { return false; }
    void setVolume(double) override {}
    void tone(int, int) override {}
    std::vector<std::string> played() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_played;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_played;
};

QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

class DeskWiringTest : public test::SimulatorDeskTest {
protected:
    void startDesk()
    {
        makeDesk();
        desk->core().setSoundOutput(&sound);
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    }
    QString ask(const QString &line) { return common::ui::test::simulatorSays(sim, line); }
    QLabel *logField() { return desk->mainWindow()->statusField(5); }

    FakeSound sound;
};

TEST_F(DeskWiringTest, StopSwitchesThePowerOffAtTheStation)
{
    startSimulator({});
    startDesk();
    ASSERT_EQ(ask(QStringLiteral("power on")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return desk->actions().action(5)->isChecked(); }, 30000));
    desk->HandleMenuCommand(28);
    EXPECT_FALSE(desk->actions().action(5)->isChecked());
    EXPECT_FALSE(desk->actions().action(7)->isChecked());
    EXPECT_TRUE(waitFor([&] { return ask(QStringLiteral("power")) == QStringLiteral("power off"); }, 30000));
}

TEST_F(DeskWiringTest, StationMenuShowsTheFormatAndTheVersion)
{
    startSimulator({});
    startDesk();
    ASSERT_EQ(ask(QStringLiteral("write 0 110 4")), QStringLiteral("ok"));
    QMenuBar *bar = desk->mainWindow()->menuBar();
    ASSERT_TRUE(waitFor([&] { return menuTitled(bar, QStringLiteral("SX1+SX2+DCC")) != nullptr; }, 30000));
    QMenu *station = menuTitled(bar, QStringLiteral("SX1+SX2+DCC"));
    EXPECT_TRUE(station->actions().contains(desk->actions().action(619)));
    EXPECT_TRUE(desk->actions().action(620)->text().startsWith(QStringLiteral("ORBA Version ")));
    EXPECT_GT(desk->actions().action(620)->text().size(), 13);
}

// A station found only when the applied settings open the ports anew gets its menu at once,
// without a restart of the desk.
TEST_F(DeskWiringTest, StationMenuFollowsThePortsOpenedAnew)
{
    makeDesk();
    ASSERT_TRUE(desk->start());   // nothing answers on COM 1 yet
    QMenuBar *bar = desk->mainWindow()->menuBar();
    EXPECT_EQ(menuTitled(bar, QStringLiteral("SX1+SX2+DCC")), nullptr);
    startSimulator({});
    desk->core().post(WorkerCommand{cmd::ReopenPorts});   // what the settings' Apply posts
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    ASSERT_EQ(ask(QStringLiteral("write 0 110 4")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return menuTitled(bar, QStringLiteral("SX1+SX2+DCC")) != nullptr; }, 30000));
    EXPECT_TRUE(desk->actions().action(620)->text().startsWith(QStringLiteral("ORBA Version ")));
}

TEST_F(DeskWiringTest, RightClickOnATurnoutWritesItsInformationLine)
{
    startSimulator({});
    startDesk();
    auto [x, y] = pixelOf(diagram::HitTurnout, 3);
    ASSERT_GE(x, 0);
    desk->diagramClicked(x, y, Qt::RightButton, Qt::NoModifier, false);
    EXPECT_TRUE(waitFor([&] { return logField()->text().contains(QStringLiteral("Weiche 003")); }, 30000))
        << logField()->text().toStdString();
}

TEST_F(DeskWiringTest, BlockClickFillsTheOpenRequestWindow)
{
    startSimulator({});
    startDesk();
    int first = 0;
    auto [x, y] = pixelOf(diagram::HitBlock, 0, &first);
    ASSERT_GT(first, 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, true);
    ASSERT_TRUE(desk->blockRequestWindow()->isOpen());
    // Another block, clicked once, takes the window's place.
    int other = 0;
    std::pair<int, int> at{-1, -1};
    for (int n = 1; n <= diagram::BlockCount && at.first < 0; ++n)
        if (n != first) {
            at = pixelOf(diagram::HitBlock, n);
            other = n;
        }
    ASSERT_GE(at.first, 0);
    desk->diagramClicked(at.first, at.second, Qt::LeftButton, Qt::NoModifier, false);
    EXPECT_EQ(desk->blockRequestWindow()->blockNumber(), other);
    EXPECT_TRUE(waitFor([&] { return !desk->blockRequestWindow()->stateText()->text().isEmpty(); }));
}

// Route 5 of the demo shows "Rundfahrt" in text display 1 and plays Pfiff.wav.
TEST_F(DeskWiringTest, RouteElementsChangeTheTextDisplayAndPlayTheSound)
{
    startSimulator({});
    startDesk();
    const auto &layout = desk->core().layout();
    ASSERT_GE(whilePaused(*desk, [&] { return layout.displays.size(); }), 2u);
    const diagram::TextDisplay display = whilePaused(*desk, [&] { return layout.displays[1]; });
    ASSERT_GE(display.firstPart, 1);
    const diagram::DisplayPart part = whilePaused(*desk, [&] { return layout.displayParts[size_t(display.firstPart) - 1]; });
    const QRect box(part.x, part.y, std::max<int>(part.width, 20), std::max<int>(part.height, 10));
    const QImage before = desk->diagram().surface().snapshot().copy(box);

    desk->core().post(WorkerCommand{cmd::RequestRoute, 5, 1});
    EXPECT_TRUE(waitFor([&] { return !sound.played().empty(); }, 30000));
    ASSERT_FALSE(sound.played().empty());
    EXPECT_EQ(std::filesystem::path(sound.played()[0]), folder / "Sound" / "Pfiff.wav");
    EXPECT_TRUE(waitFor([&] { return desk->diagram().surface().snapshot().copy(box) != before; }, 30000));
}

} // namespace
} // namespace opsdesk

namespace opsdesk {
namespace {

class DeskRestartTest : public test::DemoFolderTest {};

TEST_F(DeskRestartTest, WindowsOpenAtExitOpenAgain)
{
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_FALSE(desk->routeTraceWindow()->isOpen());
    desk->actions().action(60)->setChecked(true);
    desk->HandleMenuCommand(60);
    ASSERT_TRUE(desk->routeTraceWindow()->isOpen());
    desk->actions().action(59)->trigger();   // address usage
    desk->actions().action(81)->trigger();   // automatic routes
    ASSERT_TRUE(desk->addressUsageWindow() && desk->addressUsageWindow()->isOpen());
    desk->ExitDesk(3);
    desk.reset();

    // The window flags are written as the windows and switches were at exit.
    const std::string deskPath = (folder / DeskPreferences::kFileName).string();
    DeskPreferences written;
    ASSERT_TRUE(written.load(deskPath));
    struct Flag {
        int flag;
        uint8_t value;
    };
    for (const Flag &f : {Flag{2, 1}, Flag{3, 1}, Flag{12, 1}, Flag{1, 0}, Flag{6, 0}, Flag{8, 0}})
        EXPECT_EQ(written.windowFlags[size_t(f.flag)], f.value) << "TB_" << f.flag;

    makeDesk();
    ASSERT_TRUE(desk->start());
    EXPECT_TRUE(desk->routeTraceWindow()->isOpen());
    EXPECT_TRUE(desk->actions().action(60)->isChecked());
    EXPECT_TRUE(desk->addressUsageWindow() && desk->addressUsageWindow()->isOpen());
    EXPECT_TRUE(desk->actions().action(81)->isChecked());
    // The log window was closed: it stays closed.
    EXPECT_EQ(desk->logWindow(), nullptr);

    // Closed at the second exit: the flags go back to 0.
    desk->actions().action(60)->trigger();
    desk->actions().action(81)->trigger();
    desk->ExitDesk(3);
    desk.reset();
    DeskPreferences again;
    ASSERT_TRUE(again.load(deskPath));
    EXPECT_EQ(again.windowFlags[3], 0);
    EXPECT_EQ(again.windowFlags[12], 0);
    EXPECT_EQ(again.windowFlags[2], 1);
}


// The log window: a column header, 101 empty rows under the newest line, and its geometry
// kept when its own close box closes it.
TEST_F(DeskRestartTest, LogWindowShowsTheNewestLineFirstAndKeepsItsPlace)
{
    makeDesk();
    ASSERT_TRUE(desk->start());
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);
    QTreeWidget *log = desk->logWindow();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->headerItem()->text(0), QStringLiteral("Meldungen"));
    EXPECT_EQ(log->topLevelItemCount(), 101);
    desk->core().PostLogText("first");
    desk->core().PostLogText("second");
    ASSERT_TRUE(waitFor([&] { return log->topLevelItemCount() == 103; }));
    EXPECT_TRUE(log->topLevelItem(0)->text(0).endsWith(QStringLiteral("second")));
    EXPECT_TRUE(log->topLevelItem(1)->text(0).endsWith(QStringLiteral("first")));

    log->resize(640, 333);
    log->close();   // the close box
    ASSERT_TRUE(waitFor([&] { return desk->logWindow() == nullptr; }));
    EXPECT_FALSE(desk->actions().action(63)->isChecked());
    const common::WindowGeometry *g = desk->core().generalPrefs().windows.entry(5);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->height, 333);
}


// The address-usage list shows the worker's index: the demo's turnout 3 sits on line 1,
// address 12; at least 81 rows (objects, one empty row, the rest filled to 80).
TEST_F(DeskRestartTest, AddressUsageWindowListsTheObjectsOfTheIndex)
{
    makeDesk();
    ASSERT_TRUE(desk->start());
    desk->actions().action(59)->trigger();   // as the menu item and the toolbar button do
    AddressUsageWindow *window = desk->addressUsageWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isOpen());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(desk->actions().action(59)->isChecked());
    EXPECT_EQ(window->headerItem()->text(3), QStringLiteral("Objekt"));
    ASSERT_TRUE(waitFor([&] { return window->topLevelItemCount() >= 81; }));
    bool turnout = false;
    for (int i = 0; i < window->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = window->topLevelItem(i);
        turnout |= row->text(0).trimmed() == QStringLiteral("1") && row->text(1).trimmed() == QStringLiteral("12") &&
                   row->text(3) == QStringLiteral("Weiche") && row->text(4).trimmed() == QStringLiteral("003");
    }
    EXPECT_TRUE(turnout);
    desk->actions().action(59)->trigger();
    EXPECT_FALSE(window->isOpen());
    EXPECT_FALSE(desk->actions().action(59)->isChecked());
}

} // namespace
} // namespace opsdesk
