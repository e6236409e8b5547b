/*
 * Compares the user's diagrams, timetables and loco database with a backup folder, and copies them
 * there and back. backupLists ticks what differs from the stamps in the backup folder's state
 * file; runBackup copies the ticked rows with their companion files, notes new stamps and writes
 * the state file last. restoreLists and runRestore go the other way and leave the stamps alone.
 * Both runs change the lists they are given: a row copied whole loses its tick, a failed one keeps
 * it and can be tried again. They return the log lines, in which a failed copy also shows.
 */
#include "hubmenu/Backup.h"

#include "common/AtomicFile.h"
#include "diagram/LayoutFiles.h"

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace hubmenu {

namespace fs = std::filesystem;

namespace {

constexpr const char *kDiagramFolder = "Stellwerk";
constexpr const char *kTimetableFolder = "Fahrplan";
// The database lies at the top of the data folder but in a subfolder of its own in the backup, so
// its two paths differ while the other files keep the same relative folder on both sides.
constexpr const char *kDatabase = "RorOD_V3.dat";
constexpr const char *kDatabaseFolder = "RorOD";

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values, which bytes above 127 have where char is
    // signed; hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The names of a folder's files with the extension (any letter case), sorted.
std::vector<std::string> filesOf(const fs::path &folder, const std::string &extension)
{
    // The error_code overloads turn a missing folder into an empty list where an exception would
    // come otherwise. Subfolders are not entered. The extension must be passed in lower case with
    // its dot, because only the file's side is lowered: "A.BWS" matches ".bws".
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && lower(it->path().extension().string()) == extension)
            names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The rows of a folder's files with the extension; relative paths below the top folder.
void addRows(std::vector<BackupRow> &rows, const fs::path &top, const std::string &sub, const std::string &extension,
             const std::function<bool(const std::string &)> &checked)
{
    for (const auto &n : filesOf(sub.empty() ? top : top / sub, extension)) {
        // This relative path is also the key in the state file, so its form must stay the same:
        // "a.bws" at the top, "Stellwerk/a.bws" in the subfolder.
        const std::string relative = sub.empty() ? n : sub + "/" + n;
        rows.push_back({n, relative, checked(relative)});
    }
}

// The files that belong to a diagram or timetable and exist, as relative paths: a
// diagram's route and detector-flag files, a timetable's sequence-name file.
std::vector<std::string> companionsOf(const fs::path &top, const std::string &document)
{
    std::vector<std::string> found;
    const fs::path path = top / document;
    // The document's extension decides the kind: "Fahrplan/x.fp3" looks for one .sna file,
    // anything else is taken as a diagram with two candidates. Those that do not exist are dropped
    // below, so the result may be empty.
    const std::vector<std::string> candidates =
        lower(path.extension().string()) == ".fp3"
            ? std::vector<std::string>{diagram::companionPath(path.string(), ".sna")}
            : std::vector<std::string>{diagram::routeFilePath(path.string()), diagram::drmFilePath(path.string())};
    std::error_code ec;
    for (const std::string &c : candidates)
        if (fs::is_regular_file(c, ec))
            found.push_back((fs::path(document).parent_path() / fs::path(c).filename()).generic_string());
    return found;
}

// Where a companion goes beside the diagram in the other folder: the file of that name
// there in any letter case, else the name it has.
std::string companionTarget(const fs::path &top, const std::string &companion)
{
    // runBackup and runRestore send the document itself through here too, not just its companions.
    // Writing to the name already there keeps a case-sensitive file system from ending up with
    // both "A.bws" and "a.bws". The ".bws" put after the stem only gives companionPath an
    // extension to work on; the wanted one is passed separately.
    const fs::path rel(companion);
    const std::string existing = diagram::companionPath((top / rel.parent_path() / rel.stem()).string() + ".bws",
                                                        rel.extension().string());
    std::error_code ec;
    return fs::is_regular_file(existing, ec) ? (rel.parent_path() / fs::path(existing).filename()).generic_string()
                                             : companion;
}

// "size mtime" of a file, empty when it cannot be read.
std::string stampOf(const fs::path &file)
{
    // The stamp is only ever compared for equality. The time is the raw count of the file clock,
    // so it has no meaning as a date, and a file set back to an older time also counts as changed.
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
    // A missing state file gives an empty map, and then each file counts as changed.
    std::map<std::string, std::string> state;
    std::ifstream in(backupFolder / kBackupStateFileName);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The split is at the first tab: a stamp holds only digits, a space and perhaps a sign, so
        // a tab in a file name stays in the name. Lines without a tab are skipped.
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            state[line.substr(tab + 1)] = line.substr(0, tab);
    }
    return state;
}

bool writeState(const fs::path &backupFolder, const std::map<std::string, std::string> &state)
{
    // readState must be able to read this back: it cuts at the tab and drops the '\r' that getline
    // leaves at the end of the line.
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
    // The whole file is held in memory and read in binary, so its bytes arrive unaltered. An empty
    // source is no error: only bad() on the input, a real read failure, stops the copy before the
    // target is touched.
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        return false;
    return common::writeFileAtomic(to.string(), bytes.str()).ok;
}

// Fills a log column up to 50 bytes: a name of 12 gets 38 spaces, one of 50 or more gets none.
// Without the size test the unsigned subtraction would wrap to a huge count.
std::string pad(const std::string &t)
{
    return t.size() >= 50 ? std::string() : std::string(50 - t.size(), ' ');
}

// Backup folder + relative path, as the log shows it.
std::string joined(const std::string &folder, const std::string &relative)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f + relative;
}

} // namespace

