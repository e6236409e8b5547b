#pragma once

#include "common/Log.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace schededit {

// The block, signal and turnout capacity that the catalogue writes into its limits and prompts.
inline constexpr int kObjectCapacity = 800;
// Command ids 0..139 have a column mask.
inline constexpr int kMaskOfIdSize = 140;
// The overlay keeps at most this many characters of a text.
inline constexpr size_t kOverlayTextMaxChars = 360;

// The group letter and command character that name a command (0 when there is none).
struct CommandLetters {
    char group = 0;
    char command = 0;
};

// The value list a parameter 2 cell offers (field 10 of a command row).
enum class ValueListKind : int {
    Free = 0,
    Locomotive = 2,
    SoundFile = 3,
    TimetableFile = 4,
    Bus = 5,
    BlockWord = 6,
    OptionalLocomotive = 7,
    SignalWord = 8,
    TurnoutWord = 9,
    Comparison = 10,
};

// The timetable editor's command vocabulary: text cells by group code (0..255), command
// code (0..255, 0 = the group's own row) and field (0..20). Numbers are held as decimal
// text. Only the cells that hold text take memory.
class CommandCatalogue {
public:
    // Fields of a group row (command code 0).
    enum GroupField { GroupName = 0, GroupKey = 1, GroupDescription = 2 };
    // Fields of a command row.
    enum CommandField {
        Name = 1,
        Prompt1 = 2,
        Key = 3,
        Label1 = 4,
        Lowest1 = 5,
        Highest1 = 6,
        Prompt2 = 8,
        Label2 = 9,
        ValueKind2 = 10,
        Prompt3 = 11,
        Label3 = 12,
        Lowest3 = 13,
        Highest3 = 14,
        Optional = 15,
        ThenElse = 16,
        Id = 18,
        Mask = 19,
        ToolTip = 20,
    };
    static constexpr int kFieldCount = 21;

    // Empties every cell and stores the built-in German catalogue; capacity goes into the
    // highest block, signal and turnout numbers and their prompts.
    void BuildCommandCatalogue(int capacity = kObjectCapacity);

    struct OverlayResult {
        int cellsSet = 0;
        int linesSkipped = 0;
    };
    // Applies the lines of a command-text overlay (code page 1252 bytes) cell by cell.
    // fileName names the file in log lines about skipped lines.
    OverlayResult applyOverlay(std::string_view bytes, const std::string &fileName,
                               common::LogSink &log = common::NullLog::instance());

    // The text of a cell (empty when the cell is outside the table or empty).
    const std::string &cell(int group, int command, int field) const;
    // Its decimal value (leading blanks skipped; no digits give 0).
    int64_t number(int group, int command, int field) const;
    void setCell(int group, int command, int field, std::string text);

    bool groupExists(char letter) const { return !cell(letter, 0, GroupName).empty(); }
    bool commandExists(char group, char command) const { return !cell(group, command, Name).empty(); }
    // A command the user may choose: it exists and the desk runs its id (whatever the
    // language names it). One that exists but is not offered keeps its palette place.
    bool commandOffered(char group, char command) const;
    // Number of non-empty cells (for tests and the benchmark).
    size_t cellCount() const { return m_cells.size(); }

    // What the timetable file needs by command id, taken from the catalogue as it stands.
    struct IdTable {
        // MaskOfId: for every command of groups A..Z and codes 48..90 (in that order) with an
        // id above 0, its mask field. Ids no command carries hold 0.
        std::array<int32_t, kMaskOfIdSize> maskOfId {};
        // The letters of the command with each id; 31 gives K (a comment line), 95 gives XS.
        std::array<CommandLetters, kMaskOfIdSize> lettersOfId {};

        int32_t mask(int id) const { return id >= 0 && id < kMaskOfIdSize ? maskOfId[size_t(id)] : 0; }
        CommandLetters letters(int id) const
        {
            return id >= 0 && id < kMaskOfIdSize ? lettersOfId[size_t(id)] : CommandLetters {};
        }
    };
    IdTable buildIdTable() const;

private:
    static bool inTable(int group, int command, int field);
    static uint32_t keyOf(int group, int command, int field);

    std::unordered_map<uint32_t, std::string> m_cells;
};

// The palette caption of a group or command: the name with the character at the 1-based
// key position (a position below 2 means the first) enclosed in "(" and ")". A key beyond
// the name gives the name as it is.
std::string paletteCaption(const std::string &name, int64_t key);

} // namespace schededit
