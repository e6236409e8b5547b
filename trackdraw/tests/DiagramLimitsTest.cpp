/*
 * Checks that numbers and texts at the limits of a track diagram survive the way through the file
 * format. Records builds the file text by hand, the parser turns it into a layout, and the encoder
 * must give back the same bytes. Two case tables tie each entry of NumberLimits and TextLimits to
 * a function that writes a value and one that finds it in the layout. The last test takes a
 * diagram with both ends of the ranges through EditorDocument and real files, twice.
 */
#include "TestFiles.h"

#include "trackdraw/EditorDocument.h"

#include "common/Cp1252.h"
#include "common/Log.h"
#include "diagram/DiagramLimits.h"
#include "diagram/LayoutFiles.h"
#include "diagram/TurntableLogic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diagram_limits_test {

using namespace diagram;
using diagram::test::bytesOf;
using diagram::test::TempFolder;

namespace {

// Text of the given length in characters the code page holds but ASCII does not, none of
// them a separator of the file.
std::string nonAscii(int characters)
{
    // Each of these takes several bytes in UTF-8 but one in code page 1252, so a length counted in
    // bytes instead of characters shows up as a failure. The list repeats after 12: a length of 14
    // ends with "Äé".
    static const char *const kCharacters[] = {"Ä", "é", "ÿ", "Œ", "€", "š", "ß", "à", "Ö", "‰", "ñ", "Ø"};
    std::string out;
    for (int i = 0; i < characters; ++i)
        out += kCharacters[i % std::size(kCharacters)];
    return out;
}

std::string s(int64_t v)
{
    return std::to_string(v);
}

// The records as the writer writes them (UTF-8 here, code page 1252 in the file).
struct Records {
    // One string for each type of record, so that bytes() can join them in the fixed order of the
    // file, whatever the order of the calls. Within a type, records stay in the order they were
    // added.
    std::string blocks, turnouts, signals, texts, buttons, displays, turntables, leds, crossings;

