// The desk's timetable with the demo: loaded at start, switched on with the toolbar,
// watched in the sequence monitor, edited in the timetable window; a test line that waits
// for a bus bit goes on when the simulated station sets it.
#include "DeskTestSupport.h"

#include "common/TextLines.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskTimetableTest : public test::SimulatorDeskTest {
protected:
    void startAll()
    {
        startSimulator({});
        makeDesk();
        ASSERT_TRUE(desk->start());
    }
    automation::TimetableRunner &runner() { return desk->core().timetable().runner(); }
    // A sequence's program counter, read with the worker paused.
    int pc(int s)
    {
        return whilePaused(*desk, [&] { return runner().model().sequences[size_t(s)].programCounter; });
    }
};

TEST_F(DeskTimetableTest, DemoTimetableRunsAndWaitsForItsBusBit)
{
    startAll();
    ASSERT_TRUE(whilePaused(*desk, [&] { return runner().loaded(); }));
    EXPECT_NE(whilePaused(*desk, [&] { return runner().path(); }).find("Fahrplan/Demo_Desk.fp3"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));

    desk->HandleMenuCommand(58);   // the sequence monitor
    auto *monitor = desk->timetable().monitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->list()->columnCount(), 10);
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().running(); }, 30000));
    EXPECT_TRUE(waitFor([&] { return desk->timetable().running(); }, 30000));
    // Sequence 1 sets its flag and waits 3 s, then stands on its test of bus line 1, 90.1.
    auto shown = [&](const QString &line, const QString &command) {
        QTableWidget *list = monitor->list();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 2) && list->item(r, 2)->text() == line && list->item(r, 3) &&
                list->item(r, 3)->text() == command)
                return list->item(r, 1) && list->item(r, 1)->text() == QStringLiteral("1");
        return false;
    };
    EXPECT_TRUE(waitFor([&] { return shown(QStringLiteral("1"), QStringLiteral("Flagge setzen")); }, 30000));
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 3; }, 30000));
    waitFor([] { return false; }, 200);
    EXPECT_EQ(pc(1), 3);
    sim.write("set 1 90 1 1\n");
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) >= 4 || pc(1) == 1 || pc(1) == 2; }, 30000));
    // The emergency stop switches track power and the timetable off.
    desk->actions().action(5)->setChecked(true);
    desk->HandleMenuCommand(5);
    ASSERT_TRUE(waitFor([&] { return desk->core().link().image().get(0, 127) != 0; }, 30000));
    desk->HandleMenuCommand(28);
    EXPECT_TRUE(waitFor([&] { return desk->core().link().image().get(0, 127) == 0; }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return !runner().running(); }, 30000));
    // The button follows the station's reports, which come with its frames.
    EXPECT_TRUE(waitFor([&] { return !desk->actions().action(5)->isChecked(); }, 30000));
    EXPECT_FALSE(desk->actions().action(7)->isChecked());
    // The monitor's button a second time closes it.
    desk->HandleMenuCommand(58);
    EXPECT_EQ(desk->timetable().monitor(), nullptr);
    EXPECT_FALSE(desk->actions().action(58)->isChecked());
}

TEST_F(DeskTimetableTest, TimetableWindowEditsTheChosenFieldInEnglish)
{
    startAll();
    desk->HandleMenuCommand(30);   // English
    ASSERT_EQ(desk->core().texts().currentLanguage(), 2);
    desk->HandleMenuCommand(97);
    auto *window = desk->timetable().timetableWindow();
    ASSERT_NE(window, nullptr);
    window->sequenceBox()->setCurrentText(QStringLiteral("2"));
    window->lineBox()->setCurrentText(QStringLiteral("1"));
    window->fieldBox()->setCurrentIndex(0);
    window->showButton()->click();
    ASSERT_TRUE(waitFor([&] { return window->applyButton()->isEnabled(); }, 30000));
    EXPECT_EQ(window->currentValue()->text(), QStringLiteral("2"));
    window->valueField()->setText(QStringLiteral("7"));
    window->applyButton()->click();
    ASSERT_TRUE(waitFor([&] { return window->currentValue()->text() == QStringLiteral("7"); }, 30000));
    EXPECT_EQ(whilePaused(*desk, [&] { return runner().model().at(2, 1)->p1Value; }), "7");
    EXPECT_TRUE(desk->timetable().changed());
    // The switch is refused while the window is open.
    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    EXPECT_TRUE(waitFor([&] { return !desk->actions().action(7)->isChecked(); }, 30000));
    EXPECT_FALSE(whilePaused(*desk, [&] { return runner().running(); }));
}

TEST_F(DeskTimetableTest, TextDisplayCommandDrawsIntoTheDiagram)
{
    // A timetable whose only sequence writes a text into display 1 and then stands.
    ASSERT_TRUE(common::writeTextLines((folder / "Fahrplan" / "Demo_Desk.fp3").string(),
                                       {" 1,     0,,Test,Anzeige,,,,,,,0,0,,0,0,",
                                        " 1,     1,,Anzeige,Text,Anz,1,Txt,HALT,,,0,0,,87,7,",
                                        " 1,     2,,Gehe zu,Aktion Nummer,Akt,2,,,,,0,0,,23,7,"})
                    .ok);
    startAll();
    ASSERT_TRUE(whilePaused(*desk, [&] { return runner().loaded(); }));
    const auto places = whilePaused(*desk, [&] {
        const auto shown = diagram::displayPlaces(desk->core().layout(), 1);
        return std::vector<diagram::DisplayPart>(shown.begin(), shown.end());
    });
    ASSERT_FALSE(places.empty());
    const diagram::DisplayPart &part = places.front();
    const QRect box(part.x, part.y, std::max<int>(part.width, 20), std::max<int>(part.height, 10));
    const QImage before = desk->diagram().surface().snapshot().copy(box);

    desk->actions().action(7)->setChecked(true);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 2; }, 30000));
    EXPECT_TRUE(waitFor([&] { return desk->diagram().surface().snapshot().copy(box) != before; }, 30000));
    EXPECT_EQ(whilePaused(*desk, [&] { return desk->core().layout().displays[1].text2; }), "HALT");
}

} // namespace
} // namespace opsdesk
