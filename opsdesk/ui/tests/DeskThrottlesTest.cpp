// The throttle windows on the desk with the simulated command station: an SX1 loco driven by
// slider, direction button and speedometer, a DCC loco on a slot, the refusals of the station
// and the reopening of both windows at the next start.
#include "AddressUsageWindow.h"
#include "DeskTestSupport.h"

#include "ThrottleImages.h"
#include "opsdesk/ThrottleGauge.h"

#include <QMessageBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

class DeskThrottlesTest : public test::ThrottleDeskTest {
protected:
    int image(int line, int address) { return desk->core().link().image().get(line, address); }
    int simValue(int bus, int address) { return common::ui::test::simulatorValue(sim, bus, address); }
    // The slot speed byte of the slot a throttle holds (read with the worker paused).
    int slotSpeed(int slot)
    {
        return whilePaused(*desk, [&] {
            const auto &table = desk->core().link().currentSlotTable(slot / 16);
            return table[size_t(buslink::slotByte(3, slot % 16))] & 0x7F;
        });
    }
};

TEST_F(DeskThrottlesTest, Sx1LocoIsDrivenBySliderDirectionAndSpeedometer)
{
    startDesk();
    ThrottleWindow *w = throttleWith(QStringLiteral("BR 218"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->view().used; }, 30000));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral(" R: 01, Adresse: 37"))) << w->windowTitle().toStdString();
    // Every bit of the loco's byte is bound to the throttle (read with the worker paused).
    int bindings = 0;
    whilePaused(*desk, [&] {
        for (int bit = 0; bit < 8; ++bit)
            for (const auto &e : desk->core().addressIndex().cell(0, 37, bit))
                bindings += e.kind == buslink::KindThrottleLoco && e.number == 1 ? 1 : 0;
    });
    EXPECT_EQ(bindings, 8);

    w->slider()->setValue(10);
    EXPECT_EQ(w->stepBox()->value(), 10);
    EXPECT_TRUE(waitFor([&] { return simValue(0, 37) == 10; }, 30000));

    // The direction button of a moving loco brakes to 0, reverses and starts again.
    std::vector<int> steps;
    w->button(6)->click();
    EXPECT_TRUE(waitFor([&] {
        const int v = image(0, 37);
        if (steps.empty() || steps.back() != v)
            steps.push_back(v);
        return v == 0x2A;
    }, 30000));
    ASSERT_FALSE(steps.empty());
    EXPECT_NE(std::find(steps.begin(), steps.end(), 0x20), steps.end());
    EXPECT_TRUE(waitFor([&] { return simValue(0, 37) == 0x2A; }, 30000));
    EXPECT_TRUE(waitFor([&] { return w->view().direction && !w->view().ramping; }, 30000));

    // The speedometer, shown from the start, goes with its box and comes back, with the
    // needle of step 10 at its computed end.
    ASSERT_TRUE(w->speedometerBox()->isChecked());
    w->speedometerBox()->click();
    EXPECT_FALSE(w->speedometer()->isVisible());
    w->speedometerBox()->click();
    ASSERT_TRUE(w->speedometer()->isVisible());
    const throttle::Point end = throttle::needleEnd(10, 5.79, throttle::kNeedleLength - 3);
    const QColor needle = w->speedometerImage().pixelColor(end.x, end.y);
    EXPECT_LT(needle.red() + needle.green() + needle.blue(), 200) << end.x << "," << end.y;

    // A click on mark 20 ramps the loco there with the delay switched on.
    const throttle::Point mark = throttle::scaleMarks()[20];
    w->speedometerClicked(QPoint(mark.x, mark.y));
    EXPECT_TRUE(w->delayActiveBox()->isChecked());
    EXPECT_EQ(w->stepBox()->value(), 20);
    EXPECT_TRUE(waitFor([&] { return image(0, 37) == 0x20 + 20; }, 30000)) << image(0, 37);
}

