/*
 * Parses the text of a track diagram into a Layout. parseTrackDiagram checks the version line and
 * hands the lines to TrackDiagramReader, whose run() picks a read method by the four-digit code at
 * the start of a line. Most of these methods also take the lines of parts that follow their record
 * through subLine(), which moves the shared position m_index on. An element goes into its table
 * under its own number, while its parts are appended to a list shared by all elements of that kind
 * and found again by first index and count. Bus bindings are also collected in addressSources, and
 * the layout is told at the end that its links changed.
 */
#include "FieldText.h"
#include "LineCheck.h"
#include "diagram/DiagramLimits.h"
#include "diagram/LayoutFiles.h"
#include "diagram/TurntableLogic.h"

#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>
#include <cmath>

namespace diagram {

using namespace detail;

namespace {

constexpr int64_t Int16Min = -32768;
constexpr int64_t Int16Max = 32767;
// Text, size, x, y, colour, font, bold, italic, strike-out, underline.
constexpr size_t TextRecordFields = 10;

std::string utf8(std::string_view cp1252)
{
    return common::cp1252ToUtf8(cp1252);
}

// The numbered fields of one record (1-based); a missing field reads as empty.
class Fields {
public:
    // The fields are views into the line they were split from, so a Fields object must not outlive
    // that line.
    explicit Fields(std::vector<std::string_view> f) : m_fields(std::move(f)) {}
    std::string_view text(size_t i) const { return i >= 1 && i <= m_fields.size() ? m_fields[i - 1] : std::string_view{}; }
    int64_t num(size_t i) const { return value(text(i)); }
    size_t size() const { return m_fields.size(); }

private:
    std::vector<std::string_view> m_fields;
};

// A line of the file with its 1-based number (for log lines).
struct SubLine {
    // A view into the reader's lines, or empty when the sub-line is missing.
    std::string_view text;
    size_t number = 0;
};

int16_t px16(RangeCheck &r, int64_t v, common::ReadField what)
{
    return static_cast<int16_t>(r.in(v, Int16Min, Int16Max, what));
}

// Reads one track-diagram file into a layout. A record is skipped only when its own number
// lies outside its table; otherwise it is kept, and a bad link, address binding, drawn
// piece or value inside it is dropped alone. Each drop is logged with file, line and field.
class TrackDiagramReader {
public:
    // The reader keeps references to all four arguments, so they must live as long as it does.
    TrackDiagramReader(const std::vector<std::string> &lines, const std::string &name, Layout &layout,
                       common::LogSink &log)
        : m_lines(lines), m_name(name), m_layout(layout), m_log(log)
    {
        // One slot for each block number from 0 to BlockCount, hence the + 1. Slot 0 collects the
        // parts without a block, and -1 means that no part has been seen yet.
        m_lastTurnoutPartOfBlock.assign(BlockCount + 1, -1);
        // Parts already in the list (a second read without clearing) keep their chains.
        for (size_t i = 0; i < m_layout.turnoutParts.size(); ++i) {
            // Later parts overwrite earlier ones, so each slot ends at the last part in the list,
            // which is where readTurnout hangs on the next one.
            int b = m_layout.turnoutParts[i].block;
            if (b >= 0 && b <= BlockCount)
                m_lastTurnoutPartOfBlock[b] = static_cast<int32_t>(i);
        }
    }

    // Stays -1 until a turnout record has been kept, then follows the latest one in the file.
    int lastTurnoutBusLine() const { return m_lastTurnoutBusLine; }

    // Reads all records and returns how many were skipped because of their own number. Texts and
    // free graphics have no number, so they never add to that count.
    int run()
    {
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            // Must be set before a read method runs: subLine() moves m_index but still has to name
            // the line where the record began.
            m_record = m_index;
            std::string_view line = m_lines[m_index];
            const LineCheck c(m_log, m_name, m_index + 1);
            // A parts line without its record carries nothing that could be placed.
            if (lineKind(line) == LineKind::Parts)
                continue;
            bool kept = true;
            // A damaged line gets here too and is read by its first four characters, so a block
            // record that lost its closing comma is still read as a block.
            switch (value(line.substr(0, 4))) {
            case 1234: kept = readBlock(line, c); break;
            case 1235: kept = readTurnout(line, c); break;
            case 1236: kept = readSignal(line, c); break;
            case 1237: readText(line, c); break;
            case 1238: readGraphic(line, c); break;
            case 1239: kept = readButton(line, c); break;
            case 1243: kept = readDisplay(line, c); break;
            case 1244: kept = readShortName(line, c); break;
            case 1247: kept = readTurntable(line, c); break;
            case 1248: kept = readLed(line, c); break;
            case 1251: kept = readCrossing(line, c); break;
            default: break; // 1250 and unknown codes carry nothing for the model
            }
            if (!kept)
                ++m_skipped;
        }
        m_layout.diagramLoaded = 1;
        return m_skipped;
    }

private:
    enum class LineKind {
        Record,  // can only be a record line
        Parts,   // can be a line of parts
        Damaged, // neither: read as what its place asks for
    };

