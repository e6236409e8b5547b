// The throttle on the bus link driven from the form as the user's X server delivers the input.
#include "LocoBaseLinkFixture.h"

#include "common/ui/RealInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

using namespace locobase;
using namespace locobase::ui;
using namespace common::ui::test;
using locobase::test::LocoBaseLink;

// A speed field of the form that gets the focus by a click drives the open throttle's step.
TEST_F(LocoBaseLink, ASpeedFieldClickedIntoDrivesTheThrottlesStep)
{
    ThrottleWindow *throttle = openSx1Throttle();
    ASSERT_NE(throttle, nullptr);
    test::SimulatedPeer &interface = *m_simulated;
    ASSERT_TRUE(showFocused(*program->window()));
    for (int step : {7, 3}) {
        ASSERT_TRUE(clickAt(form().speedField(step)));
        EXPECT_TRUE(waitFor([&] { return throttle->trackBar()->value() == step; })) << step;
        EXPECT_TRUE(waitFor([&] { return interface.value(0, 12) == step; })) << step;
    }
    throttle->close();
}

// On the command station the step field only shows the slot's step: a click into it and typed
// digits change neither the field nor the step, and the keys stay the throttle's (L: light).
TEST_F(LocoBaseLink, OnTheStationTheStepFieldTakesNoTyping)
{
    connectSimulator(5);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    form().setNameText(QStringLiteral("V 60"));
    form().addressEdit()->setText(QStringLiteral("3"));
    form().formatCombo()->setCurrentIndex(3);
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr);
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().currentSlot() == 0; }));
    ASSERT_TRUE(showFocused(*throttle));
    ASSERT_TRUE(clickAt(throttle->speedEdit()));
    ASSERT_TRUE(typeText(QStringLiteral("20")));
    ASSERT_TRUE(pressKeys(QStringLiteral("l")));
    EXPECT_TRUE(waitFor([&] { return throttle->lightBox()->isChecked(); }));
    EXPECT_EQ(throttle->speedEdit()->text(), QString::number(throttle->trackBar()->value()));
    EXPECT_EQ(throttle->trackBar()->value(), 0);
    throttle->close();
}

// On the command station a throttle opened for an SX1 loco: once the form shows the DCC loco
// "V 100", a click on "Licht" and the L key drive nothing (never SX address 100); back on the
// SX1 loco the L key switches its light.
TEST_F(LocoBaseLink, OnTheStationTheLightOfAnSx1ThrottleNeverGoesToADccLocosNumber)
{
    ThrottleWindow *throttle = openSx1ThrottleThenShowADccLoco();
    ASSERT_NE(throttle, nullptr);
    test::SimulatedPeer &station = *m_simulated;
    ASSERT_TRUE(showFocused(*throttle));
    ASSERT_TRUE(clickAt(throttle->lightBox()));
    ASSERT_TRUE(pressKeys(QStringLiteral("l")));
    EXPECT_TRUE(throttle->refusalLabel()->isVisible());

    showLoco(QStringLiteral("Köf"), QStringLiteral("12"), 0);
    ASSERT_TRUE(showFocused(*throttle));
    ASSERT_TRUE(pressKeys(QStringLiteral("l")));
    EXPECT_TRUE(waitFor([&] { return (station.value(0, 12) & 64) != 0; }));
    EXPECT_EQ(station.value(0, 100), 0);
    throttle->close();
}

namespace {

// The main window with the X focus and the name typed into its name field, replacing it.
bool typeLocoName(LocoBaseController &program, const QString &name)
{
    LocoEditorForm &form = *program.window()->form();
    return showFocused(*program.window()) && clickAt(form.nameEdit()) &&
           waitFor([&] { return form.nameEdit()->hasFocus(); }) && pressKeys(QStringLiteral("ctrl+a BackSpace")) &&
           typeText(name) && waitFor([&] { return form.nameText() == name; });
}

} // namespace

