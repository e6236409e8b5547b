#include "hubmenu/Backup.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace hubmenu {

namespace fs = std::filesystem;

namespace {

constexpr const char *kDiagramFolder = "Stellwerk";
constexpr const char *kTimetableFolder = "Fahrplan";
constexpr const char *kDatabase = "RorOD_V3.dat";
constexpr const char *kDatabaseFolder = "RorOD";

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The names of a folder's files with the extension (any letter case), sorted.
std::vector<std::string> filesOf(const fs::path &folder, const std::string &extension)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && lower(it->path().extension().string()) == extension)
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "size mtime" of a file, empty when it cannot be read.
std::string stampOf(const fs::path &file)
{
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec)
        return {};
    const auto time = fs::last_write_time(file, ec);
    if (ec)
        return {};
    return std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

// The state file: one line per file, "stamp<TAB>relative path".
std::map<std::string, std::string> readState(const fs::path &backupFolder)
{
    std::map<std::string, std::string> state;
    std::ifstream in(backupFolder / kBackupStateFileName);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            state[line.substr(tab + 1)] = line.substr(0, tab);
    }
    return state;
}

bool writeState(const fs::path &backupFolder, const std::map<std::string, std::string> &state)
{
    std::string bytes;
    for (const auto &[file, stamp] : state)
        bytes += stamp + "\t" + file + "\r\n";
    return common::writeFileAtomic((backupFolder / kBackupStateFileName).string(), bytes).ok;
}

// Copies through a temporary file in the target folder, renamed over the target.
bool copyFile(const fs::path &from, const fs::path &to)
{
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return false;
    return common::writeFileAtomic(to.string(), bytes.str()).ok;
}

std::string pad(const std::string &t)
{
    return t.size() >= 50 ? std::string() : std::string(50 - t.size(), ' ');
}

// Backup folder + subfolder + name, as the log shows it.
std::string joined(const std::string &folder, const std::string &sub, const std::string &name)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f + sub + "/" + name;
}

} // namespace

BackupLists backupLists(const std::string &dataFolder, const std::string &backupFolder)
{
    const auto state = backupFolder.empty() ? std::map<std::string, std::string>{} : readState(backupFolder);
    auto changed = [&](const std::string &relative) {
        auto it = state.find(relative);
        return it == state.end() || it->second != stampOf(fs::path(dataFolder) / relative);
    };
    BackupLists lists;
    for (const auto &n : filesOf(fs::path(dataFolder) / kDiagramFolder, ".bws"))
        lists.diagrams.push_back({n, changed(std::string(kDiagramFolder) + "/" + n)});
    for (const auto &n : filesOf(fs::path(dataFolder) / kTimetableFolder, ".fp3"))
        lists.timetables.push_back({n, changed(std::string(kTimetableFolder) + "/" + n)});
    std::error_code ec;
    lists.databasePresent = fs::is_regular_file(fs::path(dataFolder) / kDatabase, ec);
    lists.database = lists.databasePresent && changed(kDatabase);
    return lists;
}

BackupLists restoreLists(const std::string &backupFolder)
{
    BackupLists lists;
    if (backupFolder.empty())
        return lists;
    for (const auto &n : filesOf(fs::path(backupFolder) / kDiagramFolder, ".bws"))
        lists.diagrams.push_back({n, false});
    for (const auto &n : filesOf(fs::path(backupFolder) / kTimetableFolder, ".fp3"))
        lists.timetables.push_back({n, false});
    std::error_code ec;
    lists.databasePresent = fs::is_directory(fs::path(backupFolder) / kDatabaseFolder, ec);
    return lists;
}

bool backupIntoItself(const std::string &dataFolder, const std::string &backupFolder)
{
    std::error_code ec;
    const auto data = fs::weakly_canonical(dataFolder, ec);
    const auto target = fs::weakly_canonical(backupFolder, ec);
    for (const auto &candidate : {data, data / kDiagramFolder, data / kTimetableFolder})
        if (target == candidate)
            return true;
    return false;
}

