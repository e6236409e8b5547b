#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hubmenu {

// The layout files copied between the data folder and a backup folder: track diagrams in
// "Stellwerk" and in the data folder itself, each with its route and detector-flag files,
// timetables in "Fahrplan" and in the data folder itself, each with its sequence-name file,
// the loco database "RorOD_V3.dat" (in the backup under
// "RorOD"). A file keeps its place below the folder in the backup. A state file in the
// backup folder records each file's size and time at its last backup, so files new or
// changed since are offered first.
inline constexpr const char *kBackupStateFileName = "KALVORA_Sicherung.txt";

struct BackupRow {
    std::string name;       // as the list shows it
    std::string relative;   // below the data or backup folder ("Stellwerk/A.bws", "Demo.bws")
    bool checked = false;
};

// One side of the window: the diagrams, the timetables and the database.
struct BackupLists {
    std::vector<BackupRow> diagrams, timetables;
    bool databasePresent = false;
    bool database = false;
};

using TextLookup = std::function<std::string(int number)>;

// The data folder's files; a row is checked when the file is new or changed since its
// last backup into backupFolder (every file when the folder is empty).
BackupLists backupLists(const std::string &dataFolder, const std::string &backupFolder);
// The files of a backup folder, none checked; the database is present when "RorOD" exists.
BackupLists restoreLists(const std::string &backupFolder);

// The folders below the backup folder that the checked rows go into, each once in the rows'
// order: "" for the backup folder itself, else the subfolder with its "/" ("Fahrplan/").
std::vector<std::string> backupTargetFolders(const std::vector<BackupRow> &rows);

// Copies the checked files, a diagram with its route and detector-flag files; a copied row
// is unchecked, a failed one stays checked. Log lines come in writing order (the window
// shows the newest on top).
std::vector<std::string> runBackup(const std::string &dataFolder, const std::string &backupFolder,
                                   BackupLists &lists, const TextLookup &text);
std::vector<std::string> runRestore(const std::string &dataFolder, const std::string &backupFolder,
                                    BackupLists &lists, const TextLookup &text);

// True when the backup folder is the data folder itself (or one of its layout folders).
bool backupIntoItself(const std::string &dataFolder, const std::string &backupFolder);

} // namespace hubmenu