    // Decides a line's kind by what it can be, not by its first characters alone (the first
    // value of a parts line may well be 1234..1251): a parts line is empty or ends with ";";
    // a record line begins with its code and separator, and the records followed by parts
    // end with "," (the signal's with its last partner number). A block short name is
    // its number and at most three characters, which may end with ";".
    static LineKind lineKind(std::string_view line)
    {
        // Coded means four digits followed by the end of the line, a comma or the section sign
        // that separates the fields of a text record. "1234;5;" is not coded, because a semicolon
        // follows the digits.
        const bool coded = line.size() >= 4 && (line.size() == 4 || line[4] == ',' || line[4] == '\xA7') &&
                           std::all_of(line.begin(), line.begin() + 4, [](char ch) { return ch >= '0' && ch <= '9'; });
        const int64_t code = coded ? value(line.substr(0, 4)) : 0;
        // Tested before the semicolon rule, which would take such a name for parts: "1244,12,A1;"
        // has three characters after its second comma and is a record.
        if (code == 1244) {
            const size_t comma = line.find(',', 5);
            if (comma != std::string_view::npos && line.size() - comma - 1 <= 3)
                return LineKind::Record;
        }
        const std::string_view trimmed = trimBlanks(line);
        if (trimmed.empty() || trimmed.back() == ';')
            return LineKind::Parts;
        // A line without a code has the value 0 and also ends here, so it is never taken for a
        // sure record.
        if (code < 1234 || code > 1251)
            return LineKind::Damaged;
        switch (code) {
        // These records are closed by a comma, so one without it may have been cut short and
        // counts as damaged. A damaged line can still be consumed as a sub-line by subLine(),
        // which a sure record cannot.
        case 1234: case 1235: case 1239: case 1243: case 1248: case 1251:
            return trimmed.back() == ',' ? LineKind::Record : LineKind::Damaged;
        default:
            return LineKind::Record;
        }
    }

    // The next line as a sub-line of the current record (empty at the end of the file). A
    // line that can only be a record is left to be read as the record it is; a damaged
    // line in its place is taken as the sub-line. A missing sub-line is reported at the
    // record's own line with its code, however many of its sub-lines were read before.
    SubLine subLine()
    {
        // Uses m_record and not m_index, because a block asks for three sub-lines and m_index has
        // moved on after the first.
        const size_t record = m_record;
        const auto code = value(m_lines[record].substr(0, 4));
        // m_index stays where it is in this branch, so run() comes to that line next and reads it
        // as a record of its own.
        if (m_index + 1 < m_lines.size() && lineKind(m_lines[m_index + 1]) == LineKind::Record) {
            // Limits the note to one per record, even if a block lacks all three lines. The
            // starting value 0 matches no record, since records begin at index 1.
            if (m_missingNoted != record) {
                m_missingNoted = record;
                LineCheck(m_log, m_name, record + 1)
                    .note({common::ReadText::PartsLineMissing, {code}}, {common::ReadText::MissingLinesEmpty, {}});
            }
            return {{}, record + 1};
        }
        // This may move past the last line, even several times for one block. The size is tested
        // before each access, and the loop in run() ends on it.
        ++m_index;
        if (m_index < m_lines.size())
            return {m_lines[m_index], m_index + 1};
        if (!m_endNoted) {
            m_endNoted = true;
            LineCheck(m_log, m_name, record + 1)
                .note({common::ReadText::FileEndsInRecord, {code}}, {common::ReadText::MissingLinesEmpty, {}});
        }
        return {{}, record + 1};
    }

    // Problems inside parts are logged at the line of the parts and not at that of the record.
    LineCheck checkOf(const SubLine &l) const { return LineCheck(m_log, m_name, l.number); }

    // A record kept with nothing the editor's writer needs (parts on the sheet, or a
    // turntable's place): the next save of the editor leaves it out, so the
    // user is told now.
    static void noteLeftOut(const LineCheck &c, common::ReadText why, NumberField field, int64_t n)
    {
        c.note({why, {common::ReadField::named(numberLimit(field).name), n}},
               {common::ReadText::LeftOutOnSaving, {}});
    }

    // Drops the four-digit code and its separator, so field 1 is the first value after them. A
    // line of five characters or fewer gives an empty text to split.
    static Fields commaFields(std::string_view line)
    {
        return Fields(terminatedFields(line.size() > 5 ? line.substr(5) : std::string_view{}, ','));
    }

    // The record's own number: inside lo..hi, or the record is skipped with a log line.
    static bool ownNumber(const LineCheck &c, int64_t n, NumberField field, int code)
    {
        const NumberLimit limit = numberLimit(field);
        return c.in(n, limit.lowest, limit.highest, common::ReadField::named(limit.name),
                    {common::ReadText::RecordSkipped, {code}});
    }

    Binding binding(const LineCheck &c, int64_t line, int64_t address, int64_t bit,
                    common::ReadText dropped = common::ReadText::AddressBindingDropped) const
    {
        return checkBinding(c, line, address, bit, dropped);
    }

    // Records that a bus bit belongs to an element. The bit is counted from 0 here but from 1 in
    // the records, so callers with a single bound bit pass bit - 1.
    void addSource(AddressKind kind, int64_t line, int64_t address, int64_t bit, int64_t number)
    {
        AddressSource s;
        s.address = static_cast<int16_t>(address);
        s.bit = static_cast<int16_t>(bit);
        s.kind = kind;
        s.number = static_cast<int16_t>(number);
        s.line = static_cast<uint8_t>(line);
        m_layout.addressSources.push_back(s);
    }

