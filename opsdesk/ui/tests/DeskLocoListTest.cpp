// The demo's locos in the desk: the loco list window, the block request window's loco
// field, the decoupler binding, and the run times and maintenance list at exit.
#include "buslinktest/LinkAccess.h"
#include "DeskTestSupport.h"

#include "LocoListWindow.h"
#include "MaintenanceWindow.h"
#include "common/AtomicFile.h"
#include "locobase/LocoDatabase.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace opsdesk;
using namespace opsdesk::test;

namespace {

using common::ui::test::whenShown;

class DeskLocoListTest : public DemoFolderTest {
protected:
    // A desk on the demo folder that runs on a clock the test moves.
    void startDesk()
    {
        platform::DataFolder data(folder.string());
        data.setResourcePath(KV_RESOURCE_DIR);
        DeskController::Options options;
        options.startHubMenu = false;
        desk = std::make_unique<DeskController>(data, clock, options);
        ASSERT_TRUE(desk->start());
    }
    std::vector<locobase::LocoRecord> databaseRecords() const
    {
        return locobase::decodeDatabase(common::readFileBytes((folder / "RorOD_V3.dat").string()).bytes);
    }

    platform::FakeClock clock{1000000};
};

} // namespace

TEST_F(DeskLocoListTest, DemoLocosAreListedAndKnownToTheDesk)
{
    startDesk();
    DeskCore &core = desk->core();
    EXPECT_EQ(core.locos().names(), (std::vector<std::string>{"BR 218", "E 94", "ICE 3", "V 100"}));
    // E 94 has an electric coupling: its decoupler bit is reset by the delayed input.
    const auto cell = whilePaused(*desk, [&] { return core.addressIndex().cell(0, 12, 7); });
    EXPECT_TRUE(std::any_of(cell.begin(), cell.end(),
                            [](const buslink::AddressAssignment &e) { return e.kind == buslink::KindDelayedInput; }));
    EXPECT_EQ(whilePaused(*desk, [&] { return core.addressIndex().cell(0, 37, 0).front().kind; }), buslink::KindLocoEntry);

    desk->HandleMenuCommand(630);
    automation::LocoListWindow *window = desk->locoList().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isOpen());
    QTableWidget *list = window->list();
    ASSERT_TRUE(waitFor([&] { return list->item(0, 0) && list->item(0, 0)->text() == "BR 218"; }));
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(core.texts().uiText(640)));
    const QStringList names = {"BR 218", "E 94", "ICE 3", "V 100"};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(list->item(r, 0)->text(), names[r]);
    EXPECT_EQ(list->item(0, 3)->text(), "610");
    EXPECT_EQ(list->item(0, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_NE(list->item(1, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(list->item(3, 5)->text(), QString::fromStdString(core.texts().uiText(648)));
    EXPECT_EQ(list->item(2, 5)->text(), QString::fromStdString(core.texts().uiText(647)));
    EXPECT_EQ(list->rowCount(), automation::LocoListWindow::kMinimumRows);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(255, 255, 225));
    EXPECT_EQ(list->palette().color(QPalette::AlternateBase), QColor(236, 233, 216));

    // A click on a loco fills the open block request window's loco field.
    desk->HandleMenuCommand(75);
    ASSERT_TRUE(desk->blockRequestWindow()->isOpen());
    EXPECT_EQ(desk->blockRequestWindow()->locoField()->count(), 4);
    Q_EMIT list->cellClicked(2, 0);
    EXPECT_EQ(desk->blockRequestWindow()->locoField()->currentText(), "ICE 3");
    // A loco of the list may request a block by hand.
    WorkerCommand request{cmd::BlockRequestButton, kBlockRequestButton, 1, 0};
    request.s2 = "ICE 3";
    core.post(request);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return core.layout().blocks[1].requestLoco == "ICE 3"; }));

    desk->HandleMenuCommand(630);
    EXPECT_FALSE(window->isOpen());
}

