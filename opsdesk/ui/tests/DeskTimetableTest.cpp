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

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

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

// A sequence that writes 30 bytes of bus 0 the layout does not use, over and over without a
// wait, keeps the timetable's lane of the write queue full: the station takes one write per
// frame. Switched off by the stop or by its button, the timetable's waiting writes are
// dropped: over the next ten frames no more than the one write already on its way reaches
// the station.
TEST_F(DeskTimetableTest, NoTimetableWriteReachesTheStationAfterItIsSwitchedOff)
{
    const std::string writeLog = (folder / "station-writes.log").string();
    startSimulator({QStringLiteral("--write-log"), QString::fromStdString(writeLog), QStringLiteral("--write-log-times")});
    makeDesk();
    ASSERT_TRUE(desk->start());
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    const std::vector<int> addresses = whilePaused(*desk, [&] {
        std::vector<int> free;
        const auto &index = desk->core().addressIndex();
        for (int a = 1; a < 100 && free.size() < 30; ++a) {
            bool used = false;
            for (int b = 0; b < buslink::AddressIndex::Bits; ++b)
                used = used || index.count(0, a, b) > 0;
            if (!used)
                free.push_back(a);
        }
        return free;
    });
    ASSERT_EQ(addresses.size(), 30u);
    std::vector<std::string> lines{" 1,     0,,Schleife,Schreibschleife,,,,,,,0,0,,0,0,"};
    for (int value : {255, 0})
        for (int a : addresses)
            lines.push_back(" 1, " + std::to_string(lines.size()) + ",,SX-Adresse,Wert setzen (alle 8 Bits),Adr," +
                            std::to_string(a) + ",Bus,0,Wert," + std::to_string(value) + ",0,0,,4,31,");
    lines.push_back(" 1, " + std::to_string(lines.size()) + ",,Gehe zu,Aktion Nummer,Akt,1,,,,,0,0,,23,7,");
    const std::string loop = (folder / "Fahrplan" / "Loop.fp3").string();
    ASSERT_TRUE(common::writeTextLines(loop, lines).ok);
    desk->timetable().LoadTimetableFromMenu(QString::fromStdString(loop));
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return runner().path().find("Loop.fp3") != std::string::npos; }));

    // The writes of the loop and the frames the station has answered, by its write log.
    struct Counts {
        int writes = 0;
        int frames = 0;
    };
    auto counts = [&] {
        Counts c;
        std::ifstream in(writeLog);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("frame ", 0) == 0) {
                ++c.frames;
                continue;
            }
            int bus = -1, address = -1;
            if (std::sscanf(line.c_str(), "%d %d", &bus, &address) == 2 && bus == 0 &&
                std::find(addresses.begin(), addresses.end(), address) != addresses.end())
                ++c.writes;
        }
        return c;
    };
    auto &queue = desk->core().link().writeQueue();
    using Lane = buslink::BusWriteQueue::Lane;
    struct Way {
        const char *name;
        std::function<void()> off;
    };
    const Way ways[] = {
        {"the stop", [&] { desk->HandleMenuCommand(28); }},
        {"the timetable button", [&] {
             desk->actions().action(7)->setChecked(false);
             desk->HandleMenuCommand(7);
         }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const int writesBefore = counts().writes;
        desk->actions().action(7)->setChecked(true);
        desk->HandleMenuCommand(7);
        ASSERT_TRUE(waitFor([&] { return counts().writes >= writesBefore + 10 && queue.laneSize(Lane::Timetable) >= 15; },
                            30000))
            << "the loop does not fill its lane: " << queue.laneSize(Lane::Timetable);
        way.off();
        ASSERT_TRUE(waitForWorkerState(*desk, [&] { return !runner().running(); }, 30000));
        EXPECT_EQ(queue.laneSize(Lane::Timetable), 0u);
        const Counts atOff = counts();
        ASSERT_TRUE(waitFor([&] { return counts().frames >= atOff.frames + 10; }, 30000));
        EXPECT_LE(counts().writes, atOff.writes + 1) << "waiting timetable writes went on to the station";
    }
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
