#include "common/ui/ProgramRunner.h"

#include "common/ui/Pictures.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

void HandleRuntimeError(std::exception_ptr error)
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

namespace {
// Qt does not let exceptions cross its event loop: they are caught at the event's
// delivery and handed to the program, which decides whether to go on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv, ProgramContext &ctx) : QApplication(argc, argv), m_ctx(ctx) {}

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_ctx.onException)
            return QApplication::notify(receiver, event);
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            m_ctx.onException(std::current_exception());
            return false;
        }
    }

private:
    ProgramContext &m_ctx;
};
} // namespace

int runProgram(int argc, char **argv, const QString &programName, const std::function<int(ProgramContext &)> &body)
{
    ProgramContext ctx;
    Application app(argc, argv, ctx);
    QApplication::setApplicationName(programName);
    ctx.app = &app;
    for (int i = 1; i < argc; ++i)
        ctx.arguments.emplace_back(argv[i]);
    std::string error;
    if (!platform::DataFolder::fromArguments(ctx.arguments, ctx.dataFolder, error)) {
        std::fprintf(stderr, "%s: %s\n", programName.toLocal8Bit().constData(), error.c_str());
        return 2;
    }
    setPictureFolder(ctx.dataFolder);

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