    // The conversion to code page 1252 is done once over the joined text. Separators, blanks and
    // line ends matter throughout, because the encoder's output is compared with this byte for
    // byte.
    std::string bytes() const
    {
        return common::utf8ToCp1252(std::string(LayoutVersionLine) + "\r\n" + blocks + turnouts + signals + texts +
                                    buttons + displays + turntables + leds + crossings);
    }
    // The number comes before the line here, unlike in turnout and signal records. The short name
    // is a record of its own, written right after the section and left out when empty.
    void block(int64_t n, int64_t line, int64_t address, int64_t bit, const std::string &description,
               const std::string &shortName)
    {
        blocks += "1234, " + s(n) + ", " + s(line) + ", " + s(address) + ", " + s(bit) + ", 0, 0," + description +
                  ",0,0,\r\n 1, 40, 20;\r\n\r\n 40, 20: 48, 20;\r\n";
        if (!shortName.empty())
            blocks += "1244, " + s(n) + "," + shortName + "\r\n";
    }
    // The line precedes the number in the file although the parameters are the other way round.
    // One part follows, which is what gives the turnout a partCount above 0.
    void turnout(int64_t n, int64_t line, int64_t address, int64_t bit, int64_t feedback, const std::string &name)
    {
        turnouts += "1235, " + s(line) + ", " + s(n) + ", " + s(address) + ", " + s(bit) + ", " + s(feedback) +
                    ", 0, 0, 0, 0," + name + ",\r\n 1, 10, 10, 0, 0, 0;\r\n";
    }
    void signal(int64_t n, int64_t line, int64_t address, int64_t bit, const std::string &name)
    {
        signals += "1236, " + s(line) + ", " + s(n) + ", " + s(address) + ", " + s(bit) + ", 0, 1, 0, 0," + name +
                   ",0,0\r\n 1, 10, 10, 0, 0, 0, 0;\r\n";
    }
    // The fields of this record are separated by § instead of commas.
    void text(const std::string &text)
    {
        texts += "1237§" + text + "§ 9.50§ 105§ 205§ 255§Arial§ 1§ 0§ 1§ 1§\r\n";
    }
    // The line stands after address and bit here. One pattern fills all three pattern fields, so a
    // single argument tests the length of each.
    void button(int64_t n, int64_t line, int64_t address, int64_t bit, const std::string &name,
                const std::string &pattern = "10101010")
    {
        buttons += "1239, " + s(n) + ", " + s(address) + ", " + s(bit) + ", " + s(line) + ", 0, " + pattern + ", " +
                   pattern + ", " + pattern + ", 0," + name + ",\r\n 2, 3, 255, 65280, 3, 6;\r\n";
    }
    void display(int64_t n, const std::string &name, const std::string &text)
    {
        displays += "1243, " + s(n) + "," + name + "," + text + ",0,\r\n 6, 2, 10, 10, 0, 0, 6, 2, 0;\r\n";
    }
    // The x of 100 is what the case table later uses to tell that the turntable was read.
    void turntable(int64_t n, int64_t line, int64_t address)
    {
        turntables += "1247, " + s(n) + ", " + s(line) + ", 100, 120, " + s(address) + ", 0, 48, 255, 3, 4,\r\n";
    }
    // The name comes right after the number, ahead of line, address and bit.
    void led(int64_t n, int64_t line, int64_t address, int64_t bit, const std::string &name)
    {
        leds += "1248, " + s(n) + "," + name + "," + s(line) + "," + s(address) + "," + s(bit) +
                ",\r\n 2, 3, 255, 0, 3, 6;\r\n";
    }
    void crossing(int64_t n)
    {
        crossings += "1251, " + s(n) + ", 4, 0, 0, 0, 0, 0, \r\n 1, 2, 1, 40, 20, 2, 0, 0; \r\n";
    }
};

// One number of the table in one element: how to write it and where the reader puts it.
struct NumberCase {
    NumberField field;
    std::function<void(Records &, int64_t)> write;
    // Most element cases use the value as an array index without checking it, so this may be
    // called only with values inside the limits.
    std::function<int64_t(const Layout &, int64_t)> read;
};

// For element numbers the write function creates the element and the read function returns the
// number if it has arrived, or -1 if its place is still empty. Line, address, bit and feedback
// address are all written into turnout 1 and read back from its fields. Buttons and barrier
// buttons share one array.
const NumberCase kNumberCases[] = {
    {NumberField::Block, [](Records &r, int64_t v) { r.block(v, 1, 1, 1, "B", ""); },
     [](const Layout &l, int64_t v) { return l.blocks[size_t(v)].segmentCount > 0 ? v : -1; }},
    {NumberField::Turnout, [](Records &r, int64_t v) { r.turnout(v, 1, 1, 1, 0, "W"); },
     [](const Layout &l, int64_t v) { return l.turnouts[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::Signal, [](Records &r, int64_t v) { r.signal(v, 1, 1, 1, "S"); },
     [](const Layout &l, int64_t v) { return l.signals[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::Button, [](Records &r, int64_t v) { r.button(v, 1, 1, 1, "T"); },
     [](const Layout &l, int64_t v) { return l.buttons[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::BarrierButton, [](Records &r, int64_t v) { r.button(v, 1, 1, 1, "T"); },
     [](const Layout &l, int64_t v) { return l.buttons[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::Led, [](Records &r, int64_t v) { r.led(v, 1, 1, 1, "L"); },
     [](const Layout &l, int64_t v) { return l.leds[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::TextDisplay, [](Records &r, int64_t v) { r.display(v, "A", "B"); },
     [](const Layout &l, int64_t v) { return l.displays[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::Turntable, [](Records &r, int64_t v) { r.turntable(v, 1, 1); },
     [](const Layout &l, int64_t v) { return l.turntables[size_t(v)].x > 0 ? v : -1; }},
    {NumberField::LevelCrossing, [](Records &r, int64_t v) { r.crossing(v); },
     [](const Layout &l, int64_t v) { return l.crossings[size_t(v)].partCount > 0 ? v : -1; }},
    {NumberField::BusLine, [](Records &r, int64_t v) { r.turnout(1, v, 1, 1, 0, "W"); },
     [](const Layout &l, int64_t) { return int64_t(l.turnouts[1].busLine); }},
    {NumberField::Address, [](Records &r, int64_t v) { r.turnout(1, 1, v, 1, 0, "W"); },
     [](const Layout &l, int64_t) { return int64_t(l.turnouts[1].address); }},
    {NumberField::Bit, [](Records &r, int64_t v) { r.turnout(1, 1, 1, v, 0, "W"); },
     [](const Layout &l, int64_t) { return int64_t(l.turnouts[1].bit); }},
    {NumberField::FeedbackAddress, [](Records &r, int64_t v) { r.turnout(1, 1, 1, 1, v, "W"); },
     [](const Layout &l, int64_t) { return int64_t(l.turnouts[1].feedbackAddress); }},
};

// One text field of the table: how to write it and where the reader puts it.
struct TextCase {
    TextField field;
    std::function<void(Records &, const std::string &)> write;
    std::function<std::string(const Layout &)> read;
};

// Every case uses element 5. The two display fields arrive as text1 and text2, and of the three
// patterns of a button the on pattern is read back.
const TextCase kTextCases[] = {
    {TextField::BlockShortName, [](Records &r, const std::string &t) { r.block(5, 1, 1, 1, "B", t); },
     [](const Layout &l) { return l.blocks[5].shortName; }},
    {TextField::BlockDescription, [](Records &r, const std::string &t) { r.block(5, 1, 1, 1, t, ""); },
     [](const Layout &l) { return l.blocks[5].description; }},
    {TextField::TurnoutName, [](Records &r, const std::string &t) { r.turnout(5, 1, 1, 1, 0, t); },
     [](const Layout &l) { return l.turnouts[5].name; }},
    {TextField::SignalName, [](Records &r, const std::string &t) { r.signal(5, 1, 1, 1, t); },
     [](const Layout &l) { return l.signals[5].name; }},
    {TextField::ButtonName, [](Records &r, const std::string &t) { r.button(5, 1, 1, 1, t); },
     [](const Layout &l) { return l.buttons[5].name; }},
    {TextField::ButtonPattern, [](Records &r, const std::string &t) { r.button(5, 1, 1, 0, "T", t); },
     [](const Layout &l) { return l.buttons[5].onPattern; }},
    {TextField::LedName, [](Records &r, const std::string &t) { r.led(5, 1, 1, 1, t); },
     [](const Layout &l) { return l.leds[5].name; }},
    {TextField::DisplayName, [](Records &r, const std::string &t) { r.display(5, t, "B"); },
     [](const Layout &l) { return l.displays[5].text1; }},
    {TextField::DisplayText, [](Records &r, const std::string &t) { r.display(5, "A", t); },
     [](const Layout &l) { return l.displays[5].text2; }},
};

struct Read {
    Layout layout;
    common::CollectingLog log;
};

// Parses straight from memory; no file of the given name has to exist. The log travels with the
// layout so that a test can check both.
std::unique_ptr<Read> read(const std::string &bytes)
{
    auto r = std::make_unique<Read>();
    parseTrackDiagram(bytes, "Limits.bws", r->layout, r->log);
    return r;
}

} // namespace

// Every number of the table, at its smallest and largest, survives writing and reading.
TEST(DiagramLimits, EveryNumberAtItsEndsSurvivesWriteAndRead)
{
    // With equal sizes and the lookup by field below, a limit added to the table without a case
    // here makes the test fail instead of going untested.
    ASSERT_EQ(std::size(kNumberCases), std::size(NumberLimits));
    for (const NumberLimit &limit : NumberLimits) {
        const NumberCase *c = nullptr;
        for (const NumberCase &k : kNumberCases)
            if (k.field == limit.field)
                c = &k;
        ASSERT_NE(c, nullptr) << limit.name;
        for (const int64_t value : {limit.lowest, limit.highest}) {
            Records records;
            c->write(records, value);
            const std::string bytes = records.bytes();
            const auto r = read(bytes);
            EXPECT_EQ(c->read(r->layout, value), value) << limit.name << " " << value;
            // The message calls front() on the list, which is valid because gtest evaluates the
            // streamed part only when the check fails, that is, when there is a line.
            EXPECT_TRUE(r->log.lines().empty()) << limit.name << " " << value << ": " << r->log.lines().front();
            // Encoding the parsed layout must reproduce the input exactly, which also covers the
            // fields that the case does not read back.
            EXPECT_EQ(encodeTrackDiagram(r->layout), bytes) << limit.name << " " << value;
        }
        // One past either end is what the reader drops, with a log line.
        for (const int64_t value : {limit.lowest - 1, limit.highest + 1}) {
            // Only the log is checked for these values. Calling the read function would index an
            // array with a number outside its limits.
            Records records;
            c->write(records, value);
            const auto r = read(records.bytes());
            EXPECT_FALSE(r->log.lines().empty()) << limit.name << " " << value;
        }
    }
}

// Every text field of the table, empty, one character and at its full length of
// characters outside ASCII, survives writing and reading.
TEST(DiagramLimits, EveryTextAtItsLengthSurvivesWriteAndRead)
{
    ASSERT_EQ(std::size(kTextCases), std::size(TextLimits));
    for (const TextLimit &limit : TextLimits) {
        const TextCase *c = nullptr;
        for (const TextCase &k : kTextCases)
            if (k.field == limit.field)
                c = &k;
        ASSERT_NE(c, nullptr) << limit.name;
        // The expected text must already be in capitals, or the comparison with what was read and
        // the byte comparison would both fail.
        const bool pattern = limit.field == TextField::ButtonPattern;
        for (const int length : {1, limit.maxCharacters}) {
            // Patterns are upper-cased by the reader: theirs are written in capitals.
            const std::string text = pattern ? common::upperCase(nonAscii(length)) : nonAscii(length);
            Records records;
            c->write(records, text);
            const std::string bytes = records.bytes();
            const auto r = read(bytes);
            EXPECT_EQ(c->read(r->layout), text) << limit.name;
            // Counts characters, not bytes: "Äé" has to give 2 although it takes 4 bytes in UTF-8.
            EXPECT_EQ(common::characterCount(c->read(r->layout)), size_t(length)) << limit.name;
            EXPECT_TRUE(r->log.lines().empty()) << limit.name;
            EXPECT_EQ(encodeTrackDiagram(r->layout), bytes) << limit.name;
        }
    }
}

// A diagram with every kind of element at the ends of its numbers and texts: opened and
// saved, the file is the same; opened and saved again, still the same.
TEST(DiagramLimits, ADiagramAtItsLimitsIsSavedAndReopenedByteIdentical)
{
    // Taking the ends from the tables keeps this diagram at the limits when a limit changes.
    const auto low = [](NumberField f) { return numberLimit(f).lowest; };
    const auto high = [](NumberField f) { return numberLimit(f).highest; };
    const auto text = [](TextField f) { return nonAscii(maxCharacters(f)); };
    Records r;
    // The element with the lowest number carries the texts of full length and the one with the
    // highest number the short ones. Lowest is added before highest because the saved file must
    // list the records in the same order.
    r.block(low(NumberField::Block), low(NumberField::BusLine), low(NumberField::Address), low(NumberField::Bit),
            text(TextField::BlockDescription), text(TextField::BlockShortName));
    r.block(high(NumberField::Block), high(NumberField::BusLine), high(NumberField::Address), high(NumberField::Bit),
            nonAscii(1), nonAscii(1));
    r.turnout(low(NumberField::Turnout), 0, 0, 0, low(NumberField::FeedbackAddress), text(TextField::TurnoutName));
    r.turnout(high(NumberField::Turnout), 8, 127, 8, high(NumberField::FeedbackAddress), nonAscii(1));
    r.signal(low(NumberField::Signal), 0, 0, 0, text(TextField::SignalName));
    r.signal(high(NumberField::Signal), 8, 127, 8, nonAscii(1));
    r.text(nonAscii(60));
    // The pattern is put into capitals because the reader does so too; in small letters the saved
    // file would differ from the original.
    r.button(low(NumberField::Button), 0, 0, 0, text(TextField::ButtonName),
             common::upperCase(text(TextField::ButtonPattern)));
    r.button(high(NumberField::Button), 8, 127, 8, nonAscii(1));
    // Barrier buttons go into the same string as the other buttons, so they must be added after
    // them to stand in their place in the file.
    r.button(low(NumberField::BarrierButton), 1, 1, 1, "");
    r.button(high(NumberField::BarrierButton), 1, 1, 1, "");
    r.display(low(NumberField::TextDisplay), text(TextField::DisplayName), text(TextField::DisplayText));
    r.display(high(NumberField::TextDisplay), nonAscii(1), nonAscii(1));
    r.turntable(low(NumberField::Turntable), 0, 0);
    r.turntable(high(NumberField::Turntable), 8, diagram::TurntableLastAddress); // above it: the station's bytes
    r.led(low(NumberField::Led), 0, 0, 0, text(TextField::LedName));
    r.led(high(NumberField::Led), 8, 127, 8, nonAscii(1));
    r.crossing(low(NumberField::LevelCrossing));
    r.crossing(high(NumberField::LevelCrossing));

    TempFolder dir;
    // Kept in memory as the reference for both saves, so the second one is compared with the first
    // input and not merely with the first save.
    const std::string original = r.bytes();
    dir.write("Limits.bws", original);
    trackdraw::EditorDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(doc.open(dir.file("Limits.bws"), log).ok());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // The path is changed before saving, so the result goes to a new file and the opened one is
    // not overwritten.
    doc.setPath(dir.file("First.bws"));
    ASSERT_EQ(doc.save({}).outcome, trackdraw::EditorDocument::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(dir.file("First.bws")), original);

    // A fresh document takes over nothing from the first; whatever it saves must have come from
    // First.bws.
    trackdraw::EditorDocument again;
    ASSERT_TRUE(again.open(dir.file("First.bws"), log).ok());
    again.setPath(dir.file("Second.bws"));
    ASSERT_EQ(again.save({}).outcome, trackdraw::EditorDocument::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(dir.file("Second.bws")), original);
    // There is no expected content for the .drm file beside the diagram, so the two saves are
    // compared with each other.
    EXPECT_EQ(bytesOf(dir.file("Second.drm")), bytesOf(dir.file("First.drm")));
    // Equal bytes alone would not show that the texts were understood, so two of them are also
    // looked up in the layout: the name of the lowest turnout and the free text.
    EXPECT_EQ(again.layout().turnouts[1].name, text(TextField::TurnoutName));
    EXPECT_EQ(again.layout().texts.at(0).text, nonAscii(60));
}

} // namespace diagram_limits_test
