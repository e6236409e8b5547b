#include "BusconfController.h"

#include "common/ui/ProgramRunner.h"
#include "opsdesk/RuntimeError.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>
#include <unistd.h>

namespace {

// The program's log lines go to the standard error stream.
class ErrorStreamLog final : public common::LogSink {
public:
    void log(const std::string &line) override { std::cerr << "busconf: " << line << '\n'; }
};

} // namespace

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("busconf"), [](common::ui::ProgramContext &ctx) {
        // File requesters start in the data folder.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        ErrorStreamLog log;
        busconf::ui::BusconfController program(ctx.dataFolder, platform::SystemClock::instance(), {}, log);
        QObject::connect(&program, &busconf::ui::BusconfController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&program] { program.endSession(); };
        // An event that failed: Retry goes on, Cancel ends the program without the main menu.
        ctx.onException = [&program](std::exception_ptr error) {
            const QString text =
                QString::fromStdString(opsdesk::runtimeErrorText(opsdesk::runtimeErrorOf(error, "event")));
            if (QMessageBox::critical(program.window(), QString::fromLatin1(opsdesk::kRuntimeErrorTitle), text,
                                      QMessageBox::Retry | QMessageBox::Cancel)
                != QMessageBox::Retry)
                program.endSession();
        };
        program.start();
        return ctx.exec();
    });
}
