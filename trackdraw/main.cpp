#include "EditorController.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QMessageBox>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// An exception that an event let through: "Err" with a code and the description; Retry goes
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

// A crash cannot be gone on from: the signal is logged and the program ends with it.
void onCrashSignal(int signal)
{
    const char *name = signal == SIGSEGV ? "SIGSEGV" : signal == SIGFPE ? "SIGFPE" : signal == SIGBUS ? "SIGBUS" : "SIGILL";
    const char prefix[] = "trackdraw: ended by ";
    ssize_t ignored = ::write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = ::write(STDERR_FILENO, name, std::strlen(name));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("trackdraw"), [](common::ui::ProgramContext &ctx) {
        // Relative paths in the preferences are taken from the data folder.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        for (int s : {SIGSEGV, SIGFPE, SIGBUS, SIGILL})
            std::signal(s, onCrashSignal);
        trackdraw::EditorController editor(ctx.dataFolder, platform::SystemClock::instance(), {});
        QObject::connect(&editor, &trackdraw::EditorController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&editor] { editor.endSession(); };
        ctx.onException = handleRuntimeError;
        if (!editor.start())
            return 0;
        return ctx.app->exec();
    });
}