// New throttles on the shipped preferences show their function keys and speedometer, and the
// delay box shows the delay the throttle drives with: the loco's own when the throttle's is
// below 2 (the preferences' 0).
TEST_F(DeskThrottlesTest, NewThrottlesShowKeysSpeedometerAndTheLocosDelay)
{
    struct Case {
        const char *loco;
        int decoderFormat, delay, lastKey;
    };
    startDesk();
    for (const Case &c : {Case{"BR 218", 0, 8, 8}, Case{"V 100", 3, 6, 16}}) {
        SCOPED_TRACE(c.loco);
        ThrottleWindow *w = throttleWith(QString::fromLatin1(c.loco));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(waitFor([&] { return w->delayBox()->value() == c.delay; }, 30000)) << w->delayBox()->value();
        EXPECT_TRUE(waitFor([&] { return w->view().decoderFormat == c.decoderFormat; }, 30000));
        EXPECT_TRUE(w->keysBox()->isChecked());
        EXPECT_TRUE(w->speedometerBox()->isChecked());
        EXPECT_TRUE(w->functionKey(1)->isVisible());
        EXPECT_TRUE(w->functionKey(c.lastKey)->isVisible());
        if (c.lastKey < 16)
            EXPECT_FALSE(w->functionKey(c.lastKey + 1)->isVisible());
        ASSERT_TRUE(w->speedometer()->isVisible());
        const throttle::Layout layout = throttle::layoutOf(true, true, c.decoderFormat, 0);
        EXPECT_EQ(w->size(), QSize(throttle::kWindowWidth, layout.height));
        EXPECT_LE(w->speedometer()->geometry().bottom(), w->height());
        EXPECT_LE(w->functionKey(c.lastKey)->geometry().bottom(), w->speedometer()->geometry().top());
    }
}

TEST_F(DeskThrottlesTest, DccLocoRegistersOnASlotAndTakesItsSpeeds)
{
    startDesk();
    ThrottleWindow *w = throttleWith(QStringLiteral("V 100"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->view().used; }, 30000));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral(" R: 01, A: 100, S: DCCK28"))) << w->windowTitle().toStdString();
    EXPECT_EQ(w->slider()->maximum(), 28);
    int slot = -1;
    whilePaused(*desk, [&] {
        for (int s = 0; s < 32; ++s)
            if (desk->core().link().orbaSlot(s).owner == 1)
                slot = s;
    });
    ASSERT_GE(slot, 0);
    w->slider()->setValue(5);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return slotSpeed(slot) == 6; }, 30000));   // step 1 is the decoder's halt
    w->slider()->setValue(0);
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return slotSpeed(slot) == 0; }, 30000));
}

TEST_F(DeskThrottlesTest, Sx2LocoUnderAnSx1OnlySystemFormatIsNotRegistered)
{
    startDesk();
    sim.write("write 0 110 0\n");
    ASSERT_TRUE(waitFor([&] { return (image(0, 110) & 0x0F) == 0; }, 30000));
    QString message;
    common::ui::test::whenShown<QMessageBox>([&](QMessageBox *box) {
        message = box->windowTitle() + QLatin1Char('|') + box->text();
        box->close();
    });
    ThrottleWindow *w = throttleWith(QStringLiteral("ICE 3"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(waitFor([&] { return !message.isEmpty(); }, 30000));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Lok anmelden - für Regler 1|"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ICE 3")));
    QApplication::processEvents();
    EXPECT_FALSE(w->view().used);
    EXPECT_TRUE(desk->core().link().orbaCommands().empty());
}

