#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/Layout.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Reading and writing the layout files: the track diagram (".bws"), its detector-flag
// file (".drm") and its route file (".FS"). The format is the one the diagram editor
// and the route editor write; every program reads it with these functions.
namespace diagram {

inline constexpr const char *LayoutVersionLine = "KVA-GB-V3";
// The folder of the data folder where the track-diagram editor keeps new diagrams.
inline constexpr const char *kDiagramFolderName = "Stellwerk";

enum class ReadStatus {
    Ok,
    Missing,        // the file does not exist (not an error for companion files)
    NotLayoutFile,  // the first line is not the version line; nothing was read
    Unreadable,     // the file exists but cannot be read
};

// How a program holds route times and pauses' file seconds: the operating desk in
// milliseconds, the route and timetable editors in tenths of a second. Pauses are
// milliseconds in every program.
enum class RouteTimeUnit { Milliseconds, Tenths };

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::string message;   // a sentence naming the file when status is not Ok
    int skippedLines = 0;  // records dropped for numbers outside their tables
    int lastTurnoutBusLine = -1; // bus line of the last turnout record kept, -1 when none
    // A save of the diagram and its detector flags killed half-way, found before reading:
    // Finished when the pair is the saved one now, Failed (with its error) when not.
    common::InterruptedSaveResult interruptedSave;
    bool ok() const { return status == ReadStatus::Ok; }
};

// The companion files of a diagram: the diagram's file name with its extension replaced,
// looked up case-insensitively in the diagram's folder (exact name first). When no such
// file exists the result is the path with the given extension, for writing.
std::string companionPath(const std::string &diagramPath, const std::string &extension);
std::string routeFilePath(const std::string &diagramPath);   // ".FS"
std::string drmFilePath(const std::string &diagramPath);     // ".DRM" (written ".drm")
// The route file's backup copy: the route file's name with "_Sicherung.FS" for ".FS".
std::string routeBackupPath(const std::string &routeFile);

// Reads a track diagram into the layout (which the caller has cleared). The first line
// must be exactly "KVA-GB-V3"; otherwise nothing is read. A record whose own number lies
// outside its table is skipped; in a kept record a bad link, address binding, drawn piece
// or value is dropped alone. Each drop is logged with file, line and field. Sets
// diagramLoaded. The detector-flag file is not read here.
ReadResult readTrackDiagram(const std::string &path, Layout &layout, common::LogSink &log);
// The same from file bytes; name is used in log lines and messages.
ReadResult parseTrackDiagram(std::string_view bytes, const std::string &name, Layout &layout,
                             common::LogSink &log);

// Reads the detector-flag file into drmFlags / drmFlags2 (cleared first). A missing file
// leaves the tables zeroed and returns Missing.
ReadResult readDrmFile(const std::string &path, Layout &layout, common::LogSink &log);
void parseDrmFile(std::string_view bytes, Layout &layout);

// Reads a route file into the route table and route lists (emptied first), then links
// the first elements, triggers, key masks, first and last blocks and route states. A line
// whose route lies outside 1..999, or whose element lies outside its table, is skipped
// with a log line; only a route's first run in each list is linked to the route.
ReadResult readRouteFile(const std::string &path, Layout &layout, common::LogSink &log, RouteTimeUnit unit);
ReadResult parseRouteFile(std::string_view bytes, const std::string &name, Layout &layout,
                          common::LogSink &log, RouteTimeUnit unit);

// A companion file that exists but cannot be read (message: its read result's message):
// the log gets the message, the windows the file and the system's reason.
void reportUnreadable(common::LogSink &log, const std::string &path, const std::string &message);

// Opens a layout: checks the version line (a wrong one leaves the layout untouched and
// returns NotLayoutFile), clears the layout, reads the diagram, its detector-flag file
// and its route file. Missing companions are not errors: they are logged and the layout
// loads without flags or routes. A missing diagram leaves an empty layout (Missing).
ReadResult openLayout(const std::string &diagramPath, Layout &layout, common::LogSink &log,
                      RouteTimeUnit unit = RouteTimeUnit::Milliseconds);

// The text of the version-line warning: the path, four blanks, two line breaks, then the
// two explanation lines the program takes from its language file.
std::string versionWarningText(const std::string &path, const std::string &line1, const std::string &line2);

// The route selection entries: route number in three digits with "0" and, when the
// route has a name, two blanks and the name; for every route with activation elements.
std::vector<std::pair<int, std::string>> routeSelectionEntries(const Layout &layout);

// The file contents as the writers produce them (code page 1252, CR LF).
std::string encodeTrackDiagram(const Layout &layout);
std::string encodeDrmFile(const Layout &layout);
std::string encodeRouteFile(const Layout &layout, RouteTimeUnit unit);

// Writes the track diagram and its detector-flag file beside it (an existing companion
// of any letter case is replaced, else "<name>.drm"). Both files are replaced, or
// neither; a failure is returned, never hidden.
common::WriteResult writeLayoutFile(const std::string &diagramPath, const Layout &layout);
// Finishes a save of the diagram and its flags that was killed between its renames, so
// that every reader finds the pair both old or both new. Called before either is read.
common::InterruptedSaveResult finishInterruptedLayoutSave(const std::string &diagramPath);
// Writes the route file (the path routeFilePath gave when the diagram was opened): the
// old file is first copied to its backup. When that copy fails, continueWithoutBackup is
// asked with the error; without it, or when it says no, nothing is replaced and the
// backup error comes back. The route file itself is replaced whole.
common::WriteResult writeRouteFile(const std::string &routeFile, const Layout &layout, RouteTimeUnit unit,
                                   const std::function<bool(const std::string &error)> &continueWithoutBackup);

} // namespace diagram
