#pragma once

// Helpers shared by the fuzz targets: the input as text, and a scratch file of this
// process's own for readers that take a path.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace kvfuzz {

inline std::string_view text(const uint8_t *data, size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

// A folder below TMPDIR, made on first use and removed at a normal exit.
inline const std::filesystem::path &scratchFolder()
{
    static const std::filesystem::path folder = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kv-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::error_code ec; std::filesystem::remove_all(scratchFolder(), ec); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes bytes to the scratch file `name` and returns its path.
inline std::string scratchFile(const std::string &name, std::string_view bytes)
{
    const std::string path = (scratchFolder() / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// Takes a leading byte as a selector; the rest is the file.
inline int takeSelector(const uint8_t *&data, size_t &size, int choices)
{
    if (size == 0)
        return 0;
    const int s = data[0] % choices;
    ++data;
    --size;
    return s;
}

} // namespace kvfuzz
