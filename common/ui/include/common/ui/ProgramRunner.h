#pragma once

#include "platform/DataFolder.h"

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <vector>

class QApplication;

namespace common::ui {

// What every program's start needs: the Qt application, the data folder from --data,
// the remaining arguments, and whether the session is ending (SIGTERM or SIGINT).
struct ProgramContext {
    QApplication *app = nullptr;
    platform::DataFolder dataFolder;
    std::vector<std::string> arguments;   // without the program name and --data
    // Called in the GUI thread when SIGTERM or SIGINT asks the program to end; without it
    // the main windows are closed as the operator would close them.
    std::function<void()> onQuitRequest;
    // Called in the GUI thread with an exception that an event handler let through; the
    // event is abandoned and the program goes on. Without it the program ends as the
    // runtime ends it for an uncaught exception.
    std::function<void(std::exception_ptr)> onException;
};

// Runs a program: makes the application, parses --data, turns SIGTERM and SIGINT into an
// orderly quit (the program's quit path runs in the GUI thread), then calls body, which
// builds the windows and returns the exit code of app->exec() or its own.
int runProgram(int argc, char **argv, const QString &programName, const std::function<int(ProgramContext &)> &body);

// True once SIGTERM or SIGINT asked the program to end.
bool sessionEnding();

// The editors' handler of an exception that an event let through (for onException): "Err"
// with a code and the description; Retry goes on, Cancel ends the program at once
// (nothing is written, the main menu is not started).
void HandleRuntimeError(std::exception_ptr error);

} // namespace common::ui
