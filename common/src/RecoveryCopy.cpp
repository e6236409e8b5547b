/*
 * Keeps a trail to unsaved work: a recovery copy beside the document, and a small note file whose
 * first line is the document's path and whose second is the copy's. keepRecoveryCopy runs the
 * caller's write function, and noteRecoveryCopy records the pair only after that has succeeded.
 * The message both return is the same kind of string for success and failure. readRecoveryNote
 * gives the pair back while the copy still exists, and removeRecoveryNote drops the note.
 */
#include "common/RecoveryCopy.h"

#include <filesystem>
#include <system_error>

namespace common {

std::string recoveryCopyPath(const std::string &documentPath)
{
    // plans/yard.txt becomes plans/yard~recovery.txt: same folder, same extension.
    const std::filesystem::path p(documentPath);
    std::filesystem::path copy = p.parent_path() / (p.stem().string() + "~recovery" + p.extension().string());
    return copy.string();
}

std::string recoveryNotePath(const std::string &dataFolder, const std::string &programWord)
{
    return (std::filesystem::path(dataFolder) / (programWord + ".recovery")).string();
}

WriteResult writeRecoveryNote(const std::string &notePath, const RecoveryNote &note)
{
    return writeFileAtomic(notePath, note.document + "\n" + note.copy + "\n");
}

std::optional<RecoveryNote> readRecoveryNote(const std::string &notePath)
{
    const ReadResult file = readFileBytes(notePath, 64 * 1024);
    if (!file.ok)
        return std::nullopt;
    const size_t first = file.bytes.find('\n');
    if (first == std::string::npos)
        return std::nullopt;
    // The last newline may be absent; the rest of the file then counts as the copy's path.
    const size_t second = file.bytes.find('\n', first + 1);
    RecoveryNote note{file.bytes.substr(0, first),
                      file.bytes.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1)};
    std::error_code ec;
    // A note without its copy is worth nothing, so it reads as no note. The error code keeps a
    // failing lookup from throwing.
    if (note.document.empty() || note.copy.empty() || !std::filesystem::is_regular_file(note.copy, ec))
        return std::nullopt;
    return note;
}

void removeRecoveryNote(const std::string &notePath)
{
    std::error_code ec;
    std::filesystem::remove(notePath, ec);
}

std::string noteRecoveryCopy(const std::string &dataFolder, const std::string &programWord,
                             const std::string &document, const std::string &copy)
{
    std::error_code ec;
    // The note must still name the document when read from another working directory.
    const std::string absolute = std::filesystem::absolute(document, ec).string();
    const WriteResult noted = writeRecoveryNote(recoveryNotePath(dataFolder, programWord), {absolute, copy});
    return noted.ok ? "unsaved changes of " + absolute + " kept in " + copy : noted.error;
}

std::string keepRecoveryCopy(const std::string &dataFolder, const std::string &programWord,
                             const std::string &document, const std::function<WriteResult(std::string &copy)> &write)
{
    std::string copy;
    const WriteResult kept = write(copy);
    if (!kept.ok)
        return kept.error;
    return noteRecoveryCopy(dataFolder, programWord, document, copy);
}

} // namespace common
