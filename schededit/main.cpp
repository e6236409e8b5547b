#include "EditorController.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

// An error that an event let through: "Err" with the code and the description; Retry goes
// on, Cancel ends the program at once (nothing is written, the main menu is not started).
void handleRuntimeError(std::exception_ptr error)
{
    QString description = QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    const QString text = QStringLiteral("E0000001   ") + description;
    if (QMessageBox::critical(nullptr, QStringLiteral("Err"), text, QMessageBox::Retry | QMessageBox::Cancel) !=
        QMessageBox::Retry)
        std::_Exit(0);
}

} // namespace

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
        ctx.onException = handleRuntimeError;
        editor.start();
        return ctx.app->exec();
    });
}
