/*
 * Checks how a problem met while reading a file becomes a sentence, in English for the log and in
 * another language for display. A ReadProblem holds the file and line, a clause for what was
 * wrong, one for what was done, and the finished English log line. Each clause is a ReadText plus
 * its values; readProblemText asks a lookup function for the wording, fills in %1, %2 and so on,
 * and uses English where the lookup has nothing. The functions marked and outOfRange supply the
 * language and the problem that several tests share.
 */
#include "common/Log.h"
#include "common/ReadProblem.h"

#include <gtest/gtest.h>

#include <map>

using namespace common;

namespace {

// A language with a text for every sentence and field, each marked so that a test sees
// which one was used.
std::string marked(int offset)
{
    if (offset == int(ReadText::Place))
        return "[%1|%2] %3";
    if (offset == int(ReadText::WholeFile))
        return "[%1] %2";
    if (offset == int(ReadText::Then))
        return "%1 => %2";
    if (offset == int(ReadText::OutOfRange))
        return "%1=%2 not in [%3,%4]";
    if (offset == int(ReadText::RecordSkipped))
        return "skip %1";
    // From this offset on the texts are field names, and the rest of the offset is the index into
    // kReadFieldNames. Sentence offsets have to stay below it, which a later test checks.
    if (offset >= kReadFieldTextOffset)
        return "F:" + std::string(kReadFieldNames[size_t(offset - kReadFieldTextOffset)]);
    // Sentences without a marked form keep their English wording.
    return std::string(readTextEnglish(ReadText(offset)));
}

ReadProblem outOfRange()
{
    // The order of the values is the order of the placeholders: field, value found, lowest and
    // highest allowed. The log line says the same in finished form, so tests can compare the two.
    return {"A.bws", 7, {ReadText::OutOfRange, {ReadField("address"), 200, 0, 127}},
            {ReadText::RecordSkipped, {1248}}, "A.bws line 7: address 200 outside 0..127; record 1248 skipped"};
}

} // namespace

