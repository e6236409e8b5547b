#include "FieldText.h"
#include "diagram/LayoutFiles.h"

#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "common/Val.h"

#include <cmath>

namespace diagram {

using namespace detail;

namespace {

constexpr int64_t Int16Min = -32768;
constexpr int64_t Int16Max = 32767;

std::string utf8(std::string_view cp1252)
{
    return common::cp1252ToUtf8(cp1252);
}

// The numbered fields of one record (1-based); a missing field reads as empty.
class Fields {
public:
    explicit Fields(std::vector<std::string_view> f) : m_fields(std::move(f)) {}
    std::string_view text(size_t i) const { return i >= 1 && i <= m_fields.size() ? m_fields[i - 1] : std::string_view{}; }
    int64_t num(size_t i) const { return value(text(i)); }
    size_t size() const { return m_fields.size(); }

private:
    std::vector<std::string_view> m_fields;
};

// Reads one track-diagram file into a layout. Every record is checked completely before
// anything of it is stored, so a skipped record leaves no trace in the tables.
class TrackDiagramReader {
public:
    TrackDiagramReader(const std::vector<std::string> &lines, const std::string &name, Layout &layout,
                       common::LogSink &log)
        : m_lines(lines), m_name(name), m_layout(layout), m_log(log)
    {
        m_lastTurnoutPartOfBlock.assign(BlockCount + 1, -1);
        // Parts already in the list (a second read without clearing) keep their chains.
        for (size_t i = 0; i < m_layout.turnoutParts.size(); ++i) {
            int b = m_layout.turnoutParts[i].block;
            if (b >= 0 && b <= BlockCount)
                m_lastTurnoutPartOfBlock[b] = static_cast<int32_t>(i);
        }
    }

    int run()
    {
        for (m_index = 1; m_index < m_lines.size(); ++m_index) {
            std::string_view line = m_lines[m_index];
            const size_t recordLine = m_index;
            const int64_t code = value(line.substr(0, 4));
            RangeCheck check;
            switch (code) {
            case 1234: readBlock(line, check); break;
            case 1235: readTurnout(line, check); break;
            case 1236: readSignal(line, check); break;
            case 1237: readText(line, check); break;
            case 1238: readGraphic(line, check); break;
            case 1239: readButton(line, check); break;
            case 1243: readDisplay(line, check); break;
            case 1244: readShortName(line, check); break;
            case 1247: readTurntable(line, check); break;
            case 1248: readLed(line, check); break;
            case 1251: readCrossing(line, check); break;
            default: break; // 1250 and unknown codes carry nothing for the model
            }
            if (!check.ok()) {
                ++m_skipped;
                m_log.log(m_name + " line " + std::to_string(recordLine + 1) + ": " + check.problem() +
                          "; record " + std::to_string(code) + " skipped");
            }
        }
        m_layout.diagramLoaded = 1;
        return m_skipped;
    }

private:
    // The next line as a sub-line of the current record (empty at the end of the file).
    std::string_view subLine()
    {
        if (m_index + 1 < m_lines.size())
            return m_lines[++m_index];
        ++m_index;
        return {};
    }

    static Fields commaFields(std::string_view line)
    {
        return Fields(terminatedFields(line.size() > 5 ? line.substr(5) : std::string_view{}, ','));
    }

    static int16_t px16(RangeCheck &c, int64_t v, const char *what) { return static_cast<int16_t>(c.in(v, Int16Min, Int16Max, what)); }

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

