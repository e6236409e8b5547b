/*
 * Opens a layout from its diagram file and the companion files beside it, and writes them back.
 * Companion paths come from the diagram's path by swapping the extension and then matching the
 * name on disk without regard to case. Opening first completes an interrupted save, then checks
 * the version line, clears the layout and fills it from the diagram, the flags and the routes in
 * turn. Saving goes two ways: diagram and flags as one atomic pair, and the routes on their own
 * after a backup copy.
 */
#include "FieldText.h"
#include "diagram/LayoutFiles.h"

#include "platform/DataFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace diagram {

namespace {

// The diagram's file name with its extension replaced, in the diagram's folder.
fs::path withExtension(const std::string &diagramPath, const std::string &extension)
{
    fs::path p(diagramPath);
    // stem() drops just the last extension: "plans/yard.v2.txt" with ".FS" gives
    // "plans/yard.v2.FS".
    return p.parent_path() / (p.stem().string() + extension);
}

std::string lookUp(const fs::path &wanted)
{
    // A bare file name has an empty parent path, so the search needs "." to look in the current
    // folder.
    const std::string folder = wanted.parent_path().empty() ? "." : wanted.parent_path().string();
    std::string found = platform::findFileCaseInsensitive(folder, wanted.filename().string());
    // With no match the wanted path is returned as built, so a caller that saves still gets a name
    // for the new file.
    if (found.empty())
        return wanted.string();
    // Keep the caller's form of the folder (relative stays relative).
    return (wanted.parent_path() / fs::path(found).filename()).string();
}

} // namespace

std::string companionPath(const std::string &diagramPath, const std::string &extension)
{
    return lookUp(withExtension(diagramPath, extension));
}

std::string routeFilePath(const std::string &diagramPath)
{
    return companionPath(diagramPath, ".FS");
}

std::string drmFilePath(const std::string &diagramPath)
{
    return companionPath(diagramPath, ".drm");
}

std::string routeBackupPath(const std::string &routeFile)
{
    fs::path p(routeFile);
    return (p.parent_path() / (p.stem().string() + "_Sicherung.FS")).string();
}

void reportUnreadable(common::LogSink &log, const std::string &path, const std::string &message)
{
    const std::string prefix = "Cannot read " + path + ": ";
    // rfind with position 0 tests whether the message starts with the prefix. If it does, just the
    // reason is kept, because the problem already carries the file's display name.
    const std::string reason = message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    log.problem({detail::displayName(path), 0, {common::ReadText::CannotRead, {reason}}, {}, message});
}

ReadResult openLayout(const std::string &diagramPath, Layout &layout, common::LogSink &log, RouteTimeUnit unit)
{
    // Must come before the read, which would otherwise see the files as the interrupted save left
    // them.
    const common::InterruptedSaveResult interrupted = finishInterruptedLayoutSave(diagramPath);
    const std::string name = detail::displayName(diagramPath);
    common::ReadResult file = common::readFileBytes(diagramPath);
    ReadResult result;
    if (!file.ok && !file.missing) {
        result.status = ReadStatus::Unreadable;
        result.message = file.error;
        return result;
    }
    if (file.ok) {
        // The version line is sought in the first 64 bytes, so a large foreign file is not split
        // into lines just to be refused.
        const auto lines = detail::fileLines(std::string_view(file.bytes).substr(0, 64));
        if (lines.empty() || lines[0] != LayoutVersionLine) {
            result.status = ReadStatus::NotLayoutFile;
            result.message = name + " is not a track diagram: its first line is not \"" + LayoutVersionLine + "\".";
            return result;
        }
    }
    // Comes after both refusals above, so an unreadable or foreign file leaves the layout passed
    // in as it was. A missing file does clear it.
    layout.clearDiagram();
    if (file.ok) {
        result = parseTrackDiagram(file.bytes, name, layout, log);
    } else {
        result.status = ReadStatus::Missing;
        result.message = name + " does not exist.";
    }
    // A missing companion is no error: the layout simply has no flags or routes.
    ReadResult drm = readDrmFile(drmFilePath(diagramPath), layout, log);
    ReadResult routes = readRouteFile(routeFilePath(diagramPath), layout, log, unit);
    result.skippedLines += routes.skippedLines;
    if (result.ok() && drm.status == ReadStatus::Unreadable)
        reportUnreadable(log, drmFilePath(diagramPath), drm.message);
    if (result.ok() && routes.status == ReadStatus::Unreadable)
        reportUnreadable(log, routeFilePath(diagramPath), routes.message);
    // Set last because the result of parseTrackDiagram replaces the whole struct.
    result.interruptedSave = interrupted;
    return result;
}

std::string versionWarningText(const std::string &path, const std::string &line1, const std::string &line2)
{
    return path + "    \n\n" + line1 + "\n" + line2 + "\n    ";
}

common::WriteResult writeLayoutFile(const std::string &diagramPath, const Layout &layout)
{
    // The diagram and its flags belong together: both are replaced, or neither.
    const std::string diagram = encodeTrackDiagram(layout);
    const std::string flags = encodeDrmFile(layout);
    return common::writeFilesAtomic({{diagramPath, diagram}, {drmFilePath(diagramPath), flags}});
}

common::InterruptedSaveResult finishInterruptedLayoutSave(const std::string &diagramPath)
{
    return common::finishInterruptedSave(diagramPath);
}

// Copies the existing route file to its backup before replacing it. A missing file needs no
// backup. If the old file cannot be read or the copy fails, the callback decides whether to go on;
// without a callback the write is refused and the old file stays in place.
common::WriteResult writeRouteFile(const std::string &routeFile, const Layout &layout, RouteTimeUnit unit,
                                   const std::function<bool(const std::string &error)> &continueWithoutBackup)
{
    common::ReadResult old = common::readFileBytes(routeFile);
    std::string backupError;
    if (old.ok) {
        const std::string backup = routeBackupPath(routeFile);
        common::WriteResult copied = common::writeFileAtomic(backup, old.bytes);
        if (!copied.ok)
            backupError = copied.error;
    } else if (!old.missing) {
        backupError = old.error;
    }
    if (!backupError.empty() && !(continueWithoutBackup && continueWithoutBackup(backupError)))
        return {false, backupError};
    return common::writeFileAtomic(routeFile, encodeRouteFile(layout, unit));
}

} // namespace diagram
