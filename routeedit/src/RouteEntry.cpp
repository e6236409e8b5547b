#include "routeedit/RouteEntry.h"

#include "routeedit/RouteEditing.h"
#include "routeedit/RouteInputLimits.h"

#include "common/Val.h"

#include <algorithm>
#include <climits>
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
    if (in.kind == diagram::KindSxBit || !trimmed(in.field1).empty())
        return common::zeroPadded(std::max<int64_t>(0, common::Val(in.field1)), 3);
    return trimmed(in.field2).empty() ? std::string() : in.field2;
}

ElementEntry refused(int text)
{
    return {std::nullopt, text};
}

} // namespace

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
    e.element = number;
    const int64_t field1 = common::Val(in.field1);
    const int64_t field2 = common::Val(in.field2);
    switch (in.kind) {
    case diagram::KindTurnout: e.state = in.option == 1 ? "1" : "0"; break;
    case diagram::KindSignal: e.state = std::to_string(std::clamp(in.option, 0, 3)); break;
    case diagram::KindPushButton:
    case diagram::KindLed: e.state = in.option == 1 ? "0" : "1"; break;
    case diagram::KindOtherRoute:
        if (!isRouteNumber(int(std::clamp<int64_t>(field1, 0, INT_MAX))))
            return refused(MsgRouteRange);
        e.element = int32_t(field1);
        e.state = in.option == 1 ? "0" : "1";
        break;
    case diagram::KindTextDisplay:
    case diagram::KindTurntable:
        if (!elementNumberFits(field1))
            return refused(MsgNumberRange);
        e.element = int32_t(field1);
        e.state = in.field2;
        break;
    case diagram::KindSxBit: {
        const int bit = digitOf(in.bit), bus = digitOf(in.field2), value = digitOf(in.value);
        if (!elementNumberFits(field1))
            return refused(MsgNumberRange);
        if (bit < 0 || bus < 0 || value < 0)
            return refused(MsgSxDigits);
        e.element = int32_t(field1);
        e.state = std::to_string(bit) + "%" + std::to_string(bus) + "%" + std::to_string(value);
        break;
    }
    case diagram::KindPause: {
        const double ms = std::round(common::ValF(in.field1) * 1000.0);
        if (!(ms >= 0 && ms <= double(INT_MAX)))
            return refused(MsgPauseRange);
        e.element = int32_t(ms);
        break;
    }
    case diagram::KindLoco:
        if (!elementNumberFits(field2))
            return refused(MsgNumberRange);
        e.element = int32_t(field2);
        e.state = in.field1;
        break;
    case diagram::KindSound:
        e.element = 0;
        e.state = in.field1;
        break;
    case diagram::KindLevelCrossing:
        if (!elementNumberFits(field1))
            return refused(MsgNumberRange);
        e.element = int32_t(field1);
        e.state = in.option == 1 ? "1" : "0";
        break;
    default:
        return refused(0);
    }
    if (!stateTextFits(e.state))
        return refused(MsgTextTooLong);
    return {e, 0};
}

TriggerEntry triggerFromEntry(const diagram::Layout &layout, const RouteEditTexts &texts, const EntryInput &in,
                              int route, int key)
{
    auto t = [&texts](int n) { return texts.text(n); };
    TriggerEntry out;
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
            text = std::to_string(n);
        }
        const int last = in.kind == diagram::KindBlock     ? diagram::BlockCount
                         : in.kind == diagram::KindTurnout ? diagram::TurnoutCount
                         : in.kind == diagram::KindSignal  ? diagram::SignalCount
                                                           : diagram::LastPlainButton;
        if (n < 1 || n > last) {
            out.errorText = MsgNoElement;
            return out;
        }
        const int option = in.kind == diagram::KindSignal ? std::clamp(in.option, 0, 3) : (in.option == 1 ? 1 : 0);
        c.element = int16_t(n);
        if (in.kind == diagram::KindSignal) {
            c.state = uint8_t(option + 1);
            out.rowText = t(206) + text + t(207 + option);
        } else {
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
        if (n < 1 || n >= diagram::LevelCrossingEntries) {
            out.errorText = MsgNoElement;
            return out;
        }
        c.element = int16_t(n);
        c.state = in.option == 1 ? 1 : 2;
        out.rowText = t(220) + text + t(in.option == 1 ? 222 : 221);
        break;
    case diagram::KindTurntable: {
        const int64_t position = common::Val(in.field2);
        if (n < 1 || n >= diagram::TurntableEntries || position < 0 || position > 48) {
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
        if (!elementNumberFits(number)) {
            out.errorText = MsgNumberRange;
            return out;
        }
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
        const int bit = digitOf(in.bit), bus = digitOf(in.field2), value = digitOf(in.value);
        if (!elementNumberFits(n)) {
            out.errorText = MsgNumberRange;
            return out;
        }
        if (bit < 0 || bus < 0 || value < 0) {
            out.errorText = MsgSxDigits;
            return out;
        }
        c.element = int16_t(n);
        c.state = uint8_t(value);
        c.bit = uint8_t(bit);
        c.busLine = uint8_t(bus);
        out.rowText = t(219) + std::to_string(bus) + "/" + text + "/" + std::to_string(bit) + " = " +
                      std::to_string(value);
        break;
    }
    default:
        return out;
    }
    out.rowText += t(224);
    out.trigger = c;
    return out;
}

} // namespace routeedit
