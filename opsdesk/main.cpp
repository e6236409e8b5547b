/*
 * Starts the desk: moves into the data folder, builds the controller with its start options,
 * routes quit requests and caught exceptions to it, and enters the event loop only when its start
 * succeeds.
 */
#include "DeskController.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QGuiApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("opsdesk"), [](common::ui::ProgramContext &ctx) {
        // The desk works in its data folder: relative paths in its files are taken from there.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        opsdesk::DeskController::Options options;
        options.ctrlHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
        options.soundDevice = true;
        opsdesk::DeskController desk(ctx.dataFolder, platform::SystemClock::instance(), options);
        // Queued, so that quit runs from the event loop once the code emitting finished has
        // returned, not in the middle of it.
        QObject::connect(&desk, &opsdesk::DeskController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&desk] { desk.endSession(); };
        ctx.onException = [&desk](std::exception_ptr error) {
            desk.HandleRuntimeError(
                QString::fromStdString(opsdesk::runtimeErrorText(opsdesk::runtimeErrorOf(error, "event"))));
        };
        // A start that returns false ends the program with exit code 0.
        if (!desk.start())
            return 0;
        return ctx.exec();
    });
}
