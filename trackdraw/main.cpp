#include "EditorController.h"
#include "common/ui/ProgramRunner.h"

#include <QApplication>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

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
        ctx.onException = common::ui::HandleRuntimeError;
        if (!editor.start())
            return 0;
        return ctx.exec();
    });
}
