// The desk's monitor windows offscreen: the bus monitor's red cells, the bus log, the
// address and SX monitors, the clock and the object protocol.
#include "DeskTestSupport.h"

#include "opsdesk/DeskMonitors.h"

#include "common/ui/QtTestSupport.h"
#include "platform/Clock.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

// Whether any pixel of an address's eight digits has this colour.
bool cellShows(const QImage &image, int address, QRgb colour)
{
    // The scan covers 70 by 14 pixels from the top left corner of the value. The colour must match
    // exactly, so blended pixels at the edge of a digit don't count, but one pixel of the pure
    // colour is enough.
    const auto at = BusMonitorCells::valuePosition(address);
    for (int x = at.x; x < at.x + 70; ++x)
        for (int y = at.y; y < at.y + 14; ++y)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// Reads the texts straight from the resource folder fixed at build time, with no desk and no
// language chosen. The German tool tips expected below rest on this.
common::LanguageTexts germanTexts()
{
    common::LanguageTexts texts("opsdesk");
    texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
    texts.LoadLanguageFile();
    return texts;
}

TEST(BusMonitorWindowTest, AChangedCellIsRedForThreeSecondsFromItsLastChange)
{
    const common::LanguageTexts texts = germanTexts();
    platform::FakeClock clock(10000);
    // The function gives the ComPort of a line as line + 1, which is where the tool tips checked
    // at the end get their numbers: button 3 names ComPort 4, button 0 ComPort 1.
    BusMonitorWindow window(texts, clock, [](int line) { return line + 1; }, nullptr);
    window.showLine(2, QByteArray(112, '\0'), QStringLiteral("Busleitung 2"));
    EXPECT_TRUE(cellShows(window.image(), 7, BusMonitorWindow::kBlue));
    EXPECT_FALSE(cellShows(window.image(), 7, BusMonitorWindow::kRed));
    window.showBusChange({1, 7, 0x80});   // another line
    window.showBusChange({2, 7, 0x00});   // the value shown
    EXPECT_FALSE(cellShows(window.image(), 7, BusMonitorWindow::kRed));
    window.showBusChange({2, 7, 0x80});
    EXPECT_TRUE(cellShows(window.image(), 7, BusMonitorWindow::kRed));
    // The highlight belongs to one cell: the neighbour of a changed address keeps its colour.
    EXPECT_FALSE(cellShows(window.image(), 8, BusMonitorWindow::kRed));
    clock.advance(2000);
    window.showBusChange({2, 7, 0x81});
    // The first change came at 10000, the second at 12000. At 14999 the first is 4999 ms old but
    // the last only 2999, so the cell must still be red; at 15000 the full 3000 ms are over and it
    // goes blue.
    clock.advance(2999);
    // No event loop runs between these lines, so the test calls the expiry itself after moving the
    // clock.
    window.expireHighlights();
    EXPECT_TRUE(cellShows(window.image(), 7, BusMonitorWindow::kRed));
    clock.advance(1);
    window.expireHighlights();
    EXPECT_FALSE(cellShows(window.image(), 7, BusMonitorWindow::kRed));
    EXPECT_TRUE(cellShows(window.image(), 7, BusMonitorWindow::kBlue));
    EXPECT_EQ(window.lineOptions()->button(3)->toolTip(), QStringLiteral("Bus 3 an ComPort 4"));
    EXPECT_EQ(window.lineOptions()->button(0)->toolTip(), QStringLiteral("Lok an ComPort 1"));
}

// Runs a whole desk for each test. A test that needs a station calls startSimulator before
// startDesk and then waits for stationPresent; the others start the desk alone.
class MonitorDeskTest : public test::SimulatorDeskTest {
protected:
    void startDesk()
    {
        makeDesk();
        ASSERT_TRUE(desk->start());
    }
    // Acts like a click on a menu entry: a checkable action changes its tick first, then the
    // command runs. Pressing the same id again therefore closes the window that the first press
    // opened.
    void press(int id)
    {
        QAction *a = desk->actions().action(id);
        if (a->isCheckable())
            a->setChecked(!a->isChecked());
        desk->HandleMenuCommand(id);
    }
    QString ask(const QString &line) { return common::ui::test::simulatorSays(sim, line); }
    int simValue(int bus, int address) { return common::ui::test::simulatorValue(sim, bus, address); }
    // The SX monitor's entries in the address index, read with the worker paused.
    int monitorEntries(int line, int address)
    {
        return whilePaused(*desk, [&] {
            // Entries of other kinds at the same address are left out. A row watching a whole byte
            // has one entry for each bit, so the tests expect 8 while it watches and 0 after.
            int n = 0;
            for (int bit = 0; bit < 8; ++bit)
                for (const auto &e : desk->core().addressIndex().cell(line, address, bit))
                    n += e.kind == DeskMonitors::kSxMonitorKind ? 1 : 0;
            return n;
        });
    }
};

// A bit set at the station turns its cell red, and blue again 3 s later.
TEST_F(MonitorDeskTest, BusMonitorShowsABitSetAtTheStation)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    press(65);
    BusMonitorWindow *monitor = desk->monitors().busMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(desk->actions().action(65)->isChecked());
    // Entry 8 of the window flags follows the bus monitor: 1 while it is open, 0 again once it is
    // closed.
    EXPECT_EQ(desk->core().deskPrefs().windowFlags[8], 1);
    monitor->lineOptions()->button(1)->click();
    ASSERT_TRUE(waitFor([&] { return monitor->cells().line() == 1; }, 30000));
    EXPECT_TRUE(monitor->statusLabel()->text().startsWith(QStringLiteral("Busleitung 1")))
        << monitor->statusLabel()->text().toStdString();
    EXPECT_EQ(ask(QStringLiteral("set 1 100 3 1")), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return cellShows(monitor->image(), 100, BusMonitorWindow::kRed); }, 30000));
    // Nothing moves a clock by hand here, so this waits for the desk's own expiry; the 30000 ms
    // are only the upper limit.
    EXPECT_TRUE(waitFor([&] { return !cellShows(monitor->image(), 100, BusMonitorWindow::kRed); }, 30000));
    EXPECT_TRUE(cellShows(monitor->image(), 100, BusMonitorWindow::kBlue));
    press(65);
    EXPECT_TRUE(waitFor([&] { return desk->monitors().busMonitor() == nullptr; }, 30000));
    EXPECT_FALSE(desk->actions().action(65)->isChecked());
    EXPECT_EQ(desk->core().deskPrefs().windowFlags[8], 0);
}

