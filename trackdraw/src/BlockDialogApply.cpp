/*
 * Carries out OK of the section dialog: it creates a section from freshly drawn segments, adds
 * such segments to an existing section, or edits and possibly renumbers one. The typed values are
 * checked first, then come the questions and the change of the address index, and only after these
 * is the layout written, so a refusal leaves the layout's records as they were. Each section owns
 * one contiguous run in the shared segment list, and the helper that inserts segments shifts the
 * other runs to keep that true.
 */
#include "trackdraw/BlockDialogApply.h"
#include "common/Cp1252.h"
#include "diagram/DiagramLimits.h"

#include <algorithm>

namespace trackdraw {

namespace {

using diagram::Block;
using diagram::BlockSegment;

std::vector<BlockSegment> toSegments(const std::vector<PendingSegment> &pending)
{
    std::vector<BlockSegment> out;
    for (const PendingSegment &p : pending)
        out.push_back({int16_t(p.x1), int16_t(p.y1), int16_t(p.x2), int16_t(p.y2)});
    return out;
}

// Puts segments at the end of section m's run; every run behind it moves up.
void insertIntoRun(diagram::Layout &layout, int m, const std::vector<BlockSegment> &added)
{
    Block &b = layout.blocks[size_t(m)];
    // The insertion point is just behind the section's own run, or the list's end for a section
    // without segments. With first segment 4 and count 3 it is 7, so two added segments move a run
    // starting at 7 to 9.
    const int32_t at = b.segmentCount > 0 ? b.firstSegment + b.segmentCount : int32_t(layout.segments.size());
    const auto count = int32_t(added.size());
    for (size_t k = 1; k < layout.blocks.size(); ++k) {
        Block &other = layout.blocks[k];
        // Sections without segments are left out, as their start value refers to nothing.
        if (int(k) != m && other.segmentCount > 0 && other.firstSegment >= at)
            other.firstSegment += count;
    }
    layout.segments.insert(layout.segments.begin() + std::min<size_t>(size_t(at), layout.segments.size()),
                           added.begin(), added.end());
    // An empty section's start may be stale, so it is set here; a section with segments keeps its
    // start and only its count grows.
    if (b.segmentCount <= 0)
        b.firstSegment = at;
    b.segmentCount += count;
}

// An auxiliary number: the digits at the start of the text, with their sign (blanks
// skipped, empty 0), kept in 16 bits as typed.
int16_t leadingValue(const std::string &text)
{
    long value = 0;
    // For an empty or blank text this is npos, which fails each size test below, so the value
    // stays 0.
    size_t i = text.find_first_not_of(' ');
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    // Stops at the first character that is no digit, so "-12a" gives -12. The bound on value ends
    // the loop after at most eight significant digits, before a long could overflow.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 10000000; ++i)
        value = value * 10 + (text[i] - '0');
    return int16_t(negative ? -value : value);
}

// Writes only the fields the dialog shows; the section's segment, cell and label runs stay
// untouched, which lets an edit use it on a section that is already drawn.
void takeDialogFields(Block &b, const BlockDialogValues &v, const Binding &bus)
{
    b.shortName = common::cutToCharacters(v.shortName, diagram::maxCharacters(diagram::TextField::BlockShortName));
    b.busLine = int8_t(bus.line);
    b.address = int8_t(bus.address);
    b.bit = int8_t(bus.bit);
    b.extraValue = leadingValue(v.firstNumber);
    b.speedStep = leadingValue(v.secondNumber);
    b.description = v.description;
    b.locoDetection = v.firstOption ? 1 : 0;
    b.showLocoMarker = v.secondOption ? 1 : 0;
}

BlockDialogField fieldOf(BindingField f)
{
    switch (f) {
    case BindingField::Number: return BlockDialogField::Number;
    case BindingField::Line: return BlockDialogField::Line;
    case BindingField::Address: return BlockDialogField::Address;
    case BindingField::Bit: return BlockDialogField::Bit;
    case BindingField::None: break;
    }
    return BlockDialogField::None;
}

} // namespace

// Each '#' takes the next value and each '@' becomes a line break, so "Use #?@" with the value 12
// gives "Use 12?" and a new line. A '#' beyond the last value vanishes, and inserted values are
// not searched for marks themselves.
std::string fillTemplate(const std::string &pattern, const std::vector<std::string> &values)
{
    std::string out;
    size_t next = 0;
    for (char c : pattern) {
        if (c == '@')
            out += '\n';
        else if (c == '#')
            out += next < values.size() ? values[next++] : std::string();
        else
            out += c;
    }
    return out;
}

// The first value of the outcome tells the cases apart: 0 for a refusal or a question answered
// with no, the section number for a new section, and -1 for added segments or an edit. The pending
// segments are cleared only when they were taken over, so after a refusal they are still there for
// another try.
BlockDialogOutcome applyBlockDialog(BlockDialogContext &context, int n, const BlockDialogValues &values,
                                    std::vector<PendingSegment> &pending)
{
    diagram::Layout &layout = context.layout;
    auto say = [&](int line) { return context.text ? context.text(line) : std::string(); };
    const std::string title = say(kTextBlockDialogTitle);
    auto refuse = [&](int message, BlockDialogField focus, const std::string &shown) {
        if (context.prompts.error)
            context.prompts.error(title, shown);
        return BlockDialogOutcome{0, message, focus};
    };

    // Entry 0 of the table is no section, so the highest number is one less than its size.
    const int lastNumber = int(layout.blocks.size()) - 1;
    const CheckedBinding checked = checkTypedBinding(values.typed, lastNumber);
    if (!checked.ok())
        return refuse(checked.text, fieldOf(checked.field), say(checked.text));
    if (values.shortName.find(',') != std::string::npos)
        return refuse(kTextCommaRefused, BlockDialogField::ShortName, say(kTextCommaRefused));
    if (values.description.find(',') != std::string::npos)
        return refuse(kTextCommaRefused, BlockDialogField::Description, say(kTextCommaRefused));

    const int m = checked.number;
    const Binding bus = checked.binding;
    Block &target = layout.blocks[size_t(m)];
    // A section exists exactly when it has segments; a record without them counts as a free
    // number.
    const bool used = target.segmentCount > 0;
    auto ask = [&](int message) {
        const std::string question = fillTemplate(say(message), {std::to_string(m)});
        // Without a prompt to ask, the answer counts as no.
        return context.prompts.askYesNo && context.prompts.askYesNo(title, question);
    };

    if (n == 0) {
        // The limit holds for the whole section, so segments it already has count along with the
        // new ones.
        if (int(pending.size()) + (used ? target.segmentCount : 0) > kMaxSegmentsPerBlock)
            return refuse(kTextTooManySegments, BlockDialogField::Number, say(kTextTooManySegments));
        if (used) {
            // Adding to an existing section takes nothing else from the dialog.
            if (!ask(kTextAddToSection))
                return {0, kTextAddToSection, BlockDialogField::Number};
            insertIntoRun(layout, m, toSegments(pending));
            pending.clear();
            return {-1, 0, BlockDialogField::None};
        }
        if (bus.address == 0 && !ask(kTextNoAddress))
            return {0, kTextNoAddress, BlockDialogField::Address};
        // The last step that can still refuse, and so placed before the first write to the layout.
        // A new section has no earlier binding, hence the empty one.
        if (!rebindElement(context.index, layout, context.text, context.prompts, buslink::KindBlock, m, {}, m, bus, 1))
            return {0, 787, BlockDialogField::Address};
        takeDialogFields(target, values, bus);
        context.rememberedLine = bus.line;
        insertIntoRun(layout, m, toSegments(pending));
        pending.clear();
        return {m, 0, BlockDialogField::None};
    }

    Block &old = layout.blocks[size_t(n)];
    // Copied before the fields are overwritten, because the index needs the old binding to compare
    // with the new one.
    const Binding stored{old.busLine, old.address, old.bit};
    // Keeping the number is no clash, although the section's own record is then in use; only a
    // move onto another drawn section is refused.
    if (m != n && used)
        return refuse(kTextNumberInUse, BlockDialogField::Number, say(kTextNumberInUse));
    // A changed bit must be free; the section's own, even when shared, stays its own.
    if (!rebindElement(context.index, layout, context.text, context.prompts, buslink::KindBlock, n, stored, m, bus, 1))
        return {0, 787, BlockDialogField::Address};
    if (m != n) {
        // Cells, labels and turnout parts name their section by number, so each reference to n has
        // to change to m or it would point to an empty record.
        for (auto &cell : layout.cells)
            if (cell.block == n)
                cell.block = int16_t(m);
        for (auto &label : layout.labels)
            if (label.block == n)
                label.block = int16_t(m);
        for (auto &part : layout.turnoutParts) {
            if (part.block != n)
                continue;
            part.block = int16_t(m);
            // The turnout's own record names the section too and must agree with its part; the
            // test keeps a number outside the table from being used as an index.
            if (part.turnout > 0 && size_t(part.turnout) < layout.turnouts.size())
                layout.turnouts[size_t(part.turnout)].block = int16_t(m);
        }
        // Every value and link moves; the grid rebuild that follows re-enters the links.
        target = old;
        // Cleared only after the copy. With its segment count back at 0, the old number is free
        // again.
        old = Block{};
    }
    // Has to follow the copy above, which would otherwise put the old values over those just
    // typed. Without a renumbering, target and old are the same record.
    takeDialogFields(target, values, bus);
    context.rememberedLine = bus.line;
    return {-1, 0, BlockDialogField::None};
}

} // namespace trackdraw
