/*
 * Converts a track diagram in an older comma-separated record format into text of the current
 * format and lets the current parser fill the layout. ReadV2LayoutFile drives this: V2Reader walks
 * the old lines, writes single records to a Synthesis at once and gathers elements spread over
 * several records until flush. Old coordinates count from their own page, so GetImportPageOffset
 * supplies the shift onto one sheet. The Synthesis remembers the old line behind each new one,
 * which OldLineLog needs to renumber the parser's messages. The route functions at the end work
 * separately, on percent-separated lines.
 */
#include "trackdraw/V2Import.h"
#include "trackdraw/SectionMarkers.h"

#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "common/Val.h"
#include "diagram/LayoutFiles.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <vector>

namespace trackdraw {

namespace {

// A single byte; text records are split at it, so commas inside a text stay part of their field.
constexpr const char *kTextSeparator = "\xA7";
constexpr int kDisplayWidth = 66;
constexpr int kDisplayHeight = 12;
constexpr int kDisplayBackground = 12632256;   // grey C0C0C0
constexpr int kTurntableSize = 50;
constexpr int kTurntableColour = 9474192;      // grey 909090

// Every piece of the line between separators, the last one included.
std::vector<std::string> splitAt(std::string_view line, char separator)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (true) {
        // "a,b," gives "a", "b" and an empty piece, and an empty line gives one empty piece;
        // joinPercent relies on this to restore a line exactly.
        const size_t next = line.find(separator, at);
        pieces.emplace_back(line.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos)
            break;
        at = next + 1;
    }
    return pieces;
}

// The fields of an old record: field 1 is the code.
class OldFields {
public:
    OldFields(std::string_view line, char separator) : m_fields(splitAt(line, separator)) {}
    // Field k (1-based) as written; empty past the end.
    std::string text(size_t k) const { return k >= 1 && k <= m_fields.size() ? m_fields[k - 1] : std::string(); }
    int64_t num(size_t k) const { return common::Val(text(k)); }
    std::string join(size_t from, size_t to) const
    {
        // Fields past the end still get their comma, so the column count stays fixed: join(6, 9)
        // on a record of seven fields gives field 6, field 7 and two empty columns.
        std::string out;
        for (size_t k = from; k <= to; ++k)
            out += (k > from ? "," : "") + text(k);
        return out;
    }

private:
    std::vector<std::string> m_fields;
};

std::string n(int64_t v)
{
    return std::to_string(v);
}

// A number of the old file moved by an offset. The old file's numbers are used unchecked
// (the reader of the current format checks them), so the sum saturates: a number beyond
// any sheet stays beyond it and is dropped there, it never wraps.
int64_t shifted(int64_t v, int64_t by)
{
    int64_t sum = 0;
    // A sum can overflow only in the direction of the offset, so the sign of by picks the limit;
    // with by 0 no overflow is possible.
    if (__builtin_add_overflow(v, by, &sum))
        return by > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// The parts of one drawn element gathered over several old records.
struct Gathered {
    std::string head;    // the current record line without its code
    std::string parts;   // "...;" pieces
    size_t sourceLine = 0;
    // Set by part records alone. An entry made by a name record stays false, and flush leaves it
    // out.
    bool defined = false;
};

// The current diagram's lines, with the old line each came from for the log.
class Synthesis {
public:
    // Each call must pass exactly one line without a line break, or the lines after it would be
    // logged under wrong old numbers.
    void add(std::string line, size_t oldLine)
    {
        m_lines.push_back(std::move(line));
        m_origin.push_back(oldLine);
    }
    std::string bytes() const
    {
        std::string out = std::string(diagram::LayoutVersionLine) + "\r\n";
        for (const std::string &l : m_lines)
            out += l + "\r\n";
        return out;
    }
    // The old line of new line number (1 = the version line).
    size_t origin(size_t newLine) const { return newLine >= 2 && newLine - 2 < m_origin.size() ? m_origin[newLine - 2] : 0; }

private:
    std::vector<std::string> m_lines;
    std::vector<size_t> m_origin;
};

// Log lines of the current reader name the old file's lines.
class OldLineLog final : public common::LogSink {
public:
    OldLineLog(common::LogSink &out, const std::string &name, const Synthesis &synthesis)
        : m_out(out), m_prefix(name + " line "), m_synthesis(synthesis)
    {
    }
    void log(const std::string &line) override
    {
        if (line.rfind(m_prefix, 0) == 0) {
            // The search starts behind the prefix, so a colon in the file name itself is not taken
            // for the one after the number.
            const size_t colon = line.find(':', m_prefix.size());
            const size_t newLine = size_t(common::Val(line.substr(m_prefix.size())));
            if (colon != std::string::npos) {
                m_out.log(m_prefix + std::to_string(m_synthesis.origin(newLine)) + line.substr(colon));
                return;
            }
        }
        m_out.log(line);
    }
    // A problem keeps its parts, with the old file's line.
    void problem(const common::ReadProblem &p) override
    {
        common::ReadProblem mapped = p;
        if (p.file + " line " == m_prefix && p.line > 0) {
            mapped.line = int64_t(m_synthesis.origin(size_t(p.line)));
            // The text is rebuilt along with the number, so that both name the same old line.
            const size_t colon = p.logLine.find(':', m_prefix.size());
            if (colon != std::string::npos)
                mapped.logLine = m_prefix + std::to_string(mapped.line) + p.logLine.substr(colon);
        }
        m_out.problem(mapped);
    }

private:
    common::LogSink &m_out;
    std::string m_prefix;
    const Synthesis &m_synthesis;
};

// Segment pieces "x1,y1:x2,y2;" moved by the page offset (cells).
std::string movedSegments(std::string_view line, ImportPageOffset o)
{
    // With dx 40 and dy 30, "10,5:20,5;" becomes "50,35:60,35;".
    std::string out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t end = line.find(';', at);
        if (end == std::string_view::npos)
            break; // a piece without its ";" is no segment
        const std::string_view piece = line.substr(at, end - at);
        at = end + 1;
        std::vector<int64_t> v;
        size_t p = 0;
        while (p <= piece.size()) {
            const size_t q = piece.find_first_of(",:", p);
            v.push_back(common::Val(piece.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p)));
            if (q == std::string_view::npos)
                break;
            p = q + 1;
        }
        // A piece with fewer than four numbers is dropped; numbers past the fourth are ignored.
        if (v.size() < 4 || common::trim(piece).empty())
            continue;
        out += n(shifted(v[0], o.dx)) + "," + n(shifted(v[1], o.dy)) + ":" + n(shifted(v[2], o.dx)) + "," + n(shifted(v[3], o.dy)) + ";";
    }
    return out;
}