    bool readBlock(std::string_view line, const LineCheck &c)
    {
        // The three lines stand in the file in this order and are taken before the block number is
        // checked. If the check came first, a skipped block would leave its parts behind for run()
        // to meet.
        const SubLine cellLine = subLine(), labelLine = subLine(), segmentLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        if (!ownNumber(c, n, NumberField::Block, 1234))
            return false;
        // Fields the reader does not own (links, run-time state) stay as they are.
        Block &b = m_layout.blocks[n];
        const Binding bus = binding(c, f.num(2), f.num(3), f.num(4), common::ReadText::DetectorBindingDropped);
        b.busLine = static_cast<int8_t>(bus.line);
        b.address = static_cast<int8_t>(bus.address);
        b.bit = static_cast<int8_t>(bus.bit);
        b.extraValue = c.fit<int16_t>(f.num(5), "value");
        b.speedStep = c.fit<int16_t>(f.num(6), "speed");
        b.description = utf8(f.text(7));
        b.locoDetection = c.fit<int8_t>(f.num(8), "option flag");
        b.showLocoMarker = c.fit<int8_t>(f.num(9), "marker flag");
        // Both numbers must be at least 1: 0 stands for no binding, and bit - 1 would otherwise
        // become negative.
        if (bus.address >= 1 && bus.bit >= 1)
            addSource(AddrBlock, bus.line, bus.address, bus.bit - 1, n);

        // The lambda builds one cell, with at(i) giving its values counted from 0, unlike the
        // fields of the record. Positions are stored in steps of 5, so a cell x of 12 becomes 60.
        const auto cells = checkedParts<BlockCell>(cellLine.text, checkOf(cellLine), [&](auto at, RangeCheck &r) {
            BlockCell cell;
            cell.kind = r.fit<int8_t>(at(0), "cell kind");
            cell.x = px16(r, 5 * at(1), "cell x");
            cell.y = px16(r, 5 * at(2), "cell y");
            cell.block = static_cast<int16_t>(n);
            return cell;
        });
        // Arrow places at cell 0 are kept for saving; the drawing leaves them out.
        const auto labels = checkedParts<BlockLabel>(labelLine.text, checkOf(labelLine), [&](auto at, RangeCheck &r) {
            BlockLabel label;
            label.kind = r.fit<int8_t>(at(0), "arrow kind");
            label.x = px16(r, 5 * at(1), "arrow x");
            label.y = px16(r, 5 * at(2), "arrow y");
            label.orientation = r.fit<int8_t>(at(3), "arrow orientation");
            label.block = static_cast<int16_t>(n);
            return label;
        });
        const auto segments =
            checkedParts<BlockSegment>(segmentLine.text, checkOf(segmentLine), [&](auto at, RangeCheck &r) {
                BlockSegment s;
                s.x1 = px16(r, 5 * at(0), "segment x");
                s.y1 = px16(r, 5 * at(1), "segment y");
                s.x2 = px16(r, 5 * at(2), "segment x");
                s.y2 = px16(r, 5 * at(3), "segment y");
                return s;
            });
        // All cells of a block are appended together, so first index and count describe them.
        // Without any cells the old range stays, as does one from an earlier read into the same
        // layout. The first index of a block's parts counts from 0, while turnouts, signals and
        // displays store it counted from 1.
        if (!cells.empty()) {
            b.firstCell = static_cast<int32_t>(m_layout.cells.size());
            b.cellCount = static_cast<int32_t>(cells.size());
            m_layout.cells.insert(m_layout.cells.end(), cells.begin(), cells.end());
        }
        if (!labels.empty()) {
            b.firstLabel = static_cast<int32_t>(m_layout.labels.size());
            b.labelCount = static_cast<int32_t>(labels.size());
            m_layout.labels.insert(m_layout.labels.end(), labels.begin(), labels.end());
        }
        if (!segments.empty()) {
            b.firstSegment = static_cast<int32_t>(m_layout.segments.size());
            b.segmentCount = static_cast<int32_t>(segments.size());
            m_layout.segments.insert(m_layout.segments.end(), segments.begin(), segments.end());
        }
        // Segments alone decide here; a block with only cells or arrows is reported too. The
        // stored count is tested, so segments from an earlier read still count.
        if (b.segmentCount <= 0)
            noteLeftOut(c, common::ReadText::NoPartsOnSheet, NumberField::Block, n);
        return true;
    }

    // Cuts the line by hand because a name may contain a comma itself and has none to close it: in
    // "1244,7,a,b" the name begins after the second comma and keeps the third. There is no
    // sub-line to take.
    bool readShortName(std::string_view line, const LineCheck &c)
    {
        std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view{};
        const size_t comma = rest.find(',');
        const int64_t n = value(rest.substr(0, comma));
        if (!ownNumber(c, n, NumberField::Block, 1244))
            return false;
        // The cut is made on the bytes of the file, where a character is one byte, and not on the
        // UTF-8 text, where it could split one. Without a second comma the name becomes empty.
        std::string_view name = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1, maxCharacters(TextField::BlockShortName));
        m_layout.blocks[n].shortName = utf8(name);
        return true;
    }

