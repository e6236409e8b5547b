// The throttle on the bus link driven from the form as the user's X server delivers the input.
#include "LocoBaseLinkFixture.h"

#include "common/ui/RealInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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
