#pragma once

#include "TestFiles.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace routeedit::test {

using diagram::test::bytesOf;
using diagram::test::dataFile;
using TestFolder = diagram::test::TempFolder;

// Runs body in a child process without root's rights (root ignores folder permissions),
// or directly when the tests do not run as root. Returns body's result.
inline int runWithoutRootRights(const std::function<int()> &body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

} // namespace routeedit::test