    // The bus line is field 1 and the turnout number field 2, unlike in most other records. The
    // parts line is taken before the number check, so that a skipped turnout takes it along.
    bool readTurnout(std::string_view line, const LineCheck &c)
    {
        const SubLine partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(2);
        if (!ownNumber(c, n, NumberField::Turnout, 1235))
            return false;
        Turnout &t = m_layout.turnouts[n];
        const Binding bus = binding(c, f.num(1), f.num(3), f.num(4));
        t.busLine = static_cast<int8_t>(bus.line);
        m_lastTurnoutBusLine = t.busLine;
        t.address = static_cast<int16_t>(bus.address);
        t.bit = static_cast<int8_t>(bus.bit);
        const int64_t feedback = f.num(5);
        // Checked apart from the main binding: a bad feedback address becomes 0, meaning none, and
        // the turnout keeps its own address and bit.
        t.feedbackAddress =
            c.in(feedback, numberLimit(NumberField::FeedbackAddress).lowest,
                 numberLimit(NumberField::FeedbackAddress).highest, "feedback address",
                 {common::ReadText::FeedbackBindingDropped, {}})
                ? int16_t(feedback)
                : 0;
        t.block = c.link(f.num(6), 0, BlockCount, "block");
        t.inverted = c.fit<int8_t>(f.num(7), "inverted flag");
        t.driveKind = c.fit<int8_t>(f.num(8), "drive kind");
        t.coupledTurnout = c.link(f.num(9), 0, TurnoutCount, "coupled turnout");
        t.name = utf8(f.text(10));
        if (bus.address >= 1 && bus.bit >= 1) {
            addSource(AddrTurnout, bus.line, bus.address, bus.bit - 1, n);
            // Feedback is expected on the same bus line and bit as the turnout and differs only in
            // the address, so it is registered only if the turnout itself is bound.
            if (t.feedbackAddress != 0)
                addSource(AddrTurnoutFeedback, bus.line, t.feedbackAddress, bus.bit - 1, n);
        }

        const auto parts = checkedParts<TurnoutPart>(partsLine.text, checkOf(partsLine), [&](auto at, RangeCheck &r) {
            TurnoutPart p;
            p.kind = r.fit<int8_t>(at(0), "part kind");
            // The place is a grid number with a fixed shift, so 3 becomes 5 * 3 - 4 = 11. The
            // label values are not multiplied by 5 and are only shifted by one.
            p.x = px16(r, 5 * at(1) - 4, "part x");
            p.y = px16(r, 5 * at(2) - 4, "part y");
            p.labelX = px16(r, at(3) - 1, "label x");
            p.labelY = px16(r, at(4) + 1, "label y");
            p.style = r.fit<int8_t>(at(5), "label direction");
            p.turnout = static_cast<int16_t>(n);
            p.block = t.block;
            return p;
        });
        // An empty parts line leaves the range from an earlier read in place, and the note is
        // given only if there is none.
        if (parts.empty()) {
            if (t.partCount <= 0)
                noteLeftOut(c, common::ReadText::NoPartsOnSheet, NumberField::Turnout, n);
            return true;
        }
        // Counted from 1, so that 0 can mean no part. The block's firstTurnoutPart follows the
        // same rule, but nextOnBlock and m_lastTurnoutPartOfBlock hold plain indexes from 0;
        // mixing the two shifts the chain by one part.
        t.firstPart = static_cast<int32_t>(m_layout.turnoutParts.size()) + 1;
        t.partCount = static_cast<int32_t>(parts.size());
        for (const TurnoutPart &p : parts) {
            // Taken before push_back, so it is the index the new part will get.
            const auto index = static_cast<int32_t>(m_layout.turnoutParts.size());
            Block &block = m_layout.blocks[p.block];
            if (p.block >= 1 && block.firstTurnoutPart == 0)
                block.firstTurnoutPart = index + 1;
            // Links the turnout parts of a block across different turnouts. With 4 parts in the
            // list and index 1 as the block's last, the new part gets index 4, part 1 points to 4,
            // and 4 becomes the last.
            int32_t &last = m_lastTurnoutPartOfBlock[p.block];
            if (last >= 0)
                m_layout.turnoutParts[last].nextOnBlock = index;
            last = index;
            m_layout.turnoutParts.push_back(p);
        }
        return true;
    }

    // Fields 8 and 9 of a coupled signal (types 6 and 7) may code a partner p as
    // p x 1024 plus the field's plain value. The partner is taken out into partner; the
    // plain value is returned, so that saving writes plain fields and the partner fields
    // alone say who the partner is.
    static int16_t codedField(const LineCheck &c, int64_t v, common::ReadField what, int64_t &partner)
    {
        // A value of exactly SignalPartnerCode still counts as plain; a partner is read only above
        // it.
        if (v <= SignalPartnerCode)
            return c.fit<int16_t>(v, what);
        // For 3077 the quotient is 3 and the remainder 5, so the partner is signal 3 and the field
        // keeps 5. If the quotient is no signal number, partner stays 0 and the remainder is
        // returned all the same.
        if (c.in(v / SignalPartnerCode, 1, SignalCount, "coded partner signal", {common::ReadText::LinkDropped, {}}))
            partner = v / SignalPartnerCode;
        return static_cast<int16_t>(v % SignalPartnerCode);
    }

