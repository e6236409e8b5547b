/*
 * Turns a Layout into the text of a track diagram file, as code page 1252 bytes with CRLF line
 * ends. A record starts with a four-digit code, and for many kinds the next line or lines hold the
 * element's parts, each closed by a semicolon. The write functions append to one shared string in
 * a fixed order and leave the layout unchanged. Numbered elements that are not in use are skipped,
 * and the others carry their own number, so gaps in the numbering survive.
 */
#include "diagram/LayoutFiles.h"

#include "common/Cp1252.h"

#include <cstdio>

namespace diagram {

namespace {

// Builds one line of the file in code page 1252.
class Line {
public:
    explicit Line(const char *code) : m_text(code) {}
    Line() = default;
    // The separator goes before the value, so a list has no trailing comma unless the caller adds
    // one with raw(",").
    Line &num(int64_t v, const char *before = ", ")
    {
        m_text += before;
        m_text += std::to_string(v);
        return *this;
    }
    // Only the value is converted. The separator is appended byte for byte, so "\xA7" must already
    // be a code page 1252 byte.
    Line &text(const std::string &utf8, const char *before = ",")
    {
        m_text += before;
        m_text += common::utf8ToCp1252(utf8);
        return *this;
    }
    Line &raw(const char *s)
    {
        m_text += s;
        return *this;
    }
    void endTo(std::string &out)
    {
        out += m_text;
        out += "\r\n";
    }

private:
    std::string m_text;
};

// The cell of a turnout part's pixel coordinate: the reader places cell c at 5c - 4, so
// the division rounds down, at and below cell 0 too.
int64_t partCell(int64_t pixel)
{
    // Cell 3 is pixel 11: 11 / 5 + 1 = 3. Cell 0 is pixel -4: -((4 + 4) / 5) + 1 = 0, where plain
    // division, which truncates towards zero, would give 1.
    return (pixel >= 0 ? pixel / 5 : -((-pixel + 4) / 5)) + 1;
}

// The parts of every owner in list order, gathered in one pass over the list.
template <typename Part, typename OwnerOf>
std::vector<std::vector<const Part *>> byOwner(const std::vector<Part> &list, size_t owners, OwnerOf ownerOf)
{
    // The pointers refer into the caller's list, so the result holds only while that list is alive
    // and unchanged.
    std::vector<std::vector<const Part *>> out(owners);
    for (const Part &p : list) {
        // A negative owner becomes a huge size_t here, so the one comparison below drops it along
        // with numbers that are too large.
        const auto owner = static_cast<size_t>(ownerOf(p));
        if (owner < owners)
            out[owner].push_back(&p);
    }
    return out;
}

// The pieces of one block: first index and count, clamped to the list.
template <typename T>
void forRange(const std::vector<T> &list, int32_t first, int32_t count, auto &&each)
{
    if (first < 0 || count <= 0)
        return;
    // With 10 entries, first 8 and count 5, only entries 8 and 9 are visited.
    for (size_t i = static_cast<size_t>(first); i < list.size() && i < static_cast<size_t>(first) + count; ++i)
        each(list[i]);
}

void writeBlocks(const Layout &layout, std::string &out)
{
    for (int n = 1; n <= BlockCount; ++n) {
        const Block &b = layout.blocks[n];
        // The segment count alone decides whether a block is written; cells or labels without a
        // segment do not bring it in.
        if (b.segmentCount <= 0)
            continue;
        Line("1234").num(n).num(b.busLine).num(b.address).num(b.bit).num(b.extraValue).num(b.speedStep)
            .text(b.description).num(b.locoDetection, ",").num(b.showLocoMarker, ",").raw(",").endTo(out);
        // The cell, label and segment lines follow in this order, and one without pieces is still
        // written as an empty line. Dropping it would shift the lines after it.
        Line cells;
        // Pixels become cells by plain division, without the + 1 of partCell: x = 37 gives 7.
        forRange(layout.cells, b.firstCell, b.cellCount, [&](const BlockCell &c) {
            cells.num(c.kind, " ").num(c.x / 5).num(c.y / 5).raw(";");
        });
        cells.endTo(out);
        Line labels;
        forRange(layout.labels, b.firstLabel, b.labelCount, [&](const BlockLabel &l) {
            labels.num(l.kind, " ").num(l.x / 5).num(l.y / 5).num(l.orientation).raw(";");
        });
        labels.endTo(out);
        Line segments;
        // A colon parts the two ends of a segment, so one from cell 1, 2 to cell 5, 2 reads " 1,
        // 2: 5, 2;".
        forRange(layout.segments, b.firstSegment, b.segmentCount, [&](const BlockSegment &s) {
            segments.num(s.x1 / 5, " ").num(s.y1 / 5).num(s.x2 / 5, ": ").num(s.y2 / 5).raw(";");
        });
        segments.endTo(out);
        // This record is optional and comes after the three piece lines, so it does not come
        // between them and their block.
        if (!b.shortName.empty())
            Line("1244").num(n).text(b.shortName).endTo(out);
    }
}

void writeTurnoutsAndSignals(const Layout &layout, std::string &out)
{
    // One slot more than there are turnouts, so that the turnout number is the index; slot 0 is
    // gathered but not written.
    const auto turnoutParts =
        byOwner(layout.turnoutParts, TurnoutCount + 1, [](const TurnoutPart &p) { return p.turnout; });
    for (int n = 1; n <= TurnoutCount; ++n) {
        const Turnout &t = layout.turnouts[n];
        if (t.partCount <= 0)
            continue;
        Line("1235").num(t.busLine).num(n).num(t.address).num(t.bit).num(t.feedbackAddress).num(t.block)
            .num(t.inverted).num(t.driveKind).num(t.coupledTurnout).text(t.name).raw(",").endTo(out);
        // The part count only decides whether the turnout is written. The parts themselves are
        // those in the list that name it as owner.
        Line parts;
        for (const TurnoutPart *p : turnoutParts[n])
            parts.num(p->kind, " ").num(partCell(p->x)).num(partCell(p->y)).num(p->labelX + 1).num(p->labelY - 1)
                .num(p->style).raw(";");
        parts.endTo(out);
    }
    const auto signalParts = byOwner(layout.signalParts, SignalCount + 1, [](const SignalPart &p) { return p.signal; });
    for (int n = 1; n <= SignalCount; ++n) {
        const Signal &s = layout.signals[n];
        if (s.partCount <= 0)
            continue;
        // Plain values only: the partners stand in their own fields, so an edited partner sticks.
        const int64_t field8 = s.type > 5 ? s.turnoutField : s.turnout;
        // The bit and the inverted value share one field as a sum: bit 4 with inverted 1 is
        // written as 5. The eighth field, counting the code, is the turnout up to type 5 and
        // turnoutField from type 6.
        Line("1236").num(s.busLine).num(n).num(s.address).num(s.bit + s.inverted).num(s.block).num(s.type)
            .num(field8).num(s.secondBlock).text(s.name).num(s.partnerSignal, ",").num(s.partnerSignal2, ",")
            .endTo(out);
        // Signal parts use plain division and label offsets of +2 and -2, whereas turnout parts
        // use partCell with +1 and -1.
        Line parts;
        for (const SignalPart *p : signalParts[n])
            parts.num(p->kind, " ").num(p->x / 5).num(p->y / 5).num(p->labelX + 2).num(p->labelY - 2)
                .num(p->orientation).num(p->variant).raw(";");
        parts.endTo(out);
    }
}

void writeTextsAndGraphics(const Layout &layout, std::string &out)
{
    // Fields here are parted by the section sign, byte A7 in code page 1252, so a comma inside the
    // text does not end a field. The size has two decimals, 12.5 becoming 12.50, and each style
    // bit becomes its own 0 or 1.
    for (const DiagramText &t : layout.texts) {
        char size[64];
        std::snprintf(size, sizeof size, "%.2f", static_cast<double>(t.size));
        Line("1237").text(t.text, "\xA7").raw("\xA7 ").raw(size).num(t.x + 5, "\xA7 ").num(t.y + 5, "\xA7 ")
            .num(t.colour, "\xA7 ").text(t.font, "\xA7").num((t.style & StyleBold) ? 1 : 0, "\xA7 ")
            .num((t.style & StyleItalic) ? 1 : 0, "\xA7 ").num((t.style & StyleStrikeOut) ? 1 : 0, "\xA7 ")
            .num((t.style & StyleUnderline) ? 1 : 0, "\xA7 ").raw("\xA7").endTo(out);
    }
    for (const FreeGraphic &g : layout.graphics)
        Line("1238").num(g.kind).num(g.x + 5).num(g.y + 5).num(g.colour).num(g.width).num(g.lineWidth)
            .num(g.height).raw(",").endTo(out);
}

void writeButtons(const Layout &layout, std::string &out)
{
    const auto parts = byOwner(layout.buttonParts, ButtonEntries, [](const ButtonPart &p) { return p.button; });
    // Shared by the two number ranges below; a button outside both is not written, whatever its
    // part count.
    auto write = [&](int n) {
        const PushButton &b = layout.buttons[n];
        if (b.partCount <= 0)
            return;
        Line("1239").num(n).num(b.address).num(b.bit).num(b.busLine).num(b.resetTime)
            .text(common::upperCase(b.onPattern), ", ").text(common::upperCase(b.offPattern), ", ")
            .text(common::upperCase(b.stateMask), ", ").num(b.group).text(b.name).raw(",").endTo(out);
        Line line;
        // The off colour comes before the on colour here, the reverse of the LED parts further
        // down.
        for (const ButtonPart *p : parts[n])
            line.num(p->x / 5, " ").num(p->y / 5).num(p->offColour).num(p->onColour).num(p->labelDx).num(p->labelDy)
                .raw(";");
        line.endTo(out);
    };
    for (int n = 1; n <= LastPlainButton; ++n)
        write(n);
    for (int n = FirstBarrierButton; n <= LastBarrierButton; ++n)
        write(n);
}

void writeDisplaysTurntablesLeds(const Layout &layout, std::string &out)
{
    const auto displayParts =
        byOwner(layout.displayParts, TextDisplayEntries, [](const DisplayPart &p) { return p.display; });
    for (int n = 1; n < TextDisplayEntries; ++n) {
        const TextDisplay &d = layout.displays[n];
        if (d.partCount <= 0)
            continue;
        Line("1243").num(n).text(d.text1).text(d.text2).num(d.timer, ",").raw(",").endTo(out);
        Line line;
        // The box and its text are moved by the same 6 and 2 pixels, so their relative position is
        // kept. Nothing is divided into cells.
        for (const DisplayPart *p : displayParts[n])
            line.num(p->x + 6, " ").num(p->y + 2).num(p->width).num(p->height).num(p->boxColour).num(p->textColour)
                .num(p->textX + 6).num(p->textY + 2).num(p->labelColour).raw(";");
        line.endTo(out);
    }
    // Turntables have no part list: a positive x marks one as present, and a single line holds it
    // all.
    for (int n = 1; n < TurntableEntries; ++n) {
        const Turntable &t = layout.turntables[n];
        // A turntable whose address was dropped is kept, with its address empty.
        if (t.x <= 0)
            continue;
        Line("1247").num(n).num(t.busLine).num(t.x).num(t.y).num(t.address).num(t.extraValue).num(t.boxSize)
            .num(t.drawParam1).num(t.drawParam2).num(t.drawParam3).raw(",").endTo(out);
    }
    const auto ledParts = byOwner(layout.ledParts, LedEntries, [](const LedPart &p) { return p.led; });
    for (int n = 1; n < LedEntries; ++n) {
        const Led &l = layout.leds[n];
        if (l.partCount <= 0)
            continue;
        Line("1248").num(n).text(l.name).num(l.busLine, ",").num(l.address, ",").num(l.bit, ",").raw(",").endTo(out);
        Line line;
        // The label offsets are shifted by 3 and 6 on writing, unlike those of the buttons, which
        // go out as stored.
        for (const LedPart *p : ledParts[n])
            line.num(p->x / 5, " ").num(p->y / 5).num(p->onColour).num(p->offColour).num(p->labelDx + 3)
                .num(p->labelDy + 6).raw(";");
        line.endTo(out);
    }
}

void writeDrmMarksAndCrossings(const Layout &layout, std::string &out)
{
    // Both indexes count from 0, and the address is written before the line although the array is
    // indexed the other way round.
    for (int line = 0; line < BusLines; ++line)
        for (int address = 0; address < DrmAddresses; ++address)
            if (layout.drmFlags[line][address][0])
                Line("1250").num(address).num(line).raw(",").endTo(out);
    const auto bars =
        byOwner(layout.crossingParts, LevelCrossingEntries, [](const CrossingPart &p) { return p.crossing; });
    for (int n = 1; n < LevelCrossingEntries; ++n) {
        const LevelCrossing &c = layout.crossings[n];
        if (c.partCount <= 0)
            continue;
        // Every block entry is written, zeros included, so each keeps its place in the record.
        Line record("1251");
        record.num(n);
        for (int16_t b : c.blocks)
            record.num(b);
        record.raw(", ").endTo(out);
        Line line;
        for (const CrossingPart *p : bars[n])
            line.num(p->x, " ").num(p->y).num(p->orientation).num(p->length).num(p->spacing).num(p->lineWidth)
                .num(p->extra1).num(p->extra2).raw("; ");
        line.endTo(out);
    }
}

} // namespace

// The result is bytes, not UTF-8, and already has its CRLF ends. It should be saved in binary
// mode, since text mode on Windows would turn each LF into another CRLF.
std::string encodeTrackDiagram(const Layout &layout)
{
    std::string out = std::string(LayoutVersionLine) + "\r\n";
    writeBlocks(layout, out);
    writeTurnoutsAndSignals(layout, out);
    writeTextsAndGraphics(layout, out);
    writeButtons(layout, out);
    writeDisplaysTurntablesLeds(layout, out);
    writeDrmMarksAndCrossings(layout, out);
    return out;
}

} // namespace diagram
