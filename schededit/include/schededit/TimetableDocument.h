#pragma once

#include "schededit/CommandCatalogue.h"

#include <array>
#include <cstdint>
#include <list>
#include <string>

namespace schededit {

inline constexpr int kSequenceCount = 2;   // sequences 1 and 2
inline constexpr int kIndexedSequences = 3; // the index holds sequences 0..2
inline constexpr int kLineCount = 2000;     // lines 0..1999; line 0 is the header
inline constexpr int kLastRow = kLineCount - 2; // grid rows 0..1998 show lines 1..1999

// One line of a sequence. In a header (line 0) the group name holds the sequence's loco
// name and the command name its title.
struct TimetableAction {
    int16_t sequence = 0;
    int16_t line = 0;
    int16_t commandId = 0;
    uint8_t columnMask = 0; // as read; the file's mask is rewritten from the catalogue
    int16_t thenLine = 0;
    int16_t elseLine = 0;
    std::string groupName;
    std::string commandName;
    CommandLetters letters;
    std::string label1, value1;
    std::string label2, value2;
    std::string label3, value3;
    std::string spare; // carried along by the copy dialogs, never written
    std::string comment;
    // The document's own number of this action, given when it is appended and kept while
    // the action only changes its place; never written. A copy gets a number of its own.
    uint64_t serial = 0;
};

// A sequence's record as the editor uses it.
struct TimetableSequence {
    std::string name;          // from the ".sna" file
    int16_t programCounter = 0;
    bool loaded = false;
    std::string locoName;      // from the header line
    uint8_t stationSlot = 255; // 255 = none
};

// The timetable being edited: every action in creation order, the index by sequence and
// line that says which of them is each line, the sequence records and the editor state.
class TimetableDocument {
public:
    TimetableDocument();

    // The action that is line `line` of sequence `sequence`, or nullptr (also outside the index).
    TimetableAction *at(int sequence, int line);
    const TimetableAction *at(int sequence, int line) const;

    // Appends an action to the list under a new serial number; the index is not touched.
    TimetableAction &append(TimetableAction action);
    // The line of the sequence that holds the action with this serial number, or -1.
    int lineOf(int sequence, uint64_t serial) const;
    // Makes an action of the list line `line` of sequence `sequence`; an earlier one there
    // stays in the list, unindexed. False (nothing indexed) outside sequences 0..2, lines 0..1999.
    bool index(int sequence, int line, TimetableAction &action);

    // The sequence's line-0 header, created when missing.
    TimetableAction &header(int sequence);
    // A sequence without a loco (no header, or a header with a title only) takes this one
    // into its header; true when it did. A sequence that has a loco keeps it.
    bool giveLocoToSequence(int sequence, const std::string &loco);
    // Takes line `line` of the sequence out of the index and the list; false when it is empty.
    bool remove(int sequence, int line);
    // Lines line..1998 move down by one (their actions' line numbers too); the action at 1999
    // leaves the sequence and line `line` becomes empty.
    void openLine(int sequence, int line);
    // Lines line+1..1999 move up by one (their actions' line numbers too); line 1999 becomes
    // empty. Whatever was at `line` leaves the index.
    void closeLine(int sequence, int line);

    // With currentOnly: every action of the current sequence leaves the list and the index,
    // its header included. Without: the whole document is emptied.
    void ClearTimetable(bool currentOnly);
    // Counts the clearings of the sequence: what was taken of its lines before a change of
    // this number belongs to contents that are gone (another timetable, a new one).
    uint64_t generation(int sequence) const
    {
        return m_generation[size_t(sequence >= 0 && sequence < kIndexedSequences ? sequence : 0)];
    }

    const std::list<TimetableAction> &actions() const { return m_actions; }
    size_t indexedCount() const;

    TimetableSequence &sequence(int n) { return m_sequences[size_t(n >= 0 && n <= kSequenceCount ? n : 0)]; }
    const TimetableSequence &sequence(int n) const
    {
        return m_sequences[size_t(n >= 0 && n <= kSequenceCount ? n : 0)];
    }
    void clearSequences();

    // Editor state.
    int currentSequence = 1;
    int currentLine = 0; // the selected grid row (line - 1)
    std::string currentLocoName;
    bool modified = false;
    bool rebuild = true;
    bool fileLoaded = false;
    bool jumpDisplay = false;
    // Per sequence 1..2 the row last selected in it (entry 0 unused).
    std::array<int32_t, kSequenceCount + 1> lastLines {};

private:
    std::list<TimetableAction> m_actions;
    std::array<std::array<TimetableAction *, kLineCount>, kIndexedSequences> m_index {};
    std::array<TimetableSequence, kSequenceCount + 1> m_sequences;
    uint64_t m_lastSerial = 0;
    std::array<uint64_t, kIndexedSequences> m_generation {};
};

} // namespace schededit
