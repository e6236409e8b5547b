// routeedit's menus as the X server shows them, opened by a click as the user's X server
// delivers it.
#include "RouteEditFixture.h"

#include "common/ui/RealInput.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

using namespace routeedit;
using namespace routeedit::test;
namespace input = common::ui::test;

namespace {

// The screen's rectangle as the root window gives it: what the user sees there is the X
// server's frame buffer, whatever a screenshot tool makes of it.
QImage onScreen(const QRect &rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the two images of one size are equal, and how many of the first are black.
struct Comparison {
    int same = 0;
    int black = 0;
};

Comparison compare(const QImage &screen, const QImage &drawn)
{
    Comparison c;
    if (screen.size() != drawn.size())
        return c;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            c.same += pixel == drawn.pixel(x, y) ? 1 : 0;
            c.black += (pixel & 0xffffff) == 0 ? 1 : 0;
        }
    return c;
}

} // namespace

// The File menu opens over the diagram window, wholly inside it; the screen shows the menu
// as drawn there, not a black rectangle.
TEST_F(RouteEditStart, FileMenuOverTheDiagramIsShownAsDrawn)
{
    RouteEditController &e = start();
    RouteEditWindow &window = *e.mainWindow();
    ASSERT_TRUE(input::showFocused(window));
    QMenuBar *bar = window.menuBar();
    ASSERT_FALSE(bar->actions().isEmpty());
    QAction *fileTitle = bar->actions().first();
    QMenu *menu = fileTitle->menu();
    ASSERT_NE(menu, nullptr);

    ASSERT_TRUE(input::clickAt(bar, bar->actionGeometry(fileTitle).center()));
    ASSERT_TRUE(input::waitFor([menu] { return menu->isVisible() && menu->windowHandle()->isExposed(); }));
    const QRect popup = menu->geometry();
    ASSERT_TRUE(e.canvasWindow()->geometry().contains(popup))
        << "the menu lies outside the diagram window; the case checked here needs it inside";

    const int all = popup.width() * popup.height();
    Comparison c;
    EXPECT_TRUE(input::waitFor([&] {
        c = compare(onScreen(popup), menu->grab().toImage().convertToFormat(QImage::Format_RGB32));
        return c.same >= all * 95 / 100 && c.black < all / 2;
    })) << c.same << " of " << all << " pixels on the screen as the menu drew them, " << c.black
        << " black";
    ASSERT_TRUE(input::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(input::waitFor([menu] { return !menu->isVisible(); }));
}
