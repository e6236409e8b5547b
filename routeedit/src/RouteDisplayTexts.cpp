/*
 * Turns route elements and trigger conditions into the words the user reads, taking the wording by
 * number from RouteEditTexts and the names from the layout. elementRow and triggerRowText each
 * switch on the kind, choose text numbers by state and join them with padded numbers. The
 * questions are built the same way, either from a "#" template or by joining pieces. Nothing is
 * stored here and the layout is only read, so the same input gives the same text. The text numbers
 * are tied to the language files and must change together with them.
 */
#include "routeedit/RouteDisplayTexts.h"

#include "diagram/SxBitElement.h"

#include "common/Val.h"

#include <cstdio>

namespace routeedit {

using diagram::RouteElement;

namespace {

std::string nnn(int64_t n)
{
    return common::zeroPadded(n, 3);
}

bool blank(const std::string &s)
{
    // An empty string counts as blank too, since the search finds nothing in it.
    return s.find_first_not_of(' ') == std::string::npos;
}

// The text for state "0", "1", ... among count texts from first; "" for another state.
std::string stateWord(const RouteEditTexts &texts, const std::string &state, int first, int count, int *index)
{
    for (int i = 0; i < count; ++i) {
        // The whole string has to match: "1" gives index 1 and the text first + 1, while "01" or
        // an empty state ends with index -1 and no text.
        if (state == std::to_string(i)) {
            *index = i;
            return texts.text(first + i);
        }
    }
    *index = -1;
    return {};
}

} // namespace

std::string fillTemplate(const std::string &text, const std::vector<std::string> &values)
{
    // "A#B#C" with the values x and y gives "AxByC". A "#" beyond the last value vanishes and
    // surplus values are ignored. Only the template is scanned, so "@" or "#" inside a value stays
    // as it is.
    std::string out;
    size_t value = 0;
    for (char ch : text) {
        if (ch == '@') {
            out += '\n';
        } else if (ch == '#') {
            if (value < values.size())
                out += values[value];
            ++value;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string secondsText(int64_t milliseconds)
{
    char buffer[32];
    // One decimal, rounded: 2500 gives 2.5 and 40 gives 0.0.
    std::snprintf(buffer, sizeof buffer, "%.1f", double(milliseconds) / 1000.0);
    return buffer;
}

SxParts sxParts(const std::string &state)
{
    const diagram::routefile::SxBitReading sx = diagram::routefile::readSxBitText(state);
    if (sx.usable())
        return {std::to_string(sx.target.bit), std::to_string(sx.target.busLine), std::to_string(sx.target.value)};
    // Positions past the end give an empty string, so a short text leaves the later parts empty
    // instead of reading beyond it.
    auto at = [&state](size_t i) { return i < state.size() ? std::string(1, state[i]) : std::string(); };
    return {at(0), at(2), at(4)};
}

std::string elementName(const diagram::Layout &layout, const RouteElement &e)
{
    const int n = e.element;
    // Numbers start at 1 and entries is the array size, one more than the highest number. Blocks,
    // turnouts and signals therefore pass their count plus 1, while the others pass their entry
    // count directly.
    auto inRange = [n](int entries) { return n >= 1 && n < entries; };
    switch (e.kind) {
    case diagram::KindBlock: return inRange(diagram::BlockCount + 1) ? layout.blocks[size_t(n)].shortName : "";
    case diagram::KindTurnout: return inRange(diagram::TurnoutCount + 1) ? layout.turnouts[size_t(n)].name : "";
    case diagram::KindSignal: return inRange(diagram::SignalCount + 1) ? layout.signals[size_t(n)].name : "";
    case diagram::KindPushButton: return inRange(diagram::ButtonEntries) ? layout.buttons[size_t(n)].name : "";
    case diagram::KindLed: return inRange(diagram::LedEntries) ? layout.leds[size_t(n)].name : "";
    case diagram::KindTextDisplay: return inRange(diagram::TextDisplayEntries) ? layout.displays[size_t(n)].text1 : "";
    default: return {};
    }
}

ElementRow elementRow(const diagram::Layout &layout, const RouteEditTexts &texts, const RouteElement &e, int route,
                      int position)
{
    auto t = [&texts](int n) { return texts.text(n); };
    ElementRow row;
    auto &c = row.columns;
    // Element 7 named "Ab" becomes "007\Ab" behind three blanks; a blank name leaves out the
    // backslash as well.
    std::string numbered = "   " + nnn(e.element);
    const std::string name = elementName(layout, e);
    if (!blank(name))
        numbered += "\\" + name;
    c[3] = "       " + nnn(route) + "/" + common::zeroPadded(position, 2);
    int index = 0;
    // Also serves signals, with four states. A state outside the range leaves column 2 empty and
    // index at -1, which hides the icon.
    auto twoState = [&](int kindText, int firstState, int states) {
        c[0] = t(kindText);
        c[1] = numbered;
        c[2] = stateWord(texts, e.state, firstState, states, &index);
        row.icon = {e.kind, index, index >= 0};
    };
    switch (e.kind) {
    case diagram::KindBlock:
        c[0] = t(230), c[1] = numbered, c[2] = t(231);
        row.icon = {e.kind, 0, true};
        break;
    case diagram::KindTurnout: twoState(232, 233, 2); break;
    case diagram::KindSignal: twoState(235, 236, 4); break;
    case diagram::KindPushButton: twoState(240, 241, 2); break;
    case diagram::KindLed: twoState(256, 257, 2); break;
    case diagram::KindLevelCrossing:
        twoState(253, 254, 2);
        c[1] = "   " + nnn(e.element);
        break;
    case diagram::KindOtherRoute: {
        c[0] = t(259);
        c[1] = "   " + nnn(e.element);
        const std::string word = stateWord(texts, e.state, 261, 2, &index);
        c[2] = index >= 0 ? t(260) + std::to_string(route) + word : std::string();
        row.icon = {e.kind, index, index >= 0};
        break;
    }
    case diagram::KindTextDisplay:
        c[0] = t(243), c[1] = numbered, c[2] = t(244) + "'" + e.state + "'";
        row.icon = {e.kind, 0, true};
        break;
    case diagram::KindSxBit: {
        const SxParts p = sxParts(e.state);
        c[0] = t(248), c[1] = "   " + nnn(e.element);
        c[2] = t(249) + p.bit + t(250) + p.bus + t(251) + p.value + t(252);
        // Any value other than "0" gets the second look, even an empty one from a text too short
        // to hold a value.
        row.icon = {e.kind, p.value == "0" ? 0 : 1, true};
        break;
    }
    case diagram::KindPause:
        // A pause keeps its length in milliseconds in the element field, so the number is shown as
        // seconds and not padded.
        c[0] = t(245), c[1] = "   " + secondsText(e.element), c[2] = t(246) + secondsText(e.element) + t(247);
        row.icon = {e.kind, 0, true};
        break;
    case diagram::KindLoco:
        // For a loco the state text holds the name and the element field the number, so the name
        // goes where other kinds show their number.
        c[0] = t(263), c[1] = "   " + e.state, c[2] = t(264) + common::zeroPadded(e.element, 2) + t(265);
        row.icon = {e.kind, 0, true};
        break;
    case diagram::KindTurntable:
        c[0] = t(269), c[1] = "   " + nnn(e.element), c[2] = t(270) + e.state + t(271);
        row.icon = {e.kind, 0, true};
        break;
    case diagram::KindSound:
        c[0] = t(266), c[1] = "", c[2] = t(267) + "'" + e.state + "'" + t(268);
        row.icon = {e.kind, 0, true};
        break;
    default:
        // An unknown kind still gets its number and route, with no kind word, state text or icon.
        c[1] = "   " + nnn(e.element);
        break;
    }
    return row;
}

std::string triggerRowText(const RouteEditTexts &texts, const diagram::RouteTrigger &c, int set)
{
    auto t = [&texts](int n) { return texts.text(n); };
    // Tested before the kind, so a line the reader could not take is shown as it stands, whatever
    // the other fields hold.
    if (!c.unreadLine.empty())
        return t(593) + c.unreadLine;
    const std::string number = nnn(c.element);
    // The two-state kinds: (text of state 1, text of state 2) after the kind's prefix.
    auto twoState = [&](int prefix, int state1, int state2) -> std::string {
        // Trigger states count from 1, unlike the "0"-based state texts of elements; any other
        // value gives an empty row text.
        if (c.state != 1 && c.state != 2)
            return {};
        return t(prefix) + number + t(c.state == 1 ? state1 : state2) + " " + t(224);
    };
    switch (c.kind) {
    // The higher text number belongs to state 1: a block with state 1 shows text 202, with state 2
    // text 201. The other two-state kinds follow the same order.
    case diagram::KindBlock: return twoState(200, 202, 201);
    case diagram::KindTurnout: return twoState(203, 205, 204);
    case diagram::KindPushButton: return twoState(211, 213, 212);
    case diagram::KindLed: return twoState(214, 216, 215);
    case diagram::KindLevelCrossing: return twoState(220, 222, 221);
    case diagram::KindSignal:
        if (c.state < 1 || c.state > 4)
            return {};
        // States 1 to 4 select texts 207 to 210, so state 3 shows text 209.
        return t(206) + number + t(206 + c.state) + " " + t(224);
    case diagram::KindLoco: return t(217) + c.text + t(218) + number + t(224);
    case diagram::KindSxBit:
        return (set == 0 ? t(219) : std::string("SX-Adr: ")) + std::to_string(c.busLine) + "/" + number + "/" +
               std::to_string(c.bit) + " = " + std::to_string(c.state) + t(224);
    case diagram::KindTurntable: return t(225) + number + t(226) + std::to_string(c.state) + t(224);
    default: return {};
    }
}

std::vector<std::string> fixedTriggerRowTexts(const RouteEditTexts &texts)
{
    std::vector<std::string> out;
    // The state counts must stay within what triggerRowText accepts, otherwise empty strings would
    // enter the list. Each set yields 14 texts from this table plus one turntable and one SX text,
    // 32 in all.
    const struct {
        uint8_t kind;
        int states;
    } kinds[] = {{diagram::KindBlock, 2},  {diagram::KindTurnout, 2},       {diagram::KindSignal, 4},
                 {diagram::KindPushButton, 2}, {diagram::KindLed, 2}, {diagram::KindLevelCrossing, 2}};
    for (int set : {0, 1}) {
        for (const auto &k : kinds)
            for (int state = 1; state <= k.states; ++state) {
                diagram::RouteTrigger c;
                c.kind = k.kind, c.element = 888, c.state = uint8_t(state);
                out.push_back(triggerRowText(texts, c, set));
            }
        diagram::RouteTrigger turntable;
        // 888 stands for a wide three-digit number, and 48 gives the turntable state two digits.
        turntable.kind = diagram::KindTurntable, turntable.element = 888, turntable.state = 48;
        out.push_back(triggerRowText(texts, turntable, set));
        diagram::RouteTrigger sx;
        sx.kind = diagram::KindSxBit, sx.element = 888, sx.busLine = 8, sx.bit = 8, sx.state = 1;
        out.push_back(triggerRowText(texts, sx, set));
    }
    return out;
}

std::string clickQuestion(const RouteEditTexts &texts, int questionText, int element, int route)
{
    // Element 12 and route 7 fill the template with "012" and "007", the latter followed by five
    // blanks.
    return fillTemplate(texts.text(questionText), {nnn(element), nnn(route) + "     "});
}

std::string deleteElementQuestion(const RouteEditTexts &texts, const RouteElement &e, int set, int route)
{
    // 0 means that no word was chosen; the question then uses text 253, the word elementRow shows
    // for a level crossing.
    int kindText = 0;
    switch (e.kind) {
    case diagram::KindBlock: kindText = 125; break;
    case diagram::KindTurnout: kindText = 126; break;
    case diagram::KindSignal: kindText = 127; break;
    case diagram::KindPushButton: kindText = 128; break;
    case diagram::KindLed: kindText = 129; break;
    case diagram::KindTextDisplay: kindText = 130; break;
    case diagram::KindLoco: kindText = 131; break;
    case diagram::KindTurntable: kindText = 132; break;
    case diagram::KindOtherRoute: kindText = 133; break;
    case diagram::KindSound: kindText = 134; break;
    case diagram::KindSxBit: kindText = 135; break;
    case diagram::KindPause: kindText = 136; break;
    default: break; // level crossings have no word of their own: the number alone
    }
    // Names the element by what its kind is known by: the quoted state text for locos and sounds,
    // the seconds for a pause, the padded number for the rest.
    std::string what;
    if (e.kind == diagram::KindLoco || e.kind == diagram::KindSound)
        what = "'" + e.state + "'";
    else if (e.kind == diagram::KindPause)
        what = secondsText(e.element) + texts.text(137);
    else
        what = nnn(e.element);
    // Set 0 takes text 138 and any other set 139, placed between the element and the route number.
    return texts.text(124) + (kindText ? texts.text(kindText) : texts.text(253)) + what +
           texts.text(set == 0 ? 138 : 139) + nnn(route) + texts.text(140);
}

} // namespace routeedit