    void readBlock(std::string_view line, RangeCheck &c)
    {
        std::string_view cellLine = subLine(), labelLine = subLine(), segmentLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = c.in(f.num(1), 1, BlockCount, "block");
        Block b;
        b.busLine = static_cast<int8_t>(c.in(f.num(2), 0, BusLines - 1, "bus line"));
        b.address = static_cast<int8_t>(c.in(f.num(3), 0, SxAddresses - 1, "address"));
        b.bit = static_cast<int8_t>(c.in(f.num(4), 0, 8, "bit"));
        b.extraValue = c.fit<int16_t>(f.num(5), "value");
        b.speedStep = c.fit<int16_t>(f.num(6), "speed");
        b.description = utf8(f.text(7));
        b.locoDetection = c.fit<int8_t>(f.num(8), "option flag");
        b.showLocoMarker = c.fit<int8_t>(f.num(9), "marker flag");

        std::vector<BlockCell> cells;
        for (const auto &e : partEntries(cellLine)) {
            BlockCell cell;
            cell.kind = c.fit<int8_t>(e[0], "cell kind");
            cell.x = px16(c, 5 * (e.size() > 1 ? e[1] : 0), "cell x");
            cell.y = px16(c, 5 * (e.size() > 2 ? e[2] : 0), "cell y");
            cell.block = static_cast<int16_t>(n);
            cells.push_back(cell);
        }
        std::vector<BlockLabel> labels;
        for (const auto &e : partEntries(labelLine)) {
            const int64_t x = e.size() > 1 ? e[1] : 0, y = e.size() > 2 ? e[2] : 0;
            if (x < 1 || y < 1)
                continue; // arrows at cell 0 are not drawn
            BlockLabel label;
            label.kind = c.fit<int8_t>(e[0], "arrow kind");
            label.x = px16(c, 5 * x, "arrow x");
            label.y = px16(c, 5 * y, "arrow y");
            label.orientation = c.fit<int8_t>(e.size() > 3 ? e[3] : 0, "arrow orientation");
            label.block = static_cast<int16_t>(n);
            labels.push_back(label);
        }
        std::vector<BlockSegment> segments;
        for (const auto &e : partEntries(segmentLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            BlockSegment s;
            s.x1 = px16(c, 5 * at(0), "segment x");
            s.y1 = px16(c, 5 * at(1), "segment y");
            s.x2 = px16(c, 5 * at(2), "segment x");
            s.y2 = px16(c, 5 * at(3), "segment y");
            segments.push_back(s);
        }
        if (!c.ok())
            return;

        Block &target = m_layout.blocks[n];
        // Fields the reader does not own (links, run-time state) stay as they are.
        target.busLine = b.busLine;
        target.address = b.address;
        target.bit = b.bit;
        target.extraValue = b.extraValue;
        target.speedStep = b.speedStep;
        target.description = std::move(b.description);
        target.locoDetection = b.locoDetection;
        target.showLocoMarker = b.showLocoMarker;
        if (b.address >= 1 && b.bit >= 1)
            addSource(AddrBlock, b.busLine, b.address, b.bit - 1, n);
        if (!cells.empty()) {
            target.firstCell = static_cast<int32_t>(m_layout.cells.size());
            target.cellCount = static_cast<int32_t>(cells.size());
            m_layout.cells.insert(m_layout.cells.end(), cells.begin(), cells.end());
        }
        if (!labels.empty()) {
            target.firstLabel = static_cast<int32_t>(m_layout.labels.size());
            target.labelCount = static_cast<int32_t>(labels.size());
            m_layout.labels.insert(m_layout.labels.end(), labels.begin(), labels.end());
        }
        if (!segments.empty()) {
            target.firstSegment = static_cast<int32_t>(m_layout.segments.size());
            target.segmentCount = static_cast<int32_t>(segments.size());
            m_layout.segments.insert(m_layout.segments.end(), segments.begin(), segments.end());
        }
    }

    void readShortName(std::string_view line, RangeCheck &c)
    {
        std::string_view rest = line.size() > 5 ? line.substr(5) : std::string_view{};
        const size_t comma = rest.find(',');
        const int64_t n = c.in(value(rest.substr(0, comma)), 1, BlockCount, "block");
        if (!c.ok())
            return;
        std::string_view name = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1, 3);
        m_layout.blocks[n].shortName = utf8(name);
    }

