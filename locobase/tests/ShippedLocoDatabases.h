#pragma once

// The loco databases the source tree holds ("RorOD_V3.dat" and files named like it), found
// when the test runs.
#include "kvtest/TreeFiles.h"
#include "locobase/LocoRecord.h"

#include <filesystem>
#include <string>
#include <vector>

namespace locobase::test {

inline std::vector<std::string> shippedLocoDatabases(const std::filesystem::path &root)
{
    std::vector<std::string> found;
    for (const std::string &file : kvtest::treeFilesWithExtension(root, {".dat"}))
        if (kvtest::lowerAscii(std::filesystem::path(file).filename().string()).starts_with("rorod"))
            found.push_back(file);
    return found;
}

// Where a saved database first differs from the one read: empty when they are equal, else
// the record, the byte within it and both values, for a readable failure.
inline std::string firstDifference(const std::string &saved, const std::string &read)
{
    if (saved == read)
        return {};
    size_t i = 0;
    while (i < saved.size() && i < read.size() && saved[i] == read[i])
        ++i;
    const auto value = [i](const std::string &s) {
        return i < s.size() ? std::to_string(int(static_cast<unsigned char>(s[i]))) : std::string("(end)");
    };
    return "record " + std::to_string(i / kRecordSize) + " byte " + std::to_string(i % kRecordSize) + ": saved " +
           value(saved) + ", read " + value(read) + " (" + std::to_string(saved.size()) + " and " +
           std::to_string(read.size()) + " bytes)";
}

} // namespace locobase::test