TEST_F(MonitorDeskTest, BusLogRecordsOnlyWhileOpenAndStartsWith101EmptyRows)
{
    startDesk();
    // Through this interface the test hands in log lines the way the bus link does.
    buslink::BusLinkReporter &reporter = desk->core();
    press(64);
    BusLogWindow *log = desk->monitors().busLog();
    ASSERT_NE(log, nullptr);
    // Logged lines go above the 101 empty rows, so rowCount() - 101 is the number of lines logged
    // so far.
    EXPECT_EQ(log->model().rowCount(), 101);
    // This line is found again by its column 4, which reads 228 for address 100 (100 + 128); the
    // value 0xFF appears as FF in column 9.
    reporter.appendBusLogLine(3, 2, 100, 0xFF, 1);
    // The line comes on top of what the link itself logged meanwhile, if anything.
    auto row = [&]() -> int {
        for (int r = 0; r < log->model().rowCount() - 101; ++r)
            if (log->model().index(r, 4).data().toString() == QStringLiteral("228"))
                return r;
        return -1;
    };
    ASSERT_TRUE(waitFor([&] { return row() >= 0; }, 30000)) << log->model().rowCount();
    // The row is looked up anew, since a line logged in the meantime would have moved it down.
    EXPECT_EQ(log->model().index(row(), 9).data().toString(), QStringLiteral("FF"));
    press(64);
    ASSERT_TRUE(waitFor([&] { return desk->monitors().busLog() == nullptr; }, 30000));
    EXPECT_FALSE(desk->actions().action(64)->isChecked());
    // Reported while no log window is open, so it must not turn up in the one opened next.
    reporter.appendBusLogLine(3, 2, 101, 0x01, 0);
    press(64);
    log = desk->monitors().busLog();
    ASSERT_NE(log, nullptr);
    // Gives a line still waiting in the event queue the chance to arrive before the rows are
    // counted.
    QApplication::processEvents();
    EXPECT_EQ(log->model().rowCount(), 101);
}