    void readTurnout(std::string_view line, RangeCheck &c)
    {
        std::string_view partsLine = subLine();
        Fields f = commaFields(line);
        Turnout t;
        t.busLine = static_cast<int8_t>(c.in(f.num(1), 0, BusLines - 1, "bus line"));
        const int64_t n = c.in(f.num(2), 1, TurnoutCount, "turnout");
        t.address = static_cast<int16_t>(c.in(f.num(3), 0, SxAddresses - 1, "address"));
        t.bit = static_cast<int8_t>(c.in(f.num(4), 0, 8, "bit"));
        t.feedbackAddress = static_cast<int16_t>(c.in(f.num(5), 0, SxAddresses - 1, "feedback address"));
        t.block = static_cast<int16_t>(c.in(f.num(6), 0, BlockCount, "block"));
        t.inverted = c.fit<int8_t>(f.num(7), "inverted flag");
        t.driveKind = c.fit<int8_t>(f.num(8), "drive kind");
        t.coupledTurnout = static_cast<int16_t>(c.in(f.num(9), 0, TurnoutCount, "coupled turnout"));
        t.name = utf8(f.text(10));

        std::vector<TurnoutPart> parts;
        for (const auto &e : partEntries(partsLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            TurnoutPart p;
            p.kind = c.fit<int8_t>(at(0), "part kind");
            p.x = px16(c, 5 * at(1) - 4, "part x");
            p.y = px16(c, 5 * at(2) - 4, "part y");
            p.labelX = px16(c, at(3) - 1, "label x");
            p.labelY = px16(c, at(4) + 1, "label y");
            p.style = c.fit<int8_t>(at(5), "label direction");
            p.turnout = static_cast<int16_t>(n);
            p.block = t.block;
            parts.push_back(p);
        }
        if (!c.ok())
            return;

        Turnout &target = m_layout.turnouts[n];
        target.busLine = t.busLine;
        target.address = t.address;
        target.bit = t.bit;
        target.feedbackAddress = t.feedbackAddress;
        target.block = t.block;
        target.inverted = t.inverted;
        target.driveKind = t.driveKind;
        target.coupledTurnout = t.coupledTurnout;
        target.name = std::move(t.name);
        if (t.address >= 1 && t.bit >= 1) {
            addSource(AddrTurnout, t.busLine, t.address, t.bit - 1, n);
            if (t.feedbackAddress != 0)
                addSource(AddrTurnoutFeedback, t.busLine, t.feedbackAddress, t.bit - 1, n);
        }
        if (parts.empty())
            return;
        target.firstPart = static_cast<int32_t>(m_layout.turnoutParts.size()) + 1;
        target.partCount = static_cast<int32_t>(parts.size());
        for (TurnoutPart &p : parts) {
            const auto index = static_cast<int32_t>(m_layout.turnoutParts.size());
            Block &block = m_layout.blocks[p.block];
            if (p.block >= 1 && block.firstTurnoutPart == 0)
                block.firstTurnoutPart = index + 1;
            int32_t &last = m_lastTurnoutPartOfBlock[p.block];
            if (last >= 0)
                m_layout.turnoutParts[last].nextOnBlock = index;
            last = index;
            m_layout.turnoutParts.push_back(p);
        }
    }

    void readSignal(std::string_view line, RangeCheck &c)
    {
        std::string_view partsLine = subLine();
        Fields f(allPieces(line, ','));
        Signal s;
        s.busLine = static_cast<int8_t>(c.in(f.num(2), 0, BusLines - 1, "bus line"));
        const int64_t n = c.in(f.num(3), 1, SignalCount, "signal");
        s.address = static_cast<int8_t>(c.in(f.num(4), 0, SxAddresses - 1, "address"));
        const int64_t bitField = c.in(f.num(5), 0, 255, "bit field");
        s.inverted = static_cast<uint8_t>(bitField & 0x80);
        s.bit = static_cast<int8_t>(c.in(bitField & 0x7F, 0, 8, "bit"));
        s.block = static_cast<int16_t>(c.in(f.num(6), 0, BlockCount, "block"));
        s.type = static_cast<int8_t>(c.in(f.num(7), 0, 7, "signal type"));
        const int64_t value8 = c.fit<int16_t>(f.num(8), "turnout field");
        const int64_t value9 = c.fit<int16_t>(f.num(9), "second block field");
        s.name = utf8(f.text(10));
        s.partnerSignal = static_cast<int16_t>(c.in(f.num(11), 0, SignalCount, "partner signal"));
        s.partnerSignal2 = static_cast<int16_t>(c.in(f.num(12), 0, SignalCount, "second partner signal"));
        int64_t codedPartner = 0, codedPartner2 = 0;
        if (s.type <= 5) {
            s.turnout = static_cast<int16_t>(c.in(value8, 0, TurnoutCount, "turnout"));
            s.secondBlock = static_cast<int16_t>(c.in(value9, 0, BlockCount, "second block"));
        } else {
            s.codedPartner2 = static_cast<int16_t>(value8);
            s.secondBlock = static_cast<int16_t>(value9);
            if (value8 > 1024)
                codedPartner2 = c.in(value8 / 1024, 1, SignalCount, "coded partner signal");
            if (value9 > 1024)
                codedPartner = c.in(value9 / 1024, 1, SignalCount, "coded partner signal");
        }
        if (s.address >= 1 && SignalUsesTwoBits(s.type))
            c.in(s.bit, 0, 7, "bit of a two-bit signal");

        std::vector<SignalPart> parts;
        for (const auto &e : partEntries(partsLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            SignalPart p;
            p.kind = c.fit<int8_t>(at(0), "symbol");
            p.x = px16(c, 5 * at(1), "part x");
            p.y = px16(c, 5 * at(2), "part y");
            p.labelX = px16(c, at(3) - 2, "label x");
            p.labelY = px16(c, at(4) + 2, "label y");
            p.orientation = c.fit<int8_t>(at(5), "label direction");
            p.variant = c.fit<int8_t>(at(6), "symbol variant");
            p.signal = static_cast<int16_t>(n);
            parts.push_back(p);
        }
        if (!c.ok())
            return;

        if (codedPartner2 != 0) {
            s.partnerSignal2 = static_cast<int16_t>(codedPartner2);
            m_layout.signals[codedPartner2].partnerSignal2 = static_cast<int16_t>(n);
        }
        if (codedPartner != 0) {
            s.partnerSignal = static_cast<int16_t>(codedPartner);
            m_layout.signals[codedPartner].partnerSignal = static_cast<int16_t>(n);
        }
        Signal &target = m_layout.signals[n];
        target.busLine = s.busLine;
        target.address = s.address;
        target.bit = s.bit;
        target.type = s.type;
        target.block = s.block;
        target.secondBlock = s.secondBlock;
        target.turnout = s.turnout;
        target.codedPartner2 = s.codedPartner2;
        target.inverted = s.inverted;
        target.partnerSignal = s.partnerSignal;
        target.partnerSignal2 = s.partnerSignal2;
        target.name = std::move(s.name);
        if (s.address >= 1 && s.bit >= 1)
            addSource(AddrSignal, s.busLine, s.address, s.bit - 1, n);
        if (s.address >= 1 && SignalUsesTwoBits(s.type))
            addSource(AddrSignal, s.busLine, s.address, s.bit, n);
        if (s.block >= 1)
            m_layout.blocks[s.block].signal = static_cast<int16_t>(n);
        if (s.type <= 5 && s.secondBlock >= 1)
            m_layout.blocks[s.secondBlock].signal = static_cast<int16_t>(n);
        if (s.type > 5 && s.secondBlock >= 1 && s.secondBlock <= BlockCount)
            m_layout.blocks[s.secondBlock].signal = static_cast<int16_t>(n);
        if (s.turnout >= 1)
            m_layout.turnouts[s.turnout].signal = static_cast<int16_t>(n);
        if (!parts.empty()) {
            target.firstPart = static_cast<int32_t>(m_layout.signalParts.size()) + 1;
            target.partCount = static_cast<int32_t>(parts.size());
            m_layout.signalParts.insert(m_layout.signalParts.end(), parts.begin(), parts.end());
        }
    }

    void readText(std::string_view line, RangeCheck &c)
    {
        Fields f(terminatedFields(line.size() > 5 ? line.substr(5) : std::string_view{}, '\xA7'));
        DiagramText t;
        t.text = utf8(f.text(1));
        const double size = common::ValF(f.text(2));
        if (!std::isfinite(size) || size < -1e6 || size > 1e6)
            c.fail("font size " + std::string(f.text(2)) + " not a size");
        t.size = static_cast<float>(c.ok() ? size : 0.0);
        t.x = px16(c, f.num(3) - 5, "text x");
        t.y = px16(c, f.num(4) - 5, "text y");
        t.colour = c.fit<int32_t>(f.num(5), "colour");
        t.font = utf8(f.text(6));
        t.style = (f.num(7) != 0 ? StyleBold : 0) | (f.num(8) != 0 ? StyleItalic : 0) |
                  (f.num(9) != 0 ? StyleStrikeOut : 0) | (f.num(10) != 0 ? StyleUnderline : 0);
        if (c.ok())
            m_layout.texts.push_back(std::move(t));
    }

    void readGraphic(std::string_view line, RangeCheck &c)
    {
        Fields f = commaFields(line);
        FreeGraphic g;
        g.kind = c.fit<int8_t>(f.num(1), "graphic kind");
        g.x = px16(c, f.num(2) - 5, "graphic x");
        g.y = px16(c, f.num(3) - 5, "graphic y");
        g.colour = c.fit<int32_t>(f.num(4), "colour");
        g.width = c.fit<int16_t>(f.num(5), "width");
        g.lineWidth = c.fit<int8_t>(f.num(6), "line width");
        g.height = c.fit<int16_t>(f.num(7), "height");
        if (c.ok())
            m_layout.graphics.push_back(g);
    }

    static std::string upperTrimmed(std::string_view cp1252)
    {
        return common::upperCase(utf8(trimBlanks(cp1252)));
    }

    void readButton(std::string_view line, RangeCheck &c)
    {
        std::string_view partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = f.num(1);
        if (!((n >= 1 && n <= LastPlainButton) || (n >= FirstBarrierButton && n <= LastBarrierButton)))
            c.fail("push button " + std::to_string(n) + " outside 1..511 and 533..566");
        PushButton b;
        b.address = static_cast<int16_t>(c.in(f.num(2), 0, SxAddresses - 1, "address"));
        b.bit = static_cast<int8_t>(c.in(f.num(3), 0, 8, "bit"));
        b.busLine = static_cast<int8_t>(c.in(f.num(4), 0, BusLines - 1, "bus line"));
        b.resetTime = c.fit<int16_t>(f.num(5), "reset time");
        std::string_view onPatternBytes = trimBlanks(f.text(6));
        b.onPattern = upperTrimmed(f.text(6));
        b.offPattern = upperTrimmed(f.text(7));
        b.stateMask = upperTrimmed(f.text(8));
        b.group = c.fit<int16_t>(f.num(9), "group");
        b.name = utf8(trimBlanks(f.text(10)));

        std::vector<ButtonPart> parts;
        for (const auto &e : partEntries(partsLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            ButtonPart p;
            p.x = c.fit<int32_t>(5 * at(0), "part x");
            p.y = c.fit<int32_t>(5 * at(1), "part y");
            p.offColour = c.fit<int32_t>(at(2), "off colour");
            p.onColour = c.fit<int32_t>(at(3), "on colour");
            if (p.onColour == 0)
                p.onColour = DefaultButtonOnColour;
            // Barrier buttons carry the label fields too; they are kept, never drawn.
            p.labelDx = c.fit<int32_t>(at(4), "label x");
            p.labelDy = c.fit<int32_t>(at(5), "label y");
            p.button = static_cast<int16_t>(n);
            parts.push_back(p);
        }
        if (!c.ok())
            return;

        if (b.address >= 1) {
            if (b.bit >= 1) {
                addSource(AddrPushButton, b.busLine, b.address, b.bit - 1, n);
            } else if (!onPatternBytes.empty()) {
                for (size_t i = 0; i < 8 && i < onPatternBytes.size(); ++i)
                    if (onPatternBytes[i] == '1' || onPatternBytes[i] == '0')
                        addSource(AddrMultiButton, b.busLine, b.address, static_cast<int64_t>(7 - i), n);
                if (b.stateMask.empty())
                    b.stateMask = "11111111";
            }
        }
        PushButton &target = m_layout.buttons[n];
        target.busLine = b.busLine;
        target.address = b.address;
        target.bit = b.bit;
        target.resetTime = b.resetTime;
        target.onPattern = std::move(b.onPattern);
        target.offPattern = std::move(b.offPattern);
        target.stateMask = std::move(b.stateMask);
        target.group = b.group;
        target.name = std::move(b.name);
        if (!parts.empty()) {
            target.firstPart = static_cast<int32_t>(m_layout.buttonParts.size());
            target.partCount = static_cast<int32_t>(parts.size());
            m_layout.buttonParts.insert(m_layout.buttonParts.end(), parts.begin(), parts.end());
        }
    }

    void readDisplay(std::string_view line, RangeCheck &c)
    {
        std::string_view partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = c.in(f.num(1), 1, TextDisplayEntries - 1, "text display");
        const int16_t timer = c.fit<int16_t>(f.num(4), "timer");
        std::vector<DisplayPart> parts;
        for (const auto &e : partEntries(partsLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            DisplayPart p;
            p.display = static_cast<uint8_t>(n);
            p.x = px16(c, at(0) - 6, "box x");
            p.y = px16(c, at(1) - 2, "box y");
            p.width = c.fit<int16_t>(at(2), "width");
            p.height = c.fit<int16_t>(at(3), "height");
            p.boxColour = c.fit<int32_t>(at(4), "box colour");
            p.textColour = c.fit<int32_t>(at(5), "text colour");
            p.textX = px16(c, at(6) - 6, "label x");
            p.textY = px16(c, at(7) - 2, "label y");
            p.labelColour = c.fit<int32_t>(at(8), "label colour");
            parts.push_back(p);
        }
        if (!c.ok())
            return;
        TextDisplay &target = m_layout.displays[n];
        target.text1 = utf8(f.text(2));
        target.text2 = utf8(f.text(3));
        target.timer = timer;
        if (!parts.empty()) {
            target.firstPart = static_cast<int32_t>(m_layout.displayParts.size()) + 1;
            target.partCount = static_cast<int32_t>(parts.size());
            m_layout.displayParts.insert(m_layout.displayParts.end(), parts.begin(), parts.end());
        }
    }

    void readTurntable(std::string_view line, RangeCheck &c)
    {
        Fields f = commaFields(line);
        const int64_t n = c.in(f.num(1), 1, TurntableEntries - 1, "turntable");
        Turntable t;
        t.busLine = static_cast<int8_t>(c.in(f.num(2), 0, BusLines - 1, "bus line"));
        t.x = c.fit<int32_t>(f.num(3), "x");
        t.y = c.fit<int32_t>(f.num(4), "y");
        t.address = static_cast<int8_t>(c.in(f.num(5), 0, SxAddresses - 1, "address"));
        t.extraValue = c.fit<int16_t>(f.num(6), "value");
        t.boxSize = c.fit<int16_t>(f.num(7), "size");
        t.drawParam1 = c.fit<int32_t>(f.num(8), "colour");
        t.drawParam2 = c.fit<int32_t>(f.num(9), "caption x");
        t.drawParam3 = c.fit<int32_t>(f.num(10), "caption y");
        if (!c.ok())
            return;
        Turntable &target = m_layout.turntables[n];
        target.busLine = t.busLine;
        target.x = t.x;
        target.y = t.y;
        target.address = t.address;
        target.extraValue = t.extraValue;
        target.boxSize = t.boxSize;
        target.drawParam1 = t.drawParam1;
        target.drawParam2 = t.drawParam2;
        target.drawParam3 = t.drawParam3;
        AddTurntableButtons(m_layout, static_cast<int>(n));
        if (t.address >= 1)
            for (int bit = 0; bit < 8; ++bit)
                addSource(AddrTurntable, t.busLine, t.address, bit, n);
    }

    void readLed(std::string_view line, RangeCheck &c)
    {
        std::string_view partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = c.in(f.num(1), 0, LedEntries - 1, "LED");
        Led led;
        led.name = utf8(f.text(2));
        led.busLine = static_cast<int16_t>(c.in(f.num(3), 0, BusLines - 1, "bus line"));
        led.address = static_cast<int16_t>(c.in(f.num(4), 0, SxAddresses - 1, "address"));
        led.bit = static_cast<int16_t>(c.in(f.num(5), 0, 8, "bit"));
        std::vector<LedPart> parts;
        for (const auto &e : partEntries(partsLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            LedPart p;
            p.x = px16(c, 5 * at(0), "part x");
            p.y = px16(c, 5 * at(1), "part y");
            // The on colour stands before the off colour, as the editor writes them.
            p.onColour = c.fit<int32_t>(at(2), "on colour");
            p.offColour = c.fit<int32_t>(at(3), "off colour");
            p.labelDx = px16(c, at(4) - 3, "label x");
            p.labelDy = px16(c, at(5) - 6, "label y");
            p.led = static_cast<int16_t>(n);
            parts.push_back(p);
        }
        if (!c.ok())
            return;
        Led &target = m_layout.leds[n];
        target.name = std::move(led.name);
        target.busLine = led.busLine;
        target.address = led.address;
        target.bit = led.bit;
        if (led.address >= 1 && led.bit >= 1)
            addSource(AddrLed, led.busLine, led.address, led.bit - 1, n);
        if (!parts.empty()) {
            target.firstPart = static_cast<int32_t>(m_layout.ledParts.size());
            target.partCount = static_cast<int32_t>(parts.size());
            m_layout.ledParts.insert(m_layout.ledParts.end(), parts.begin(), parts.end());
        }
    }

    void readCrossing(std::string_view line, RangeCheck &c)
    {
        std::string_view partsLine = subLine();
        Fields f = commaFields(line);
        const int64_t n = c.in(f.num(1), 1, LevelCrossingEntries - 1, "level crossing");
        std::array<int16_t, 6> blocks{};
        for (size_t i = 0; i < 6; ++i)
            blocks[i] = static_cast<int16_t>(c.in(f.num(2 + i), 0, BlockCount, "block"));
        std::vector<CrossingPart> parts;
        for (const auto &e : partEntries(partsLine)) {
            auto at = [&](size_t i) { return i < e.size() ? e[i] : 0; };
            CrossingPart p;
            p.x = c.fit<int32_t>(at(0), "bar x");
            p.y = c.fit<int32_t>(at(1), "bar y");
            p.orientation = c.fit<int8_t>(at(2), "bar direction");
            p.length = c.fit<int32_t>(at(3), "arm length");
            p.spacing = c.fit<int32_t>(at(4), "arm distance");
            p.lineWidth = c.fit<int32_t>(at(5), "arm thickness");
            p.extra1 = c.fit<int32_t>(at(6), "button x");
            p.extra2 = c.fit<int32_t>(at(7), "button y");
            p.crossing = static_cast<int16_t>(n);
            parts.push_back(p);
        }
        if (!c.ok())
            return;
        LevelCrossing &target = m_layout.crossings[n];
        target.blocks = blocks;
        if (!parts.empty()) {
            target.firstPart = static_cast<int32_t>(m_layout.crossingParts.size());
            target.partCount = static_cast<int32_t>(parts.size());
            m_layout.crossingParts.insert(m_layout.crossingParts.end(), parts.begin(), parts.end());
        }
        for (int16_t b : blocks) {
            if (b != 0) {
                target.enabled = 1;
                m_layout.crossingsPresent = 1;
            }
        }
    }

    const std::vector<std::string> &m_lines;
    const std::string &m_name;
    Layout &m_layout;
    common::LogSink &m_log;
    size_t m_index = 0;
    int m_skipped = 0;
    std::vector<int32_t> m_lastTurnoutPartOfBlock;
};

} // namespace

ReadResult parseTrackDiagram(std::string_view bytes, const std::string &name, Layout &layout, common::LogSink &log)
{
    const std::vector<std::string> lines = fileLines(bytes);
    ReadResult result;
    if (lines.empty() || lines[0] != LayoutVersionLine) {
        result.status = ReadStatus::NotLayoutFile;
        result.message = name + " is not a track diagram: its first line is not \"" + LayoutVersionLine + "\".";
        return result;
    }
    result.skippedLines = TrackDiagramReader(lines, name, layout, log).run();
    return result;
}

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
