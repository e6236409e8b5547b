#pragma once

// The files of one kind the source tree holds (shipped examples, resources, test fixtures),
// found when the test runs, so a file added later is covered without a change to the test.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

// The top of the source tree, from the demo folder a test executable is told of.
inline std::filesystem::path sourceRoot(const std::string &demoDir)
{
    return std::filesystem::path(demoDir).lexically_normal().parent_path().parent_path();
}

inline std::string lowerAscii(std::string s)
{
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every regular file below root whose extension is one of extensions (compared without
// case, each given with its dot, e.g. ".bws"), as paths relative to root in '/' form,
// sorted. Left out: hidden folders (.git), build folders (those holding a CMakeCache.txt)
// and the fuzzers' seed corpus (its inputs are shaped for the harness, not for the editors).
inline std::vector<std::string> treeFilesWithExtension(const std::filesystem::path &root,
                                                       std::initializer_list<const char *> extensions)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path &p = it->path();
        if (it->is_directory()) {
            const std::string name = p.filename().string();
            const bool fuzzCorpus = p.lexically_relative(root) == fs::path("fuzz");
            if (name.starts_with(".") || fuzzCorpus || fs::exists(p / "CMakeCache.txt"))
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file())
            continue;
        const std::string ext = lowerAscii(p.extension().string());
        if (std::any_of(extensions.begin(), extensions.end(), [&](const char *e) { return ext == lowerAscii(e); }))
            found.push_back(p.lexically_relative(root).generic_string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The bytes of every file below folder, except those whose name starts with skipPrefix (a
// stand-in program's own notes), to be compared after the program ran.
using FolderSnapshot = std::map<std::filesystem::path, std::string>;

inline std::string fileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return in ? bytes.str() : std::string("(unreadable)");
}

inline FolderSnapshot snapshotFolder(const std::filesystem::path &folder, const std::string &skipPrefix)
{
    FolderSnapshot files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(skipPrefix))
            files[entry.path()] = fileBytes(entry.path());
    return files;
}

// The files of the snapshot that are gone or hold other bytes now.
inline std::vector<std::string> changedSince(const FolderSnapshot &before)
{
    std::vector<std::string> changed;
    for (const auto &[path, bytes] : before)
        if (!std::filesystem::exists(path) || fileBytes(path) != bytes)
            changed.push_back(path.string());
    return changed;
}

} // namespace kvtest
