// linkconfig: sets the adapter's latency timer, finds the command station's port and sets
// the programs up for it.

#include "LinkConfigDialogs.h"

#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("linkconfig"), [](common::ui::ProgramContext &ctx) {
        linkconfig::LinkConfigSetup setup;
        setup.dataFolder = ctx.dataFolder.path();
        setup.defaultPositionsPath = ctx.dataFolder.findResource("KALVORA_Default_V3.pref");
        // --sysfs DIR reads the USB adapters from another tree than /sys (for trying it out).
        for (size_t i = 0; i + 1 < ctx.arguments.size(); ++i)
            if (ctx.arguments[i] == "--sysfs")
                setup.sysRoot = ctx.arguments[i + 1];
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect g = screen->geometry();
            setup.screen = common::ScreenRect { g.x(), g.y(), g.width(), g.height() };
        }
        setup.ports = [] { return std::make_unique<platform::PosixSerialPort>(); };
        linkconfig::ui::LinkConfigDialogs dialogs;
        linkconfig::ui::EventPumpingClock clock;
        runLinkConfigMain(setup, clock, dialogs);
        return 0;
    });
}