TEST_F(DeskThrottlesTest, StationRefusalShowsItsMessageAndTitle)
{
    struct Case {
        int language;
        const char *message;
    };
    startDesk();
    desk->HandleMenuCommand(6);
    ThrottleWindow *w = desk->throttles().window(1);
    ASSERT_NE(w, nullptr);
    for (const Case &c : {Case{1, "Lok anmelden|Regler: 1\nEs sind bereits 32 loks angemeldet!"},
                          Case{2, "Log on the loco|Throttle: 1\n32 locos are logged on already!"}}) {
        SCOPED_TRACE(c.language);
        desk->HandleMenuCommand(28 + c.language);
        QString message;
        common::ui::test::whenShown<QMessageBox>([&](QMessageBox *box) {
            message = box->windowTitle() + QLatin1Char('|') + box->text();
            box->close();
        });
        desk->core().postDeskMessage(1, buslink::DeskMsgLogOnRefused);
        EXPECT_TRUE(waitFor([&] { return !message.isEmpty(); }, 30000));
        EXPECT_EQ(message.toStdString(), c.message);
        EXPECT_EQ(w->windowTitle(), QStringLiteral(" R: 01"));
    }
}

TEST_F(DeskThrottlesTest, BothThrottlesOpenAgainWithTheirLocosAtTheNextStart)
{
    startDesk();
    ThrottleWindow *first = throttleWith(QStringLiteral("BR 218"));
    ThrottleWindow *second = throttleWith(QStringLiteral("V 100"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(waitFor([&] { return first->view().used && second->view().used; }, 30000));
    first->move(300, 200);
    desk->core().post(WorkerCommand{cmd::ThrottleKey, 0, 1, 51});
    desk->ExitDesk(3);
    EXPECT_EQ(desk->core().deskPrefs().regMask & 6, 6);
    desk.reset();

    makeDesk();
    ASSERT_TRUE(desk->start());
    for (int n = 1; n <= 2; ++n)
        ASSERT_NE(desk->throttles().window(n), nullptr) << n;
    EXPECT_EQ(desk->throttles().window(1)->locoField(), QStringLiteral("BR 218"));
    EXPECT_EQ(desk->throttles().window(2)->locoField(), QStringLiteral("V 100"));
    EXPECT_EQ(desk->throttles().window(1)->pos(), QPoint(300, 200));
    EXPECT_TRUE(waitFor([&] { return desk->throttles().window(1)->view().used; }, 30000));
    EXPECT_TRUE(waitFor([&] { return desk->throttles().window(2)->view().used; }, 30000));

    // Closing a window keeps its place and clears its bit.
    desk->throttles().window(2)->close();
    EXPECT_EQ(desk->throttles().window(2), nullptr);
    EXPECT_EQ(desk->core().deskPrefs().regMask & 4, 0);
}

// The screen y just below the main window's menu bar and tool bar.
int barsBottom(QMainWindow *main)
{
    int bottom = main->menuBar()->mapToGlobal(QPoint(0, main->menuBar()->height())).y();
    for (QToolBar *bar : main->findChildren<QToolBar *>())
        bottom = std::max(bottom, bar->mapToGlobal(QPoint(0, bar->height())).y());
    return bottom;
}

// Arranging places the open windows side by side from the left, below the main window's menu
// bar and tool bar, which stay within reach.
TEST_F(DeskThrottlesTest, ArrangingPlacesTheOpenWindowsFromTheLeftBelowTheBars)
{
    startDesk();
    desk->mainWindow()->move(0, 0);
    desk->HandleMenuCommand(6);
    desk->HandleMenuCommand(6);
    ASSERT_NE(desk->throttles().window(2), nullptr);
    desk->throttles().window(1)->move(500, 400);
    desk->throttles().ArrangeThrottleWindows(false, false);
    const int top = barsBottom(desk->mainWindow()) + 1;
    EXPECT_GT(top, 1);
    EXPECT_EQ(desk->throttles().window(1)->pos(), QPoint(0, top));
    EXPECT_EQ(desk->throttles().window(2)->pos(), QPoint(205, top));
}

// A new throttle placed where the main window's menu bar or tool bar stands (a new data
// folder places it at 0, 0) opens below them; a third press, with both throttles open, says
// in the log that there is no further one.
TEST_F(DeskThrottlesTest, ANewThrottleOpensBelowTheBarsAndAThirdPressSaysThereIsNoMore)
{
    startDesk();
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window
    desk->mainWindow()->move(0, 0);
    for (int n = 1; n <= 2; ++n) {
        desk->core().deskPrefs().throttle[size_t(n)].x = 0;
        desk->core().deskPrefs().throttle[size_t(n)].y = int16_t(n == 1 ? 0 : 30);
    }
    desk->HandleMenuCommand(6);
    desk->HandleMenuCommand(6);
    const int bottom = barsBottom(desk->mainWindow());
    for (int n = 1; n <= 2; ++n) {
        ThrottleWindow *w = desk->throttles().window(n);
        ASSERT_NE(w, nullptr);
        EXPECT_GT(w->frameGeometry().top(), bottom) << "throttle " << n;
    }
    desk->HandleMenuCommand(6);
    EXPECT_TRUE(waitFor([&] { return logWindowLines().find("Alle 2 Regler sind schon offen") != std::string::npos; }, 30000))
        << logWindowLines();
}

// A loco without a speed table shows the km/h its top speed gives the step, as the automatic
// run drives it, not 0.0: an SX1 loco and a DCC loco on a station slot.
TEST_F(DeskThrottlesTest, ALocoWithoutSpeedTableShowsTheKmhOfItsTopSpeed)
{
    startDesk();
    for (const char *name : {"BR 218", "V 100"}) {
        SCOPED_TRACE(name);
        whilePaused(*desk, [&] {
            automation::LocoEntry *loco = desk->core().locos().find(name);
            ASSERT_NE(loco, nullptr);
            loco->speedTable = {};
            loco->topSpeed = 124;
        });
        ThrottleWindow *w = throttleWith(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return w->view().used; }, 30000));
        w->slider()->setValue(10);
        EXPECT_TRUE(waitFor([&] { return w->view().shownStep == 10 || w->stepBox()->value() == 10; }, 30000));
        EXPECT_TRUE(waitFor([&] {
            const double kmh = w->kmhLabel()->text().toDouble();
            return kmh > 0.0 && kmh <= 124.0;
        }, 30000)) << w->kmhLabel()->text().toStdString();
        if (std::string(name) == "BR 218")
            EXPECT_EQ(w->kmhLabel()->text(), QStringLiteral("40.0"));
    }
}

