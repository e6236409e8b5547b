// Clicks on the desk's diagram through the X server: a button answers where it is drawn.
#include "buslinktest/LinkAccess.h"
#include "DeskTestSupport.h"

#include "common/ui/RealInput.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/ui/DiagramView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace opsdesk {
namespace {

using common::ui::test::clickAt;
using common::ui::test::showFocused;
using test::waitFor;
using test::waitForWorkerState;
using test::whilePaused;

// The square a push button is drawn as, found in the image nearest to (x, y): an unpressed
// button's bottom and right edges are black lines, as long as its side, that meet in its lower
// right corner. Its centre, or nothing.
std::optional<QPoint> drawnSquareNear(const QImage &image, int x, int y, int size)
{
    const int half = size / 2;
    auto black = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
               (image.pixel(px, py) & 0xFFFFFF) == 0;
    };
    std::optional<QPoint> nearest;
    for (int py = y - 12; py <= y + 16; ++py)
        for (int px = x - 16; px <= x + 12; ++px) {
            if (!black(px, py) || black(px - 1, py))
                continue;
            int across = 0, up = 0;
            while (black(px + across, py))
                ++across;
            while (black(px + across - 1, py - up))
                ++up;
            const QPoint centre(px + half, py - half);
            if (across >= 2 * half && across <= 2 * half + 1 && up >= 2 * half && up <= 2 * half + 1 &&
                (!nearest || (centre - QPoint(x, y)).manhattanLength() < (*nearest - QPoint(x, y)).manhattanLength()))
                nearest = centre;
        }
    return nearest;
}

class DeskDiagramClicksXcbTest : public test::StartedDeskTest {
protected:
    void SetUp() override
    {
        StartedDeskTest::SetUp();
        ASSERT_TRUE(showFocused(*window));
    }
    // How often the operation log window tells that turntable 1 is still busy: a click refused
    // because the command of the click before it still shows the turntable busy.
    size_t busyRefusals(const diagram::Turntable &table)
    {
        const std::string busy = "Drehscheibe 1/" + std::to_string(int(table.address)) + " ist noch aktiv";
        const std::string lines = logWindowLines();
        size_t count = 0;
        for (size_t at = lines.find(busy); at != std::string::npos; at = lines.find(busy, at + 1))
            ++count;
        return count;
    }
};

// A click in the middle of each of the five squares drawn for turntable 1 works its button:
// "?", "go" and the half turn press it, "+" and "-" move the target; or, while the command
// before it still shows the turntable busy, the click is refused with the log's line. A click
// that hits nothing does neither.
TEST_F(DeskDiagramClicksXcbTest, TurntableButtonsAnswerWhereTheyAreDrawn)
{
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window
    ASSERT_TRUE(showFocused(*window));
    const diagram::Turntable table = whilePaused(*desk, [&] { return desk->core().layout().turntables[1]; });
    ASSERT_GT(table.x, 0);
    diagram::ui::DiagramView *view = desk->diagram().view();
    ASSERT_NE(view, nullptr);
    view->ensureVisible(table.x, table.y, 80, 80);
    ASSERT_TRUE(common::ui::test::settle());
    const int size = desk->diagram().drawing().style().buttonSize;
    auto &image = buslink::BusLinkTestAccess::image(desk->core().link());
    auto refusals = [&] { return busyRefusals(table); };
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
        // The square drawn for the button stands a few pixels from its part at most.
        std::optional<QPoint> centre;
        ASSERT_TRUE(waitFor([&] {
            centre = drawnSquareNear(desk->diagram().surface().snapshot(), part.x, part.y, size);
            return centre && (*centre - QPoint(part.x, part.y)).manhattanLength() <= 6;
        })) << "no square drawn near " << part.x << ", " << part.y;
        const size_t refusedBefore = refusals();
        ASSERT_TRUE(clickAt(view->canvas(), *centre));
        EXPECT_TRUE(waitFor([&] {
            const bool worked = whilePaused(*desk, [&] {
                const auto &t = desk->core().layout().turntables[1];
                return i <= 2 ? t.pressedButton == button : t.targetPosition == (i == 3 ? 11 : 9);
            });
            return worked || refusals() > refusedBefore;
        }, 10000)) << "no answer to a click at " << centre->x() << ", " << centre->y();
    }
}