// A file is ticked when it has no stamp yet or its stamp differs from the one saved at its last
// backup; the copy itself is not looked at. With no backup folder chosen there are no stamps, so
// all files found are ticked.
BackupLists backupLists(const std::string &dataFolder, const std::string &backupFolder)
{
    const auto state = backupFolder.empty() ? std::map<std::string, std::string>{} : readState(backupFolder);
    auto changed = [&](const std::string &relative) {
        auto it = state.find(relative);
        return it == state.end() || it->second != stampOf(fs::path(dataFolder) / relative);
    };
    // A diagram counts as changed when it or one of its companions changed.
    const fs::path data(dataFolder);
    auto diagramChanged = [&](const std::string &relative) {
        if (changed(relative))
            return true;
        // A changed route file alone is enough to tick the diagram, since companions have no row
        // of their own and would otherwise never be offered.
        for (const auto &c : companionsOf(data, relative))
            if (changed(c))
                return true;
        return false;
    };
    BackupLists lists;
    addRows(lists.diagrams, data, "", ".bws", diagramChanged);
    addRows(lists.diagrams, data, kDiagramFolder, ".bws", diagramChanged);
    addRows(lists.timetables, data, "", ".fp3", changed);
    addRows(lists.timetables, data, kTimetableFolder, ".fp3", changed);
    std::error_code ec;
    lists.databasePresent = fs::is_regular_file(fs::path(dataFolder) / kDatabase, ec);
    lists.database = lists.databasePresent && changed(kDatabase);
    return lists;
}

// Nothing is ticked beforehand, as a restore overwrites the user's data and has to be chosen row
// by row. An empty folder name gives empty lists.
BackupLists restoreLists(const std::string &backupFolder)
{
    BackupLists lists;
    if (backupFolder.empty())
        return lists;
    const auto none = [](const std::string &) { return false; };
    addRows(lists.diagrams, backupFolder, "", ".bws", none);
    addRows(lists.diagrams, backupFolder, kDiagramFolder, ".bws", none);
    addRows(lists.timetables, backupFolder, "", ".fp3", none);
    addRows(lists.timetables, backupFolder, kTimetableFolder, ".fp3", none);
    std::error_code ec;
    // Only the folder is tested here, not the database file in it; if the file is absent, the copy
    // in runRestore fails and is logged.
    lists.databasePresent = fs::is_directory(fs::path(backupFolder) / kDatabaseFolder, ec);
    return lists;
}

// True when the backup folder is the data folder or one of the two subfolders the lists read from,
// where copies would land among the originals.
bool backupIntoItself(const std::string &dataFolder, const std::string &backupFolder)
{
    std::error_code ec;
    // Resolving links and ".." first lets different spellings compare equal:
    // "/d/Stellwerk/../Fahrplan" becomes "/d/Fahrplan". The weak form also accepts a folder that
    // does not exist yet.
    const auto data = fs::weakly_canonical(dataFolder, ec);
    const auto target = fs::weakly_canonical(backupFolder, ec);
    for (const auto &candidate : {data, data / kDiagramFolder, data / kTimetableFolder})
        if (target == candidate)
            return true;
    return false;
}

