/*
 * Keeps the locos in use as a list in memory, together with the current index and a flag for
 * whether the form edits that loco. load() fills the list from the file. Saving and removing build
 * a changed copy and pass it to write(), which replaces the file, reads it back and only then
 * swaps the list. importFrom, sortBy and setCurrentDecoderValue change memory alone until a later
 * save. A file that exists but could not be taken over as a database turns saving off, so its
 * contents are not overwritten.
 */
#include "locobase/LocoBook.h"

#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "common/ReadProblem.h"
#include "common/SaveFailure.h"
#include "common/TextLines.h"
#include "locobase/LocoDatabase.h"

#include <algorithm>
#include <cerrno>

namespace locobase {

namespace {

// The code page 1252 bytes of a name with A..Z folded to a..z.
std::string sortKey(const std::string &name)
{
    // Only A..Z are folded, so an umlaut keeps its own byte and its case: Ä (0xC4) and ä (0xE4)
    // both sort after z (0x7A), and Ä comes before ä.
    std::string key = common::utf8ToCp1252(name);
    for (char &c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

struct Image {
    bool ok = false;
    std::string error;
    std::vector<LocoRecord> locos;
};

// The locos in use of a current database image.
std::vector<LocoRecord> locosInUse(std::string_view bytes)
{
    std::vector<LocoRecord> locos = decodeDatabase(bytes);
    // Records with any other mark are dropped from the list, and since a save writes just the
    // list, they are gone from the file after the next one.
    std::erase_if(locos, [](const LocoRecord &r) { return r.inUse != 1; });
    return locos;
}

} // namespace

bool locoNameLess(const std::string &a, const std::string &b)
{
    const std::string ka = sortKey(a), kb = sortKey(b);
    // Compared as unsigned bytes: where char is signed, 0xC4 would be negative and Ä would sort
    // before a.
    return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

void sortLocos(std::vector<LocoRecord> &locos)
{
    // Stable, so names that differ only in the case of A..Z, such as "BR 01" and "br 01", keep
    // their order from one sort to the next.
    std::stable_sort(locos.begin(), locos.end(),
                     [](const LocoRecord &a, const LocoRecord &b) { return locoNameLess(a.name, b.name); });
}

// The pointer leads into the list and is no longer valid once the list is replaced or sorted.
const LocoRecord *LocoBook::current() const
{
    return m_current >= 0 && m_current < count() ? &m_locos[size_t(m_current)] : nullptr;
}

namespace {
// The loader's messages: after the file's path, after its size, before its path.
constexpr int kOlderNotConvertedText = 401, kNoWholeRecordsText = 402, kNoMemoryText = 403;
// Why a file could not be read, beside the reasons of a failed save.
constexpr int kNoReadPermissionText = 407, kFileTooLargeText = 408;

// "<file>: <why>" of a database that could not be read, in the user's language.
std::string readFailureText(const common::ReadResult &file, const std::string &path, const LocoTexts &texts)
{
    const auto saveText = [&texts](common::SaveText which) {
        return texts.text(common::kSaveTextBaseLocobase + int(which));
    };
    std::string why;
    switch (file.errorNumber) {
    case 0: why = texts.text(kFileTooLargeText); break;   // the reader's only failure without one
    case EACCES:
    case EPERM: why = texts.text(kNoReadPermissionText); break;
    case EISDIR: why = saveText(common::SaveText::FolderInTheWay); break;
    case EIO: why = saveText(common::SaveText::DiskError); break;
    default:
        why = common::fillPlaceholders(saveText(common::SaveText::SystemError), {std::to_string(file.errorNumber)});
        break;
    }
    return path + ": " + why;
}
} // namespace

// The old list is dropped before the file is read, so a failed load leaves an empty book. The
// question is put only for a file in the older layout and gets its number of records. After a
// successful load no loco is current yet.
LoadOutcome LocoBook::load(const ConvertQuestion &ask, const LocoTexts &texts)
{
    LoadOutcome outcome;
    m_locos.clear();
    m_current = -1;
    m_editing = false;
    m_writable = true;
    common::ReadResult file = common::readFileBytes(m_path);
    // A missing file is no read failure: saving stays allowed, so the first save can create it.
    if (file.missing) {
        outcome.fileMissing = true;
        return outcome;
    }
    if (!file.ok) {
        m_writable = false;
        outcome.error = readFailureText(file, m_path, texts);
        return outcome;
    }
    DatabaseSize size = classifyDatabaseSize(file.bytes.size());
    if (size.kind == DatabaseKind::Version17) {
        if (!ask(size.count)) {
            // The older file stays as it is: a save would replace its locos by an empty list.
            m_writable = false;
            outcome.error = m_path + texts.text(kOlderNotConvertedText);
            return outcome;
        }
        const ConversionResult converted = convertVersion17Database(m_path);
        if (converted.status != ConversionStatus::Converted) {
            m_writable = false;
            // The message comes from the first that applies: lack of memory, a failed write in the
            // user's language, or the converter's own text.
            outcome.error = converted.status == ConversionStatus::OutOfMemory ? texts.text(kNoMemoryText) + m_path
                            : converted.write.failure != common::WriteFailure::None
                                ? common::saveFailureText(converted.write,
                                                          [&texts](int offset) {
                                                              return texts.text(common::kSaveTextBaseLocobase + offset);
                                                          })
                                : converted.error;
            return outcome;
        }
        // The converted file is read again and its size classified anew, so the list comes from
        // what is really on disk.
        file = common::readFileBytes(m_path);
        if (!file.ok) {
            m_writable = false;
            outcome.error = readFailureText(file, m_path, texts);
            return outcome;
        }
        size = classifyDatabaseSize(file.bytes.size());
    }
    // An empty file does not end here: size 0 counts as a current database with no records and
    // loads as an empty list.
    if (size.kind != DatabaseKind::Current) {
        m_writable = false;
        outcome.error = m_path + ": " + std::to_string(file.bytes.size()) + texts.text(kNoWholeRecordsText);
        return outcome;
    }
    m_locos = locosInUse(file.bytes);
    sortLocos(m_locos);
    outcome.ok = true;
    return outcome;
}

// Everything that can fail is checked before the list is touched, so a refused import leaves the
// book as it was. Unlike load() it offers no conversion, so a file in the older layout is refused.
// The book keeps its own path, and the imported locos reach its file with the next save.
LoadOutcome LocoBook::importFrom(const std::string &path, const LocoTexts &texts)
{
    LoadOutcome outcome;
    const common::ReadResult file = common::readFileBytes(path);
    if (!file.ok) {
        outcome.fileMissing = file.missing;
        outcome.error = readFailureText(file, path, texts);
        return outcome;
    }
    const DatabaseSize size = classifyDatabaseSize(file.bytes.size());
    if (size.kind != DatabaseKind::Current) {
        outcome.error = path + ": " + std::to_string(file.bytes.size()) + texts.text(kNoWholeRecordsText);
        return outcome;
    }
    m_locos = locosInUse(file.bytes);
    for (LocoRecord &r : m_locos)
        r.flags598 = 0;
    sortLocos(m_locos);
    m_current = -1;
    m_editing = false;
    outcome.ok = true;
    return outcome;
}

SaveOutcome LocoBook::saveForm(const LocoForm &form, const LocoTexts &texts)
{
    if (auto problem = checkForm(form, texts)) {
        SaveOutcome outcome;
        outcome.problem = std::move(problem);
        return outcome;
    }
    // The desk and the timetable find a loco by its name: two records of one name would
    // leave one of them unreachable.
    const std::string name = common::trim(form.name);
    // The loco being edited is left out so that it can keep its own name. The comparison is exact
    // apart from outer blanks: "BR 01" and "br 01" count as two names.
    for (int i = 0; i < count(); ++i)
        if (!(m_editing && i == m_current) && common::trim(m_locos[size_t(i)].name) == name) {
            SaveOutcome outcome;
            outcome.problem = FormProblem{FormField::Name, 0, 99, texts.text(kDuplicateNameText)};
            return outcome;
        }
    // Works on a copy, so a failed write leaves the list and the current loco unchanged.
    std::vector<LocoRecord> locos = m_locos;
    if (m_editing && current()) {
        locos[size_t(m_current)] = entryFromForm(form, *current());
    } else {
        // A new loco brings its own speeds; nothing of another record is reused.
        LocoRecord fresh;
        fresh.sxAddressText = "0";
        locos.push_back(entryFromForm(form, fresh));
    }
    // Sorting can move the record, so write() looks it up again by this name and makes it current.
    return write(std::move(locos), common::trim(form.name));
}

SaveOutcome LocoBook::saveList()
{
    return write(m_locos, std::string());
}

SaveOutcome LocoBook::saveFormCopy(const LocoForm &form, const LocoTexts &texts, const std::string &copyPath) const
{
    // The copy takes the new path and the changed list; this book keeps its own path, list and
    // current loco.
    LocoBook copy = *this;
    copy.m_path = copyPath;
    copy.m_writable = true;   // a new file: nothing of the user's is saved over
    return copy.saveForm(form, texts);
}

// Returns the first loco in the file's name order that has no fully equal record here. A loco that
// only this book holds is not reported, and nullopt stands both for no difference and for a file
// that did not load.
std::optional<LocoRecord> LocoBook::changedLocoIn(const std::string &file) const
{
    LocoBook other(file);
    // Answering no to the conversion question keeps this a pure read: an older file is not
    // rewritten.
    if (!other.load([](int64_t) { return false; }).ok)
        return std::nullopt;
    for (const LocoRecord &r : other.locos())
        if (std::find(m_locos.begin(), m_locos.end(), r) == m_locos.end())
            return r;
    return std::nullopt;
}

// The list in memory is replaced only after the file was written, so on an error both the list and
// the current index still stand.
SaveOutcome LocoBook::write(std::vector<LocoRecord> locos, const std::string &nameToFind)
{
    SaveOutcome outcome;
    if (!m_writable) {
        outcome.unreadFile = true;
        outcome.error = m_path + " was not read as a loco database and is not saved over.";
        return outcome;
    }
    sortLocos(locos);
    const common::WriteResult written = common::writeFileAtomic(m_path, encodeDatabase(locos));
    if (!written.ok) {
        outcome.error = written.error;
        outcome.write = written;
        return outcome;
    }
    // The list is what the file now holds, read back as every reader reads it.
    const common::ReadResult back = common::readFileBytes(m_path);
    // If reading back fails the save still counts, and the list that was written is used instead.
    if (back.ok) {
        locos = locosInUse(back.bytes);
        sortLocos(locos);
    }
    m_locos = std::move(locos);
    m_current = m_locos.empty() ? -1 : 0;
    findByName(nameToFind);
    outcome.saved = true;
    return outcome;
}

// A hit makes the loco current and sets the editing flag, so the next saveForm replaces it. After
// a miss the flag is off and saveForm appends a new loco; the index then stands on the last loco,
// or at -1 in an empty list.
bool LocoBook::findByName(const std::string &typed)
{
    const std::string name = common::trim(typed);
    for (int i = 0; i < count(); ++i)
        if (m_locos[size_t(i)].name == name) {
            m_current = i;
            m_editing = true;
            return true;
        }
    // The typed name is no loco: the form no longer edits one.
    m_current = count() - 1;
    m_editing = false;
    return false;
}

// AtStart, AtEnd and Empty change neither the index nor the editing flag. With no current loco
// (-1), Next goes to index 0 and Previous reports AtStart.
NavigateResult LocoBook::navigate(NavigateDirection direction)
{
    if (m_locos.empty())
        return NavigateResult::Empty;
    int target = m_current;
    switch (direction) {
    case NavigateDirection::Previous:
        if (m_current <= 0)
            return NavigateResult::AtStart;   // the form still shows the same loco
        target = m_current - 1;
        break;
    case NavigateDirection::Next:
        if (m_current >= count() - 1)
            return NavigateResult::AtEnd;
        target = m_current + 1;
        break;
    case NavigateDirection::First: target = 0; break;
    case NavigateDirection::Last: target = count() - 1; break;
    }
    m_current = target;
    m_editing = true;
    return NavigateResult::Moved;
}

bool LocoBook::currentIsNamed(const std::string &typed) const
{
    const LocoRecord *loco = current();
    return loco && loco->name == common::trim(typed);
}

SaveOutcome LocoBook::removeCurrent(const std::string &typed)
{
    // The name in the form must still be that of the current loco; otherwise nothing is written
    // and an empty outcome returns. This check also guarantees a valid index for the erase below.
    if (!currentIsNamed(typed))
        return {};
    std::vector<LocoRecord> locos = m_locos;
    locos.erase(locos.begin() + m_current);
    // write() sets a current loco of its own, so clearEditing follows to put the book on the first
    // loco with no edit open.
    SaveOutcome outcome = write(std::move(locos), std::string());
    if (outcome.saved)
        clearEditing();
    return outcome;
}

void LocoBook::clearEditing()
{
    m_editing = false;
    m_current = m_locos.empty() ? -1 : 0;
}

// Sorts indices instead of records so that the current loco can be followed to its new place: with
// the order 2, 0, 1 a current index of 0 becomes 1. The new order lasts until the next write,
// which sorts by name again.
void LocoBook::sortBy(const std::function<bool(const LocoRecord &, const LocoRecord &)> &less)
{
    std::vector<int> order(m_locos.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return less(m_locos[size_t(a)], m_locos[size_t(b)]); });
    std::vector<LocoRecord> sorted;
    sorted.reserve(m_locos.size());
    int current = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == m_current)
            current = int(i);
        // Records may be moved only now, because the comparison above still reads them from the
        // old list.
        sorted.push_back(std::move(m_locos[size_t(order[i])]));
    }
    m_locos = std::move(sorted);
    m_current = current;
}

// Ignored unless a loco is being edited and the index is in range. The change reaches the file
// with the next successful save.
void LocoBook::setCurrentDecoderValue(int index, uint8_t value)
{
    if (m_editing && m_current >= 0 && m_current < int(m_locos.size()) && index >= 0 && index < kDecoderValueCount)
        m_locos[size_t(m_current)].decoderValues[size_t(index)] = value;
}

} // namespace locobase