TEST_F(MonitorDeskTest, AddressMonitorRefuses112AndTakesThePort)
{
    startDesk();
    QString title, message;
    // Catches the message's title and text for the checks below, in place of a message box that
    // would wait for an operator.
    desk->monitors().showMessage = [&](const QString &t, const QString &m) {
        title = t;
        message = m;
    };
    desk->HandleMenuCommand(85);
    AddressMonitorWindow *window = desk->monitors().addressMonitor();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->list()->count(), 103);
    window->portList()->setCurrentIndex(3);
    // 112 is one past the last address, 111. The refusal concerns the address only: the port index
    // becomes 3 all the same, while the address stays 0.
    window->addressField()->setText(QStringLiteral("112"));
    desk->monitors().SetAddressMonitor(true);
    EXPECT_EQ(title.toStdString(), desk->core().texts().uiText(468));
    EXPECT_EQ(message.toStdString(), desk->core().texts().uiText(469));
    EXPECT_EQ(desk->core().monitors().addressMonitor().portIndex(), 3);
    EXPECT_EQ(desk->core().monitors().addressMonitor().address(), 0);
    window->addressField()->setText(QStringLiteral("45"));
    desk->monitors().SetAddressMonitor(true);
    EXPECT_EQ(desk->core().monitors().addressMonitor().address(), 45);
    EXPECT_TRUE(window->list()->item(0)->text().contains(QStringLiteral("045")));
    desk->monitors().SetAddressMonitor(false);
    EXPECT_TRUE(waitFor([&] { return desk->monitors().addressMonitor() == nullptr; }, 30000));
    EXPECT_FALSE(desk->core().monitors().addressMonitor().open());
}

// A bit box writes to the station and follows the bus; the window comes back at the next
// start with its row watching.
// With route 1 set, what the bus monitor's click and the SX monitor's bit box ask for does not
// throw the route's turnout 1 (bit 1 of 1:12), Shift held or not: the station keeps the byte
// and the operation log says why. A byte of no object is written.
TEST_F(MonitorDeskTest, MonitorWritesDoNotThrowATurnoutOfASetRoute)
{
    startSimulator({});
    startDesk();
    press(63);   // the operation log window, where the refusals are read
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    // The numbers below hold only if turnout 1 lies at bit 1 of 1:12, so the layout is checked
    // first. The turnout is copied while the worker is paused and can then be read freely.
    const diagram::Turnout t = whilePaused(*desk, [&] { return desk->core().layout().turnouts[1]; });
    ASSERT_EQ(t.busLine, 1);
    ASSERT_EQ(t.address, 12);
    ASSERT_EQ(t.bit, 1);
    desk->core().post(WorkerCommand{cmd::RequestRoute, 1, 1});
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().layout().routes[1].state == 5; }, 30000));
    auto image = [&] { return whilePaused(*desk, [&] { return desk->core().link().image().get(1, 12); }); };
    // Setting the route may itself write this byte. Only when the station and the desk's image
    // agree is the value settled enough to serve as the one that must not change.
    ASSERT_TRUE(waitFor([&] { return simValue(1, 12) == image(); }, 30000));
    const int before = simValue(1, 12);
    const std::string refusal = "Weiche 001 gesperrt: gehört der Fahrstraße 001";
    auto refusals = [&] {
        const std::string lines = logWindowLines();
        int n = 0;
        for (size_t at = lines.find(refusal); at != std::string::npos; at = lines.find(refusal, at + 1))
            ++n;
        return n;
    };
    // Refusals already in the log are counted first, so that only new ones are expected below.
    const int earlier = refusals();
    for (const bool shift : {false, true}) {
        // Flips bit 1 alone, the turnout's own, so the write would throw the turnout if it were
        // let through.
        WorkerCommand click{DeskMonitors::kBusMonitorWrite, 1, 12, before ^ 0x01};
        click.shift = shift;
        desk->core().post(click);
    }
    // The row must point at 1:12 before its bit is written, so the order of these two posts
    // matters. With the two clicks above this makes three refusals.
    desk->core().post(WorkerCommand{DeskMonitors::kSwitchSxRow, 1, 1, 0, 0, 0, 0, "1", "12"});
    desk->core().post(WorkerCommand{DeskMonitors::kWriteSxBit, 438, 1, (before & 0x01) ? 0 : 1});
    EXPECT_TRUE(waitFor([&] { return refusals() >= earlier + 3; }, 30000)) << logWindowLines();
    // A later write of a free byte reaches the station: nothing for 1:12 went before it.
    desk->core().post(WorkerCommand{DeskMonitors::kBusMonitorWrite, 1, 101, 0x5A});
    ASSERT_TRUE(waitFor([&] { return simValue(1, 101) == 0x5A; }, 30000));
    EXPECT_EQ(simValue(1, 12), before);
    EXPECT_EQ(whilePaused(*desk, [&] { return int(desk->core().layout().routes[1].state); }), 5);
}