    bool readSignal(std::string_view line, const LineCheck &c)
    {
        const SubLine partsLine = subLine();
        // Splits the whole line with the code included, so the numbers here are one higher than
        // with commaFields and the signal number is field 3. allPieces is used because the last
        // partner number has no comma after it.
        Fields f(allPieces(line, ','));
        const int64_t n = f.num(3);
        if (!ownNumber(c, n, NumberField::Signal, 1236))
            return false;
        Signal &s = m_layout.signals[n];
        const int64_t bitField = f.num(5);
        Binding bus;
        s.inverted = 0;
        // The field holds two things: 0x80 is the inversion and the lower seven bits are the bit
        // number, so 131 means inverted at bit 3. Outside 0..255 neither can be told, and the
        // signal stays unbound and not inverted.
        if (c.in(bitField, 0, 255, "bit field", {common::ReadText::AddressBindingDropped, {}})) {
            // Stores 0x80 and not 1, so the flag has to be tested against 0.
            s.inverted = static_cast<uint8_t>(bitField & 0x80);
            bus = binding(c, f.num(2), f.num(4), bitField & 0x7F);
        }
        s.busLine = static_cast<int8_t>(bus.line);
        s.address = static_cast<int8_t>(bus.address);
        s.bit = static_cast<int8_t>(bus.bit);
        const int64_t type = f.num(7);
        // An unknown type becomes 0, which also takes the branch up to 5 below, where fields 8 and
        // 9 are read as links.
        s.type = c.in(type, 0, 7, "signal type", {common::ReadText::ValueDropped, {}}) ? static_cast<int8_t>(type) : int8_t(0);
        s.block = c.link(f.num(6), 0, BlockCount, "block");
        s.name = utf8(f.text(10));
        s.partnerSignal = c.link(f.num(11), 0, SignalCount, "partner signal");
        s.partnerSignal2 = c.link(f.num(12), 0, SignalCount, "second partner signal");
        s.turnout = 0;
        s.turnoutField = 0;
        if (s.type <= 5) {
            s.turnout = c.link(f.num(8), 0, TurnoutCount, "turnout");
            s.secondBlock = c.link(f.num(9), 0, BlockCount, "second block");
        } else {
            // Field 8 carries the second partner and field 9 the first. Both start at 0, which
            // means that no partner was coded.
            int64_t partner2 = 0, partner = 0;
            s.turnoutField = codedField(c, f.num(8), "turnout field", partner2);
            s.secondBlock = codedField(c, f.num(9), "second block field", partner);
            // A coded partner pairs both signals, over what fields 11 and 12 gave.
            if (partner2 != 0) {
                s.partnerSignal2 = static_cast<int16_t>(partner2);
                m_layout.signals[partner2].partnerSignal2 = static_cast<int16_t>(n);
            }
            if (partner != 0) {
                s.partnerSignal = static_cast<int16_t>(partner);
                m_layout.signals[partner].partnerSignal = static_cast<int16_t>(n);
            }
        }
        if (bus.address >= 1 && bus.bit >= 1)
            addSource(AddrSignal, bus.line, bus.address, bus.bit - 1, n);
        // The second bit lies one above the first: at bit 5 the sources get the indexes 4 and 5.
        // At bit 8 the second would have index 8, outside the byte, so it is noted and only the
        // first is bound.
        if (bus.address >= 1 && SignalUsesTwoBits(s.type) &&
            c.in(bus.bit, 0, 7, "bit of a two-bit signal", {common::ReadText::SecondBitNotBound, {}}))
            addSource(AddrSignal, bus.line, bus.address, bus.bit, n);
        // Gives the block and the turnout their way back to the signal. If several signals name
        // the same one, the last in the file wins.
        if (s.block >= 1)
            m_layout.blocks[s.block].signal = static_cast<int16_t>(n);
        // The upper limit is tested here because for types 6 and 7 secondBlock is a plain field
        // value and was not checked as a link.
        if (s.secondBlock >= 1 && s.secondBlock <= BlockCount)
            m_layout.blocks[s.secondBlock].signal = static_cast<int16_t>(n);
        if (s.turnout >= 1)
            m_layout.turnouts[s.turnout].signal = static_cast<int16_t>(n);

        const auto parts = checkedParts<SignalPart>(partsLine.text, checkOf(partsLine), [&](auto at, RangeCheck &r) {
            SignalPart p;
            p.kind = r.fit<int8_t>(at(0), "symbol");
            p.x = px16(r, 5 * at(1), "part x");
            p.y = px16(r, 5 * at(2), "part y");
            // Symbol positions are grid steps times 5, while the label values are used directly
            // with a shift of 2.
            p.labelX = px16(r, at(3) - 2, "label x");
            p.labelY = px16(r, at(4) + 2, "label y");
            p.orientation = r.fit<int8_t>(at(5), "label direction");
            p.variant = r.fit<int8_t>(at(6), "symbol variant");
            p.signal = static_cast<int16_t>(n);
            return p;
        });
        if (!parts.empty()) {
            // Counted from 1, as with turnouts, so that 0 can mean no part.
            s.firstPart = static_cast<int32_t>(m_layout.signalParts.size()) + 1;
            s.partCount = static_cast<int32_t>(parts.size());
            m_layout.signalParts.insert(m_layout.signalParts.end(), parts.begin(), parts.end());
        }
        if (s.partCount <= 0)
            noteLeftOut(c, common::ReadText::NoPartsOnSheet, NumberField::Signal, n);
        return true;
    }

