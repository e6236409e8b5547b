// flasher: firmware updates of the command station, the hand-held controller and the add-on box.

#include "FlasherWindow.h"

#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QTimer>

#include <unistd.h>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("flasher"), [](common::ui::ProgramContext &ctx) {
        // The data folder is the working folder: relative paths in "flasher.pref" start there.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        flasher::ui::FlasherWindow window(ctx.dataFolder, {});
        window.setAttribute(Qt::WA_QuitOnClose);
        window.show();
        QTimer::singleShot(0, &window, [&window] { window.loadRememberedFiles(); });
        return ctx.exec();
    });
}
