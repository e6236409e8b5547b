#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/fsuid.h>
#include <unistd.h>
#include "kvtest/TempFolder.h"

namespace schededit::test {

// A fresh folder under the system's temporary folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("schededit-test");
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        kvtest::removeTempFolder(path);
    }
    std::string file(const std::string &name) const { return (path / name).string(); }
};

// While it lives, files are opened as an ordinary user even when the tests run as root, so
// that a read-only folder refuses writes (for the calling thread only).
struct WithoutFileRights {
    bool wasRoot = ::geteuid() == 0;
    WithoutFileRights()
    {
        if (wasRoot)
            ::setfsuid(65534);
    }
    ~WithoutFileRights()
    {
        if (wasRoot)
            ::setfsuid(0);
    }
};

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace schededit::test