    void readText(std::string_view line, const LineCheck &c)
    {
        // Every piece counts, the last one too: a record cut short keeps what it has.
        const std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view{};
        // This count only serves the note. The values come from allPieces below, which also gives
        // the piece after the last separator.
        const size_t complete = terminatedFields(rest, '\xA7').size();
        if (complete < TextRecordFields)
            c.note({common::ReadText::TextRecordShort, {complete, size_t(TextRecordFields)}},
                   {common::ReadText::MissingFieldsEmpty, {}});
        Fields f(allPieces(rest, '\xA7'));
        DiagramText t;
        t.text = utf8(f.text(1));
        const double size = common::ValF(f.text(2));
        // The bounds are tested before the cast to float and also keep out infinity and NaN. A
        // refused size leaves the default of DiagramText.
        if (std::isfinite(size) && size >= -1e6 && size <= 1e6)
            t.size = static_cast<float>(size);
        else
            c.note({common::ReadText::FontSizeNotSize, {std::string(trimBlanks(f.text(2)))}},
                   {common::ReadText::ValueDropped, {}});
        // Texts and free graphics are both shifted by 5, so 105 in the file is stored as 100.
        t.x = c.fit<int16_t>(f.num(3) - 5, "text x");
        t.y = c.fit<int16_t>(f.num(4) - 5, "text y");
        t.colour = c.fit<int32_t>(f.num(5), "colour");
        t.font = utf8(f.text(6));
        // A value other than 0 sets its style bit, so -1 counts as set just like 1.
        t.style = (f.num(7) != 0 ? StyleBold : 0) | (f.num(8) != 0 ? StyleItalic : 0) |
                  (f.num(9) != 0 ? StyleStrikeOut : 0) | (f.num(10) != 0 ? StyleUnderline : 0);
        // A text has no number that could replace an earlier one, so a second read into the same
        // layout adds it again. The same holds for free graphics.
        m_layout.texts.push_back(std::move(t));
    }

    void readGraphic(std::string_view line, const LineCheck &c)
    {
        Fields f = commaFields(line);
        FreeGraphic g;
        g.kind = c.fit<int8_t>(f.num(1), "graphic kind");
        g.x = c.fit<int16_t>(f.num(2) - 5, "graphic x");
        g.y = c.fit<int16_t>(f.num(3) - 5, "graphic y");
        g.colour = c.fit<int32_t>(f.num(4), "colour");
        g.width = c.fit<int16_t>(f.num(5), "width");
        g.lineWidth = c.fit<int8_t>(f.num(6), "line width");
        g.height = c.fit<int16_t>(f.num(7), "height");
        m_layout.graphics.push_back(g);
    }

    static std::string upperTrimmed(std::string_view cp1252)
    {
        return common::upperCase(utf8(trimBlanks(cp1252)));
    }

    bool readButton(std::string_view line, const LineCheck &c)
    {
        const SubLine partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        const NumberLimit plain = numberLimit(NumberField::Button), barrier = numberLimit(NumberField::BarrierButton);
        // Push buttons and barrier buttons share the table but have separate number ranges, which
        // is why ownNumber with its single range does not fit. A number between the two ranges is
        // refused as well.
        if (!((n >= plain.lowest && n <= plain.highest) || (n >= barrier.lowest && n <= barrier.highest))) {
            c.note({common::ReadText::OutsideTwoRanges,
                    {common::ReadField("push button"), n, plain.lowest, plain.highest, barrier.lowest, barrier.highest}},
                   {common::ReadText::RecordSkipped, {1239}});
            return false;
        }
        PushButton &b = m_layout.buttons[n];
        const Binding bus = binding(c, f.num(4), f.num(2), f.num(3));
        b.address = static_cast<int16_t>(bus.address);
        b.bit = static_cast<int8_t>(bus.bit);
        b.busLine = static_cast<int8_t>(bus.line);
        b.resetTime = c.fit<int16_t>(f.num(5), "reset time");
        // The untouched bytes are kept beside the converted pattern because the loop below takes a
        // place in the text for a bit, and in UTF-8 one character may take several bytes.
        std::string_view onPatternBytes = trimBlanks(f.text(6));
        b.onPattern = upperTrimmed(f.text(6));
        b.offPattern = upperTrimmed(f.text(7));
        b.stateMask = upperTrimmed(f.text(8));
        b.group = c.fit<int16_t>(f.num(9), "group");
        b.name = utf8(trimBlanks(f.text(10)));
        if (bus.address >= 1) {
            // A bit number makes a button for one bit. With bit 0 and a pattern it works on
            // several bits of the address, and with neither it has no source.
            if (bus.bit >= 1) {
                addSource(AddrPushButton, bus.line, bus.address, bus.bit - 1, n);
            } else if (!onPatternBytes.empty()) {
                // The leftmost character stands for bit 7. In "1X0" the places 0 and 2 count,
                // which registers bits 7 and 5; anything but 0 or 1 leaves its bit out.
                for (size_t i = 0; i < 8 && i < onPatternBytes.size(); ++i)
                    if (onPatternBytes[i] == '1' || onPatternBytes[i] == '0')
                        addSource(AddrMultiButton, bus.line, bus.address, static_cast<int64_t>(7 - i), n);
                // Without a mask of its own, a button with a pattern gets one that covers all
                // eight bits.
                if (b.stateMask.empty())
                    b.stateMask = "11111111";
            }
        }

        const auto parts = checkedParts<ButtonPart>(partsLine.text, checkOf(partsLine), [&](auto at, RangeCheck &r) {
            ButtonPart p;
            p.x = r.fit<int32_t>(5 * at(0), "part x");
            p.y = r.fit<int32_t>(5 * at(1), "part y");
            p.offColour = r.fit<int32_t>(at(2), "off colour");
            p.onColour = r.fit<int32_t>(at(3), "on colour");
            // A colour of 0 is taken as not given, so black cannot be chosen as the on colour.
            if (p.onColour == 0)
                p.onColour = DefaultButtonOnColour;
            // Barrier buttons carry the label fields too; they are kept, never drawn.
            p.labelDx = r.fit<int32_t>(at(4), "label x");
            p.labelDy = r.fit<int32_t>(at(5), "label y");
            p.button = static_cast<int16_t>(n);
            return p;
        });
        if (!parts.empty()) {
            // Counted from 0, unlike the firstPart of turnouts, signals and displays.
            b.firstPart = static_cast<int32_t>(m_layout.buttonParts.size());
            b.partCount = static_cast<int32_t>(parts.size());
            m_layout.buttonParts.insert(m_layout.buttonParts.end(), parts.begin(), parts.end());
        }
        if (b.partCount <= 0)
            noteLeftOut(c, common::ReadText::NoPartsOnSheet,
                        n >= barrier.lowest ? NumberField::BarrierButton : NumberField::Button, n);
        return true;
    }

