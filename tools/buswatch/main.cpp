/*
 * Runs the controller inside the program runner's callback: a quit request ends its session, its
 * finished signal quits the event loop through the queue, and a false start() returns 0 without
 * entering the loop.
 */
#include "ui/BusWatchController.h"

#include "common/ui/ProgramRunner.h"

#include <QApplication>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("buswatch"), [](common::ui::ProgramContext &ctx) {
        buswatch::BusWatchController monitor(ctx.dataFolder, platform::SystemClock::instance(), {});
        QObject::connect(&monitor, &buswatch::BusWatchController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&monitor] { monitor.endSession(); };
        if (!monitor.start())
            return 0;
        return ctx.exec();
    });
}
