/*
 * Finds the programs that lie beside the running executable, starts them and follows them to their
 * end. startProgram() either waits for the exit status or returns at once with a pid, which
 * programEnded() can then ask about and terminateProgram() can signal. startMainMenu() builds on
 * this, but first checks two lock files so that no menu starts beside another menu or a running
 * desk.
 */
#include "platform/ProgramStarter.h"

#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

extern char **environ;

namespace platform {

const char *programExecutableName(Program program)
{
    switch (program) {
    case Program::HubMenu: return "hubmenu";
    case Program::OpsDesk: return "opsdesk";
    case Program::TrackDraw: return "trackdraw";
    case Program::RouteEdit: return "routeedit";
    case Program::SchedEdit: return "schededit";
    case Program::LocoBase: return "locobase";
    case Program::BusConf: return "busconf";
    case Program::BusWatch: return "buswatch";
    case Program::Flasher: return "flasher";
    case Program::LinkConfig: return "linkconfig";
    }
    return "";
}

std::string ownExecutableFolder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink does not terminate the text, so the string is built from the returned length.
    std::string path(buf, size_t(n));
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string programPath(Program program)
{
    return ownExecutableFolder() + "/" + programExecutableName(program);
}

StartResult startProgram(const std::string &executablePath, const std::vector<std::string> &args, bool wait)
{
    StartResult result;
    struct stat st{};
    // Checked first so that a missing, special or empty file gets a plain message and no process
    // is created.
    if (stat(executablePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        result.error = "Program not found: " + executablePath;
        return result;
    }
    // By convention argv[0] is the program's own path, and a null pointer must end the list. The
    // entries point into the caller's strings, which outlive the call.
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(executablePath.c_str()));
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, executablePath.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
    if (rc != 0) {
        result.error = "Cannot start " + executablePath + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    result.pid = pid;
    if (wait) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A program ended by a signal has no exit code and is reported as -1.
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

StartResult startProgram(Program program, const std::vector<std::string> &args, bool wait)
{
    return startProgram(programPath(program), args, wait);
}

bool programEnded(int pid, int *exitStatus)
{
    // WNOHANG makes this a query: 0 means the child still runs. The call that sees the end also
    // reaps the child, so asking again about the same pid gives true with status -1.
    int status = 0;
    pid_t r = -1;
    while ((r = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0)
        return false;
    if (exitStatus)
        *exitStatus = r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;   // ended, or no child of ours by that number
}

void terminateProgram(int pid)
{
    if (pid > 0)
        ::kill(pid, SIGTERM);
}

MainMenuStart startMainMenu(const std::string &hubMenuPath, int64_t tick, const std::string &dataFolder,
                            common::LogSink &log)
{
    // Without a data folder the lock names are relative to the current directory.
    const auto inFolder = [&](const char *name) { return dataFolder.empty() ? std::string(name) : dataFolder + "/" + name; };
    if (InstanceLock::heldElsewhere(inFolder(kMainMenuLockFile)))
        return MainMenuStart::AlreadyRunning;
    if (InstanceLock::heldElsewhere(inFolder(kDeskRunningFile)))
        return MainMenuStart::DeskRunning;
    const std::string path = hubMenuPath.empty() ? programPath(Program::HubMenu) : hubMenuPath;
    const StartResult started = startProgram(path, {std::to_string(tick), "--data", dataFolder});
    if (!started.started) {
        log.log(started.error);
        return MainMenuStart::Failed;
    }
    return MainMenuStart::Started;
}

} // namespace platform
