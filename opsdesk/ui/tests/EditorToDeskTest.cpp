// A layout made in the track-diagram editor runs on the desk: a section that forks, its
// turnout found by the editor's detection, given its bus bit in the turnout dialog and saved;
// the desk opens the saved file against the simulated command station and switches the
// turnout with a click.
#include "EditorFixture.h"
#include "TurnoutDialog.h"
#include "TurnoutEditor.h"

#include "DeskController.h"
#include "DeskDiagram.h"
#include "DeskTestSupport.h"

#include "common/ui/QtTestSupport.h"
#include "diagram/HitGrid.h"
#include "diagram/LayoutFiles.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

using namespace trackdraw;
using namespace trackdraw::test;
using common::ui::test::simulatorSays;
using common::ui::test::simulatorValue;
using common::ui::test::waitFor;
using opsdesk::test::waitForWorkerState;

constexpr int kDetectTurnouts = 463;
constexpr int kDetectionDone = 291;

// One section running east from (250, 200) to (350, 200), whose branch leaves (300, 200) up
// and to the right for five cells: a fork within one section, which the detection proposes
// as a turnout with its branch up and to the right.
diagram::Layout forkingSection()
{
    diagram::Layout layout;
    diagram::Block &b = layout.blocks[1];
    b.description = "Gabel";
    b.firstSegment = 0;
    b.segmentCount = 2;
    layout.segments.push_back({250, 200, 350, 200});
    layout.segments.push_back({300, 200, 325, 175});
    return layout;
}

// The editor's demo folder holding only the forking section; the desk and the simulated
// station come later on the same folder.
class EditorToDesk : public Editor {
protected:
    void SetUp() override
    {
        Editor::SetUp();
        folder = fs::path(file("Demo.bws")).parent_path();
        ASSERT_TRUE(diagram::writeLayoutFile(file("Demo.bws"), forkingSection()).ok);
        fs::remove(file("Demo.FS"));   // the demo's routes belong to its own diagram
    }
    void TearDown() override
    {
        if (desk && !desk->shutDown())
            desk->ExitDesk(3);
        desk.reset();
        sim.stop();
        if (!oldCwd.empty())
            fs::current_path(oldCwd);
        Editor::TearDown();
    }

    // The station on the link of COM 1, then the desk on the folder (it opens the diagram the
    // general preferences name, relative to the working folder).
    void startDesk()
    {
        sim.start(QString::fromUtf8(KV_BIN_DIR) + QStringLiteral("/sxsim"),
                  {QStringLiteral("--kind"), QStringLiteral("5"), QStringLiteral("--link"),
                   QString::fromStdString(file("sxsim-com1"))});
        ASSERT_TRUE(sim.waitForStarted(30000) && sim.waitForReadyRead(30000));
        sim.readLine();   // the device path
        oldCwd = fs::current_path();
        fs::current_path(folder);
        platform::DataFolder data(folder.string());
        data.setResourcePath(KV_RESOURCE_DIR);
        opsdesk::DeskController::Options options;
        options.startHubMenu = false;
        desk = std::make_unique<opsdesk::DeskController>(data, platform::SystemClock::instance(), options);
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    }

    // The centre of the desk's first cell that hits turnout n; {-1, -1} when none does.
    QPoint deskCellOf(int n)
    {
        for (int cx = 0; cx < 300; ++cx)
            for (int cy = 0; cy < 300; ++cy) {
                const diagram::HitResult hit = desk->diagram().hitTest(5 * cx + 2, 5 * cy + 2);
                if (hit.kind == diagram::HitTurnout && hit.number == n)
                    return {5 * cx + 2, 5 * cy + 2};
            }
        return {-1, -1};
    }

    // Whether the desk's diagram shows this pixel in the turnouts' colour.
    bool inTurnoutColour(QPoint p)
    {
        const QImage image = desk->diagram().surface().snapshot();
        QImage one(1, 1, image.format());
        one.fill(diagram::ui::colourRef(desk->diagram().drawing().style().colour(diagram::ui::Weiche)));
        return image.pixel(p) == one.pixel(0, 0);
    }