TEST(ReadProblem, PlaceholdersAreFilledInOnePass)
{
    struct Case {
        const char *text;
        std::vector<std::string> values;
        const char *expected;
    };
    // Filled-in values are not scanned again. Otherwise the value "%2" would itself be replaced,
    // and text taken from a file could change the sentence around it.
    const Case cases[] = {
        {"%1 and %2", {"a", "b"}, "a and b"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1", {"%2"}, "%2"},                    // a value's own placeholder stays
        {"100% sure, bit%bus", {}, "100% sure, bit%bus"}, // no digit: as written
        {"%3 missing", {"a"}, " missing"},       // a value not given is empty
        {"ends with %", {}, "ends with %"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fillPlaceholders(c.text, c.values), c.expected) << c.text;
}

TEST(ReadProblem, TheEnglishWordingIsTheLogLine)
{
    const ReadProblem p = outOfRange();
    // readProblemEnglish joins the two clauses but leaves out the place, so file and line are put
    // in front before comparing.
    EXPECT_EQ("A.bws line 7: " + readProblemEnglish(p.what, p.done), p.logLine);
    EXPECT_EQ(readClauseEnglish({ReadText::NoRouteLine, {"12x4"}}), "no route line (code 12x4)");
    // An empty second clause adds neither a separator nor any text.
    EXPECT_EQ(readProblemEnglish({ReadText::FontSizeNotSize, {"x"}}, {}), "font size x not a size");
}

TEST(ReadProblem, ALanguageGivesSentencesFieldsAndPlace)
{
    // Built from the inside out: the field becomes F:address, OutOfRange takes it with 200, 0 and
    // 127, Then joins that with "skip 1248", and Place puts file and line in front.
    EXPECT_EQ(readProblemText(outOfRange(), marked), "[A.bws|7] F:address=200 not in [0,127] => skip 1248");
    // A problem of the file as a whole has no line.
    const ReadProblem whole{"A.DRM", 0, {ReadText::CannotRead, {"Permission denied"}}, {}, "Cannot read A.DRM"};
    EXPECT_EQ(readProblemText(whole, marked), "[A.DRM] cannot be read: Permission denied");
}

TEST(ReadProblem, AMissingTextOrAnUnknownFieldIsShownInEnglish)
{
    // A language that has no texts at all: each empty answer is replaced by the English wording,
    // down to the field name.
    const auto none = [](int) { return std::string(); };
    EXPECT_EQ(readProblemText(outOfRange(), none), "A.bws line 7: address 200 outside 0..127; record 1248 skipped");
    ReadProblem p = outOfRange();
    // A name that is not in the field table is kept as text and shown as it is, without the F:
    // mark.
    p.what.values[0] = ReadField::named("no such field");
    p.done = {};
    EXPECT_EQ(readProblemText(p, marked), "[A.bws|7] no such field=200 not in [0,127]");
    // For a known name, the lookup at run time finds the same entry as the constructor.
    EXPECT_EQ(ReadField::named("bit value").index(), ReadField("bit value").index());
}

TEST(ReadProblem, EverySentenceTakesAsManyValuesAsItsWordingNames)
{
    // Sentences and the number of values they are meant to take. A wording that loses a
    // placeholder would silently drop a value from the message.
    const std::map<ReadText, int> values{
        {ReadText::Place, 3},          {ReadText::OutOfRange, 4},     {ReadText::PartOutOfRange, 5},
        {ReadText::OutsideTwoRanges, 6}, {ReadText::OutsideTimetable, 6}, {ReadText::SxBitNotPattern, 4},
        {ReadText::LinkDropped, 0},    {ReadText::RecordSkipped, 1},
    };
    for (const auto &[text, count] : values)
        EXPECT_EQ(placeholderCount(readTextEnglish(text)), count) << readTextEnglish(text);
    // ReadText values run from 0 without gaps, so counting up reaches each sentence.
    for (int t = 0; t < kReadTextCount; ++t)
        EXPECT_FALSE(readTextEnglish(ReadText(t)).empty()) << t;
    EXPECT_LE(kReadTextCount, kReadFieldTextOffset) << "sentences run into the field texts";
}

// The check every program runs on its language files finds each kind of fault.
TEST(ReadProblem, TheTextCheckFindsMissingTextsAndWrongPlaceholders)
{
    // Answers each offset with the built-in English, which makes it a language file without faults
    // and the base for the cases below.
    const auto english = [](int offset) {
        return offset < kReadFieldTextOffset ? std::string(readTextEnglish(ReadText(offset)))
                                             : std::string(kReadFieldNames[size_t(offset - kReadFieldTextOffset)]);
    };
    EXPECT_TRUE(readProblemTextFaults(english, true).empty());
    struct Case {
        int offset;
        std::string text;
        // When true, the texts are checked as the English file and must also match the built-in
        // wording. "lien retiré" has the right number of placeholders, none, and is still a fault.
        bool english;
    };
    const Case cases[] = {
        {int(ReadText::OutOfRange), "", false},                    // no text
        {int(ReadText::OutOfRange), "%1 %2 hors de %3", false},    // a value lost
        {int(ReadText::RouteTime), "Zeit %1", false},              // a value that is not there
        {int(ReadText::LinkDropped), "lien retiré", true},         // the English file differs
        {kReadFieldTextOffset + 3, "", false},                     // a field without a text
        {kReadFieldTextOffset + 3, "Taster", true},
    };
    for (const Case &c : cases) {
        // Replaces the text at a single offset and leaves the others correct, so exactly one fault
        // has to come out; a second would mean that one mistake is counted twice.
        const auto faults = readProblemTextFaults(
            [&](int offset) { return offset == c.offset ? c.text : english(offset); }, c.english);
        EXPECT_EQ(faults.size(), 1u) << c.offset << " \"" << c.text << "\"";
    }
}

// A sink that only keeps lines still gets the reader's English line; one that keeps
// problems gets the parts too.
TEST(ReadProblem, SinksGetTheLineAndThoseThatWantThemTheParts)
{
    // Overrides log alone, so a call to problem ends up in the base class, which passes on the
    // finished English line.
    struct LinesOnly final : LogSink {
        void log(const std::string &line) override { lines.push_back(line); }
        std::vector<std::string> lines;
    } lines;
    lines.problem(outOfRange());
    EXPECT_EQ(lines.lines, std::vector<std::string>{outOfRange().logLine});
    CollectingLog collecting;
    collecting.problem(outOfRange());
    EXPECT_EQ(collecting.lines(), std::vector<std::string>{outOfRange().logLine});
    ASSERT_EQ(collecting.problems().size(), 1u);
    // The sink keeps the field as an index and not as a word, so it can still be named in another
    // language later.
    EXPECT_EQ(collecting.problems()[0].what.values[0].field, ReadField("address").index());
}
