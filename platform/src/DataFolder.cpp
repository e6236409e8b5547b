/*
 * Settles which folder a program works in and finds files there whatever the case of their names.
 * The folder comes from a --data argument or, without one, from the current directory; resources
 * lie in a folder next to the executable. A resource lookup tries the data folder first and the
 * common resources last, so a user's own copy replaces the one that came with the program. An
 * empty string means that nothing was found.
 */
#include "platform/DataFolder.h"

#include "common/Cp1252.h"
#include "platform/ProgramStarter.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {
std::string currentDir()
{
    std::error_code ec;
    auto p = fs::current_path(ec);
    return ec ? std::string(".") : p.string();
}
} // namespace

DataFolder::DataFolder() : DataFolder(currentDir()) {}

DataFolder::DataFolder(std::string path) : m_path(std::move(path)), m_resources(ownExecutableFolder() + "/resources") {}

bool DataFolder::fromArguments(std::vector<std::string> &args, DataFolder &out, std::string &error)
{
    std::string dir;
    // Only the first --data is taken. It is erased along with its value, so {"--data", "/d", "7"}
    // leaves {"7"} and the other arguments keep their order.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data") {
            if (i + 1 >= args.size()) {
                error = "--data needs a folder";
                return false;
            }
            dir = args[i + 1];
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
        if (args[i].rfind("--data=", 0) == 0) {
            dir = args[i].substr(7);
            args.erase(args.begin() + long(i));
            break;
        }
    }
    // An empty value, as in "--data=", counts as no option at all.
    if (dir.empty()) {
        out = DataFolder();
        return true;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "Data folder does not exist: " + dir;
        return false;
    }
    // Made absolute so that a later change of the working directory does not move the data folder.
    out = DataFolder(fs::absolute(dir, ec).lexically_normal().string());
    return true;
}

std::string DataFolder::filePath(const std::string &name) const
{
    return m_path + "/" + name;
}

std::string DataFolder::findResource(const std::string &name) const
{
    auto local = findFileCaseInsensitive(m_path, name);
    if (!local.empty())
        return local;
    return findFileCaseInsensitive(m_resources, name);
}

std::string DataFolder::findResource(const std::string &name, const std::string &languageFolder) const
{
    auto local = findFileCaseInsensitive(m_path, name);
    if (!local.empty())
        return local;
    if (!languageFolder.empty()) {
        auto localised = findFileCaseInsensitive(m_resources + "/" + languageFolder, name);
        if (!localised.empty())
            return localised;
    }
    return findFileCaseInsensitive(m_resources, name);
}

namespace {
// A file (or a folder) of that name inside folder, the exact name first.
std::string findEntryCaseInsensitive(const std::string &folder, const std::string &name, bool wantFolder)
{
    std::error_code ec;
    auto isWanted = [wantFolder, &ec](const fs::path &p) {
        return wantFolder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
    };
    fs::path exact = fs::path(folder) / name;
    if (isWanted(exact))
        return exact.string();
    // File names on Linux are case sensitive, so the folder is scanned and both names are compared
    // in upper case. If several entries match, the first in directory order wins, and that order
    // is unspecified.
    const std::string wanted = common::upperCase(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isWanted(it->path()))
            continue;
        if (common::upperCase(it->path().filename().string()) == wanted)
            return it->path().string();
    }
    return {};
}
} // namespace

std::string findFileCaseInsensitive(const std::string &folder, const std::string &name)
{
    return findEntryCaseInsensitive(folder, name, false);
}

std::string findFolderCaseInsensitive(const std::string &folder, const std::string &name)
{
    return findEntryCaseInsensitive(folder, name, true);
}

} // namespace platform
