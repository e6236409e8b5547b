#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What a file reader could not take as written, told in parts (the sentence, its values,
// the field it names) so that a program can show it in the user's language. The log keeps
// the English line the reader writes; the parts are for the windows.
namespace common {

// The fields the readers name in their problems. Every program that shows read problems
// has a language text for each, at its read-problem base + kReadFieldTextOffset + index.
inline constexpr std::array<std::string_view, 91> kReadFieldNames{
    // Track diagram: numbers of the elements and their bus bindings.
    "block", "turnout", "signal", "push button", "barrier button", "LED", "text display", "turntable",
    "level crossing", "bus line", "address", "bit", "feedback address",
    // Track diagram: the other fields of its records.
    "value", "speed", "option flag", "marker flag", "cell kind", "cell x", "cell y", "arrow kind", "arrow x",
    "arrow y", "arrow orientation", "segment x", "segment y", "inverted flag", "drive kind", "coupled turnout",
    "part kind", "part x", "part y", "label x", "label y", "label direction", "coded partner signal", "bit field",
    "signal type", "partner signal", "second partner signal", "second block", "turnout field",
    "second block field", "bit of a two-bit signal", "symbol", "symbol variant", "text x", "text y", "colour",
    "graphic kind", "graphic x", "graphic y", "width", "line width", "height", "reset time", "group",
    "off colour", "on colour", "timer", "box x", "box y", "box colour", "text colour", "label colour", "x", "y",
    "size", "caption x", "caption y", "bar x", "bar y", "bar direction", "arm length", "arm distance",
    "arm thickness", "button x", "button y",
    // Route file.
    "route", "element", "SX address", "bit value", "key", "turntable position", "pause",
    // Timetable.
    "sequence", "line number", "then-line", "else-line", "command id",
    // Older diagram format.
    "number",
};

// A field a reader names. Made from a literal, it is checked when compiled: a name
// without its entry in kReadFieldNames (and so without language texts) does not build.
class ReadField {
public:
    consteval ReadField(const char *english) : m_index(indexOf(english)) {}
    // A name known only at run time (from a limits table: the text lives as long as the
    // program); one not in the table is shown as written.
    static ReadField named(const char *english);

    const char *english() const { return m_index >= 0 ? kReadFieldNames[size_t(m_index)].data() : m_other; }
    operator const char *() const { return english(); }
    // The position in kReadFieldNames, -1 for a name not in it.
    int index() const { return m_index; }

private:
    ReadField() = default;
    static consteval int indexOf(std::string_view name)
    {
        for (size_t i = 0; i < kReadFieldNames.size(); ++i)
            if (kReadFieldNames[i] == name)
                return int(i);
        throw "a field name without language texts: add it to kReadFieldNames and the text tables";
    }
    int m_index = -1;
    const char *m_other = "";
};

// The sentences of read problems: what was wrong (first) and what the reader did about it.
// Each has a language text at the program's read-problem base + its number, with %1, %2 ...
// for its values; readProblemEnglish gives the English wording the logs use.
enum class ReadText : uint8_t {
    Place,               // a problem at a line of a file
    WholeFile,           // a problem of a file as a whole
    Then,                // a problem and what was done about it
    OutOfRange,
    PartOutOfRange,
    OutsideTwoRanges,
    FileEndsInRecord,
    TextRecordShort,
    FontSizeNotSize,
    RouteColumns,
    NoRouteLine,
    RouteTime,
    PauseRange,
    TriggerWithoutKey,
    NameTooLong,
    TextTooLong,
    SxBitBusNotDigit,
    SxBitNotPattern,
    NotCp1252,
    FieldsCut,
    CommaMissing,
    CommaTooMany,
    OutsideTimetable,
    LineAgain,
    CannotRead,
    // What was done.
    LineSkipped,
    RecordSkipped,
    LinkDropped,
    ValueDropped,
    AddressBindingDropped,
    FeedbackBindingDropped,
    DetectorBindingDropped,
    SecondBitNotBound,
    PartDropped,
    MissingLinesEmpty,
    MissingFieldsEmpty,
    ReadFromBothEnds,
    ReplacesEarlier,
    // Importing a diagram of the older format.
    OutsidePages,
    NameSkipped,
    // Timetable lines.
    LastCommaMissing,
    CommasReadAsBlanks,
    RestIgnored,
    NotRunByDesk,
    // A route condition the reader could not take.
    KeptAsFailingCondition,
    // Track-diagram records the editor cannot write back.
    NoPartsOnSheet,
    NoPlaceOnSheet,
    LeftOutOnSaving,
    PartsLineMissing,
    // A timetable line whose object reference is a name of blanks or none.
    NamesNoObject,
    Count
};

inline constexpr int kReadTextCount = int(ReadText::Count);
// Language texts of the fields follow those of the sentences, with room for more sentences.
inline constexpr int kReadFieldTextOffset = 50;
// How many text numbers a program reserves from its read-problem base.
inline constexpr int kReadProblemTextSpan = kReadFieldTextOffset + int(kReadFieldNames.size());

// The English wording of a sentence, with its placeholders.
std::string_view readTextEnglish(ReadText text);
// How many values a sentence takes: its highest placeholder.
int placeholderCount(std::string_view text);

// One value of a sentence: as written (a number, a name from the file), or a field whose
// name is shown in the user's language.
struct ReadValue {
    ReadValue(std::string text) : text(std::move(text)) {}
    ReadValue(const char *text) : text(text) {}
    ReadValue(int64_t number) : text(std::to_string(number)) {}
    ReadValue(int number) : text(std::to_string(number)) {}
    ReadValue(size_t number) : text(std::to_string(number)) {}
    ReadValue(ReadField field) : text(field.english()), field(field.index()) {}
    std::string text;
    int field = -1; // index in kReadFieldNames, -1 for a plain value
};

struct ReadClause {
    ReadText text = ReadText::Count; // Count: no clause
    std::vector<ReadValue> values;
    bool empty() const { return text == ReadText::Count; }
};

struct ReadProblem {
    std::string file;      // the file's name as the reader shows it
    int64_t line = 0;      // 1-based; 0 for the file as a whole
    ReadClause what;       // what was wrong
    ReadClause done;       // what the reader did about it; may be empty
    std::string logLine;   // the English line the log gets
};

// The English text of a clause ("cell kind 300 outside -128..127").
std::string readClauseEnglish(const ReadClause &clause);
// "<what>; <done>", or what alone: the English problem as the readers log it after the place.
std::string readProblemEnglish(const ReadClause &what, const ReadClause &done);

// Fills %1..%9 of a text with values in one pass (a value's own "%2" stays as it is); a
// "%" not followed by a digit 1..9 stays.
std::string fillPlaceholders(std::string_view text, const std::vector<std::string> &values);

// A program's language text by offset from its read-problem base; empty when it has none.
using ReadTextLookup = std::function<std::string(int offset)>;

// The problem in the program's language: the place, what was wrong and what was done.
// A sentence or field without a language text is shown in English.
std::string readProblemText(const ReadProblem &problem, const ReadTextLookup &text);

// Every fault of a program's read-problem texts in one language: a sentence or field without
// a text, a sentence whose placeholders differ from the English one's. With english set the
// texts must also be the English wording, so the table and the readers agree.
std::vector<std::string> readProblemTextFaults(const ReadTextLookup &text, bool english);

} // namespace common
