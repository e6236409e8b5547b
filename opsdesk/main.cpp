#include "DeskMainWindow.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("opsdesk"), [](common::ui::ProgramContext &ctx) {
        opsdesk::DeskMainWindow window;
        window.show();
        return ctx.app->exec();
    });
}
