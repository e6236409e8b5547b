/*
 * Answers questions about bus addresses for the track editor: who holds a line, address and bit,
 * whether an element may take it, and which rows the usage list shows. RebuildEditorAddressIndex
 * fills the index from the layout; the other functions only read it, so their answers are as
 * current as the index they are given. Names come from the layout and words from the text lookup,
 * and a holder without either is still described by its number. The index counts bits from 0,
 * while messages and the list count from 1.
 */
#include "trackdraw/EditorAddresses.h"

#include "common/Val.h"

#include <algorithm>

namespace trackdraw {

namespace {

using namespace buslink;

// Kind words and titles of the address check's message.
struct CheckWords {
    int word = 0;
    int title = 0;
};

CheckWords checkWords(int kind)
{
    switch (kind) {
    case KindBlock: return {146, 136};
    case KindTurnout: return {218, 221};
    case KindTurnoutFeedback: return {261, 221};
    case KindSignal: return {219, 313};
    case KindPushButton: return {208, 420};
    case KindMultiButton: return {416, 420};
    case KindLed: return {209, 527};
    case KindTurntable: return {551, 561};
    // Zeros stand for no text; describeAddressHolder and the message title then use an empty
    // string instead of asking the lookup.
    default: return {};
    }
}

template <typename T>
const T *entry(const std::vector<T> &table, int n)
{
    // Null for a number outside the table, so callers test the pointer and need no range check of
    // their own.
    return n >= 0 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

std::string elementName(const diagram::Layout &layout, int kind, int number)
{
    switch (kind) {
    case KindBlock:
        if (const auto *b = entry(layout.blocks, number))
            return b->shortName;
        break;
    case KindTurnout:
    case KindTurnoutFeedback:
        if (const auto *t = entry(layout.turnouts, number))
            return t->name;
        break;
    case KindSignal:
        if (const auto *s = entry(layout.signals, number))
            return s->name;
        break;
    case KindPushButton:
    case KindMultiButton:
        if (const auto *b = entry(layout.buttons, number))
            return b->name;
        break;
    case KindLed:
        if (const auto *l = entry(layout.leds, number))
            return l->name;
        break;
    default:
        break;
    }
    return {};
}

bool isBlank(const std::string &s)
{
    // An empty string counts as blank too, since all_of holds when there are no characters.
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The usage list covers addresses 0 to 103; detectorCandidates goes further, up to 111.
constexpr int kFirstUnlistedAddress = 104;
// A filter value, not a line: addressUsageFilter returns it for the all-lines text, and
// BuildAddressUsageTable then skips no line.
constexpr int kAllLines = 10;

} // namespace

void RebuildEditorAddressIndex(AddressIndex &index, diagram::Layout &layout)
{
    // The loco-less form of the shared rebuild: detector reservations, index, groups.
    index.RebuildLocoAddressIndex(layout, {});
}

std::string describeAddressHolder(const diagram::Layout &layout, const TextLookup &text, int kind, int number)
{
    const int word = checkWords(kind).word;
    // The number follows the word after a space, and a name follows after a slash. Without a word
    // the space remains, so number 5 comes out as a space and 5.
    std::string description = (word > 0 && text ? text(word) : std::string()) + " " + std::to_string(number);
    if (const std::string name = kind == KindTurntable ? std::string() : elementName(layout, kind, number);
        !name.empty())
        description += "/" + name;
    return description;
}

// True means that the element may take the address. Only the first holder of the cell is named and
// decides how the user is asked.
bool CheckAddressInUse(const AddressIndex &index, const diagram::Layout &layout, const TextLookup &text, int line,
                       int address, int bit, int errorOnly, const AddressCheckPrompts &prompts)
{
    // Address 0 counts as not assigned, so any number of elements may have it.
    if (address == 0)
        return true;
    // The bit comes in counted from 1, so bit 1 reads slot 0; a caller must not pass 0.
    const AddressIndex::Cell &cell = index.cell(line, address, bit - 1);
    if (cell.empty())
        return true;
    const AddressAssignment &first = cell.front();
    const CheckWords words = checkWords(first.kind);
    auto say = [&](int n) { return n > 0 && text ? text(n) : std::string(); };
    const std::string description = describeAddressHolder(layout, text, first.kind, first.number);

    std::string pattern = say(787);
    std::replace(pattern.begin(), pattern.end(), '@', '\n');
    // Splits the pattern at its first two '#' marks: "A#B#C" gives A, B and C, and the message
    // becomes A, the address, B, the holder, C. A third mark stays in the last field. With fewer
    // marks the later fields stay empty, but the address and the holder are still shown.
    std::vector<std::string> fields(3);
    size_t at = 0;
    for (size_t f = 0; f < 3; ++f) {
        const size_t hash = f < 2 ? pattern.find('#', at) : std::string::npos;
        fields[f] = pattern.substr(std::min(at, pattern.size()), hash == std::string::npos ? std::string::npos : hash - at);
        if (hash == std::string::npos)
            break;
        at = hash + 1;
    }
    const std::string message = fields[0] + std::to_string(line) + ":" + std::to_string(address) + ":" +
                                std::to_string(bit) + fields[1] + description + fields[2];
    const std::string title = say(words.title);
    // An address held by a block is refused whatever errorOnly says; for other holders the user
    // may still say yes.
    if (first.kind == KindBlock || errorOnly != 0) {
        if (prompts.error)
            prompts.error(title, message);
        return false;
    }
    // Without an askYesNo prompt the answer is no.
    return prompts.askYesNo && prompts.askYesNo(title, message);
}

std::string AddressUsageEntry::shownBit() const
{
    // The second text wins as soon as it holds more than spaces, such as the pattern of a multi
    // button.
    return isBlank(secondBitText) ? bitText : secondBitText;
}

std::vector<AddressUsageEntry> BuildAddressUsageTable(const AddressIndex &index, const diagram::Layout &layout,
                                                      const TextLookup &text, int lineFilter)
{
    auto say = [&](int n) { return text ? text(n) : std::string(); };
    std::vector<AddressUsageEntry> rows;
    // The multi button listed last: one row per line and address, whatever its bits.
    int multiLine = -1, multiAddress = -1;
    for (int line = 0; line < AddressIndex::Lines; ++line) {
        if (lineFilter != kAllLines && line != lineFilter)
            continue;
        for (int address = 0; address < kFirstUnlistedAddress; ++address) {
            bool addressDone = false;
            for (int slot = 0; slot < AddressIndex::Bits && !addressDone; ++slot) {
                for (const AddressAssignment &node : index.cell(line, address, slot)) {
                    AddressUsageEntry row;
                    row.line = line;
                    row.address = address;
                    row.kind = node.kind;
                    row.element = node.number;
                    row.number = node.number;
                    row.bitText = std::to_string(slot + 1);
                    switch (node.kind) {
                    case KindBlock:
                        row.kindText = say(146);
                        break;
                    case KindTurnout:
                        row.kindText = say(218);
                        break;
                    case KindTurnoutFeedback:
                        row.kindText = say(261);
                        break;
                    case KindSignal:
                        row.kindText = say(342);
                        break;
                    case KindPushButton:
                        if (node.number >= diagram::FirstBarrierButton) {
                            row.kindText = say(761);
                            // The list counts barrier buttons from their first number, so
                            // FirstBarrierButton + 2 appears as 2, while row.element keeps the
                            // number used in the index.
                            row.number = node.number - diagram::FirstBarrierButton;
                        } else {
                            row.kindText = say(415);
                        }
                        break;
                    case KindMultiButton: {
                        // Comparing with the last one listed is enough, because the loops finish
                        // one address before they start the next. The button's number is not
                        // compared, so a second multi button at the same address adds no row
                        // either.
                        if (line == multiLine && address == multiAddress)
                            continue;
                        multiLine = line;
                        multiAddress = address;
                        row.kindText = say(416);
                        if (const auto *b = entry(layout.buttons, node.number))
                            row.secondBitText = b->onPattern;
                        break;
                    }
                    case KindLed:
                        row.kindText = say(515);
                        break;
                    case KindTurntable:
                        row.kindText = say(551);
                        row.secondBitText = say(472);
                        // Stops the slot loop, so a turntable does not get a row for each further
                        // bit of its address. The other holders in this cell are still listed.
                        addressDone = true;
                        break;
                    case KindDetectorFirst:
                    case KindDetectorSecond: {
                        row.kindText = say(node.kind == KindDetectorFirst ? 759 : 760);
                        // A first detector entry lies one address above its block and a second one
                        // two above, so a second entry at 22 leads back to 20. The owner is read
                        // there at the same bit; if that cell is empty, the row keeps the entry's
                        // own number and has no name.
                        const int base = address - (node.kind == KindDetectorFirst ? 1 : 2);
                        const AddressIndex::Cell &owner = index.cell(line, base, slot);
                        if (!owner.empty()) {
                            row.number = owner.front().number;
                            row.element = owner.front().number;
                            if (const auto *b = entry(layout.blocks, row.number))
                                row.name = b->shortName;
                        }
                        break;
                    }
                    default:
                        // A kind without words stays a row without texts.
                        row.bitText.clear();
                        break;
                    }
                    // Barrier buttons are left out because their numbers are not looked up as
                    // ordinary buttons. Detector rows already have the name of their owner.
                    const bool named = node.kind == KindBlock || node.kind == KindTurnout ||
                                       node.kind == KindTurnoutFeedback || node.kind == KindSignal ||
                                       node.kind == KindLed ||
                                       (node.kind == KindPushButton && node.number < diagram::FirstBarrierButton);
                    if (named)
                        row.name = elementName(layout, node.kind, node.number);
                    rows.push_back(std::move(row));
                }
            }
        }
    }
    return rows;
}

std::optional<int> addressUsageFilter(const std::string &filterText, const std::string &allLinesText)
{
    if (filterText == allLinesText)
        return kAllLines;
    if (filterText.size() == 1 && filterText[0] >= '0' && filterText[0] <= '8')
        return filterText[0] - '0';
    return std::nullopt;
}

std::vector<DetectorCandidate> detectorCandidates(const AddressIndex &index)
{
    std::vector<DetectorCandidate> out;
    for (int line = 0; line < AddressIndex::Lines; ++line)
        for (int address = 0; address <= 111; ++address) {
            DetectorCandidate c{line, address, {}};
            for (int slot = 0; slot < AddressIndex::Bits; ++slot) {
                const AddressIndex::Cell &cell = index.cell(line, address, slot);
                // Only the first holder of a slot counts, and slots without a block add nothing. A
                // place in c.blocks is therefore not a bit number: blocks at slots 1 and 3 end up
                // at places 0 and 1.
                if (!cell.empty() && cell.front().kind == KindBlock)
                    c.blocks.push_back(cell.front().number);
            }
            if (!c.blocks.empty())
                out.push_back(std::move(c));
        }
    return out;
}

} // namespace trackdraw
