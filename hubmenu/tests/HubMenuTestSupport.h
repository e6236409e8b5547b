#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include "kvtest/TempFolder.h"

namespace hubmenu::test {

namespace fs = std::filesystem;

// A fresh folder under the temp directory, removed with the object.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        path = kvtest::makeTempFolder("hubmenu");
    }
    // Stand-in programs the test started end first: they may still be writing.
    ~TempFolder() { kvtest::removeTempFolder(path); }
    std::string file(const std::string &name) const { return (path / name).string(); }
};

// A stand-in program: writes its arguments, one a line, into "<name>.args" beside it.
inline void writeStub(const TempFolder &dir, const std::string &name)
{
    const std::string args = dir.file(name + ".args");
    std::ofstream(dir.file(name)) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << args
                                  << ".tmp'\nmv '" << args << ".tmp' '" << args << "'\n";
    ::chmod(dir.file(name).c_str(), 0755);
}

inline std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace hubmenu::test
