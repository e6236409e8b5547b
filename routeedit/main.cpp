/*
 * Starts the route editor: the runner supplies the data folder and the application, and the
 * controller lives inside the lambda until the event loop has ended.
 */
#include "RouteEditController.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("routeedit"), [](common::ui::ProgramContext &ctx) {
        // Relative paths in the preferences are taken from the data folder.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        routeedit::RouteEditController editor(ctx.dataFolder, platform::SystemClock::instance(), {});
        // Queued, so that a finish signalled before exec() still ends the loop once it runs.
        QObject::connect(&editor, &routeedit::RouteEditController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&editor] { editor.endSession(); };
        if (!editor.start())
            return 0;
        return ctx.exec();
    });
}
