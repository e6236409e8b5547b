#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"

#include <string>
#include <vector>

// The editor's own preference file: its language, the tool in use and the recent diagrams.
namespace trackdraw {

inline constexpr const char *kEditorPreferencesFileName = "QX_PREF_trackdraw_V3.pref";

constexpr int kFirstTool = 15;      // the select tool
constexpr int kLastTool = 26;
constexpr int kLastRememberedTool = 22; // tools 24..26 are not remembered
constexpr int kRecentFilesKept = 10;

struct EditorPreferences {
    int language = 1;
    int activeTool = kFirstTool;
    std::vector<std::string> recentFiles;

    // Reads the file; a missing file leaves every value as it is (false).
    bool load(const std::string &path, common::LogSink &log);
    // The file's bytes: "Sprache", "ActIcon" (only for tools 15..22) and "Dateien" (the
    // first ten entries, keys counting every entry, blank ones left out).
    std::string bytes() const;
    common::WriteResult save(const std::string &path) const;

    // Puts a path at the top of the recent list unless an entry names the same file already
    // (sameDiagramFile). True when the list changed.
    bool rememberRecent(const std::string &path);
};

// Whether two paths name the same file: compared as canonical absolute paths, so a path
// relative to the data folder (the working folder) and the absolute one are the same file.
bool sameDiagramFile(const std::string &a, const std::string &b);

} // namespace trackdraw
