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
    constexpr int kStandardRow = 5; // the two-byte protocol of interface kind 1
    test::SimulatedPeer &interface = connectSimulator(1, kStandardRow);
    start();
    ASSERT_TRUE(waitFor([&] { return program->busLink().link().linkAnswering(); }));
    form().setNameText(QStringLiteral("Köf"));
    form().addressEdit()->setText(QStringLiteral("12"));
    program->window()->throttleAction->trigger();
    ThrottleWindow *throttle = program->throttleWindow();
    ASSERT_NE(throttle, nullptr);
    ASSERT_TRUE(showFocused(*program->window()));
    for (int step : {7, 3}) {
        ASSERT_TRUE(clickAt(form().speedField(step)));
        EXPECT_TRUE(waitFor([&] { return throttle->trackBar()->value() == step; })) << step;
        EXPECT_TRUE(waitFor([&] { return interface.value(0, 12) == step; })) << step;
    }
    throttle->close();
}