// Gives each folder that ticked rows will go to once, in the order of first use. The top folder is
// the empty string, others end in a slash: "a.bws" and "Stellwerk/b.bws" give "" and "Stellwerk/".
std::vector<std::string> backupTargetFolders(const std::vector<BackupRow> &rows)
{
    std::vector<std::string> folders;
    for (const BackupRow &row : rows) {
        if (!row.checked)
            continue;
        const std::string parent = fs::path(row.relative).parent_path().generic_string();
        const std::string folder = parent.empty() ? parent : parent + "/";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> runBackup(const std::string &dataFolder, const std::string &backupFolder,
                                   BackupLists &lists, const TextLookup &text)
{
    std::vector<std::string> log;
    const fs::path data(dataFolder), target(backupFolder);
    std::error_code ec;
    // Errors are not looked at here: a folder that could not be made shows up as failed copies in
    // the log.
    for (const char *sub : {kDiagramFolder, kTimetableFolder, kDatabaseFolder})
        fs::create_directories(target / sub, ec);
    // Starting from the old state keeps the stamps of files that are not copied this time; the
    // file is rewritten whole at the end.
    auto state = readState(target);
    auto copyRows = [&](std::vector<BackupRow> &rows, int prefix, int summary) {
        int count = 0;
        for (auto &row : rows) {
            if (!row.checked)
                continue;
            // The diagram's route and detector-flag files go with it, each with its line.
            std::vector<std::string> files{row.relative};
            for (const auto &c : companionsOf(data, row.relative))
                files.push_back(c);
            bool all = true;
            // The document comes first in the list, so when its copy fails no companion is tried.
            // A companion that fails leaves the row ticked, although the document is already
            // copied and stamped.
            for (const auto &relative : files) {
                if (!all)
                    break;   // a diagram that could not be copied takes no companions along
                const std::string name = fs::path(relative).filename().string();
                const std::string dest = companionTarget(target, relative);
                const bool ok = copyFile(data / relative, target / dest);
                // The key is the path in the data folder, not dest, which may differ in letter
                // case; backupLists looks stamps up by the data folder's names. A failed copy
                // keeps its old stamp and so is offered again.
                if (ok)
                    state[relative] = stampOf(data / relative);
                all = all && ok;
                const std::string to = joined(backupFolder, dest);
                // The same " to:" as the restore's, in the user's language (" nach:" in German).
                log.push_back(text(prefix) + name + pad(name) + text(240) + "  " + to + pad(to) + " " +
                              text(ok ? 220 : 221));
            }
            if (all) {
                row.checked = false;
                ++count;
            }
        }
        log.insert(log.end(), {"", "----->   " + std::to_string(count) + text(summary) + "   <-----", ""});
    };
    copyRows(lists.diagrams, 222, 223);
    copyRows(lists.timetables, 224, 225);
    // The database has no row; this flag is its tick, cleared on success just as a row's is.
    if (lists.database) {
        const bool ok = copyFile(data / kDatabase, target / kDatabaseFolder / kDatabase);
        if (ok) {
            state[kDatabase] = stampOf(data / kDatabase);
            lists.database = false;
        }
        log.push_back(text(226) + joined(backupFolder, std::string(kDatabaseFolder) + "/" + kDatabase) + "          " +
                      text(ok ? 220 : 221));
        log.insert(log.end(), {"", ok ? "----->       " + text(227) + "       <-----" : "----->   " + text(228) + "    <-----", ""});
    } else {
        log.insert(log.end(), {"", "----->    " + text(228) + "    <-----", ""});
    }
    // The copies stand even when the stamps cannot be saved; the files then count as changed the
    // next time.
    if (!writeState(target, state))
        log.push_back(text(221) + " " + (target / kBackupStateFileName).string());
    return log;
}

// Mirrors runBackup with source and target swapped, but without stamps: restored files get a new
// write time, so the next backupLists finds them changed.
std::vector<std::string> runRestore(const std::string &dataFolder, const std::string &backupFolder,
                                    BackupLists &lists, const TextLookup &text)
{
    std::vector<std::string> log;
    const fs::path data(dataFolder), source(backupFolder);
    auto copyRows = [&](std::vector<BackupRow> &rows, int prefix, int summary) {
        int count = 0;
        for (auto &row : rows) {
            if (!row.checked)
                continue;
            std::error_code ec;
            fs::create_directories((data / row.relative).parent_path(), ec);
            std::vector<std::string> files{row.relative};
            // Companions are looked for in the backup, so a diagram saved without a route file
            // leaves one already in the data folder as it is.
            for (const auto &c : companionsOf(source, row.relative))
                files.push_back(c);
            bool all = true;
            for (const auto &relative : files) {
                if (!all)
                    break;   // a diagram that could not be restored takes no companions along
                const std::string name = fs::path(relative).filename().string();
                const std::string to = companionTarget(data, relative);
                const bool ok = copyFile(source / relative, data / to);
                all = all && ok;
                log.push_back(text(prefix) + name + pad(name) + text(240) + "  " + to + pad(to) + " " +
                              text(ok ? 220 : 221));
            }
            if (all) {
                row.checked = false;
                ++count;
            }
        }
        log.insert(log.end(), {"", "----->   " + std::to_string(count) + text(summary) + "   <-----", ""});
    };
    copyRows(lists.diagrams, 239, 241);
    copyRows(lists.timetables, 242, 243);
    if (lists.database) {
        // The path loses its subfolder on the way back, from "RorOD/RorOD_V3.dat" to the top of
        // the data folder.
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
