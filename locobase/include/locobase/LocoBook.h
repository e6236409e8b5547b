#pragma once

#include "common/AtomicFile.h"

#include "locobase/LocoForm.h"
#include "locobase/LocoRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The loco database as the editor holds it: the locos of "RorOD_V3.dat" in name order,
// the current one, whether the form edits it, loading, saving and the editor's moves.
namespace locobase {

// Name order of the file: only A..Z are folded to a..z, every other character compares
// by its code page 1252 value, so an empty name comes first and "Zx" before "Äx".
bool locoNameLess(const std::string &a, const std::string &b);
void sortLocos(std::vector<LocoRecord> &locos);

enum class NavigateDirection { Previous = 1, Next = 2, First = 3, Last = 4 };
enum class NavigateResult { Moved, AtStart, AtEnd, Empty };

struct LoadOutcome {
    bool ok = false;            // the list holds the file's locos
    bool fileMissing = false;
    std::string error;          // what to show when not ok (empty when the file is missing)
};

// The refusal of a name another loco already has.
constexpr int kDuplicateNameText = 356;

struct SaveOutcome {
    bool saved = false;
    std::optional<FormProblem> problem;   // a refused form
    std::string error;                    // a file that could not be written
    bool unreadFile = false;              // the file was not read as a database: never saved over
    common::WriteResult write;            // that write, for the user's message
};

class LocoBook {
public:
    // Asks whether an older database of this many records is converted.
    using ConvertQuestion = std::function<bool(int64_t records)>;

    explicit LocoBook(std::string path) : m_path(std::move(path)) {}

    const std::string &path() const { return m_path; }
    const std::vector<LocoRecord> &locos() const { return m_locos; }
    int count() const { return int(m_locos.size()); }
    // The current loco's index, -1 for none.
    int currentIndex() const { return m_current; }
    const LocoRecord *current() const;
    // True while the form shows a loco of the list, which a save then changes.
    bool editing() const { return m_editing; }
    // A file that fits no record size is never saved over.
    bool writable() const { return m_writable; }

    // Reads the file: locos whose in-use byte is 1, sorted by name, none current. An older
    // database is converted when ask agrees (its backup first). Messages in the texts' language.
    LoadOutcome load(const ConvertQuestion &ask, const LocoTexts &texts = LocoTexts());
    // Takes the locos of another database file in place of the list (flag byte 598 read as
    // zero), sorted; nothing is saved.
    LoadOutcome importFrom(const std::string &file, const LocoTexts &texts = LocoTexts());

    // The form taken into the current loco (or a new one when not editing), sorted,
    // written whole and read back; the loco named in the form is then current. A refused
    // form or a failed write changes nothing.
    SaveOutcome saveForm(const LocoForm &form, const LocoTexts &texts);
    // The list written as it is and read back.
    SaveOutcome saveList();
    // The form taken into the list as saveForm takes it, written to another file (a copy of
    // unsaved work); the list and the database's own file stay as they are.
    SaveOutcome saveFormCopy(const LocoForm &form, const LocoTexts &texts, const std::string &copyPath) const;
    // The first loco of another database file (a copy saveFormCopy wrote) that the list does
    // not hold as it is there: changed or new; nullopt when there is none or the file is not
    // read as a database.
    std::optional<LocoRecord> changedLocoIn(const std::string &file) const;

    // The loco whose name is the trimmed text exactly; not found leaves the last loco
    // current and the editing flag as it was.
    bool findByName(const std::string &typed);
    NavigateResult navigate(NavigateDirection direction);
    // Whether the current loco is the one the trimmed typed name names.
    bool currentIsNamed(const std::string &typed) const;
    // Removes the current loco when currentIsNamed(typed), writes the list and reads it
    // back; no loco is edited then. A failed write changes nothing.
    SaveOutcome removeCurrent(const std::string &typed);
    // A new loco is entered: no loco is edited; the first loco is current.
    void clearEditing();
    // Sorts the list in memory (the overview list's column sort); the current loco stays
    // current wherever it now stands. Saving sorts by name again.
    void sortBy(const std::function<bool(const LocoRecord &, const LocoRecord &)> &less);
    // No loco current (start-up).
    void resetCurrent() { m_current = -1; }
    // A decoder value 0..103 of the loco being edited (reaches the file when the form is saved).
    void setCurrentDecoderValue(int index, uint8_t value);

private:
    SaveOutcome write(std::vector<LocoRecord> locos, const std::string &nameToFind);

    std::string m_path;
    std::vector<LocoRecord> m_locos;
    int m_current = -1;
    bool m_editing = false;
    bool m_writable = true;
};

} // namespace locobase