    fs::path folder, oldCwd;
    std::unique_ptr<opsdesk::DeskController> desk;
    common::ui::test::ChildProcess sim{"quit\n"};
};

TEST_F(EditorToDesk, ADetectedTurnoutAddressedAndSavedSwitchesOnTheDesk)
{
    // The editor: the detection proposes the fork, the dialog takes bus line 1, address 30,
    // bit 3, the label goes where the user clicks, and the diagram is saved.
    EditorController &e = start();
    int dialogs = 0;
    e.turnouts().setDialogRunner([&dialogs](TurnoutDialog &d) {
        ++dialogs;
        d.findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("W1"));
        d.findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(QStringLiteral("1"));
        d.findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(QStringLiteral("30"));
        d.findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(QStringLiteral("3"));
        d.findChild<QPushButton *>(QStringLiteral("ok"))->click();
        if (d.outcome() == 0)
            d.reject();
    });
    e.command(kDetectTurnouts);
    ASSERT_EQ(dialogs, 1);
    ASSERT_TRUE(e.turnouts().active()) << "the accepted proposal waits for its label";
    e.sheetMouseMoved(320, 215);
    e.sheetClicked(320, 215, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(e.turnouts().active());
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.back().endsWith(QString::fromStdString(e.texts().text(kDetectionDone))));
    e.command(CmdSave);
    EXPECT_FALSE(e.document().modified());
    e.endSession();

    // The saved file holds the turnout as the desk reads it.
    diagram::Layout saved;
    common::NullLog log;
    ASSERT_TRUE(diagram::openLayout(file("Demo.bws"), saved, log).ok());
    ASSERT_EQ(saved.turnoutParts.size(), 1u);
    const diagram::TurnoutPart part = saved.turnoutParts[0];
    EXPECT_EQ(part.kind, 2);
    EXPECT_EQ(part.x, 5 * 60 + 1);
    EXPECT_EQ(part.y, 5 * 40 + 1);
    EXPECT_EQ(part.block, 1);
    const int n = part.turnout;
    const diagram::Turnout &t = saved.turnouts[size_t(n)];
    EXPECT_EQ(t.name, "W1");
    EXPECT_EQ(t.busLine, 1);
    EXPECT_EQ(t.address, 30);
    EXPECT_EQ(t.bit, 3);

    // The desk: a click switches the turnout; the station's byte changes in bit 3 and the
    // diagram shows the branch instead of the straight leg.
    startDesk();
    const QPoint cell = deskCellOf(n);
    ASSERT_GE(cell.x(), 0) << "the desk's hit grid has the turnout";
    // On the symbol (reference point (301, 200)): the branch leg runs up and to the right,
    // the straight leg on along the line.
    const QPoint branch(303, 197), straight(305, 200);
    EXPECT_TRUE(waitFor([&] { return inTurnoutColour(straight) && !inTurnoutColour(branch); }, 30000));
    const int before = simulatorValue(sim, 1, 30);
    ASSERT_GE(before, 0);
    desk->diagramClicked(cell.x(), cell.y(), Qt::LeftButton, Qt::NoModifier, false);
    EXPECT_TRUE(waitFor([&] { return ((simulatorValue(sim, 1, 30) ^ before) & 0x04) != 0; }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().turnouts[size_t(n)].shownPosition == 1; }, 30000));
    EXPECT_TRUE(waitFor([&] { return inTurnoutColour(branch) && !inTurnoutColour(straight); }, 30000));
    // A second click switches it back.
    desk->diagramClicked(cell.x(), cell.y(), Qt::LeftButton, Qt::NoModifier, false);
    EXPECT_TRUE(waitFor([&] { return simulatorValue(sim, 1, 30) == before; }, 30000));
    EXPECT_TRUE(waitFor([&] { return inTurnoutColour(straight) && !inTurnoutColour(branch); }, 30000));
}

} // namespace