// An SX throttle opened on "E 94" (12) on the PC interface: a new name typed into the name
// field empties the address; the throttle then drives nothing (its controls and Stop disabled,
// the reason shown): Page Up on its track bar and the L key never reach SX address 0. Back on
// "E 94" the L key switches its light.
TEST_F(LocoBaseLink, AnSxThrottleDrivesNothingWhileTheFormShowsNoAddress)
{
    constexpr int kStandardRow = 5;
    test::SimulatedPeer &interface = connectSimulator(1, kStandardRow);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    ASSERT_TRUE(typeLocoName(*program, QStringLiteral("E 94")));
    ASSERT_TRUE(waitFor([&] { return form().addressEdit()->text() == QStringLiteral("12"); }));
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr) << messages.join('\n').toStdString();

    ASSERT_TRUE(typeLocoName(*program, QStringLiteral("Neu")));
    EXPECT_TRUE(form().addressEdit()->text().isEmpty());
    ASSERT_TRUE(showFocused(*throttle));
    ASSERT_TRUE(pressKeys(QStringLiteral("Page_Up l")));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(throttle->refusalLabel()->isVisible());
    EXPECT_FALSE(throttle->trackBar()->isEnabled());
    EXPECT_FALSE(throttle->stopButton()->isEnabled());
    EXPECT_EQ(throttle->trackBar()->value(), 0);

    ASSERT_TRUE(typeLocoName(*program, QStringLiteral("E 94")));
    ASSERT_TRUE(showFocused(*throttle));
    EXPECT_FALSE(throttle->refusalLabel()->isVisible());
    ASSERT_TRUE(pressKeys(QStringLiteral("l")));
    EXPECT_TRUE(waitFor([&] { return (interface.value(0, 12) & 64) != 0; }));
    EXPECT_EQ(interface.value(0, 0), 0);
    EXPECT_EQ(interface.value(0, 1), 0);
    throttle->close();
}

// A throttle on the command station's slot for the DCC loco "V 100": the form then shows
// "E 94" (typed into the name field). The throttle still names "V 100", the loco it drives: Page
// Up on its track bar drives V 100 on its slot, never E 94's SX address.
TEST_F(LocoBaseLink, ASlotThrottleNamesTheLocoItDrives)
{
    test::SimulatedPeer &station = connectSimulator(5);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    ASSERT_TRUE(typeLocoName(*program, QStringLiteral("V 100")));
    ASSERT_EQ(form().formatCombo()->currentIndex(), 3);
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr) << messages.join('\n').toStdString();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().currentSlot() == 0; }));
    EXPECT_EQ(throttle->nameField()->text(), QStringLiteral("V 100"));

    ASSERT_TRUE(typeLocoName(*program, QStringLiteral("E 94")));
    ASSERT_TRUE(waitFor([&] { return form().addressEdit()->text() == QStringLiteral("12"); }));
    EXPECT_EQ(throttle->nameField()->text(), QStringLiteral("V 100"));
    ASSERT_TRUE(showFocused(*throttle));
    ASSERT_TRUE(throttle->trackBar()->hasFocus());
    ASSERT_TRUE(pressKeys(QStringLiteral("Page_Up")));
    EXPECT_TRUE(waitFor([&] { return (station.slotColumn(0, 3) & 0x7F) != 0; }));
    EXPECT_EQ(station.value(0, 12), 0);
    EXPECT_EQ(throttle->nameField()->text(), QStringLiteral("V 100"));

    // The form shows the registered loco again: its name follows the form.
    ASSERT_TRUE(typeLocoName(*program, QStringLiteral("V 100")));
    EXPECT_EQ(throttle->nameField()->text(), QStringLiteral("V 100"));
    throttle->close();
}

// Esc closes the throttle as its close box does: it says so (its registration ends) and goes;
// Return on its buttons presses none of them.
TEST_F(LocoBaseLink, EscClosesTheThrottleAndReturnPressesNoneOfItsButtons)
{
    ThrottleWindow *throttle = openSx1Throttle();
    ASSERT_NE(throttle, nullptr);
    ASSERT_TRUE(showFocused(*throttle));
    int closed = 0;
    QObject::connect(throttle, &ThrottleWindow::closed, [&] { ++closed; });
    int clicked = 0;
    for (QPushButton *b : throttle->findChildren<QPushButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || b->isCheckable() || b->focusPolicy() == Qt::NoFocus)
            continue;
        QObject::connect(b, &QPushButton::clicked, throttle, [&clicked] { ++clicked; });
        b->setFocus();
        ASSERT_TRUE(waitFor([&] { return b->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("Return")) && settle());
        EXPECT_EQ(clicked, 0) << b->text().toStdString();
    }
    QPointer<ThrottleWindow> gone = throttle;
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return closed == 1; }));
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
}
