/*
 * Starts a local HTTP server as a child process and finds out which port it was given. The
 * constructor spawns the server with its output led into a pipe, then blocks in readPort until the
 * start line has come or 20 seconds are over. After a failed start the port stays 0 and the
 * running test is marked as failed. The destructor ends the child and closes the pipe.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace flasher::test
{

// Python's HTTP server on 127.0.0.1 and a port of the system's choice, serving one folder.
// It ends itself after a minute at the latest and is stopped when the fixture goes.
class HttpFixture
{
public:
    explicit HttpFixture(const std::string &folder)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // Port 0 lets the system pick a free one, and -u keeps Python from holding back the start
        // line in a buffer.
        std::vector<std::string> args { "/usr/bin/timeout", "60", KV_PYTHON, "-u", "-m", "http.server", "0", "--bind",
            "127.0.0.1", "--directory", folder };
        // The pointers lead into the strings of args, which must stay unchanged until the spawn.
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // Once the parent's write end is closed, a server that dies gives end of file in readPort.
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        m_out = out[0];
        readPort();
    }
    ~HttpFixture()
    {
        if (m_pid > 0) {
            // timeout passes the signal on to Python, and waitpid leaves no zombie behind.
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    int port() const { return m_port; }
    std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    // "Serving HTTP on 127.0.0.1 port 43567 (http://127.0.0.1:43567/) ..."
    void readPort()
    {
        std::string text;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && m_pid > 0) {
            pollfd p { m_out, POLLIN, 0 };
            // The short wait brings the loop back to its deadline check while the server is
            // silent.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[256];
            ssize_t n = ::read(m_out, buf, sizeof buf);
            if (n <= 0)
                break;
            text.append(buf, size_t(n));
            size_t at = text.find(" port ");
            // The space after the number proves that it is complete: after " port 435" the loop
            // reads on until "43567 " is there.
            if (at != std::string::npos && text.find(' ', at + 6) != std::string::npos) {
                m_port = std::stoi(text.substr(at + 6));
                return;
            }
        }
        ADD_FAILURE() << "the HTTP fixture did not start: " << text;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

} // namespace flasher::test
