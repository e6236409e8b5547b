#include "EditorController.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>

#include <unistd.h>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("schededit"), [](common::ui::ProgramContext &ctx) {
        // The editor works in its data folder: relative names in its files are taken from there.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        schededit::EditorController editor(ctx.dataFolder, {});
        QObject::connect(&editor, &schededit::EditorController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&editor] { editor.endSession(); };
        ctx.onException = common::ui::HandleRuntimeError;
        editor.start();
        return ctx.exec();
    });
}
