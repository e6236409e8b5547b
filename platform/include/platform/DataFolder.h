#pragma once

#include <string>
#include <vector>

namespace platform {

// Where a program reads and writes its files, and where shipped resources are found.
// The data folder is the current directory unless --data DIR was given.
class DataFolder {
public:
    // Parses and removes "--data DIR" / "--data=DIR" from args. The folder must exist.
    static bool fromArguments(std::vector<std::string> &args, DataFolder &out, std::string &error);

    DataFolder();
    explicit DataFolder(std::string path);

    const std::string &path() const { return m_path; }
    std::string filePath(const std::string &name) const;
    // The shipped resources beside the executables (overridable for tests).
    const std::string &resourcePath() const { return m_resources; }
    void setResourcePath(std::string p) { m_resources = std::move(p); }

    // A shipped file: the data folder's copy first (case-insensitive), then the resources.
    // Empty when neither has it.
    std::string findResource(const std::string &name) const;
    // A shipped file with a copy per language: the data folder's own copy first (in every
    // language), then the resources' copy in the language's folder ("EN/" and its
    // siblings), then the resources' common copy. Empty when none has it.
    std::string findResource(const std::string &name, const std::string &languageFolder) const;

private:
    std::string m_path;
    std::string m_resources;
};

// Case-insensitive lookup of a file name in a folder, the exact name first.
// Returns the full path of the file found, or empty.
std::string findFileCaseInsensitive(const std::string &folder, const std::string &name);
// The same for a folder inside folder.
std::string findFolderCaseInsensitive(const std::string &folder, const std::string &name);

} // namespace platform
