#include "HubMenuController.h"

#include "common/ui/ProgramRunner.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A program that ends passes its tick count as the first argument: nothing to read in it.
    return common::ui::runProgram(argc, argv, QStringLiteral("hubmenu"), [](common::ui::ProgramContext &ctx) {
        hubmenu::HubMenuController menu(ctx.dataFolder, platform::SystemClock::instance(), {});
        QObject::connect(&menu, &hubmenu::HubMenuController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&menu] { menu.exitHubMenu(); };
        if (!menu.start())
            return 0;
        return ctx.exec();
    });
}