// Reads the old records once from top to bottom. m_index is the shared cursor: run advances it,
// block moves it one further, and lineNumber derives from it the number for logs and for the
// synthesis. The maps and m_skipped carry over from record to record, so an instance serves a
// single run. The lines, name, settings and log are held by reference and must outlive it.
class V2Reader {
public:
    V2Reader(const std::vector<std::string> &lines, const std::string &name, const ImportSettings &settings,
             int pageFormat, common::LogSink &log)
        : m_lines(lines), m_name(name), m_settings(settings), m_format(pageFormat),
          m_pages(importPageGrid(pageFormat).pages()), m_log(log)
    {
    }

    int run(Synthesis &out)
    {
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            const std::string &line = m_lines[m_index];
            const OldFields f(line, ',');
            switch (common::Val(line.substr(0, std::min<size_t>(4, line.size())))) {
            case 1234: block(f, out); break;
            case 1244: out.add(line, lineNumber()); break;
            case 1235: turnout(f, out); break;
            case 1236: signal(f, out); break;
            case 1237: text(line, out); break;
            case 1238: graphic(f, out); break;
            case 1239: buttonPart(f); break;
            case 1241: buttonProperties(f); break;
            // Names go into maps because their record may stand before or after the parts it
            // belongs to.
            case 1242: named(m_buttons, f.num(2), f.text(3), 1, diagram::LastPlainButton); break;
            case 1243: displayPart(f); break;
            case 1245: named(m_displayTexts, f.num(2), f.text(3), 1, diagram::TextDisplayEntries - 1); break;
            case 1246: named(m_displayNames, f.num(2), f.text(3), 1, diagram::TextDisplayEntries - 1); break;
            case 1247: turntable(f, out); break;
            case 1248: ledPart(f); break;
            case 1249: named(m_ledNames, f.num(2), f.text(3), 1, diagram::LedEntries - 1); break;
            // Lines with other codes are dropped without a log entry and are not counted as
            // skipped.
            default: break;
            }
        }
        // Only now are all names, texts and properties known, whatever their order in the file.
        flush(out);
        return m_skipped;
    }

