/*
 * Keeps one track diagram in memory together with its path, its modified flag and the file it may
 * overwrite without asking. open and newDiagram replace the layout and then rebuild the address
 * index from it. save settles the file name, asks before replacing a file that is not m_ownFile,
 * and takes the written file as its own. Recovery copies use the same reader and writer but leave
 * the document's path pointing at the real file.
 */
#include "trackdraw/EditorDocument.h"

#include "trackdraw/EditorAddresses.h"

#include "common/RecoveryCopy.h"

#include <filesystem>
#include <fstream>

namespace trackdraw {

namespace {

std::string upperAscii(std::string s)
{
    // Changes only a to z, so bytes of multi-byte characters stay intact whatever the locale.
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

size_t fileNameStart(const std::string &path)
{
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? 0 : sep + 1;
}

} // namespace

// The search starts at the second character, so a leading dot is no extension. "yard" becomes
// "yard.BWS", "yard.bws" is kept with its own case, and "yard.txt" gives no path, which save turns
// into Refused.
std::optional<std::string> savePathFor(const std::string &path)
{
    const std::string name = path.substr(fileNameStart(path));
    if (name.size() > 1 && upperAscii(name).find(".BWS", 1) != std::string::npos)
        return path;
    if (name.find('.', 1) == std::string::npos)
        return path + ".BWS";
    return std::nullopt;
}

EditorDocument::EditorDocument() = default;

HeaderCheck EditorDocument::checkHeader(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path))
        return HeaderCheck::CannotOpen;
    std::string first;
    std::getline(in, first);
    // getline leaves the carriage return in place; dropping it lets CRLF and LF files both match.
    // An empty file yields an empty line and so counts as Other.
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    return first == diagram::LayoutVersionLine ? HeaderCheck::Ok : HeaderCheck::Other;
}

diagram::ReadResult EditorDocument::open(const std::string &path, common::LogSink &log)
{
    // A save of this pair killed between its renames is finished before either is read.
    const common::InterruptedSaveResult interrupted = diagram::finishInterruptedLayoutSave(path);
    // Path and layout are replaced before the read, so a file that cannot be read leaves an empty
    // diagram under the new path.
    m_path = path;
    m_modified = false;
    m_ownFile.clear();
    m_layout.clearDiagram(); // the detector flags too: a diagram without a flag file has none
    diagram::ReadResult result;
    common::ReadResult file = common::readFileBytes(path);
    if (!file.ok) {
        result.status = file.missing ? diagram::ReadStatus::Missing : diagram::ReadStatus::Unreadable;
        result.message = file.missing ? path + " does not exist." : file.error;
        return result;
    }
    // A first line other than the version line was accepted by the user: it is read as a
    // record line like every other. Such a file is not taken as the document's own, so a
    // save over it asks first, as a save to any other existing file does.
    if (checkHeader(path) == HeaderCheck::Ok)
        m_ownFile = path;
    else
        file.bytes.insert(0, std::string(diagram::LayoutVersionLine) + "\r\n");
    result = diagram::parseTrackDiagram(file.bytes, path, m_layout, log);
    // The flag file is secondary: if it is unreadable this is logged, while the returned status
    // remains that of the diagram.
    const diagram::ReadResult flags = diagram::readDrmFile(diagram::drmFilePath(path), m_layout, log);
    if (flags.status == diagram::ReadStatus::Unreadable)
        diagram::reportUnreadable(log, diagram::drmFilePath(path), flags.message);
    rebuildAddressIndex();
    result.interruptedSave = interrupted;
    return result;
}

void EditorDocument::newDiagram()
{
    m_path = kNewDiagramPath;
    m_ownFile.clear();
    m_modified = false;
    m_layout.clearDiagram();
    rebuildAddressIndex();
}

EditorDocument::SaveResult EditorDocument::save(const std::function<bool()> &confirmOverwrite)
{
    if (m_path.empty())
        return {SaveOutcome::NoPath, {}};
    const std::optional<std::string> target = savePathFor(m_path);
    if (!target)
        return {SaveOutcome::Refused, {}};
    // Adopted before the question is asked, so even a declined save leaves the path with its
    // suffix added.
    m_path = *target;
    std::error_code ec;
    // Without a callback, an existing file of another origin is never overwritten; the result is
    // Declined.
    if (std::filesystem::exists(m_path, ec) && !isOwnFile(m_path) && !(confirmOverwrite && confirmOverwrite()))
        return {SaveOutcome::Declined, {}};
    // A diagram's folder that is missing (a fresh data folder) is made.
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    const common::WriteResult written = diagram::writeLayoutFile(m_path, m_layout);
    if (!written.ok)
        return {SaveOutcome::Failed, written.error, written};
    // Reached only after a successful write; a failed one keeps the document modified and
    // m_ownFile unchanged.
    m_modified = false;
    m_ownFile = m_path;
    return {SaveOutcome::Saved, {}};
}

// Touches neither path nor modified flag, so the document still counts as unsaved. A folder that
// cannot be made shows up as the write's error.
common::WriteResult EditorDocument::keepRecoveryCopy(std::string &copyPath) const
{
    std::error_code ec;
    copyPath = common::recoveryCopyPath(std::filesystem::absolute(m_path, ec).string());
    std::filesystem::create_directories(std::filesystem::path(copyPath).parent_path(), ec);
    return diagram::writeLayoutFile(copyPath, m_layout);
}

diagram::ReadResult EditorDocument::takeRecoveryCopy(const std::string &copyPath, const std::string &documentPath,
                                                     common::LogSink &log)
{
    const diagram::ReadResult read = open(copyPath, log);
    // open has just set the path and m_ownFile to the copy, so both are pointed back at the
    // document here. The recovered content is not yet in that file, hence the modified flag.
    m_path = documentPath;
    std::error_code ec;
    m_ownFile = std::filesystem::exists(documentPath, ec) && checkHeader(documentPath) == HeaderCheck::Ok
                    ? documentPath
                    : std::string();
    m_modified = true;
    return read;
}

bool EditorDocument::isOwnFile(const std::string &path) const
{
    if (m_ownFile.empty())
        return false;
    std::error_code ec;
    // Recognises one file under two spellings or through a link. If the file system cannot answer,
    // the normalised paths decide, so "a/./b.BWS" still equals "a/b.BWS".
    if (std::filesystem::equivalent(path, m_ownFile, ec))
        return true;
    return std::filesystem::path(path).lexically_normal() == std::filesystem::path(m_ownFile).lexically_normal();
}

void EditorDocument::rebuildAddressIndex()
{
    RebuildEditorAddressIndex(m_addressIndex, m_layout);
}

} // namespace trackdraw