// At the larger button sizes the turntable's "+", "-" and half-turn squares, one above the
// other, are drawn whole and apart, and a click in each works that button.
TEST_F(DeskDiagramClicksXcbTest, TurntableSquaresStayApartAtLargeButtonSizes)
{
    desk->actions().action(63)->setChecked(true);
    desk->HandleMenuCommand(63);   // the operation log window, for the busy refusals
    ASSERT_TRUE(showFocused(*window));
    const diagram::Turntable table = whilePaused(*desk, [&] { return desk->core().layout().turntables[1]; });
    ASSERT_GT(table.x, 0);
    diagram::ui::DiagramView *view = desk->diagram().view();
    ASSERT_NE(view, nullptr);
    auto &image = buslink::BusLinkTestAccess::image(desk->core().link());
    // The turntable stands still at position 10, none of its buttons pressed.
    auto standStill = [&] {
        auto &t = desk->core().layout().turntables[1];
        t.position = 10;
        t.targetPosition = 10;
        t.pressedButton = 0;
        for (int k = 0; k < 5; ++k)
            desk->core().layout().buttons[size_t(diagram::turntableButton(1, k))].state = 0;
        image.set(t.busLine, t.address, 0x40 | 10);
    };
    auto refusals = [&] { return busyRefusals(table); };
    for (const int size : {16, 22}) {
        SCOPED_TRACE("button size " + std::to_string(size));
        whilePaused(*desk, [&] {
            standStill();
            desk->core().generalPrefs().tasterSize = int8_t(size);
            const common::ScreenRect screen = common::ui::primaryScreenRect();
            desk->diagram().layoutLoaded(screen.width, screen.height);
        });
        view->ensureVisible(table.x, table.y, 80, 80);
        ASSERT_TRUE(common::ui::test::settle());
        std::vector<QRect> drawn;
        std::vector<QPoint> centres;
        for (int i = 2; i <= 4; ++i) {
            SCOPED_TRACE("button " + std::to_string(i));
            const int button = diagram::turntableButton(1, i);
            const auto part = whilePaused(*desk, [&] {
                const auto &layout = desk->core().layout();
                return layout.buttonParts[size_t(layout.buttons[size_t(button)].firstPart)];
            });
            const int half = diagram::buttonSquare(button, part, size).half;
            std::optional<QPoint> centre;
            ASSERT_TRUE(waitFor([&] {
                centre = drawnSquareNear(desk->diagram().surface().snapshot(), part.x, part.y, 2 * half);
                return centre && (*centre - QPoint(part.x, part.y)).manhattanLength() <= 6;
            })) << "no whole square drawn near " << part.x << ", " << part.y;
            const QRect square(centre->x() - half, centre->y() - half, 2 * half + 1, 2 * half + 1);
            for (const QRect &other : drawn)
                EXPECT_FALSE(other.intersects(square));
            drawn.push_back(square);
            centres.push_back(*centre);
        }
        // The command an earlier click queued may show the turntable busy again once it goes
        // out: that click is refused with the log's line, and the turntable is set standing
        // and clicked once more, until the click works its button.
        for (int i = 2; i <= 4; ++i) {
            SCOPED_TRACE("click on button " + std::to_string(i));
            const int button = diagram::turntableButton(1, i);
            auto worked = [&] {
                const auto &t = desk->core().layout().turntables[1];
                return i == 2 ? t.pressedButton == button : t.targetPosition == (i == 3 ? 11 : 9);
            };
            bool answered = false;
            for (int attempt = 0; attempt < 5 && !answered; ++attempt) {
                whilePaused(*desk, standStill);
                const size_t refusedBefore = refusals();
                ASSERT_TRUE(clickAt(view->canvas(), centres[size_t(i - 2)]));
                ASSERT_TRUE(waitFor([&] { return whilePaused(*desk, worked) || refusals() > refusedBefore; }, 10000))
                    << "no answer to a click at " << centres[size_t(i - 2)].x() << ", " << centres[size_t(i - 2)].y();
                answered = whilePaused(*desk, worked);
            }
            EXPECT_TRUE(answered) << "every click was refused as busy";
        }
    }
}

} // namespace
} // namespace opsdesk
