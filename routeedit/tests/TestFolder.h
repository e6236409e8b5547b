#pragma once

#include "common/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace routeedit::test {

inline std::string dataFile(const std::string &name)
{
    return std::string(KV_TEST_DATA_DIR) + "/" + name;
}

inline std::string bytesOf(const std::string &path)
{
    common::ReadResult r = common::readFileBytes(path);
    EXPECT_TRUE(r.ok) << path;
    return r.bytes;
}

// A fresh folder below the system's temporary folder, removed at the end of the test.
class TestFolder {
public:
    TestFolder()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("kv-routeedit-" + std::string(info->test_suite_name()) + "-" + info->name());
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TestFolder()
    {
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(m_path);
    }
    std::string path() const { return m_path.string(); }
    std::string file(const std::string &name) const { return (m_path / name).string(); }
    void write(const std::string &name, const std::string &bytes) const
    {
        ASSERT_TRUE(common::writeFileAtomic(file(name), bytes).ok);
    }

private:
    std::filesystem::path m_path;
};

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