    bool readDisplay(std::string_view line, const LineCheck &c)
    {
        const SubLine partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        if (!ownNumber(c, n, NumberField::TextDisplay, 1243))
            return false;
        TextDisplay &d = m_layout.displays[n];
        d.text1 = utf8(f.text(2));
        d.text2 = utf8(f.text(3));
        d.timer = c.fit<int16_t>(f.num(4), "timer");
        const auto parts = checkedParts<DisplayPart>(partsLine.text, checkOf(partsLine), [&](auto at, RangeCheck &r) {
            DisplayPart p;
            // The narrow cast relies on ownNumber having limited n to the display table.
            p.display = static_cast<uint8_t>(n);
            // The box and its label have the same shift, 6 in x and 2 in y, so they keep their
            // places relative to each other. None of these values is a grid step.
            p.x = px16(r, at(0) - 6, "box x");
            p.y = px16(r, at(1) - 2, "box y");
            p.width = r.fit<int16_t>(at(2), "width");
            p.height = r.fit<int16_t>(at(3), "height");
            p.boxColour = r.fit<int32_t>(at(4), "box colour");
            p.textColour = r.fit<int32_t>(at(5), "text colour");
            p.textX = px16(r, at(6) - 6, "label x");
            p.textY = px16(r, at(7) - 2, "label y");
            p.labelColour = r.fit<int32_t>(at(8), "label colour");
            return p;
        });
        if (!parts.empty()) {
            // Counted from 1, while buttons, LEDs and crossings count from 0.
            d.firstPart = static_cast<int32_t>(m_layout.displayParts.size()) + 1;
            d.partCount = static_cast<int32_t>(parts.size());
            m_layout.displayParts.insert(m_layout.displayParts.end(), parts.begin(), parts.end());
        }
        if (d.partCount <= 0)
            noteLeftOut(c, common::ReadText::NoPartsOnSheet, NumberField::TextDisplay, n);
        return true;
    }

    // The whole turntable stands in one record, so no sub-line is taken. The address is field 5,
    // after the position in fields 3 and 4.
    bool readTurntable(std::string_view line, const LineCheck &c)
    {
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        if (!ownNumber(c, n, NumberField::Turntable, 1247))
            return false;
        Turntable &t = m_layout.turntables[n];
        // Bit 0 is passed because a turntable uses the whole address and not a single bit.
        Binding bus = binding(c, f.num(2), f.num(5), 0);
        if (bus.address >= 1 && !turntableAddressUsable(int(bus.line), int(bus.address))) {
            c.note({common::ReadText::OutOfRange, {common::ReadField("address"), bus.address, int64_t(1),
                                                   int64_t(TurntableLastAddress)}},
                   {common::ReadText::AddressBindingDropped, {}});
            // Clears the bus line together with the address, so that no half binding is stored or
            // registered below.
            bus = {};
        }
        t.busLine = static_cast<int8_t>(bus.line);
        t.address = static_cast<int8_t>(bus.address);
        t.x = c.fit<int32_t>(f.num(3), "x");
        t.y = c.fit<int32_t>(f.num(4), "y");
        t.extraValue = c.fit<int16_t>(f.num(6), "value");
        t.boxSize = c.fit<int16_t>(f.num(7), "size");
        t.drawParam1 = c.fit<int32_t>(f.num(8), "colour");
        t.drawParam2 = c.fit<int32_t>(f.num(9), "caption x");
        t.drawParam3 = c.fit<int32_t>(f.num(10), "caption y");
        AddTurntableButtons(m_layout, static_cast<int>(n));
        // All eight bits of the address are registered, already counted from 0, so nothing is
        // subtracted here.
        if (bus.address >= 1)
            for (int bit = 0; bit < 8; ++bit)
                addSource(AddrTurntable, bus.line, bus.address, bit, n);
        // A turntable has no parts that could be counted, so an x of 0 or less is what marks it as
        // having no place.
        if (t.x <= 0)
            noteLeftOut(c, common::ReadText::NoPlaceOnSheet, NumberField::Turntable, n);
        return true;
    }

