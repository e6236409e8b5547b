// The throttle on the bus link driven from the form as the user's X server delivers the input.
#include "LocoBaseLinkFixture.h"

#include "common/ui/RealInput.h"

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
