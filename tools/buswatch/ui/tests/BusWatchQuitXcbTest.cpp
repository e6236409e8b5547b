// Ending buswatch on an X server without a window manager (no title bar to close it with): the
// window's own button and Esc, delivered by the X server.
#include "BusWatchController.h"

#include "common/ui/RealInput.h"
#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace buswatch {
namespace {

namespace fs = std::filesystem;
namespace input = common::ui::test;

TEST(BusWatchQuit, TheEndButtonAndEscEndTheProgram)
{
    for (const char *way : {"Escape", "Ende"}) {
        SCOPED_TRACE(way);
        const fs::path folder = kvtest::makeTempFolder("bwquit");
        // Port 0: no port is opened.
        std::ofstream(folder / "ZADedAvazivu.pref", std::ios::binary) << "[Interface]\r\nComPort = 0\r\n";
        {
            BusWatchController::Options options;
            options.startHubMenu = false;
            options.message = [](const QString &, const QString &) {};
            options.linkMessage = options.message;
            options.ask = [](const QString &, const QString &) { return false; };
            BusWatchController controller(platform::DataFolder(folder.string()), platform::SystemClock::instance(),
                                          options);
            bool finished = false;
            QObject::connect(&controller, &BusWatchController::finished, [&] { finished = true; });
            ASSERT_TRUE(controller.start());
            BusWatchWindow *window = controller.window();
            ASSERT_TRUE(input::showFocused(*window));
            if (std::string(way) == "Escape")
                ASSERT_TRUE(input::pressKeys(QStringLiteral("Escape")));
            else
                ASSERT_TRUE(input::clickAt(window->endButton()));
            EXPECT_TRUE(input::waitFor([&] { return finished; }));
            EXPECT_FALSE(window->isVisible());
        }
        kvtest::removeTempFolder(folder);
    }
}

} // namespace
} // namespace buswatch