// The open address-usage list follows a throttle taking and giving up its loco.
TEST_F(DeskThrottlesTest, OpenAddressUsageListFollowsTheThrottlesLoco)
{
    startDesk();
    desk->actions().action(59)->trigger();
    AddressUsageWindow *usage = desk->addressUsageWindow();
    ASSERT_TRUE(usage && usage->isOpen());
    const auto rowsOf37 = [&] {
        QStringList rows;
        for (int i = 0; i < usage->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = usage->topLevelItem(i);
            if (row->text(0).trimmed() == QStringLiteral("0") && row->text(1).trimmed() == QStringLiteral("37"))
                rows << row->text(3) + QLatin1Char('|') + row->text(4);
        }
        return rows;
    };
    ASSERT_TRUE(waitFor([&] { return usage->topLevelItemCount() >= 81; }, 30000));
    const QStringList before = rowsOf37();
    ThrottleWindow *w = throttleWith(QStringLiteral("BR 218"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitFor([&] { return w->view().used; }, 30000));
    EXPECT_TRUE(waitFor([&] { return rowsOf37() != before; }, 30000)) << before.join(QLatin1Char(';')).toStdString();
    w->close();
    EXPECT_TRUE(waitFor([&] { return rowsOf37() == before; }, 30000)) << rowsOf37().join(QLatin1Char(';')).toStdString();
}

} // namespace
} // namespace opsdesk
