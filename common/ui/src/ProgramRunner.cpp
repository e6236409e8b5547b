#include "common/ui/ProgramRunner.h"

#include "common/ui/Pictures.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSet>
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
bool g_endRan = false;

void onSignal(int)
{
    g_sessionEnding.store(true);
    char c = 1;
    ssize_t ignored = ::write(g_signalPipe[1], &c, 1);
    (void)ignored;
}

// A modal box is closed as Esc closes it: the question gets its safe answer (No, Cancel).
void closeBox(QWidget *box)
{
    if (auto *dialog = qobject_cast<QDialog *>(box))
        dialog->reject();
    else
        box->close();
}

// While the session ends, a box that opens (the code after a closed one may open the
// next) is closed as soon as it shows.
class LateBoxCloser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && (w->isModal() || qobject_cast<QDialog *>(w)))
                QMetaObject::invokeMethod(
                    w, [box = QPointer<QWidget>(w)] {
                        if (box)
                            closeBox(box);
                    },
                    Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Every open modal box, innermost first; each one's event loop ends when control is back
// in it.
void closeModalBoxes()
{
    QSet<QWidget *> closed;
    while (QWidget *box = QApplication::activeModalWidget()) {
        if (closed.contains(box)) {
            // It refused to close: it is taken off the screen all the same.
            box->hide();
            if (QApplication::activeModalWidget() == box)
                break;
            continue;
        }
        closed.insert(box);
        closeBox(box);
    }
}
} // namespace

void endSessionInOrder(ProgramContext &ctx)
{
    if (g_endRan)
        return;
    g_endRan = true;
    g_sessionEnding.store(true);
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(new LateBoxCloser(app));
    if (ctx.onQuitRequest) {
        ctx.onQuitRequest();
    } else {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isWindow() && w->isVisible() && w->property("kvMainWindow").toBool())
                w->close();
    }
    closeModalBoxes();
    // Every running event loop, the nested ones of the boxes included, ends; one that
    // starts later returns at once.
    QCoreApplication::exit(0);
}

int ProgramContext::exec()
{
    if (g_endRan)
        return 0;
    return app->exec();
}

bool sessionEnding()
{
    return g_sessionEnding.load();
}

std::optional<common::RecoveryNote>
offerRecoveryCopy(const std::string &dataFolder, const std::string &programWord,
                  const std::function<bool(const QString &document, const QString &copy)> &ask)
{
    const std::string notePath = common::recoveryNotePath(dataFolder, programWord);
    const std::optional<common::RecoveryNote> note = common::readRecoveryNote(notePath);
    if (!note) {
        common::removeRecoveryNote(notePath);   // a note whose copy is gone
        return std::nullopt;
    }
    const bool take = ask(QString::fromStdString(note->document), QString::fromStdString(note->copy));
    if (sessionEnding())
        return std::nullopt;
    common::removeRecoveryNote(notePath);
    return take ? note : std::nullopt;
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

    // SIGTERM and SIGINT end the program in order in the GUI thread, whatever box is open.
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
            endSessionInOrder(ctx);
        });
    }
    return body(ctx);
}

} // namespace common::ui
