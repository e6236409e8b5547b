#pragma once

// A fresh folder below the system's temporary folder for one test: its name holds the test's
// name, the process id and a random part, so parallel runs of the same test never meet.
// Removing it waits first for every child process started since the folder was made, so a
// program a test started (a main-menu stand-in, a simulator) never writes into a folder that
// is being removed.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace kvtest {

namespace detail {

// The current children of this process, read from /proc without reaping any of them (the
// code that started a child keeps its exit status). Children that have ended (zombies) are
// left out.
inline std::set<int> runningChildren()
{
    std::set<int> pids;
    std::error_code ec;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        int pid = 0;
        while (in >> pid) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos || close + 2 >= line.size())
                continue;
            const char state = line[close + 2];
            if (state != 'Z' && state != 'X')
                pids.insert(pid);
        }
    }
    return pids;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::set<int>> childrenAtStart;
};

inline Registry &registry()
{
    static Registry r;
    return r;
}

inline std::string safeName(std::string name)
{
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    return name;
}

} // namespace detail

// A folder in memory where the system has one (/dev/shm): files a test writes there are synced
// at no cost, for a test that saves many times and judges what it saved, not the disk. Else the
// system's temporary folder.
inline std::filesystem::path memoryTempBase()
{
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Makes and returns a new, empty folder <temp>/<tag>-<suite>-<test>-<pid>-XXXXXX (without the
// test's name where a short path matters), below `base` when given.
inline std::filesystem::path makeTempFolder(const std::string &tag = "kv", bool withTestName = true,
                                            const std::filesystem::path &base = {})
{
    std::string name = tag;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (withTestName && info)
        name += std::string("-") + info->test_suite_name() + "-" + info->name();
    name = detail::safeName(name);
    if (name.size() > 120)
        name.resize(120);
    std::string pattern =
        ((base.empty() ? std::filesystem::temp_directory_path() : base) / (name + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
        return {};
    }
    auto &r = detail::registry();
    std::lock_guard lock(r.mutex);
    r.childrenAtStart[pattern] = detail::runningChildren();
    return pattern;
}

// Waits until every child process started since the folder was made has ended, then
// removes the folder and all it holds. A child still running after the grace time is taken
// to belong to something that outlives the folder (a simulator a test ends later); it is
// named on stderr, and the removal goes on.
inline void removeTempFolder(const std::filesystem::path &folder,
                             std::chrono::milliseconds grace = std::chrono::seconds(10))
{
    if (folder.empty())
        return;
    std::set<int> before;
    {
        auto &r = detail::registry();
        std::lock_guard lock(r.mutex);
        auto it = r.childrenAtStart.find(folder.string());
        if (it != r.childrenAtStart.end()) {
            before = std::move(it->second);
            r.childrenAtStart.erase(it);
        }
    }
    const auto end = std::chrono::steady_clock::now() + grace;
    for (;;) {
        std::set<int> started;
        for (int pid : detail::runningChildren())
            if (before.count(pid) == 0)
                started.insert(pid);
        if (started.empty())
            break;
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "[kvtest] removing %s while child process %d still runs\n", folder.c_str(),
                         *started.begin());
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child that outlived the grace time may still add a file: try again for a while.
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        ec.clear();
        std::filesystem::remove_all(folder, ec);
        if (!ec)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "cannot remove " << folder << ": " << ec.message();
}

// The folder as an object: made on construction, removed on destruction.
class TempFolder {
public:
    explicit TempFolder(const std::string &tag = "kv", bool withTestName = true)
        : m_path(makeTempFolder(tag, withTestName))
    {
    }
    ~TempFolder() { removeTempFolder(m_path); }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace kvtest