TEST_F(DeskLocoListTest, RunTimesGoIntoTheDatabaseAndTheMaintenanceListShowsAtExit)
{
    startDesk();
    const auto before = databaseRecords();
    desk->core().deskPrefs().end.maintenance = 1;
    desk->locoList().locoBaseFound = [] { return false; };
    // E 94 runs for 95 s before the desk ends.
    whilePaused(*desk, [&] { desk->core().locos().find("E 94")->runningSince = clock.nowMs(); });
    clock.advance(95000);

    QStringList listed;
    QString reported;
    whenShown<automation::MaintenanceWindow>([&](automation::MaintenanceWindow *w) {
        for (int r = 0; r < w->list()->rowCount(); ++r)
            listed << w->list()->item(r, 0)->text();
        Q_EMIT w->list()->cellClicked(0, 0);
        whenShown<QMessageBox>([&](QMessageBox *box) {
            reported = box->windowTitle() + ": " + box->text();
            box->accept();
        });
        w->button()->click();
    });
    desk->ExitDesk(3);
    EXPECT_EQ(listed, QStringList{"BR 218"});
    EXPECT_EQ(reported, "Fehler: locobase-Programm nicht gefunden!");

    const auto after = databaseRecords();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[1].runTimeSinceMaintenance, before[1].runTimeSinceMaintenance + 95);
    EXPECT_EQ(after[1].totalRunTime, before[1].totalRunTime + 95);
    for (size_t k : {size_t(0), size_t(2), size_t(3)})
        EXPECT_EQ(after[k], before[k]) << k;
}

TEST_F(DeskLocoListTest, LocoMarkerLightsTheArrowOfAKnownLoco)
{
    startDesk();
    diagram::Block &block = desk->core().layout().blocks[1];   // the demo block with a marker
    ASSERT_GT(whilePaused(*desk, [&] { return block.labelCount; }), 0);
    // The block is changed and the diagram redrawn with the worker paused.
    auto drawnWith = [&](const std::string &loco) {
        return whilePaused(*desk, [&] {
            block.showLocoMarker = 1;
            block.detectedLoco = loco;
            desk->diagram().redrawAll();
            return desk->diagram().surface().snapshot();
        });
    };
    const QImage unknown = drawnWith("Niemand");
    const QImage known = drawnWith("BR 218");
    EXPECT_NE(known, unknown);
    EXPECT_EQ(drawnWith("Niemand"), unknown);
}

TEST_F(DeskLocoListTest, EmergencyStopHaltsTheMovingSx1Locos)
{
    startDesk();
    buslink::BusImage &image = buslink::BusLinkTestAccess::image(desk->core().link());
    image.set(0, 37, 0xE5);   // BR 218: step 5, reverse, light, horn
    image.set(0, 12, 0x40);   // E 94 stands with its light on
    desk->locoList().stopSx1Locos();
    EXPECT_TRUE(waitFor([&] { return image.get(0, 37) == 0xE0; }));
    EXPECT_EQ(image.get(0, 12), 0x40);
}

TEST_F(DeskLocoListTest, ALayoutSwitchKeepsTheRunTimesCounted)
{
    startDesk();
    DeskCore &core = desk->core();
    whilePaused(*desk, [&] { core.locos().find("E 94")->runningSince = clock.nowMs(); });
    clock.advance(10000);
    desk->SwitchLayout(QString::fromStdString((folder / "Demo.bws").string()));
    EXPECT_EQ(databaseRecords()[1].runTimeSinceMaintenance, 3010u);
    // E 94 is still on its way: the new list counts on from the switch.
    clock.advance(5000);
    desk->ExitDesk(3);
    EXPECT_EQ(databaseRecords()[1].runTimeSinceMaintenance, 3015u);
    EXPECT_EQ(databaseRecords()[1].totalRunTime, 3015u);
}
