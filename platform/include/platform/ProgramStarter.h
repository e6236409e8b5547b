#pragma once

#include "common/Log.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The suite's programs, by the names of their executables.
enum class Program { HubMenu, OpsDesk, TrackDraw, RouteEdit, SchedEdit, LocoBase, BusConf, BusWatch, Flasher, LinkConfig };

const char *programExecutableName(Program program);
// The folder of the running executable (from /proc/self/exe).
std::string ownExecutableFolder();
// The path of a program's executable beside our own.
std::string programPath(Program program);

struct StartResult {
    bool started = false;
    int pid = -1;
    int exitStatus = -1;   // only when waited for
    std::string error;
};

// Starts a program with posix_spawn. As the launcher rule says, it starts only when the
// executable exists and is not empty. With wait set it waits for the program to end.
// The data folder is passed on as --data so the started program works on the same files.
StartResult startProgram(const std::string &executablePath, const std::vector<std::string> &args, bool wait = false);
StartResult startProgram(Program program, const std::vector<std::string> &args, bool wait = false);
// Whether a program started here has ended (it is then reaped, its exit status in
// *exitStatus when given, -1 when it did not exit normally). Never waits.
bool programEnded(int pid, int *exitStatus = nullptr);
// Asks a program started here to end (SIGTERM).
void terminateProgram(int pid);

// In the data folder: the file the main menu holds while it runs (one at a time), and the one
// every running operating desk holds (shared).
inline constexpr const char *kMainMenuLockFile = "hubmenu.lock";
inline constexpr const char *kDeskRunningFile = "opsdesk.lock";

enum class MainMenuStart { Started, AlreadyRunning, DeskRunning, Failed };

// Hands back to the main menu when a program ends: hubmenu beside our own executable (or the
// given path, a stand-in in tests) with the tick count and the data folder. Nothing is
// started while a main menu runs already, nor over a running desk, which owns the ports the
// menu would open. A start the system refuses is logged.
MainMenuStart startMainMenu(const std::string &hubMenuPath, int64_t tick, const std::string &dataFolder,
                            common::LogSink &log);

} // namespace platform
