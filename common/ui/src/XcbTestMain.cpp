// Test main for the Qt tests of typing, focus and clicks: they run on the xcb platform against
// an X server of their own (Xvfb), so that input goes the way a user's does: through the X
// server to the focused window. An unexpected qWarning or qCritical fails the test.
// KV_TEST_DISPLAY names a server to use instead (e.g. one watched by hand).
#include "common/ui/QtTestMessages.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An Xvfb started for this process; it ends with the process (also when the test aborts).
class OwnXServer {
public:
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // Xvfb's own chatter (keymap warnings) is not the test's.
            if (FILE *null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number it took once it accepts connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 60000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty())
            return false;
        m_display = ":" + number;
        return true;
    }
    const std::string &display() const { return m_display; }
    ~OwnXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

bool listingOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return true;
    return false;
}
} // namespace

int main(int argc, char **argv)
{
    OwnXServer server;
    if (listingOnly(argc, argv)) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
        if (const char *given = std::getenv("KV_TEST_DISPLAY"); given && *given) {
            setenv("DISPLAY", given, 1);
        } else if (server.start()) {
            setenv("DISPLAY", server.display().c_str(), 1);
        } else {
            std::fprintf(stderr, "Xvfb could not be started: the tests of real input need it.\n");
            return 1;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("XAUTHORITY");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        qInstallMessageHandler(common::ui::test::failOnWarning);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
