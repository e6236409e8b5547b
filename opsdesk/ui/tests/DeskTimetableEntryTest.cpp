// The timetable's display entry and counters on the desk: a VT line opens the display-entry
// window and waits; OK writes the text into the display, closing the window cancels, and
// either way the line goes on. The counters window shows a counter after its next change.
#include "DeskTestSupport.h"

#include "common/TextLines.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskTimetableEntryTest : public test::DemoFolderTest {
protected:
    // A timetable of one sequence; the desk started on it.
    void startWith(const std::vector<std::string> &lines)
    {
        std::vector<std::string> all{" 1,     0,,Test,Eingabe,,,,,,,0,0,,0,0,"};
        all.insert(all.end(), lines.begin(), lines.end());
        ASSERT_TRUE(common::writeTextLines((folder / "Fahrplan" / "Demo_Desk.fp3").string(), all).ok);
        makeDesk();
        ASSERT_TRUE(desk->start());
        ASSERT_TRUE(whilePaused(*desk, [&] { return runner().loaded(); }));
    }
    void switchOn()
    {
        desk->actions().action(7)->setChecked(true);
        desk->HandleMenuCommand(7);
    }
    automation::TimetableRunner &runner() { return desk->core().timetable().runner(); }
    // A sequence's program counter, read with the worker paused.
    int pc(int s)
    {
        return whilePaused(*desk, [&] { return runner().model().sequences[size_t(s)].programCounter; });
    }
    // The text in the box of text display n, read with the worker paused.
    std::string displayText(int n)
    {
        return whilePaused(*desk, [&] { return desk->core().layout().displays[size_t(n)].text2; });
    }
    DeskTimetableUi &ui() { return desk->timetable(); }
};

TEST_F(DeskTimetableEntryTest, VtOpensTheWindowOkWritesTheDisplayClosingCancels)
{
    startWith({" 1,     1,,Anzeige,Eingabe,Anz,0,,,,,0,0,,86,7,",
               " 1,     2,,Anzeige,Eingabe,Anz,0,,,,,0,0,,86,7,",
               " 1,     3,,Gehe zu,Aktion Nummer,Akt,3,,,,,0,0,,23,7,"});
    ASSERT_FALSE(whilePaused(*desk, [&] { return diagram::displayPlaces(desk->core().layout(), 1).empty(); }));
    switchOn();
    ASSERT_TRUE(waitFor([&] { return ui().displayEntryWindow() != nullptr; }, 30000));
    EXPECT_TRUE(desk->actions().action(82)->isChecked());
    waitFor([] { return false; }, 200);
    EXPECT_EQ(pc(1), 1);   // the line waits for the window

    auto *window = ui().displayEntryWindow();
    window->numberField()->setText(QStringLiteral("1"));
    window->valueField()->setText(QStringLiteral("Gleis 3"));
    QPointer<QWidget> answered = window;
    window->okButton()->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return displayText(1) == "Gleis 3"; }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) >= 2; }, 30000));

    // The second VT opens it again once the answered window is gone; closing it in any way
    // cancels, and the line goes on.
    ASSERT_TRUE(waitFor([&] { return !answered && ui().displayEntryWindow() != nullptr; }, 30000));
    window = ui().displayEntryWindow();
    window->numberField()->setText(QStringLiteral("1"));
    window->valueField()->setText(QStringLiteral("nie"));
    window->close();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 3; }, 30000));
    EXPECT_EQ(displayText(1), "Gleis 3");
    EXPECT_FALSE(desk->actions().action(82)->isChecked());
}

// A line that asks while the answered window is closed but not yet deleted gets a window of
// its own: the old one would take the question with it when it goes.
TEST_F(DeskTimetableEntryTest, ALineAskingBeforeTheAnsweredWindowIsGoneGetsANewOne)
{
    startWith({" 1,     1,,Anzeige,Eingabe,Anz,0,,,,,0,0,,86,7,",
               " 1,     2,,Anzeige,Eingabe,Anz,0,,,,,0,0,,86,7,",
               " 1,     3,,Gehe zu,Aktion Nummer,Akt,3,,,,,0,0,,23,7,"});
    switchOn();
    ASSERT_TRUE(waitFor([&] { return ui().displayEntryWindow() != nullptr; }, 30000));
    QPointer<automation::DisplayEntryWindow> answered = ui().displayEntryWindow();
    // Counts the lines' questions as the desk takes them, after the desk has opened the window.
    int asked = 0;
    QObject::connect(&ui(), &DeskTimetableUi::displayEntryArrived, &ui(), [&] { ++asked; },
                     Qt::QueuedConnection);
    answered->numberField()->setText(QStringLiteral("1"));
    answered->valueField()->setText(QStringLiteral("Gleis 3"));
    answered->okButton()->click();
    ASSERT_TRUE(answered);   // closed; deleted when the event loop turns
    EXPECT_FALSE(answered->isVisible());
    ui().OpenDisplayEntryWindow(true);   // the second line asks before that
    EXPECT_NE(ui().displayEntryWindow(), answered.data());
    ASSERT_TRUE(waitFor([&] { return !answered; }, 30000));
    auto *window = ui().displayEntryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(desk->actions().action(82)->isChecked());

    // Its entry answers the second line once that line has asked.
    ASSERT_TRUE(waitFor([&] { return asked == 1; }, 30000));
    EXPECT_EQ(ui().displayEntryWindow(), window);
    EXPECT_EQ(pc(1), 2);
    window->numberField()->setText(QStringLiteral("1"));
    window->valueField()->setText(QStringLiteral("Gleis 4"));
    window->okButton()->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return displayText(1) == "Gleis 4"; }, 30000));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return pc(1) == 3; }, 30000));
}

