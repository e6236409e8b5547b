// The diagram view's arrow keys pressed as the user presses them, through the X server: steps
// from the position last set, not from where the scroll bars were dragged.
#include "DiagramViewFixture.h"
#include "common/ui/RealInput.h"

namespace diagram::ui {
namespace {

using namespace common::ui::test;

class DiagramViewKeys : public DiagramViewTest {
protected:
    void SetUp() override
    {
        DiagramViewTest::SetUp();
        ASSERT_TRUE(showFocused(*view));
        view->setFocus();
        ASSERT_TRUE(waitFor([&] { return view->hasFocus(); }));
    }
    // Presses the keys (xdotool's names) and waits until the view has handled them.
    static bool press(const QString &keys) { return pressKeys(keys) && settle(); }
};

TEST_F(DiagramViewKeys, ArrowKeysStepFiveOrTwentyWithCtrl)
{
    ASSERT_TRUE(press(QStringLiteral("Right")));
    EXPECT_EQ(x(), 5);
    ASSERT_TRUE(press(QStringLiteral("ctrl+Right")));
    EXPECT_EQ(x(), 25);
    ASSERT_TRUE(press(QStringLiteral("Down")));
    EXPECT_EQ(y(), 5);
    ASSERT_TRUE(press(QStringLiteral("ctrl+Up")));
    EXPECT_EQ(y(), 0) << "stops at 0";
    ASSERT_TRUE(press(QStringLiteral("ctrl+Left ctrl+Left")));
    EXPECT_EQ(x(), 0);
}

TEST_F(DiagramViewKeys, ArrowKeysStopAtTheLastPageAndContinueFromThePositionSetHere)
{
    ASSERT_TRUE(view->scrollToPage(4));
    ASSERT_TRUE(press(QStringLiteral("Right Down")));
    EXPECT_EQ(pages.scrollX(), 1280);
    EXPECT_EQ(pages.scrollY(), 1024);
    // Dragging the scroll bar is not followed: the next key goes on from 1280.
    view->horizontalScrollBar()->setValue(100);
    ASSERT_TRUE(press(QStringLiteral("Left")));
    EXPECT_EQ(x(), 1275);
}

} // namespace
} // namespace diagram::ui
