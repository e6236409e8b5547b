#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// What stopped a save: the new contents could not be written beside the file, the old
// file could not be replaced, or (a set of files) an old file could not be kept for a
// roll-back.
enum class WriteFailure : uint8_t { None, Write, Replace, ReadOld };

struct WriteResult {
    bool ok = false;
    std::string error;   // a sentence naming the file, empty when ok (for the logs)
    // For the user's message (saveFailureText): which step failed, on which file, and the
    // system's error number (0 when none).
    WriteFailure failure = WriteFailure::None;
    std::string path;
    int errorNumber = 0;
};

// Replaces a file whole: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the old file. A crash or a full disk leaves either the
// old file or the new one, never half a file. Temporaries of the same file left behind by
// a save that was killed are removed first (one still being written is left alone).
WriteResult writeFileAtomic(const std::string &path, std::string_view bytes);

struct FileContent {
    std::string path;
    std::string_view bytes;
};

// Replaces several files as one set: every new file is written to its temporary first,
// and only when all are written are they renamed over the old ones. When a rename fails,
// the files already replaced get their old contents back (a file that did not exist is
// removed again), so the set stays either all old or all new.
// Before the renames a journal ("<first file>.saving") naming every file and its temporary
// is put in place whole; it goes when the last rename is done. A save killed before the
// journal leaves the old set (its temporaries are removed by the next save); one killed
// after it is finished by finishInterruptedSave, which the next save also calls first.
WriteResult writeFilesAtomic(const std::vector<FileContent> &files);

// The journal of a set whose first file is firstPath.
std::string saveJournalPath(const std::string &firstPath);

enum class InterruptedSave {
    None,     // no journal, or a save still running holds its temporaries
    Finished, // the renames a killed save left undone are done now: the set is the new one
    Failed,   // a rename was refused: the journal stays for the next try (error set)
};

struct InterruptedSaveResult {
    InterruptedSave state = InterruptedSave::None;
    std::string error;
};

// Finishes a set save that was killed after its journal was in place: renames the
// temporaries still there over their files and removes the journal. A journal that is
// not one whole (not written by writeFilesAtomic) is removed and changes nothing.
InterruptedSaveResult finishInterruptedSave(const std::string &firstPath);

namespace testing {
// Called at every step of a set save at which a kill leaves a different state on disk
// (temporaries written, journal in place, each rename, journal removed); tests end the
// process there to show that each state is recovered. Null in the programs.
extern void (*setSaveStep)();
} // namespace testing

struct ReadResult {
    bool ok = false;
    bool missing = false;   // the file does not exist
    std::string bytes;
    std::string error;
    int errorNumber = 0;    // the system's error number of a failed read, 0 when none
};

// Reads a whole file. Files larger than maxBytes are refused with an error.
ReadResult readFileBytes(const std::string &path, size_t maxBytes = 256u * 1024u * 1024u);

} // namespace common