    // The name comes before the binding here, so bus line, address and bit are fields 3 to 5.
    bool readLed(std::string_view line, const LineCheck &c)
    {
        const SubLine partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        // LED 0 exists in the table but is never used.
        if (!ownNumber(c, n, NumberField::Led, 1248))
            return false;
        Led &led = m_layout.leds[n];
        led.name = utf8(f.text(2));
        const Binding bus = binding(c, f.num(3), f.num(4), f.num(5));
        led.busLine = static_cast<int16_t>(bus.line);
        led.address = static_cast<int16_t>(bus.address);
        led.bit = static_cast<int16_t>(bus.bit);
        if (bus.address >= 1 && bus.bit >= 1)
            addSource(AddrLed, bus.line, bus.address, bus.bit - 1, n);
        const auto parts = checkedParts<LedPart>(partsLine.text, checkOf(partsLine), [&](auto at, RangeCheck &r) {
            LedPart p;
            p.x = px16(r, 5 * at(0), "part x");
            p.y = px16(r, 5 * at(1), "part y");
            // The on colour stands before the off colour, as the editor writes them.
            p.onColour = r.fit<int32_t>(at(2), "on colour");
            p.offColour = r.fit<int32_t>(at(3), "off colour");
            // The label offsets are shifted by 3 and 6 and are not grid steps, unlike the position
            // of the part.
            p.labelDx = px16(r, at(4) - 3, "label x");
            p.labelDy = px16(r, at(5) - 6, "label y");
            p.led = static_cast<int16_t>(n);
            return p;
        });
        if (!parts.empty()) {
            led.firstPart = static_cast<int32_t>(m_layout.ledParts.size());
            led.partCount = static_cast<int32_t>(parts.size());
            m_layout.ledParts.insert(m_layout.ledParts.end(), parts.begin(), parts.end());
        }
        if (led.partCount <= 0)
            noteLeftOut(c, common::ReadText::NoPartsOnSheet, NumberField::Led, n);
        return true;
    }

    // A crossing has no bus binding of its own; it is tied to as many as six blocks in fields 2 to
    // 7, where 0 means none.
    bool readCrossing(std::string_view line, const LineCheck &c)
    {
        const SubLine partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        if (!ownNumber(c, n, NumberField::LevelCrossing, 1251))
            return false;
        LevelCrossing &x = m_layout.crossings[n];
        for (size_t i = 0; i < 6; ++i)
            x.blocks[i] = c.link(f.num(2 + i), 0, BlockCount, "block");
        const auto parts = checkedParts<CrossingPart>(partsLine.text, checkOf(partsLine), [&](auto at, RangeCheck &r) {
            CrossingPart p;
            // The bar position is used as it stands, not multiplied by 5 as for LEDs and buttons.
            p.x = r.fit<int32_t>(at(0), "bar x");
            p.y = r.fit<int32_t>(at(1), "bar y");
            p.orientation = r.fit<int8_t>(at(2), "bar direction");
            p.length = r.fit<int32_t>(at(3), "arm length");
            p.spacing = r.fit<int32_t>(at(4), "arm distance");
            p.lineWidth = r.fit<int32_t>(at(5), "arm thickness");
            p.extra1 = r.fit<int32_t>(at(6), "button x");
            p.extra2 = r.fit<int32_t>(at(7), "button y");
            p.crossing = static_cast<int16_t>(n);
            return p;
        });
        if (!parts.empty()) {
            x.firstPart = static_cast<int32_t>(m_layout.crossingParts.size());
            x.partCount = static_cast<int32_t>(parts.size());
            m_layout.crossingParts.insert(m_layout.crossingParts.end(), parts.begin(), parts.end());
        }
        if (x.partCount <= 0)
            noteLeftOut(c, common::ReadText::NoPartsOnSheet, NumberField::LevelCrossing, n);
        // One linked block is enough to enable the crossing and to mark the layout as having
        // crossings. Neither flag is set back here, so a crossing without blocks keeps what the
        // layout held before.
        for (int16_t b : x.blocks) {
            if (b != 0) {
                x.enabled = 1;
                m_layout.crossingsPresent = 1;
            }
        }
        return true;
    }

    const std::vector<std::string> &m_lines;
    const std::string &m_name;
    Layout &m_layout;
    common::LogSink &m_log;
    // The line taken last. Both run() and subLine() move it, so a read method must take exactly
    // the sub-lines that belong to its record.
    size_t m_index = 0;
    size_t m_record = 0; // the line of the record being read
    int m_skipped = 0;
    int m_lastTurnoutBusLine = -1;
    bool m_endNoted = false;
    size_t m_missingNoted = 0; // the record whose missing sub-lines were noted last
    // By block number, the index from 0 of the last turnout part on that block, or -1.
    std::vector<int32_t> m_lastTurnoutPartOfBlock;
};

} // namespace

// Reads bytes that are already in memory. The layout is not emptied first, so records are laid
// over what it holds, and it stays untouched if the version line does not match.
ReadResult parseTrackDiagram(std::string_view bytes, const std::string &name, Layout &layout, common::LogSink &log)
{
    // Must stay alive until the reader is done, since the reader and its fields only refer to
    // these strings.
    const std::vector<std::string> lines = fileLines(bytes);
    ReadResult result;
    if (lines.empty() || lines[0] != LayoutVersionLine) {
        result.status = ReadStatus::NotLayoutFile;
        result.message = name + " is not a track diagram: its first line is not \"" + LayoutVersionLine + "\".";
        return result;
    }
    TrackDiagramReader reader(lines, name, layout, log);
    result.skippedLines = reader.run();
    result.lastTurnoutBusLine = reader.lastTurnoutBusLine();
    // Comes after the whole read, because the records write block, turnout and partner links
    // straight into the tables.
    layout.linksChanged();
    return result;
}

// Loads the file and passes its bytes on. A file that does not exist and one that cannot be read
// get different states, and in both cases the layout is not touched.
ReadResult readTrackDiagram(const std::string &path, Layout &layout, common::LogSink &log)
{
    const std::string name = displayName(path);
    common::ReadResult file = common::readFileBytes(path);
    ReadResult result;
    if (!file.ok) {
        result.status = file.missing ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.message = file.missing ? name + " does not exist." : file.error;
        return result;
    }
    return parseTrackDiagram(file.bytes, name, layout, log);
}

} // namespace diagram