std::vector<std::string> runBackup(const std::string &dataFolder, const std::string &backupFolder,
                                   BackupLists &lists, const TextLookup &text)
{
    std::vector<std::string> log;
    const fs::path data(dataFolder), target(backupFolder);
    std::error_code ec;
    for (const char *sub : {kDiagramFolder, kTimetableFolder, kDatabaseFolder})
        fs::create_directories(target / sub, ec);
    auto state = readState(target);
    auto copyRows = [&](std::vector<BackupRow> &rows, const char *sub, int prefix, int summary) {
        int count = 0;
        for (auto &row : rows) {
            if (!row.checked)
                continue;
            const std::string relative = std::string(sub) + "/" + row.name;
            const bool ok = copyFile(data / relative, target / relative);
            if (ok) {
                state[relative] = stampOf(data / relative);
                row.checked = false;
                ++count;
            }
            const std::string to = joined(backupFolder, sub, row.name);
            log.push_back(text(prefix) + row.name + pad(row.name) + " nach:  " + to + pad(to) + " " +
                          text(ok ? 220 : 221));
        }
        log.insert(log.end(), {"", "----->   " + std::to_string(count) + text(summary) + "   <-----", ""});
    };
    copyRows(lists.diagrams, kDiagramFolder, 222, 223);
    copyRows(lists.timetables, kTimetableFolder, 224, 225);
    if (lists.database) {
        const bool ok = copyFile(data / kDatabase, target / kDatabaseFolder / kDatabase);
        if (ok) {
            state[kDatabase] = stampOf(data / kDatabase);
            lists.database = false;
        }
        log.push_back(text(226) + joined(backupFolder, kDatabaseFolder, kDatabase) + "          " + text(ok ? 220 : 221));
        log.insert(log.end(), {"", ok ? "----->       " + text(227) + "       <-----" : "----->   " + text(228) + "    <-----", ""});
    } else {
        log.insert(log.end(), {"", "----->    " + text(228) + "    <-----", ""});
    }
    if (!writeState(target, state))
        log.push_back(text(221) + " " + (target / kBackupStateFileName).string());
    return log;
}

std::vector<std::string> runRestore(const std::string &dataFolder, const std::string &backupFolder,
                                    BackupLists &lists, const TextLookup &text)
{
    std::vector<std::string> log;
    const fs::path data(dataFolder), source(backupFolder);
    auto copyRows = [&](std::vector<BackupRow> &rows, const char *sub, int prefix, int summary) {
        int count = 0;
        std::error_code ec;
        fs::create_directories(data / sub, ec);
        for (auto &row : rows) {
            if (!row.checked)
                continue;
            const std::string relative = std::string(sub) + "/" + row.name;
            const bool ok = copyFile(source / relative, data / relative);
            if (ok) {
                row.checked = false;
                ++count;
            }
            log.push_back(text(prefix) + row.name + pad(row.name) + text(240) + "  " + relative + pad(relative) + " " +
                          text(ok ? 220 : 221));
        }
        log.insert(log.end(), {"", "----->   " + std::to_string(count) + text(summary) + "   <-----", ""});
    };
    copyRows(lists.diagrams, kDiagramFolder, 239, 241);
    copyRows(lists.timetables, kTimetableFolder, 242, 243);
    if (lists.database) {
        if (copyFile(source / kDatabaseFolder / kDatabase, data / kDatabase)) {
            lists.database = false;
            log.insert(log.end(), {"", "----->     " + text(244) + "     <-----", ""});
        } else {
            // A failed restore of the database is logged like any other failure.
            log.push_back(text(226) + kDatabase + "          " + text(221));
        }
    } else {
        log.insert(log.end(), {"", "----->  " + text(246) + "   <-----", ""});
    }
    return log;
}

} // namespace hubmenu
