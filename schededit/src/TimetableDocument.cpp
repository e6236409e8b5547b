#include "schededit/TimetableDocument.h"

#include <algorithm>

namespace schededit {

namespace {
bool inIndex(int sequence, int line)
{
    return sequence >= 0 && sequence < kIndexedSequences && line >= 0 && line < kLineCount;
}
} // namespace

TimetableDocument::TimetableDocument()
{
    clearSequences();
}

TimetableAction *TimetableDocument::at(int sequence, int line)
{
    return inIndex(sequence, line) ? m_index[size_t(sequence)][size_t(line)] : nullptr;
}

const TimetableAction *TimetableDocument::at(int sequence, int line) const
{
    return inIndex(sequence, line) ? m_index[size_t(sequence)][size_t(line)] : nullptr;
}

TimetableAction &TimetableDocument::append(TimetableAction action)
{
    // Raised before use, because lineOf() takes serial 0 to mean no action.
    action.serial = ++m_lastSerial;
    m_actions.push_back(std::move(action));
    return m_actions.back();
}

// Searches by serial rather than by the action's own line, so an action is still found after
// openLine() or closeLine() has moved it.
int TimetableDocument::lineOf(int sequence, uint64_t serial) const
{
    if (!inIndex(sequence, 0) || serial == 0)
        return -1;
    const auto &row = m_index[size_t(sequence)];
    for (size_t line = 0; line < row.size(); ++line)
        if (row[line] && row[line]->serial == serial)
            return int(line);
    return -1;
}

bool TimetableDocument::index(int sequence, int line, TimetableAction &action)
{
    if (!inIndex(sequence, line))
        return false;
    // Only the pointer changes: an action indexed here before stays in the list.
    m_index[size_t(sequence)][size_t(line)] = &action;
    return true;
}

TimetableAction &TimetableDocument::header(int sequence)
{
    if (TimetableAction *h = at(sequence, 0))
        return *h;
    TimetableAction action;
    action.sequence = int16_t(sequence);
    TimetableAction &added = append(std::move(action));
    index(sequence, 0, added);
    return added;
}

// Fills a gap only: a sequence whose header already names a loco keeps it, and false is returned.
bool TimetableDocument::giveLocoToSequence(int sequence, const std::string &loco)
{
    const TimetableAction *h = at(sequence, 0);
    if (loco.empty() || (h && !h->groupName.empty()))
        return false;
    header(sequence).groupName = loco;
    this->sequence(sequence).locoName = loco;
    modified = true;
    return true;
}

bool TimetableDocument::remove(int sequence, int line)
{
    TimetableAction *action = at(sequence, line);
    if (!action || line < 1)
        return false;
    m_index[size_t(sequence)][size_t(line)] = nullptr;
    // Compared by address, so an action with equal contents elsewhere survives.
    m_actions.remove_if([action](const TimetableAction &a) { return &a == action; });
    return true;
}

void TimetableDocument::openLine(int sequence, int line)
{
    if (!inIndex(sequence, line) || line < 1)
        return;
    // The last line has nowhere to move to, so it is deleted before its pointer is overwritten.
    remove(sequence, kLineCount - 1);
    auto &row = m_index[size_t(sequence)];
    for (int i = kLineCount - 1; i > line; --i) {
        row[size_t(i)] = row[size_t(i - 1)];
        if (row[size_t(i)])
            row[size_t(i)]->line = int16_t(i);
    }
    row[size_t(line)] = nullptr;
}

// Moves pointers only and deletes nothing, so the action on this line should be taken out with
// remove() first, or it stays in the list unindexed.
void TimetableDocument::closeLine(int sequence, int line)
{
    if (!inIndex(sequence, line) || line < 1)
        return;
    auto &row = m_index[size_t(sequence)];
    for (int i = line; i < kLineCount - 1; ++i) {
        row[size_t(i)] = row[size_t(i + 1)];
        if (row[size_t(i)])
            row[size_t(i)]->line = int16_t(i);
    }
    row[size_t(kLineCount - 1)] = nullptr;
}

void TimetableDocument::ClearTimetable(bool currentOnly)
{
    if (!currentOnly) {
        for (auto &row : m_index)
            row.fill(nullptr);
        m_actions.clear();
        for (uint64_t &g : m_generation)
            ++g;
        return;
    }
    const int seq = currentSequence;
    if (!inIndex(seq, 0))
        return;
    ++m_generation[size_t(seq)];
    // A header made from the loco field keeps sequence 0 in its own field: it is reached
    // through the index only, so the index decides what belongs to the sequence as well.
    auto &row = m_index[size_t(seq)];
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        const bool indexedHere = std::find(row.begin(), row.end(), &*it) != row.end();
        if (it->sequence == seq || indexedHere)
            it = m_actions.erase(it);
        else
            ++it;
    }
    // Emptied only after the loop, which still needs the row to tell which actions belong here.
    row.fill(nullptr);
}

size_t TimetableDocument::indexedCount() const
{
    size_t n = 0;
    // Starts at 1, so anything indexed under sequence 0 is not counted.
    for (int s = 1; s <= kSequenceCount; ++s)
        for (auto *a : m_index[size_t(s)])
            n += a != nullptr;
    return n;
}

void TimetableDocument::clearSequences()
{
    for (auto &s : m_sequences)
        s = TimetableSequence {};
}

} // namespace schededit
