#include "common/ui/ProgramRunner.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace common::ui {

namespace {
int g_signalPipe[2] = {-1, -1};
std::atomic<bool> g_sessionEnding{false};

void onSignal(int)
{
    g_sessionEnding.store(true);
    char c = 1;
    ssize_t ignored = ::write(g_signalPipe[1], &c, 1);
    (void)ignored;
}
} // namespace

bool sessionEnding()
{
    return g_sessionEnding.load();
}

int runProgram(int argc, char **argv, const QString &programName, const std::function<int(ProgramContext &)> &body)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(programName);

    ProgramContext ctx;
    ctx.app = &app;
    for (int i = 1; i < argc; ++i)
        ctx.arguments.emplace_back(argv[i]);
    std::string error;
    if (!platform::DataFolder::fromArguments(ctx.arguments, ctx.dataFolder, error)) {
        std::fprintf(stderr, "%s: %s\n", programName.toLocal8Bit().constData(), error.c_str());
        return 2;
    }

    // SIGTERM and SIGINT close the active window as the operator's quit would,
    // so the program's own shut-down runs in the GUI thread.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction sa{};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&ctx] {
            char buf[16];
            while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
            }
            if (ctx.onQuitRequest) {
                ctx.onQuitRequest();
                return;
            }
            bool closed = false;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isWindow() && w->isVisible() && w->property("kvMainWindow").toBool()) {
                    w->close();
                    closed = true;
                }
            }
            if (!closed)
                QApplication::quit();
        });
    }
    return body(ctx);
}

} // namespace common::ui
