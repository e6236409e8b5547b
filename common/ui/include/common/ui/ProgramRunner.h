#pragma once

#include "common/RecoveryCopy.h"
#include "platform/DataFolder.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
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
    // Called in the GUI thread when SIGTERM or SIGINT asks the program to end, whatever
    // modal box is open: the program ends without asking (nobody is there to answer),
    // keeps unsaved work where it overwrites nothing, stores its preferences and closes
    // its windows. Without it the main windows are closed as the operator would close them.
    // Afterwards every modal box is closed as with Esc and every event loop ends.
    std::function<void()> onQuitRequest;
    // Called in the GUI thread with an exception that an event handler let through; the
    // event is abandoned and the program goes on. Without it the program ends as the
    // runtime ends it for an uncaught exception.
    std::function<void(std::exception_ptr)> onException;

    // The program's main event loop: app->exec(), or at once the exit code 0 when the
    // session ended before it started (SIGTERM during a start-up question).
    int exec();
};

// Runs a program: makes the application, parses --data, turns SIGTERM and SIGINT into an
// orderly quit (the program's quit path runs in the GUI thread), then calls body, which
// builds the windows and returns the exit code of app->exec() or its own.
int runProgram(int argc, char **argv, const QString &programName, const std::function<int(ProgramContext &)> &body);

// True once SIGTERM or SIGINT asked the program to end.
bool sessionEnding();

// The orderly end of a SIGTERM or SIGINT, in the GUI thread: the program's quit request,
// then every open modal box closed (innermost first; a box that opens later is closed as
// it shows), then every event loop ended. runProgram calls it for the signals; tests may
// call it directly. Runs once.
void endSessionInOrder(ProgramContext &ctx);

// At the start: offers the unsaved work that SIGTERM kept for program (common/RecoveryCopy.h).
// ask gets the document and the copy and says whether to take it. The answer removes the note
// (No leaves the copy beside the document); a question closed because the session is ending
// leaves it for the next start. The note when the work is to be taken, else nothing.
std::optional<common::RecoveryNote>
offerRecoveryCopy(const std::string &dataFolder, const std::string &programWord,
                  const std::function<bool(const QString &document, const QString &copy)> &ask);

// The editors' handler of an exception that an event let through (for onException): "Err"
// with a code and the description; Retry goes on, Cancel ends the program at once
// (nothing is written, the main menu is not started).
void HandleRuntimeError(std::exception_ptr error);

} // namespace common::ui
