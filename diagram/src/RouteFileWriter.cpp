/*
 * Turns the routes of a layout into the text of a route file, with fields split by "%", lines
 * ended by CRLF and free text in code page 1252. encodeRouteFile fills one string in a fixed
 * order: the name, time and flag lines route by route, then the activation and deactivation
 * triggers, then the activation and deactivation elements. The helpers below it map a kind to its
 * line code and a state to the German word or digits that the line carries. The layout is only
 * read, and the result is returned as bytes rather than saved.
 */
#include "diagram/LayoutFiles.h"
#include "diagram/SxBitElement.h"

#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace diagram {

namespace {

// Pads to at least three places and never cuts: 7 gives "007", 1234 stays "1234".
std::string threeDigits(int64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(v));
    return buf;
}

// A time as seconds with exactly one decimal ("2.5"), from unitsPerTenth units.
std::string secondsOneDecimal(int64_t time, double unitsPerTenth)
{
    // Rounding comes before the split into whole and tenth, so that a carry reaches the seconds:
    // 2996 units at 100 per tenth are 30 tenths and give "3.0".
    const long long tenths = std::llround(static_cast<double>(time) / unitsPerTenth);
    const long long whole = (tenths < 0 ? -tenths : tenths);
    // The sign is written by hand because the integer division loses it: -5 tenths have the whole
    // part 0 and must still read "-0.5".
    return std::string(tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

// The word of a state number from a word table; an unknown number gives none.
std::string pick(const std::string &state, std::initializer_list<const char *> words)
{
    const int64_t i = common::Val(state);
    if (i < 0 || i >= static_cast<int64_t>(words.size()))
        return {};
    return *(words.begin() + i);
}

// Codes as the activation list uses them; writeElements adds 1000 for the deactivation list, so a
// signal is 1236 or 2236. The result 0 means that the kind has no element line.
int elementCode(uint8_t kind)
{
    switch (kind) {
    case KindBlock: return 1234;
    case KindTurnout: return 1235;
    case KindSignal: return 1236;
    case KindPushButton: return 1237;
    case KindOtherRoute: return 1238;
    case KindSound: return 1240;
    case KindLoco: return 1241;
    case KindTextDisplay: return 1243;
    case KindSxBit: return 1245;
    case KindTurntable: return 1247;
    case KindLed: return 1248;
    case KindLevelCrossing: return 1249;
    case KindPause: return 1255;
    default: return 0;
    }
}

// Added to a base of 2000 or 3000, so a signal trigger is 2002 or 3002. The order differs from
// that of elementCode, so neither table can be derived from the other. No line is marked by -1,
// since 0 is the offset of a block.
int triggerOffset(uint8_t kind)
{
    switch (kind) {
    case KindBlock: return 0;
    case KindTurnout: return 1;
    case KindSignal: return 2;
    case KindPushButton: return 3;
    case KindSxBit: return 4;
    case KindLoco: return 5;
    case KindLed: return 6;
    case KindLevelCrossing: return 7;
    case KindTurntable: return 8;
    default: return -1;
    }
}

std::string triggerWord(const RouteTrigger &t)
{
    // Trigger states count from 1, while the element states in elementStatePart count from 0. A
    // state outside the table gives an empty word, and the line is still written.
    const int s = t.state;
    auto word = [s](std::initializer_list<const char *> words) -> std::string {
        return s >= 1 && s <= static_cast<int>(words.size()) ? *(words.begin() + (s - 1)) : "";
    };
    switch (t.kind) {
    case KindBlock: return word({"frei", "belegt"});
    case KindTurnout: return word({"abbiedend", "gerade"});
    case KindSignal: return word({"Hp0", "Hp1", "Hp2", "Sh1"});
    case KindPushButton: return word({"aus", "ein"});
    case KindLed: return word({"aus", "an"});
    case KindLevelCrossing: return word({"auf", "zu"});
    case KindTurntable: {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d", s);
        return buf;
    }
    case KindLoco: return common::utf8ToCp1252(t.text);
    case KindSxBit:
        // The order is bit, state, bus line, each cut to its last digit: 3, 1 and 0 give "3%1%0".
        return std::to_string(t.bit % 10) + "%" + std::to_string(t.state % 10) + "%" + std::to_string(t.busLine % 10);
    default: return {};
    }
}

std::string elementStatePart(const RouteElement &e)
{
    switch (e.kind) {
    case KindTurnout: return pick(e.state, {"g", "a"});
    case KindSignal: return pick(e.state, {"Hp0", "Hp1", "Hp2", "Sh1"});
    case KindPushButton:
    case KindLed: return pick(e.state, {"aus", "ein"});
    // The words stand in the opposite order to those of the trigger: here 0 is "zu", while trigger
    // state 1 is "auf".
    case KindLevelCrossing: return pick(e.state, {"zu", "auf"});
    case KindOtherRoute: return e.state == "0" ? "frei" : (e.state == "1" ? "ange" : "");
    case KindSxBit: {
        // A text with a target is written as its target (a bus that is no digit as line 1);
        // any other text as it stands, so that nothing is lost.
        const routefile::SxBitReading sx = routefile::readSxBitText(e.state);
        return sx.usable() ? routefile::sxBitText(sx.target) : common::utf8ToCp1252(e.state);
    }
    default: return common::utf8ToCp1252(e.state);
    }
}

void writeElements(const std::vector<RouteElement> &list, int codeOffset, std::string &out)
{
    for (const RouteElement &e : list) {
        const int code = elementCode(e.kind);
        if (code == 0)
            continue;
        std::string line = threeDigits(e.route) + "%" + std::to_string(code + codeOffset) + "%";
        // The fields after the code depend on the kind. A sound has two zeros and then its text. A
        // pause repeats the route number and takes its time from element, so 1500 gives "1.5". A
        // block ends after its number, without a state.
        if (e.kind == KindSound)
            line += "0%0%" + common::utf8ToCp1252(e.state);
        else if (e.kind == KindPause)
            line += threeDigits(e.route) + "%" + secondsOneDecimal(e.element, 100.0);
        else if (e.kind == KindBlock)
            line += threeDigits(e.element);
        else
            line += threeDigits(e.element) + "%" + elementStatePart(e);
        out += line + "\r\n";
    }
}

void writeTriggers(const std::vector<RouteTrigger> &list, int codeBase, std::string &out)
{
    for (const RouteTrigger &t : list) {
        // A line the reader could not take goes back as it was written, under its route.
        if (!t.unreadLine.empty()) {
            // The first three characters are replaced by the current route number, so the line
            // follows its route if that was renumbered. The min keeps substr from throwing on a
            // line shorter than three characters.
            out += threeDigits(t.route) + common::utf8ToCp1252(t.unreadLine.substr(std::min<size_t>(3, t.unreadLine.size())))
                + "\r\n";
            continue;
        }
        const int offset = triggerOffset(t.kind);
        if (offset < 0)
            continue;
        out += threeDigits(t.route) + "%" + std::to_string(codeBase + offset) + "%" + threeDigits(t.element) + "%" +
               triggerWord(t) + "%  " + std::to_string(t.key) + "\r\n";
    }
}

} // namespace

std::string encodeRouteFile(const Layout &layout, RouteTimeUnit unit)
{
    // With Tenths a stored 25 is written as "2.5"; with the other unit it takes 2500 to give the
    // same text.
    const double unitsPerTenth = unit == RouteTimeUnit::Tenths ? 1.0 : 100.0;
    std::string out;
    for (int r = 0; r < RouteEntries; ++r) {
        const Route &route = layout.routes[r];
        // A name of nothing but blanks counts as no name and gets no line; any other name is
        // written with its blanks.
        if (route.name.find_first_not_of(' ') != std::string::npos)
            out += threeDigits(r) + "%1250%" + common::utf8ToCp1252(route.name) + "\r\n";
        if (route.time != 0)
            out += threeDigits(r) + "%1251%  " + secondsOneDecimal(route.time, unitsPerTenth) + "\r\n";
        if (route.shuntingFlag)
            out += threeDigits(r) + "%1253%Wahr\r\n";
    }
    writeTriggers(layout.activationTriggers, 2000, out);
    writeTriggers(layout.deactivationTriggers, 3000, out);
    writeElements(layout.activationElements, 0, out);
    writeElements(layout.deactivationElements, 1000, out);
    return out;
}

} // namespace diagram