// A timetable load ends the wait for a loco name: the old window closes, and the OT of the
// new timetable, in another sequence, gets a window of its own whose answer it takes.
TEST_F(DeskTimetableEntryTest, ALoadClosesTheLocoNameWindowAndTheNewOtGetsItsOwn)
{
    startWith({" 1,     1,,Lokname,Tastatur,,,,,,,0,0,,53,0,",
               " 1,     2,,Gehe zu,Aktion Nummer,Akt,2,,,,,0,0,,23,7,"});
    switchOn();
    ASSERT_TRUE(waitFor([&] { return ui().locoNameWindow() != nullptr; }, 30000));
    QPointer<automation::LocoNameWindow> old = ui().locoNameWindow();
    EXPECT_EQ(old->sequence(), 1);
    desk->actions().action(7)->setChecked(false);
    desk->HandleMenuCommand(7);
    ASSERT_TRUE(waitFor([&] { return !ui().running(); }, 30000));

    const std::string next = (folder / "Fahrplan" / "Zweiter.fp3").string();
    ASSERT_TRUE(common::writeTextLines(next, {" 2,     0,,Test,Zweite,,,,,,,0,0,,0,0,",
                                              " 2,     1,,Lokname,Tastatur,,,,,,,0,0,,53,0,",
                                              " 2,     2,,Gehe zu,Aktion Nummer,Akt,2,,,,,0,0,,23,7,"})
                    .ok);
    ui().LoadTimetableFromMenu(QString::fromStdString(next));
    EXPECT_TRUE(waitFor([&] { return !old || !old->isVisible(); }, 30000));
    EXPECT_EQ(ui().locoNameWindow(), nullptr);

    switchOn();
    ASSERT_TRUE(waitFor([&] { return ui().locoNameWindow() != nullptr; }, 30000));
    auto *window = ui().locoNameWindow();
    EXPECT_EQ(window->sequence(), 2);
    const auto names = whilePaused(*desk, [&] { return desk->core().locos().names(); });
    ASSERT_FALSE(names.empty());
    const std::string loco = names.front();
    window->nameBox()->setCurrentText(QString::fromStdString(loco));
    window->okButton()->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return runner().model().sequences[2].locoName == loco; }, 30000));
}

// The monitor opened while a line waits shows that line once: the worker marks the monitor
// open only when it takes the monitored sequence, so nothing is shown before the choice.
TEST_F(DeskTimetableEntryTest, TheMonitorShowsTheWaitingLineOnce)
{
    startWith({" 1,     1,,Anzeige,Eingabe,Anz,0,,,,,0,0,,86,7,"});
    switchOn();
    ASSERT_TRUE(waitFor([&] { return ui().displayEntryWindow() != nullptr; }, 30000));
    whilePaused(*desk, [&] {
        desk->HandleMenuCommand(58);
        EXPECT_FALSE(runner().monitorOpen.load());
    });
    auto *monitor = ui().monitor();
    ASSERT_NE(monitor, nullptr);
    auto shown = [&] {
        int rows = 0;
        QTableWidget *list = monitor->list();
        for (int r = 0; r < list->rowCount(); ++r)
            rows += list->item(r, 1) && list->item(r, 1)->text() == QStringLiteral("1") && list->item(r, 2) &&
                    list->item(r, 2)->text() == QStringLiteral("1");
        return rows;
    };
    ASSERT_TRUE(waitFor([&] { return shown() >= 1; }, 30000));
    // Many turns of the sequence later, still once.
    const uint64_t cycles = desk->core().worker().cycles();
    ASSERT_TRUE(waitFor([&] { return desk->core().worker().cycles() > cycles + 20; }, 30000));
    QApplication::processEvents();
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(runner().monitorOpen.load());
    desk->HandleMenuCommand(58);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return !runner().monitorOpen.load(); }, 30000));
}

TEST_F(DeskTimetableEntryTest, TheOperatorsOwnEntryKeepsTheWindowOpen)
{
    startWith({" 1,     1,,Gehe zu,Aktion Nummer,Akt,1,,,,,0,0,,23,7,"});
    desk->actions().action(82)->setChecked(true);
    desk->HandleMenuCommand(82);
    auto *window = ui().displayEntryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(ui().displayEntryPending());
    window->numberField()->setText(QStringLiteral("1"));
    window->valueField()->setText(QStringLiteral("Hand"));
    window->okButton()->click();
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return displayText(1) == "Hand"; }, 30000));
    EXPECT_EQ(ui().displayEntryWindow(), window);
    // The toolbar button closes it.
    desk->actions().action(82)->setChecked(false);
    desk->HandleMenuCommand(82);
    EXPECT_TRUE(waitFor([&] { return ui().displayEntryWindow() == nullptr; }, 30000));
}

TEST_F(DeskTimetableEntryTest, TheCountersWindowShowsACounterAfterItsNextChange)
{
    startWith({" 1,     1,,Zaehler,setzen,Zlr,5,,,Wert,42,0,0,,100,7,",
               " 1,     2,,Gehe zu,Aktion Nummer,Akt,2,,,,,0,0,,23,7,"});
    desk->HandleMenuCommand(623);
    auto *window = ui().countersWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->field(5)->text(), QString());
    switchOn();
    EXPECT_TRUE(waitFor([&] { return window->field(5)->text() == QStringLiteral("42"); }, 30000));
    EXPECT_EQ(window->field(6)->text(), QString());
    desk->HandleMenuCommand(623);   // the menu a second time closes it
    EXPECT_TRUE(waitFor([&] { return ui().countersWindow() == nullptr; }, 30000));
    EXPECT_FALSE(runner().countersWindowOpen.load());
}

} // namespace
} // namespace opsdesk
