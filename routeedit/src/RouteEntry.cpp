/*
 * Turns what was typed into the entry dialog into route elements and triggers, or into a refusal
 * with a text number and the values to fill in. elementFromEntry and triggerFromEntry check
 * numbers against the route file's limits before narrowing them, and share the reading of the SX
 * digits. Signals are also checked for aspects their type can't show, both while typing and for a
 * whole loaded layout.
 */
#include "routeedit/RouteEntry.h"

#include "routeedit/RouteEditing.h"
#include "routeedit/RouteInputLimits.h"

#include "diagram/RouteFileLimits.h"
#include "diagram/SignalBits.h"
#include "diagram/SxBitElement.h"

#include "common/Val.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cmath>

namespace routeedit {

using diagram::RouteElement;
using diagram::RouteTrigger;

namespace {

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One digit 0..9 typed into a combo, or -1.
int digitOf(const std::string &text)
{
    const std::string t = trimmed(text);
    return t.size() == 1 && t[0] >= '0' && t[0] <= '9' ? t[0] - '0' : -1;
}

// The element text of the dialog: field 1's number in three digits, else field 2.
std::string entryText(const EntryInput &in)
{
    // An SX bit takes its number from field 1 even when that is blank. A typed 7 becomes "007",
    // and a negative number becomes "000".
    if (in.kind == diagram::KindSxBit || !trimmed(in.field1).empty())
        return common::zeroPadded(std::max<int64_t>(0, common::Val(in.field1)), 3);
    // Spaces alone count as nothing typed, which triggerFromEntry takes as no entry; other text is
    // returned with its spaces.
    return trimmed(in.field2).empty() ? std::string() : in.field2;
}

namespace limits = diagram::routefile;

ElementEntry refused(int text, std::vector<int64_t> args = {})
{
    return {std::nullopt, text, std::move(args)};
}

// Low comes before high because refusalText fills the # marks from left to right.
std::vector<int64_t> rangeArgs(const limits::Range &range)
{
    return {range.lo, range.hi};
}

const std::vector<int64_t> &sxArgs()
{
    // The order bit, bus, value has to match the order of the # marks in the text for MsgSxDigits.
    static const std::vector<int64_t> args = {limits::SxBit.lo,     limits::SxBit.hi,   limits::SxBusLine.lo,
                                              limits::SxBusLine.hi, limits::SxValue.lo, limits::SxValue.hi};
    return args;
}

// An SX bit's bit, bus and value as typed: each one digit, together a valid element text.
bool sxDigits(const EntryInput &in, int &bit, int &bus, int &value)
{
    bit = digitOf(in.bit), bus = digitOf(in.field2), value = digitOf(in.value);
    if (bit < 0 || bus < 0 || value < 0)
        return false;
    // The digits are written as an element text and read back, so the reader of that text decides
    // which combinations are valid and no second set of limits is needed here.
    const limits::SxBitReading sx = limits::readSxBitText(limits::sxBitText({bit, bus, value}));
    return sx.fault == limits::SxBitTextFault::None;
}

} // namespace

std::string refusalText(const RouteEditTexts &texts, int errorText, const std::vector<int64_t> &args)
{
    std::string text = texts.text(errorText);
    size_t at = 0;
    for (int64_t value : args) {
        // Each value replaces the next #, and the search goes on behind the inserted number. "Use
        // # to #" with 1 and 99 becomes "Use 1 to 99". Surplus values are dropped, and surplus
        // marks stay in the text.
        at = text.find('#', at);
        if (at == std::string::npos)
            break;
        const std::string number = std::to_string(value);
        text.replace(at, 1, number);
        at += number.size();
    }
    return text;
}

int triggerKindOfEntry(int kindText)
{
    switch (kindText) {
    case 87: return diagram::KindBlock;
    case 88: return diagram::KindTurnout;
    case 89: return diagram::KindSignal;
    case 90: return diagram::KindPushButton;
    case 91: return diagram::KindLed;
    case 92: return diagram::KindLoco;
    case 93: return diagram::KindSxBit;
    case 94: return diagram::KindLevelCrossing;
    case 95: return diagram::KindTurntable;
    default: return 0;
    }
}

ElementEntry elementFromEntry(const EntryInput &in, int route, int number)
{
    RouteElement e;
    e.route = int16_t(route);
    e.kind = uint8_t(in.kind);
    // Turnouts, signals, push buttons and LEDs keep the number passed in, which is not checked
    // here. The other accepted kinds replace it below with what their fields say.
    e.element = number;
    const int64_t field1 = common::Val(in.field1);
    const int64_t field2 = common::Val(in.field2);
    switch (in.kind) {
    case diagram::KindTurnout: e.state = in.option == 1 ? "1" : "0"; break;
    case diagram::KindSignal: e.state = std::to_string(std::clamp(in.option, 0, 3)); break;
    case diagram::KindPushButton:
    // The options run opposite to a turnout's: option 1 stores "0" and any other option "1".
    case diagram::KindLed: e.state = in.option == 1 ? "0" : "1"; break;
    case diagram::KindOtherRoute:
        if (!limits::RouteNumber.holds(field1))
            return refused(MsgRouteRange);
        e.element = int32_t(field1);
        e.state = in.option == 1 ? "0" : "1";
        break;
    case diagram::KindTextDisplay:
    case diagram::KindTurntable:
        if (!limits::objectRange(e.kind).holds(field1))
            return refused(MsgNumberRange, rangeArgs(limits::objectRange(e.kind)));
        e.element = int32_t(field1);
        e.state = in.field2;
        break;
    case diagram::KindSxBit: {
        int bit = 0, bus = 0, value = 0;
        if (!limits::SxAddress.holds(field1))
            return refused(MsgNumberRange, rangeArgs(limits::SxAddress));
        if (!sxDigits(in, bit, bus, value))
            return refused(MsgSxDigits, sxArgs());
        e.element = int32_t(field1);
        e.state = limits::sxBitText({bit, bus, value});
        break;
    }
    case diagram::KindPause: {
        // The file keeps seconds with one decimal: the pause is whole tenths.
        const double tenths = std::round(common::ValF(in.field1) * 10.0);
        // Written as a negated test so that a value that is not a number, for which both
        // comparisons fail, is refused as well.
        if (!(tenths >= double(limits::PauseTenths.lo) && tenths <= double(limits::PauseTenths.hi)))
            return refused(MsgPauseRange);
        // The element holds thousandths of a second in steps of 100: a typed 2.34 is rounded to 23
        // tenths and stored as 2300.
        e.element = int32_t(tenths) * 100;
        break;
    }
    case diagram::KindLoco:
        // A loco has its number in field 2 and its text in field 1, the reverse of the text
        // display and turntable above.
        if (!limits::objectRange(e.kind).holds(field2))
            return refused(MsgNumberRange, rangeArgs(limits::objectRange(e.kind)));
        e.element = int32_t(field2);
        e.state = in.field1;
        break;
    case diagram::KindSound:
        // A sound has no number; field 1 is its whole content.
        e.element = 0;
        e.state = in.field1;
        break;
    case diagram::KindLevelCrossing:
        if (!limits::objectRange(e.kind).holds(field1))
            return refused(MsgNumberRange, rangeArgs(limits::objectRange(e.kind)));
        e.element = int32_t(field1);
        e.state = in.option == 1 ? "1" : "0";
        break;
    default:
        return refused(0);
    }
    // Checked after the switch because several kinds copy typed text into the state unchanged, so
    // its length is known only here.
    if (!stateTextFits(e.state))
        return refused(MsgTextTooLong);
    return {e, 0, {}};
}

bool signalOptionOffered(const diagram::Layout &layout, int64_t signal, int option)
{
    // A signal number outside the layout refuses no aspect; other checks deal with the number
    // itself.
    if (signal < 1 || size_t(signal) >= layout.signals.size())
        return true;
    const int type = layout.signals[size_t(signal)].type;
    // Types outside 1..7 allow every option, so only a known type can rule one out.
    return type < 1 || type > 7 || diagram::signalCanShow(type, option);
}

std::vector<UnshownAspect> unshownAspects(const diagram::Layout &layout, const std::string &routeFileText)
{
    // The route file's lines, to find each element's line by its route, code, signal and
    // aspect ("002%1236%004%Hp2"); a line matched once is not matched again.
    std::vector<std::string> lines;
    // A line break at the very end adds no empty line. A carriage return stays on its line, which
    // does no harm as only the start of a line is compared.
    for (size_t start = 0; start < routeFileText.size();) {
        size_t end = routeFileText.find('\n', start);
        if (end == std::string::npos)
            end = routeFileText.size();
        lines.push_back(routeFileText.substr(start, end - start));
        start = end + 1;
    }
    std::vector<bool> taken(lines.size(), false);
    auto lineOf = [&](int route, bool activation, int signal, int option) -> int64_t {
        static const char *const aspects[] = {"Hp0", "Hp1", "Hp2", "Sh1"};   // as the file writes them
        char written[40];
        std::snprintf(written, sizeof written, "%03d%%%d%%%03d%%%s", route, activation ? 1236 : 2236, signal,
                      aspects[option]);
        // Only the start of the line has to match. Marking it as taken gives two identical
        // elements two different line numbers.
        for (size_t i = 0; i < lines.size(); ++i)
            if (!taken[i] && lines[i].rfind(written, 0) == 0) {
                taken[i] = true;
                return int64_t(i + 1);
            }
        // Line numbers count from 1, so 0 means that the text has no matching line.
        return 0;
    };
    std::vector<UnshownAspect> found;
    for (const bool activation : {true, false})
        for (const diagram::RouteElement &e : activation ? layout.activationElements : layout.deactivationElements) {
            if (e.kind != diagram::KindSignal)
                continue;
            const int option = e.state == "1" ? 1 : e.state == "2" ? 2 : e.state == "3" ? 3 : 0;
            if (signalOptionOffered(layout, e.element, option))
                continue;
            found.push_back(
                {e.route, activation, int(e.element), option, lineOf(e.route, activation, int(e.element), option)});
        }
    // Elements without a line go to the end. The sort is stable, so among them activation elements
    // stay ahead of deactivation elements.
    std::stable_sort(found.begin(), found.end(), [](const UnshownAspect &a, const UnshownAspect &b) {
        return (a.line == 0 ? INT64_MAX : a.line) < (b.line == 0 ? INT64_MAX : b.line);
    });
    return found;
}

bool entryOptionOffered(const diagram::Layout &layout, const EntryInput &input, int option)
{
    if (input.kind != diagram::KindSignal)
        return true;
    // The signal as the trigger reads it: field 1's number, else the name.
    const std::string text = entryText(input);
    int64_t n = common::Val(text);
    // A name that isn't found leaves n at 0, for which signalOptionOffered allows every option;
    // the missing element is reported by triggerFromEntry.
    if (n == 0 && !text.empty())
        n = findElementByName(layout, input.kind, text);
    return signalOptionOffered(layout, n, option);
}

std::optional<EntryInput> storedTriggerInput(const RouteTrigger &stored, int kind)
{
    // Only an SX bit is put back into the fields, and only if the stored trigger is of that kind
    // and carries no unread line.
    if (kind != diagram::KindSxBit || stored.kind != kind || !stored.unreadLine.empty())
        return std::nullopt;
    EntryInput in;
    in.kind = kind;
    in.field1 = std::to_string(stored.element);
    // The bus goes to field 2 because sxDigits reads it from there, so the filled dialog gives the
    // same trigger again.
    in.field2 = std::to_string(stored.busLine);
    in.bit = std::to_string(stored.bit);
    in.value = std::to_string(stored.state);
    return in;
}

TriggerEntry triggerFromEntry(const diagram::Layout &layout, const RouteEditTexts &texts, const EntryInput &in,
                              int route, int key)
{
    auto t = [&texts](int n) { return texts.text(n); };
    TriggerEntry out;
    // Blank input returns with neither a trigger nor an error. For a loco this text serves only as
    // the blank test, as its case reads the two fields directly.
    std::string text = entryText(in);
    if (text.empty())
        return out;
    RouteTrigger c;
    c.route = int16_t(route);
    c.key = int16_t(key);
    c.kind = uint8_t(in.kind);
    int64_t n = common::Val(text);
    switch (in.kind) {
    case diagram::KindBlock:
    case diagram::KindTurnout:
    case diagram::KindSignal:
    case diagram::KindPushButton:
    case diagram::KindLed: {
        if (n == 0) {
            n = findElementByName(layout, in.kind, text);
            // From here on the row text shows the number that was found, not the name that was
            // typed.
            text = std::to_string(n);
        }
        // 0 is the number of no element found by name.
        if (n == 0 || !limits::objectRange(c.kind).holds(n)) {
            out.errorText = MsgNoElement;
            return out;
        }
        // Signals have four options; for the other kinds here anything but 1 counts as 0.
        const int option = in.kind == diagram::KindSignal ? std::clamp(in.option, 0, 3) : (in.option == 1 ? 1 : 0);
        c.element = int16_t(n);
        if (in.kind == diagram::KindSignal && !signalOptionOffered(layout, n, option)) {
            out.errorText = MsgSignalAspect;
            return out;
        }
        if (in.kind == diagram::KindSignal) {
            // The state is one above the option, so the four aspects are stored as 1..4, while an
            // element keeps "0".."3" for them.
            c.state = uint8_t(option + 1);
            out.rowText = t(206) + text + t(207 + option);
        } else {
            // Option 1 is stored as 1 and option 0 as 2. The row text is made of the kind's base
            // text, the number and one of the two texts after the base: turnout 12 with option 1
            // uses texts 203 and 205.
            c.state = option == 0 ? 2 : 1;
            const int base = in.kind == diagram::KindBlock     ? 200
                             : in.kind == diagram::KindTurnout ? 203
                             : in.kind == diagram::KindPushButton ? 211
                                                                  : 214;
            out.rowText = t(base) + text + t(base + 1 + option);
        }
        break;
    }
    case diagram::KindLevelCrossing:
        // A level crossing is found by number only; there is no search by name.
        if (!limits::objectRange(c.kind).holds(n)) {
            out.errorText = MsgNoElement;
            return out;
        }
        c.element = int16_t(n);
        c.state = in.option == 1 ? 1 : 2;
        out.rowText = t(220) + text + t(in.option == 1 ? 222 : 221);
        break;
    case diagram::KindTurntable: {
        const int64_t position = common::Val(in.field2);
        // A bad position gets the same error as a bad turntable number. Both are checked before
        // the casts below cut them down to smaller types.
        if (!limits::objectRange(c.kind).holds(n) || !limits::TurntablePosition.holds(position)) {
            out.errorText = MsgNoElement;
            return out;
        }
        c.element = int16_t(n);
        c.state = uint8_t(position);
        out.rowText = t(225) + text + t(226) + in.field2;
        break;
    }
    case diagram::KindLoco: {
        const int64_t number = common::Val(in.field2);
        if (!limits::objectRange(c.kind).holds(number)) {
            out.errorText = MsgNumberRange;
            out.errorArgs = rangeArgs(limits::objectRange(c.kind));
            return out;
        }
        // Whether the text fits depends on the key as well, so the same name can pass with one key
        // and fail with another.
        if (!locoTriggerFits(in.field1, key)) {
            out.errorText = MsgLocoNameLong;
            return out;
        }
        c.element = int16_t(number);
        c.text = in.field1;
        out.rowText = t(217) + in.field1 + t(218) + in.field2;
        break;
    }
    case diagram::KindSxBit: {
        int bit = 0, bus = 0, value = 0;
        if (!limits::SxAddress.holds(n)) {
            out.errorText = MsgNumberRange;
            out.errorArgs = rangeArgs(limits::SxAddress);
            return out;
        }
        if (!sxDigits(in, bit, bus, value)) {
            out.errorText = MsgSxDigits;
            out.errorArgs = sxArgs();
            return out;
        }
        c.element = int16_t(n);
        c.state = uint8_t(value);
        c.bit = uint8_t(bit);
        c.busLine = uint8_t(bus);
        // The row reads bus, address, bit and value: bus 0, address 12, bit 3 and value 1 give
        // "0/012/3 = 1" after the leading text.
        out.rowText = t(219) + std::to_string(bus) + "/" + text + "/" + std::to_string(bit) + " = " +
                      std::to_string(value);
        break;
    }
    default:
        return out;
    }
    // Only an entry that passed its checks gets here, so the early returns leave the trigger
    // unassigned. Text 224 closes the row for every kind.
    out.rowText += t(224);
    out.trigger = c;
    return out;
}

} // namespace routeedit