private:
    size_t lineNumber() const { return m_index + 1; }

    // Logs "<file> line <n>: <what>; <done>" and hands the problem on in parts.
    void report(common::ReadClause what, common::ReadClause done)
    {
        common::ReadProblem p{m_name, int64_t(lineNumber()), std::move(what), std::move(done), {}};
        // Goes straight to m_log, not through OldLineLog: m_index already counts old lines, and
        // mapping the number again would falsify it.
        p.logLine = m_name + " line " + std::to_string(lineNumber()) + ": " + common::readProblemEnglish(p.what, p.done);
        m_log.problem(p);
    }

    void skip(common::ReadField what, int64_t number, int64_t page, int code)
    {
        report({common::ReadText::OutsidePages, {what, number, page, int64_t(m_pages)}},
               {common::ReadText::RecordSkipped, {code}});
        ++m_skipped;
    }

    // A failure is logged and counted here, so callers just return.
    bool placed(int64_t number, int64_t last, int64_t page, common::ReadField what, int code)
    {
        if (number >= 1 && number <= last && page >= 1 && page <= m_pages)
            return true;
        skip(what, number, page, code);
        return false;
    }

    ImportPageOffset offset(int64_t page) const
    {
        // Text and graphic records come here without a page check, so page 0 or below is treated
        // as page 1, and a huge page is limited before the cast to int could wrap.
        const int64_t kept = std::clamp<int64_t>(page, 1, std::numeric_limits<int>::max());
        return GetImportPageOffset(int(kept), m_format, m_settings);
    }

    // An accepted block yields four new lines: the record, two optional single items and the
    // segments. The old page field disappears, as the coordinates then contain its offset.
    void block(const OldFields &f, Synthesis &out)
    {
        const int64_t number = f.num(3), page = f.num(2);
        // A skipped block leaves its segments line to be read (and ignored) as a record.
        if (!placed(number, diagram::BlockCount, page, "block", 1234))
            return;
        const ImportPageOffset o = offset(page);
        // Taken before m_index moves on to the segments line, so the first three lines keep the
        // record's own number.
        const size_t at = lineNumber();
        out.add("1234," + n(number) + "," + n(m_settings.blockBus) + "," + f.text(4) + "," + f.text(5) + "," +
                    f.text(6) + "," + f.text(7) + "," + f.text(14) + ",0,0,",
                at);
        // The test uses the raw x: after the shift, an absent item with x 0 would look present at
        // 40 on a page with dx 40. The line is written even when empty, which keeps the block at
        // four lines.
        out.add(f.num(9) > 0 ? f.text(8) + "," + n(shifted(f.num(9), o.dx)) + "," + n(shifted(f.num(10), o.dy)) + ";" : "", at);
        out.add(f.num(12) > 0 ? f.text(11) + "," + n(shifted(f.num(12), o.dx)) + "," + n(shifted(f.num(13), o.dy)) + ", 0;" : "", at);
        std::string segments;
        if (m_index + 1 < m_lines.size()) {
            // Consuming the line here keeps run from reading the segments as a record of their
            // own. If the file ends at the block record, an empty segments line is written.
            ++m_index;
            segments = movedSegments(currentSegmentLine(m_lines[m_index]), o);
        }
        out.add(segments, lineNumber());
    }

    void turnout(const OldFields &f, Synthesis &out)
    {
        const int64_t number = f.num(3), page = f.num(2);
        if (!placed(number, diagram::TurnoutCount, page, "turnout", 1235))
            return;
        const ImportPageOffset o = offset(page);
        out.add("1235," + n(m_settings.turnoutBus) + "," + n(number) + "," + f.join(4, 10) + "," + f.text(11) + ",",
                lineNumber());
        std::string part;
        // Fields 13 and 14 move by the offset in cells, 15 and 16 by five times that, as they
        // count five units to a cell. With dx 40, a field 13 of 7 becomes 47 and a field 15 of 35
        // becomes 235. The cast to int64_t keeps the factor 5 from overflowing int.
        if (f.num(13) > 0)
            part = f.text(12) + "," + n(shifted(f.num(13), o.dx)) + "," + n(shifted(f.num(14), o.dy)) + "," +
                   n(shifted(f.num(15), 5 * int64_t(o.dx))) + "," + n(shifted(f.num(16), 5 * int64_t(o.dy))) + "," + f.text(17) + ";";
        out.add(part, lineNumber());
    }

    void signal(const OldFields &f, Synthesis &out)
    {
        const int64_t number = f.num(3), page = f.num(2);
        if (!placed(number, diagram::SignalCount, page, "signal", 1236))
            return;
        const ImportPageOffset o = offset(page);
        int64_t symbol = f.num(11);
        // Values 6 to 10 fold onto 1 to 5, so 8 becomes 3; 5 stays, and as the subtraction happens
        // once, 11 becomes 6.
        if (symbol > 5)
            symbol -= 5;
        out.add("1236," + n(m_settings.signalBus) + "," + n(number) + "," + f.join(4, 9) + "," + f.text(10) + ",0,0",
                lineNumber());
        out.add(n(symbol) + "," + n(shifted(f.num(12), o.dx)) + "," + n(shifted(f.num(13), o.dy)) + "," + n(shifted(f.num(14), 5 * int64_t(o.dx))) +
                    "," + n(shifted(f.num(15), 5 * int64_t(o.dy))) + "," + f.text(17) + "," + f.text(18) + ";",
                lineNumber());
    }

    void text(const std::string &line, Synthesis &out)
    {
        // The raw line is split anew, because the fields that run made were cut at commas, which a
        // text may contain.
        const OldFields f(line, kTextSeparator[0]);
        const ImportPageOffset o = offset(f.num(2));
        const std::string s = kTextSeparator;
        out.add("1237" + s + f.text(3) + s + f.text(4) + s + n(shifted(f.num(5), 5 * int64_t(o.dx))) + s + n(shifted(f.num(6), 5 * int64_t(o.dy))) + s +
                    f.text(7) + s + f.text(8) + s + f.text(9) + s + f.text(10) + s + f.text(11) + s + f.text(12) + s,
                lineNumber());
    }

    void graphic(const OldFields &f, Synthesis &out)
    {
        // There is no number or page limit to check; a page past the last one moves the graphic to
        // the right of the last row's pages.
        const ImportPageOffset o = offset(f.num(2));
        out.add("1238," + f.text(3) + "," + n(shifted(f.num(4), 5 * int64_t(o.dx))) + "," + n(shifted(f.num(5), 5 * int64_t(o.dy))) + "," +
                    f.join(6, 9) + ",",
                lineNumber());
    }

    void buttonPart(const OldFields &f)
    {
        const int64_t number = f.num(3), page = f.num(2);
        if (!placed(number, diagram::LastPlainButton, page, "push button", 1239))
            return;
        const ImportPageOffset o = offset(page);
        // The first part creates the entry and further ones append: two records for button 4 end
        // up as one 1239 record with two pieces in its second line.
        Gathered &b = m_buttons[int(number)];
        b.defined = true;
        if (b.sourceLine == 0)
            b.sourceLine = lineNumber();
        b.parts += n(shifted(f.num(4), o.dx)) + "," + n(shifted(f.num(5), o.dy)) + "," + f.join(6, 9) + ";";
    }

    // Properties are kept apart from m_buttons, so that they alone do not bring a button into the
    // diagram. A second record for the same number replaces the first.
    void buttonProperties(const OldFields &f)
    {
        const int64_t number = f.num(2);
        if (number < 1 || number > diagram::LastPlainButton) {
            skip("push button", number, 0, 1241);
            return;
        }
        // The patterns are upper-cased by the reader of the current format.
        m_buttonProperties[int(number)] = f.text(3) + "," + f.text(4) + "," + n(m_settings.buttonBus) + "," +
                                          f.text(6) + "," + f.join(7, 10);
    }

    void displayPart(const OldFields &f)
    {
        const int64_t number = f.num(3), page = f.num(2);
        if (!placed(number, diagram::TextDisplayEntries - 1, page, "text display", 1243))
            return;
        const ImportPageOffset o = offset(page);
        Gathered &d = m_displays[int(number)];
        d.defined = true;
        if (d.sourceLine == 0)
            d.sourceLine = lineNumber();
        d.parts += n(shifted(f.num(4), 5 * int64_t(o.dx))) + "," + n(shifted(f.num(5), 5 * int64_t(o.dy))) + ", " + n(kDisplayWidth) + ", " +
                   n(kDisplayHeight) + ", " + n(kDisplayBackground) + ", " + f.text(6) + "," +
                   n(shifted(f.num(7), 5 * int64_t(o.dx))) + "," + n(shifted(f.num(8), 5 * int64_t(o.dy))) + "," + f.text(9) + ";";
    }

    void ledPart(const OldFields &f)
    {
        const int64_t number = f.num(3), page = f.num(2);
        if (!placed(number, diagram::LedEntries - 1, page, "LED", 1248))
            return;
        const ImportPageOffset o = offset(page);
        Gathered &l = m_leds[int(number)];
        l.defined = true;
        if (l.sourceLine == 0)
            l.sourceLine = lineNumber();
        // A label moves with its page; a circle without one (a point below 1 once read) keeps none.
        int64_t labelX = f.num(8), labelY = f.num(9);
        // Both coordinates must reach their limit before either is moved. A label at 0, 0 on a
        // page with dx 40 stays there instead of landing at x 200, where it would pass for a real
        // one.
        if (labelX >= 4 && labelY >= 7) {
            labelX = shifted(labelX, 5 * int64_t(o.dx));
            labelY = shifted(labelY, 5 * int64_t(o.dy));
        }
        l.parts += n(shifted(f.num(4), o.dx)) + "," + n(shifted(f.num(5), o.dy)) + "," + f.join(6, 7) + "," + n(labelX) + "," +
                   n(labelY) + ";";
    }

    void turntable(const OldFields &f, Synthesis &out)
    {
        // The number stands in field 2 and the page in field 3, the reverse of the other records
        // checked by placed.
        const int64_t number = f.num(2), page = f.num(3);
        if (!placed(number, diagram::TurntableEntries - 1, page, "turntable", 1247))
            return;
        const ImportPageOffset o = offset(page);
        // The last pair of the new record is derived from this moved point and needs no page
        // offset of its own: x 100 and y 200 give 91 and 154.
        const int64_t x = shifted(f.num(4), 5 * int64_t(o.dx)), y = shifted(f.num(5), 5 * int64_t(o.dy));
        out.add("1247," + n(number) + ",1," + n(x) + "," + n(y) + "," + f.text(6) + "," + f.text(9) + "," +
                    n(kTurntableSize) + "," + n(kTurntableColour) + "," + n(shifted(x, -9)) + "," + n(shifted(y, -46)) + ",",
                lineNumber());
    }

    // Stores the text as the entry's head, and a later record for the same number replaces it. The
    // defined flag stays untouched, so a name without parts is not written. A number outside first
    // to last is logged and counted as skipped.
    template <typename Table>
    void named(Table &table, int64_t number, const std::string &text, int64_t first, int64_t last)
    {
        if (number < first || number > last) {
            report({common::ReadText::OutOfRange, {common::ReadField("number"), number, first, last}},
                   {common::ReadText::NameSkipped, {}});
            ++m_skipped;
            return;
        }
        table[int(number)].head = text;
    }

    // The elements gathered over several records, each as one current record.
    void flush(Synthesis &out)
    {
        // The maps are ordered, so elements come out by ascending number, not in file order; each
        // is logged under the line of its first part.
        for (auto &[number, b] : m_buttons) {
            if (!b.defined)
                continue;
            const auto props = m_buttonProperties.find(number);
            // Both forms hold eight fields, which puts the head in the same column with or without
            // a properties record.
            const std::string fields = props != m_buttonProperties.end() ? props->second : "0,0," + n(m_settings.buttonBus) + ",0,,,,0";
            out.add("1239," + n(number) + "," + fields + "," + b.head + ",", b.sourceLine);
            out.add(b.parts, b.sourceLine);
        }
        for (auto &[number, d] : m_displays) {
            if (!d.defined)
                continue;
            // operator[] adds an empty entry where no name or text came, giving an empty column;
            // it touches other maps than the one being walked.
            out.add("1243," + n(number) + "," + m_displayNames[number].head + "," + m_displayTexts[number].head + ",0,",
                    d.sourceLine);
            out.add(d.parts, d.sourceLine);
        }
        for (auto &[number, l] : m_leds) {
            if (!l.defined)
                continue;
            out.add("1248," + n(number) + "," + m_ledNames[number].head + ",0,0,0,", l.sourceLine);
            out.add(l.parts, l.sourceLine);
        }
    }

    const std::vector<std::string> &m_lines;
    const std::string &m_name;
    const ImportSettings &m_settings;
    int m_format;
    int m_pages;
    common::LogSink &m_log;
    size_t m_index = 0;
    int m_skipped = 0;
    std::map<int, Gathered> m_buttons, m_displays, m_displayNames, m_displayTexts, m_leds, m_ledNames;
    std::map<int, std::string> m_buttonProperties;
};

