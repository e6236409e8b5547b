// The throttle windows on the desk with the simulated command station, clicked with the X
// server's mouse.
#include "DeskTestSupport.h"

#include "common/ui/RealInput.h"

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::showFocused;
using test::waitForWorkerState;

using DeskThrottlesXcbTest = test::ThrottleDeskTest;

TEST_F(DeskThrottlesXcbTest, RightClickChoosesTheLocoForTheRouteSelection)
{
    startDesk();
    ThrottleWindow *w = throttleWith(QStringLiteral("E 94"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(showFocused(*w));
    ASSERT_TRUE(clickAt(w, QPoint(10, 76), Qt::RightButton));
    EXPECT_TRUE(waitForWorkerState(*desk, [&] { return desk->core().routeByMouse().chosenLoco() == "E 94"; }, 30000));
}

} // namespace
} // namespace opsdesk