TEST_F(MonitorDeskTest, SxMonitorWritesFollowsAndComesBack)
{
    startSimulator({});
    startDesk();
    ASSERT_TRUE(waitFor([&] { return desk->core().link().stationPresent(); }, 30000));
    press(14);
    SxMonitorWindow *window = desk->monitors().sxMonitor();
    ASSERT_NE(window, nullptr);
    // Line and address are chosen before the row is switched on, since it is the switch that makes
    // the row watch them.
    window->lineList(1)->setCurrentText(QStringLiteral("1"));
    window->addressList(1)->setCurrentText(QStringLiteral("100"));
    window->rowSwitch(1)->click();
    ASSERT_TRUE(waitForWorkerState(*desk, [&] { return monitorEntries(1, 100) == 8; }, 30000));
    window->bitButton(1, 2)->click();
    // A negative answer has to be ruled out first: -1 & 0x04 is not 0 and would pass as a set bit.
    EXPECT_TRUE(waitFor([&] { return simValue(1, 100) >= 0 && (simValue(1, 100) & 0x04) != 0; }, 30000));
    // The simulator counts bits from 1 and the window's boxes from 0, so bit 1 here is box 0
    // below.
    EXPECT_EQ(ask(QStringLiteral("set 1 100 1 1")), QStringLiteral("ok"));
    EXPECT_TRUE(waitFor([&] { return window->bitButton(1, 0)->isChecked(); }, 30000));

    desk->ExitDesk(3);
    // The first desk must be gone before startDesk makes the next one. The old window pointer goes
    // with it and is fetched again below.
    desk.reset();
    startDesk();
    window = desk->monitors().sxMonitor();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(desk->actions().action(14)->isChecked());
    EXPECT_TRUE(window->rowSwitch(1)->isChecked());
    EXPECT_EQ(window->addressList(1)->currentText(), QStringLiteral("100"));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return monitorEntries(1, 100) == 8; }, 30000));
    // Closed by the operator, the entries go and the window stays closed at the next start.
    press(14);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return monitorEntries(1, 100) == 0; }, 30000));
    desk->ExitDesk(3);
    desk.reset();
    startDesk();
    EXPECT_EQ(desk->monitors().sxMonitor(), nullptr);
}

TEST_F(MonitorDeskTest, ClockWindowTogglesAndShowsTheDate)
{
    startDesk();
    press(425);
    ClockWindow *clock = desk->monitors().clock();
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(desk->core().monitors().clockOpen());
    // The date differs from day to day, so only its comma is checked.
    EXPECT_TRUE(clock->dateLabel()->text().contains(QLatin1Char(',')));
    EXPECT_TRUE(clock->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    press(425);
    EXPECT_TRUE(waitFor([&] { return desk->monitors().clock() == nullptr; }, 30000));
    EXPECT_FALSE(desk->core().monitors().clockOpen());
    EXPECT_FALSE(desk->actions().action(425)->isChecked());
}

// The kinds are matched by their place in the list, so the protocol works in English.
TEST_F(MonitorDeskTest, ObjectProtocolFollowsATurnoutInEnglish)
{
    startDesk();
    // The language changes before the window opens, so the kind list is filled with English names.
    desk->SwitchLanguage(2, true);
    desk->HandleMenuCommand(587);
    ObjectProtocolWindow *window = desk->monitors().objectProtocol();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->kindList()->itemText(8).toStdString(), desk->core().texts().uiText(710));
    window->kindList()->setCurrentIndex(8);
    window->numberField()->setText(QStringLiteral("3"));
    window->watchToggle()->click();
    ASSERT_TRUE(waitFor([&] { return window->list()->count() == 2; }, 30000));
    // The top line joins the texts 727, 710 and 745 with the number filled up to three digits, so
    // 3 reads 003.
    EXPECT_EQ(window->list()->item(0)->text().toStdString(),
              desk->core().texts().uiText(727) + desk->core().texts().uiText(710) + desk->core().texts().uiText(745) + "003");
    auto [x, y] = pixelOf(diagram::HitTurnout, 3);
    // A negative x means that no pixel of turnout 3 was found to click on.
    ASSERT_GE(x, 0);
    desk->diagramClicked(x, y, Qt::LeftButton, Qt::NoModifier, false);
    // The click's line, among whatever else the turnout reports meanwhile, names the turnout
    // as the kind list does.
    const QString turnout = QString::fromStdString(desk->core().texts().uiText(710) + " 003");
    const auto logged = [&] {
        for (int row = 0; row < window->list()->count(); ++row)
            if (window->list()->item(row)->text().contains(turnout))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor(logged, 10000)) << window->list()->item(0)->text().toStdString();
    // A new number while watching stops the protocol first.
    window->numberField()->setText(QStringLiteral("4"));
    // In Qt setText does not emit textEdited, which stands for typing by the user, so the test
    // sends that signal itself.
    Q_EMIT window->numberField()->textEdited(QStringLiteral("4"));
    EXPECT_FALSE(window->watchToggle()->isChecked());
    EXPECT_FALSE(desk->core().monitors().objectProtocol().on());
}

} // namespace
} // namespace opsdesk
