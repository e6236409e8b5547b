/*
 * Keeps the editor's language, active tool and recent diagram files in a grouped preference file.
 * Loading replaces unusable values with defaults, while the byte output and the save share one
 * helper for writing, so the two agree. The recent list is an ordered list of paths, newest first,
 * compared by the file they lead to rather than by spelling alone.
 */
#include "trackdraw/EditorPreferences.h"

#include "common/PrefFile.h"
#include "common/TextLines.h"

#include <algorithm>
#include <filesystem>

namespace trackdraw {

namespace fs = std::filesystem;

namespace {

bool blank(const std::string &s)
{
    return common::trim(s).empty();
}

common::PrefWriter writer(const EditorPreferences &p)
{
    common::PrefWriter w;
    w.group("Sprache");
    w.writeInteger("Sprache", p.language);
    w.comment("");
    w.group("ActIcon");
    // A tool past kLastRememberedTool gets no entry, so the next load falls back to kFirstTool.
    if (p.activeTool >= kFirstTool && p.activeTool <= kLastRememberedTool)
        w.writeInteger("GBE-ActIcon", p.activeTool);
    w.comment("");
    w.group("Dateien");
    int counter = 1;
    for (const std::string &entry : p.recentFiles) {
        if (counter > kRecentFilesKept)
            break;
        if (!blank(entry))
            w.writeText(std::to_string(counter), entry);
        // Counts blank entries too, so the keys keep the list positions: "a", "", "b" is written
        // under 1 and 3.
        ++counter;
    }
    w.comment("");
    return w;
}

} // namespace

bool EditorPreferences::load(const std::string &path, common::LogSink &log)
{
    common::PrefFile file;
    // A failed load returns before a field is touched, so the present preferences stay.
    const common::PrefFile::LoadResult loaded = file.load(path, log);
    if (!loaded.ok()) {
        if (!loaded.error.empty())
            log.log(loaded.error);
        return false;
    }
    file.selectGroup("Sprache");
    const int64_t lang = file.readInteger("Sprache", 1);
    language = lang >= 1 && lang <= 4 ? int(lang) : 1;
    file.selectGroup("ActIcon");
    const int64_t tool = file.readInteger("GBE-ActIcon", kFirstTool);
    activeTool = tool >= kFirstTool && tool <= kLastTool ? int(tool) : kFirstTool;
    file.selectGroup("Dateien");
    recentFiles.clear();
    for (int key = 1; key <= kRecentFilesKept; ++key) {
        const std::string entry = file.readText(std::to_string(key), "");
        // A file listed twice (relative and absolute, as earlier versions kept it) once.
        if (!blank(entry) && std::none_of(recentFiles.begin(), recentFiles.end(),
                                          [&](const std::string &kept) { return sameDiagramFile(kept, entry); }))
            recentFiles.push_back(entry);
    }
    return true;
}

std::string EditorPreferences::bytes() const
{
    return writer(*this).bytes();
}

common::WriteResult EditorPreferences::save(const std::string &path) const
{
    return writer(*this).save(path);
}

bool sameDiagramFile(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    // Both paths are made absolute and canonical, so a relative path and the full path of the same
    // file compare equal although the strings differ.
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ea), ea);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, eb), eb);
    return !ea && !eb && ca == cb;
}

bool EditorPreferences::rememberRecent(const std::string &path)
{
    // An empty path or one already listed changes nothing, not even the order. The list is not
    // shortened here; writer() stops at kRecentFilesKept.
    if (path.empty() || std::any_of(recentFiles.begin(), recentFiles.end(),
                                    [&](const std::string &kept) { return sameDiagramFile(kept, path); }))
        return false;
    recentFiles.insert(recentFiles.begin(), path);
    return true;
}

} // namespace trackdraw
