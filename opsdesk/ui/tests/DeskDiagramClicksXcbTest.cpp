// Clicks on the desk's diagram through the X server: a button answers where it is drawn.
#include "DeskTestSupport.h"

#include "common/ui/RealInput.h"
#include "diagram/ui/DiagramView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::showFocused;
using test::waitFor;
using test::whilePaused;

// The square a push button is drawn as, found in the image near (x, y): an unpressed button's
// bottom and right edges are black lines of the same length that meet in its lower right
// corner. Its centre, or nothing.
std::optional<QPoint> drawnSquareNear(const QImage &image, int x, int y, int size)
{
    const int side = 2 * (size / 2) + 1;
    auto black = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
               (image.pixel(px, py) & 0xFFFFFF) == 0;
    };
    for (int py = y - 12; py <= y + 16; ++py)
        for (int px = x - 16; px <= x + 12; ++px) {
            bool square = true;
            for (int k = 0; k < side && square; ++k)
                square = black(px + k, py) && black(px + side - 1, py - k);
            if (square && !black(px - 1, py) && !black(px + side - 1, py - side))
                return QPoint(px + side / 2, py - side / 2);
        }
    return std::nullopt;
}

class DeskDiagramClicksXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
    }
};

// A click in the middle of each of the five squares drawn for turntable 1 works its button:
// "?", "go" and the half turn press it and queue the command; "+" and "-" move the target.
TEST_F(DeskDiagramClicksXcbTest, TurntableButtonsAnswerWhereTheyAreDrawn)
{
    const diagram::Turntable table = whilePaused(*desk, [&] { return desk->core().layout().turntables[1]; });
    ASSERT_GT(table.x, 0);
    diagram::ui::DiagramView *view = desk->diagram().view();
    ASSERT_NE(view, nullptr);
    view->ensureVisible(table.x, table.y, 80, 80);
    ASSERT_TRUE(common::ui::test::settle());
    const int size = desk->diagram().drawing().style().buttonSize;
    auto &image = desk->core().link().image();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        const int button = diagram::turntableButton(1, i);
        const auto part = whilePaused(*desk, [&] {
            const auto &layout = desk->core().layout();
            return layout.buttonParts[size_t(layout.buttons[size_t(button)].firstPart)];
        });
        // The turntable stands still at position 10, nothing pressed.
        whilePaused(*desk, [&] {
            auto &t = desk->core().layout().turntables[1];
            t.position = 10;
            t.targetPosition = 10;
            t.pressedButton = 0;
            desk->core().layout().buttons[size_t(button)].state = 0;
            image.set(t.busLine, t.address, 0x40 | 10);
            desk->diagram().redrawAll();
        });
        const QImage drawn = desk->diagram().surface().snapshot();
        drawn.copy(part.x - 60, part.y - 60, 120, 120).scaled(480, 480).save(QStringLiteral("/tmp/deskB-tt.png"));
        const auto centre = drawnSquareNear(drawn, part.x, part.y, size);
        ASSERT_TRUE(centre.has_value()) << "no square drawn near " << part.x << ", " << part.y;
        ASSERT_TRUE(clickAt(view->canvas(), *centre));
        if (i <= 2) {
            EXPECT_TRUE(waitFor([&] {
                return whilePaused(*desk, [&] { return desk->core().layout().turntables[1].pressedButton == button; });
            })) << "no press at " << centre->x() << ", " << centre->y();
        } else {
            const int target = i == 3 ? 11 : 9;
            EXPECT_TRUE(waitFor([&] {
                return whilePaused(*desk, [&] { return desk->core().layout().turntables[1].targetPosition == target; });
            })) << "no new target at " << centre->x() << ", " << centre->y();
        }
    }
}

} // namespace
} // namespace opsdesk
