/*
 * Starts the program inside the data folder and runs its event loop. The log, the sound player and
 * the controller are locals of the start function, so they outlive the loop that uses them through
 * pointers and references. A data folder that cannot be entered ends the start with code 2 before
 * any of them is built.
 */
#include "DialogPrompts.h"
#include "LocoBaseController.h"
#include "common/ui/ProgramRunner.h"
#include "common/ui/SoundPlayer.h"

#include <QApplication>

#include <iostream>
#include <unistd.h>

namespace {

// The program's log lines go to the standard error stream.
class ErrorStreamLog final : public common::LogSink {
public:
    void log(const std::string &line) override { std::cerr << "locobase: " << line << '\n'; }
};

} // namespace

int main(int argc, char **argv)
{
    return common::ui::runProgram(argc, argv, QStringLiteral("locobase"), [](common::ui::ProgramContext &ctx) {
        // Paths typed into the form are taken from the data folder.
        if (::chdir(ctx.dataFolder.path().c_str()) != 0)
            return 2;
        ErrorStreamLog log;
        common::ui::SoundPlayer sound;
        locobase::ui::LocoBaseController::Options options;
        options.sound = &sound;
        locobase::ui::LocoBaseController program(ctx.dataFolder, platform::SystemClock::instance(), options,
                                                 locobase::ui::dialogPrompts(), log);
        // Queued, so that a finish signalled during start() is handled once the loop runs; a quit
        // before exec() would have no effect.
        QObject::connect(&program, &locobase::ui::LocoBaseController::finished, ctx.app, &QApplication::quit,
                         Qt::QueuedConnection);
        ctx.onQuitRequest = [&program] { program.endSession(); };
        program.start(ctx.arguments.empty() ? std::string() : ctx.arguments.front());
        return ctx.exec();
    });
}
