// The desk's thread boundary: what the GUI thread does to state the worker owns happens
// only while the worker is paused, and a pause never outlives the desk.
#include "DeskTestSupport.h"
#include "DeskSettings.h"

#include "buslink/BusTables.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;

class DeskThreadsTest : public test::DemoFolderTest {
protected:
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        makeDesk();
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(desk->core().worker().running());
    }

    // Keeps the worker busy with commands whose log lines are built from the texts.
    void postTextWork(int count)
    {
        for (int i = 0; i < count; ++i)
            desk->core().post(WorkerCommand{cmd::ShowBlockInfo, 1 + i % 20});
    }
};

TEST_F(DeskThreadsTest, LanguageSwitchWhileTheWorkerUsesTheTextsPausesItAndGoesOn)
{
    for (int round = 0; round < 4; ++round) {
        postTextWork(200);
        desk->HandleMenuCommand(round % 2 == 0 ? 30 : 29);   // English, then German again
        EXPECT_EQ(desk->core().texts().currentLanguage(), round % 2 == 0 ? 2 : 1);
        EXPECT_TRUE(desk->core().worker().running());
        EXPECT_FALSE(desk->core().worker().stopped());
    }
    // The worker still takes commands afterwards.
    QLabel *field = desk->mainWindow()->statusField(5);
    field->clear();
    desk->core().PostLogText("after the switches");
    EXPECT_TRUE(waitFor([&] { return field->text().contains(QStringLiteral("after the switches")); }));
}

TEST_F(DeskThreadsTest, ColourChangesWhileTheWorkerSwitchesObjectsPauseItAndGoOn)
{
    // The settings dialog changes a colour while the worker switches turnouts and signals and
    // evaluates their bytes: the whole diagram is redrawn with the worker paused.
    auto &core = desk->core();
    DeskSettings &settings = desk->settingsHost();
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 20; ++i) {
            core.post(WorkerCommand{cmd::ClickTurnout, 1 + i % 5, 3, 6});
            core.post(WorkerCommand{cmd::SignalClicked, 1 + i % 7, i % 3});
        }
        const int32_t colour = 0x101010 * (round % 15);
        settings.colourChanged(diagram::ui::BlockFrei, colour);
        EXPECT_EQ(desk->diagram().drawing().style().colour(diagram::ui::BlockFrei), colour);
        EXPECT_TRUE(core.worker().running());
        EXPECT_FALSE(core.worker().stopped());
    }
    QLabel *field = desk->mainWindow()->statusField(5);
    field->clear();
    core.PostLogText("after the colours");
    EXPECT_TRUE(waitFor([&] { return field->text().contains(QStringLiteral("after the colours")); }));
}

TEST_F(DeskThreadsTest, ShutDownDuringALayoutSwitchLeavesTheWorkerStopped)
{
    // The switch to a missing diagram shows a message box; the session ends while it is open.
    bool closedBox = false;
    QTimer::singleShot(50, [&] {
        desk->endSession();
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
            closedBox = true;
        }
    });
    desk->SwitchLayout(QString::fromStdString((folder / "missing.bws").string()));
    EXPECT_TRUE(closedBox);
    EXPECT_TRUE(desk->shutDown());
    EXPECT_FALSE(desk->core().worker().running()) << "the layout switch started the worker after the shut-down";
}

TEST_F(DeskThreadsTest, PowerOffAtTheEndIsWrittenWithTheWorkerStopped)
{
    auto &core = desk->core();
    core.generalPrefs().autoEndeZE = 1;
    desk->actions().action(5)->setChecked(true);
    desk->HandleMenuCommand(5);
    ASSERT_TRUE(waitFor([&] { return core.link().image().get(0, buslink::kStationPowerAddress) == 128; }));
    // Keep the worker busy writing while the shut-down begins.
    for (int i = 0; i < 50; ++i)
        core.post(WorkerCommand{cmd::QueueBusWrite, 1, 20, i});
    desk->ExitDesk(3);
    EXPECT_FALSE(core.worker().running());
    EXPECT_EQ(core.link().image().get(0, buslink::kStationPowerAddress), 0);
    EXPECT_FALSE(core.powerButtonPressed());
}

} // namespace
} // namespace opsdesk