std::vector<std::string> percentFields(const std::string &line)
{
    return splitAt(line, '%');
}

std::string joinPercent(const std::vector<std::string> &fields)
{
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
        out += (i ? "%" : "") + fields[i];
    return out;
}

int busOfLetter(const std::string &field, const ImportSettings &s)
{
    // Compared after trimming and by exact case: " W " gives the turnout bus, "w" gives 0.
    const std::string t = common::trim(field);
    if (t == "B")
        return s.blockBus;
    if (t == "W")
        return s.turnoutBus;
    if (t == "S")
        return s.signalBus;
    if (t == "T")
        return s.buttonBus;
    return 0;
}

} // namespace

PageGrid importPageGrid(int pageFormat)
{
    static constexpr PageGrid grids[] = {{2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5}};
    // Formats outside 1 to 7 take the nearest end: 0 gives the first grid, 9 the last.
    return grids[std::clamp(pageFormat, 1, 7) - 1];
}

ImportPageOffset GetImportPageOffset(int page, int pageFormat, const ImportSettings &settings)
{
    const PageGrid g = importPageGrid(pageFormat);
    const int64_t p = std::max(page, 1);
    // Pages count along the rows from 1. With three columns and two rows, page 5 lies in row 1,
    // column 1 (both from 0) and moves by one width and one height. The row stops at the last one,
    // so page 8 gets column 4, beyond the sheet's right edge.
    const int64_t row = std::min<int64_t>((p - 1) / g.columns, g.rows - 1);
    // A page far past the last one lies far off the sheet, never wrapped back onto it.
    auto cells = [](int64_t v) {
        return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    return {cells((p - 1 - row * g.columns) * settings.pageWidth), cells(row * settings.pageHeight)};
}

int ReadV2LayoutFile(std::string_view bytes, const std::string &name, const ImportSettings &settings, int pageFormat,
                     diagram::Layout &layout, common::LogSink &log)
{
    const std::vector<std::string> lines = common::splitLines(bytes);
    Synthesis synthesis;
    V2Reader reader(lines, name, settings, pageFormat, log);
    const int skipped = reader.run(synthesis);
    // The parser gets the same name, as OldLineLog recognises the messages to renumber by it. The
    // reader's own messages have already gone to log.
    OldLineLog mapped(log, name, synthesis);
    const diagram::ReadResult read = diagram::parseTrackDiagram(synthesis.bytes(), name, layout, mapped);
    return skipped + read.skippedLines;
}

std::string v2ImportTargetPath(const std::string &dataFolder, const std::string &oldPath)
{
    std::string fileName = common::upperCase(std::filesystem::path(oldPath).filename().string());
    const size_t ext = fileName.rfind(".BWS");
    // Only an ending counts: "yard.bws" becomes "YARD_V3.BWS", while "yard.bws.old" becomes
    // "YARD.BWS.OLD_V3.BWS".
    if (ext != std::string::npos && ext + 4 == fileName.size())
        fileName.replace(ext, 4, "_V3.BWS");
    else
        fileName += "_V3.BWS";
    return (std::filesystem::path(dataFolder) / "Stellwerk" / fileName).string();
}

std::string ConvertV2RouteLine(const std::string &line, const ImportSettings &settings)
{
    // The code sits in characters 5 to 8; a line of four characters or fewer has none and is
    // returned as it is.
    const int64_t code = line.size() > 4 ? common::Val(line.substr(4, 4)) : 0;
    size_t busField = 0;
    if (code == 1245 || code == 2245)
        busField = 4;
    else if (code == 2004 || code == 3004)
        busField = 6;
    if (busField == 0)
        return line;
    std::vector<std::string> fields = percentFields(line);
    if (fields.size() < busField)
        return line;
    // Only the bus field changes: a letter elsewhere (a route name) stays.
    fields[busField - 1] = std::to_string(busOfLetter(fields[busField - 1], settings));
    std::string out = joinPercent(fields);
    // Done last, because a colon turned into a percent sign earlier could add fields before the
    // bus field and shift its index. With turnout bus 2, "00011245%7%x%W%3:4" becomes
    // "00011245%7%x%2%3%4".
    if (busField == 4)
        std::replace(out.begin(), out.end(), ':', '%');
    return out;
}

common::WriteResult ConvertV2RouteFile(const std::string &oldRouteFile, const std::string &newRouteFile,
                                       const ImportSettings &settings)
{
    const common::ReadResult old = common::readFileBytes(oldRouteFile);
    // If the old file cannot be read, the new one is not touched.
    if (!old.ok)
        return {false, old.error};
    std::string out;
    for (std::string line : common::splitLines(old.bytes)) {
        // A deactivation condition's key (the fifth field) moves down by 12.
        if (line.size() > 4 && common::Val(line.substr(4, 4)) >= 3000) {
            std::vector<std::string> fields = percentFields(line);
            if (fields.size() >= 5) {
                // A key of 40 becomes 28, written with one leading space. For code 3004 the bus in
                // field 6 is converted afterwards, which works because the field count is
                // unchanged.
                fields[4] = " " + std::to_string(shifted(common::Val(fields[4]), -12));
                line = joinPercent(fields);
            }
        }
        out += ConvertV2RouteLine(line, settings) + "\r\n";
    }
    return common::writeFileAtomic(newRouteFile, out);
}

} // namespace trackdraw
