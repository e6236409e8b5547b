#pragma once

#include "common/AtomicFile.h"

#include <functional>
#include <optional>
#include <string>

// Unsaved work of a program ended by the system (SIGTERM), when nobody can be asked: a copy
// of the document is written beside it under its own name, never over a file the user did
// not ask to save, and a note in the data folder tells the next start to offer it.
namespace common {

// The copy beside a document: "<stem>~recovery<extension>" ("Demo.bws" -> "Demo~recovery.bws").
std::string recoveryCopyPath(const std::string &documentPath);

// The note of one program in its data folder, "<program>.recovery": the document's path
// and the copy's path, one a line.
struct RecoveryNote {
    std::string document;
    std::string copy;
};
std::string recoveryNotePath(const std::string &dataFolder, const std::string &programWord);
WriteResult writeRecoveryNote(const std::string &notePath, const RecoveryNote &note);
// The note, when there is one and its copy is still there.
std::optional<RecoveryNote> readRecoveryNote(const std::string &notePath);
// The note goes; the copy stays where it is.
void removeRecoveryNote(const std::string &notePath);

// Notes program's copy of the document (an absolute path is taken for it) for the next start;
// returns the line for the program's log: what was kept where, or why the note failed.
std::string noteRecoveryCopy(const std::string &dataFolder, const std::string &programWord,
                             const std::string &document, const std::string &copy);

// Writes program's copy of the document with write (which names the copy it wrote) and notes
// it; returns the line for the program's log: what was kept where, or why it failed.
std::string keepRecoveryCopy(const std::string &dataFolder, const std::string &programWord,
                             const std::string &document, const std::function<WriteResult(std::string &copy)> &write);

} // namespace common
