/*
 * Reads a route file of fixed-column lines into the layout's route tables. The free functions
 * translate codes and state words; RouteFileReader takes the lines one by one, sorts them by code
 * into route headers, elements and triggers, and appends to the matching table. Routes refer to
 * their entries by 1-based positions, with 0 for none. The values that depend on whole tables,
 * such as route state, key masks and first and last block, are filled in by finish() after the
 * last line. The tables are cleared before a parse, since the reader appends.
 */
#include "HeldAccess.h"
#include "FieldText.h"
#include "diagram/LayoutFiles.h"
#include "diagram/RouteFileLimits.h"
#include "diagram/SxBitElement.h"

#include "common/AtomicFile.h"
#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace diagram {

using namespace detail;
using routefile::Range;

namespace {

// Changes just the letters a to z, so the bytes of umlauts in UTF-8 text pass through intact and
// the result does not depend on the locale.
std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (char &ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    return out;
}

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + 32);
    return out;
}

// Seconds with decimals times perSecond, nearest integer; false outside int32.
bool secondsTo(std::string_view text, double perSecond, int32_t &out)
{
    const double v = common::ValF(text) * perSecond;
    // The range is tested before the conversion because llround has no defined result for NaN,
    // infinity or a value too large for its type. With perSecond 10, 2.56 seconds become 25.6 and
    // are stored as 26.
    if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return false;
    out = static_cast<int32_t>(std::llround(v));
    return true;
}

// Maps the codes of the activation set. Callers bring a deactivation code into this range first,
// so 2235 arrives as 1235. A return of 0 means the code names no element.
uint8_t elementKind(int64_t code)
{
    switch (code) {
    case 1234: return KindBlock;
    case 1235: return KindTurnout;
    case 1236: return KindSignal;
    case 1237: return KindPushButton;
    case 1238: return KindOtherRoute;
    case 1240: return KindSound;
    case 1241: return KindLoco;
    case 1243: return KindTextDisplay;
    case 1245: return KindSxBit;
    case 1247: return KindTurntable;
    case 1248: return KindLed;
    case 1249: return KindLevelCrossing;
    case 1255: return KindPause;
    default: return 0;
    }
}

// Indexed by the last digits of a trigger code: 2003 and 3003 both give entry 3, a push button.
constexpr uint8_t TriggerKinds[9] = {KindBlock, KindTurnout, KindSignal, KindPushButton, KindSxBit,
                                     KindLoco, KindLed, KindLevelCrossing, KindTurntable};

// Turns the state word of an element into its stored digit. Two-way objects test for one word and
// take anything else, even an empty text, as "1". Signals and other routes give an empty state for
// an unknown word. The words for other routes are matched with their case, the rest without.
std::string elementState(uint8_t kind, const std::string &t)
{
    const std::string upper = upperAscii(t);
    switch (kind) {
    case KindTurnout: return upper == "G" ? "0" : "1";
    case KindSignal:
        if (upper == "HP0") return "0";
        if (upper == "HP1") return "1";
        if (upper == "HP2") return "2";
        if (upper == "SH1") return "3";
        return {};
    case KindPushButton:
    case KindLed: return upper == "AUS" ? "0" : "1";
    case KindLevelCrossing: return upper == "ZU" ? "0" : "1";
    case KindOtherRoute: return t == "frei" ? "0" : (t == "ange" ? "1" : std::string{});
    case KindBlock:
    case KindPause: return {};
    default: return t; // sound, loco, text display, SX bit, turntable keep their text
    }
}

// Expects the word in lower case. The numbers start at 1 because 0 stands for an unrecognised
// word, so they differ from elementState: hp0 is 1 here and "0" there, and a closed level crossing
// is 2 here and "0" there.
uint8_t triggerState(uint8_t kind, const std::string &word)
{
    switch (kind) {
    case KindBlock: return word == "frei" ? 1 : (word == "belegt" ? 2 : 0);
    case KindTurnout: {
        // Two letters decide, so longer spellings with the same start are accepted too.
        const std::string two = word.substr(0, 2);
        return two == "ab" ? 1 : (two == "ge" ? 2 : 0);
    }
    case KindSignal:
        if (word == "hp0") return 1;
        if (word == "hp1") return 2;
        if (word == "hp2") return 3;
        if (word == "sh1") return 4;
        return 0;
    case KindPushButton: return word == "aus" ? 1 : (word == "ein" ? 2 : 0);
    case KindLed: return word == "aus" ? 1 : (word == "an" ? 2 : 0);
    case KindLevelCrossing: return word == "auf" ? 1 : (word == "zu" ? 2 : 0);
    default: return 0;
    }
}

class RouteFileReader {
public:
    // Name, layout and log are held by reference and must outlive the reader. Header times are
    // scaled by 10 or 1000 according to the unit; pauses do not use this factor.
    RouteFileReader(const std::string &name, Layout &layout, common::LogSink &log, RouteTimeUnit unit)
        : m_name(name), m_layout(layout), m_log(log), m_timePerSecond(unit == RouteTimeUnit::Tenths ? 10.0 : 1000.0)
    {
    }

    // Gives each line its own RangeCheck, so a failed line is logged and counted without affecting
    // the next. The returned count covers skipped lines; mere warnings and triggers kept as
    // failing conditions are not in it.
    int run(const std::vector<std::string> &lines)
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            RangeCheck check;
            m_lineNumber = i + 1;
            readLine(lines[i], check);
            if (!check.ok()) {
                ++m_skipped;
                warn(check.problem(), {common::ReadText::LineSkipped, {}});
            }
        }
        finish();
        return m_skipped;
    }

private:
    static int64_t in(RangeCheck &c, int64_t v, const Range &range)
    {
        return c.in(v, range.lo, range.hi, common::ReadField::named(range.what));
    }

    // A problem of the current line: logged with file and line, and handed on in parts.
    void warn(common::ReadClause what, common::ReadClause done = {})
    {
        common::ReadProblem p{m_name, int64_t(m_lineNumber), std::move(what), std::move(done), {}};
        p.logLine =
            m_name + " line " + std::to_string(m_lineNumber) + ": " + common::readProblemEnglish(p.what, p.done);
        m_log.problem(p);
    }

    void readLine(std::string_view line, RangeCheck &c)
    {
        // Columns count from 1: the route number is in 1 to 3, a "%" in 4, the code in 5 to 8, a
        // "%" in 9, the object number in 10 to 12 and text from 14.
        const int64_t code = value(columns(line, 5, 4));
        const bool header = code == 1250 || code == 1251 || code == 1253;
        // The remainder folds both sets onto one code table: 1236 and 2236 both become 1236. The
        // division then admits just the thousands 1 and 2, so that 3236 is refused.
        const bool element = elementKind(code % 1000 + 1000) != 0 && (code / 1000 == 1 || code / 1000 == 2);
        const bool trigger = (code >= 2000 && code <= 2008) || (code >= 3000 && code <= 3008);
        // Blank lines are passed over before the column test, which would otherwise report them as
        // faulty.
        if (trimBlanks(line).empty())
            return;
        if (line.size() < 9 || line[3] != '%' || line[8] != '%') {
            c.fail({common::ReadText::RouteColumns, {}});
            return;
        }
        if (!header && !element && !trigger) {
            c.fail({common::ReadText::NoRouteLine, {std::string(columns(line, 5, 4))}});
            return;
        }
        const int64_t r = in(c, value(columns(line, 1, 3)), routefile::RouteNumber);
        // The number indexes the routes table below, so an out-of-range one must end the line
        // here.
        if (!c.ok())
            return;
        if (r != m_currentRoute) {
            m_currentRoute = r;
            m_addedA = m_addedB = false;
        }
        const int64_t e = value(columns(line, 10, 3));
        const std::string t = common::cp1252ToUtf8(trimBlanks(columns(line, 14, routefile::TextMaxChars)));
        Route &route = m_layout.routes[r];
        if (code == 1250) {
            route.name = common::cp1252ToUtf8(columns(line, 10, routefile::NameMaxChars));
            // The name starts at column 10, so nine characters precede it. A longer name is cut
            // and the line still counts as read.
            if (line.size() > 9 + routefile::NameMaxChars)
                warn({common::ReadText::NameTooLong, {routefile::NameMaxChars}});
        } else if (code == 1251) {
            if (!secondsTo(columns(line, 10, 30), m_timePerSecond, route.time))
                c.fail({common::ReadText::RouteTime, {}});
        } else if (code == 1253) {
            route.shuntingFlag = 1;
        } else if (trigger) {
            readTrigger(line, r, code, e);
        } else {
            readElement(c, r, code, e, t);
            if (c.ok() && trimBlanks(line.substr(std::min(line.size(), size_t(13)))).size() > routefile::TextMaxChars)
                warn({common::ReadText::TextTooLong, {routefile::TextMaxChars}});
        }
    }

    // Builds one element and appends it to the activation or deactivation list once its checks
    // have passed. Codes below 2000 belong to the activation set.
    void readElement(RangeCheck &c, int64_t r, int64_t code, int64_t e, const std::string &t)
    {
        const bool setA = code < 2000;
        RouteElement el;
        el.route = static_cast<int16_t>(r);
        el.kind = elementKind(setA ? code : code - 1000);
        if (el.kind == KindPause) {
            // A pause has no object number. Its length in milliseconds is stored in that field
            // instead, so 2.5 seconds become 2500.
            if (!secondsTo(t, 1000.0, el.element))
                c.fail({common::ReadText::PauseRange, {}});
        } else {
            el.element = static_cast<int32_t>(in(c, e, routefile::objectRange(el.kind)));
            el.state = elementState(el.kind, t);
            if (el.kind == KindSxBit && c.ok()) {
                const routefile::SxBitReading sx = routefile::readSxBitText(t);
                // An SX bit text that cannot be read gives a warning and no failure; the element
                // is kept with its text as written.
                if (sx.fault != routefile::SxBitTextFault::None)
                    warn(routefile::sxBitTextClause(t, sx));
            }
        }
        // Nothing has been added to the layout up to here, so a failed line leaves no partial
        // entry behind.
        if (!c.ok())
            return;
        auto &list = setA ? m_layout.activationElements : m_layout.deactivationElements;
        list.push_back(std::move(el));
        // Taken after the push, so it is the element's 1-based position and 0 stays free to mean
        // that the route has none.
        const auto position = static_cast<int32_t>(list.size());
        Route &route = m_layout.routes[r];
        if (setA) {
            m_addedA = true;
            // Blocks, turnouts and signals that a route activates also get a check entry. Other
            // kinds, such as sounds or pauses, do not.
            if (list.back().kind == KindBlock || list.back().kind == KindTurnout || list.back().kind == KindSignal) {
                m_layout.checkEntries.push_back(
                    {static_cast<int16_t>(r), list.back().kind, static_cast<int16_t>(list.back().element)});
                if (route.firstCheckEntry == 0)
                    route.firstCheckEntry = static_cast<int32_t>(m_layout.checkEntries.size());
            }
            // True for the route's first activation element, so a route gets a single entry in
            // routeSteps.
            if (route.firstActivationElement == 0 && m_addedA) {
                route.firstActivationElement = position;
                m_layout.routeSteps.push_back({static_cast<int16_t>(r)});
            }
        } else {
            m_addedB = true;
            if (route.firstDeactivationElement == 0 && m_addedB)
                route.firstDeactivationElement = position;
        }
    }

    // A trigger line whose route number was read. A line that cannot be taken is kept as a
    // condition that never holds (in its condition row when that can be read), so that its
    // group does not fire on the other conditions alone, and is named in the report.
    void readTrigger(std::string_view line, int64_t r, int64_t code, int64_t e)
    {
        // A check of its own, separate from the one in run(), keeps a faulty trigger from being
        // counted as a skipped line.
        RangeCheck c;
        RouteTrigger tr = takeTrigger(line, c, r, code, e);
        if (!c.ok()) {
            // Starts from a fresh trigger so that a bit, state or text read before the failure is
            // not carried over. Route, kind and element remain, and the raw line is stored beside
            // them.
            RouteTrigger kept;
            kept.route = tr.route;
            kept.kind = tr.kind;
            kept.element = tr.element;
            kept.key = static_cast<int16_t>(writtenKey(line, tr.kind));
            kept.unreadLine = common::cp1252ToUtf8(trimTrailingBlanks(line));
            tr = std::move(kept);
            warn(c.problem(), {common::ReadText::KeptAsFailingCondition, {}});
        }
        (code < 3000 ? m_layout.activationTriggers : m_layout.deactivationTriggers).push_back(std::move(tr));
    }

    // The condition row a trigger line names, read as the reader reads it; 0 when it is none.
    static int writtenKey(std::string_view line, uint8_t kind)
    {
        std::string_view keyText;
        // An SX bit trigger has its key in the last two characters of the line; the other kinds
        // have it after the last "%".
        if (kind == KindSxBit) {
            const std::string_view whole = trimBlanks(line);
            keyText = whole.size() >= 2 ? whole.substr(whole.size() - 2) : whole;
        } else {
            const std::string_view tail = line.substr(std::min(line.size(), size_t(13)));
            const size_t p = tail.rfind('%');
            if (p == std::string_view::npos)
                return 0;
            keyText = tail.substr(p + 1);
        }
        const int64_t key = value(keyText);
        // A key outside the permitted range also gives 0, which linkTriggers leaves out of the
        // route's mask.
        return routefile::TriggerKey.holds(key) ? int(key) : 0;
    }

    static std::string_view trimTrailingBlanks(std::string_view line)
    {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        return line;
    }

    // Reads the parts of a trigger line, noting problems in c. On failure the returned trigger is
    // only partly filled, so the caller must test c before using it.
    RouteTrigger takeTrigger(std::string_view line, RangeCheck &c, int64_t r, int64_t code, int64_t e)
    {
        RouteTrigger tr;
        tr.route = static_cast<int16_t>(r);
        // The index stays within 0 to 8 because readLine lets through just 2000 to 2008 and 3000
        // to 3008.
        tr.kind = TriggerKinds[code % 1000];
        tr.element = static_cast<int16_t>(in(c, e, routefile::objectRange(tr.kind)));
        if (tr.kind == KindSxBit) {
            tr.bit = static_cast<uint8_t>(in(c, value(columns(line, 14, 1)), routefile::SxBit));
            tr.state = static_cast<uint8_t>(in(c, value(columns(line, 16, 1)), routefile::SxValue));
            tr.busLine = static_cast<uint8_t>(in(c, value(columns(line, 18, 1)), routefile::SxBusLine));
            std::string_view whole = trimBlanks(line);
            tr.key = static_cast<int16_t>(
                in(c, value(whole.size() >= 2 ? whole.substr(whole.size() - 2) : whole), routefile::TriggerKey));
        } else {
            // The word runs from column 14 to the last "%", the key follows it; a word
            // may itself hold "%" (a loco's name), and a long one is read whole.
            const std::string tail = common::cp1252ToUtf8(trimBlanks(line.substr(std::min(line.size(), size_t(13)))));
            // Searching from the right finds the separator even when the word holds a "%" itself:
            // "belegt%2" splits into "belegt" and key 2, and "a%b%3" into "a%b" and key 3.
            const size_t p = tail.rfind('%');
            if (p == std::string::npos) {
                c.fail({common::ReadText::TriggerWithoutKey, {}});
                return tr;
            }
            const std::string word = tail.substr(0, p);
            tr.key = static_cast<int16_t>(in(c, value(std::string_view(tail).substr(p + 1)), routefile::TriggerKey));
            // A loco keeps its name with its case, a turntable expects a position number, and the
            // remaining kinds are looked up as lower-case words.
            if (tr.kind == KindLoco)
                tr.text = word;
            else if (tr.kind == KindTurntable)
                tr.state = static_cast<uint8_t>(in(c, value(word), routefile::TurntablePosition));
            else
                tr.state = triggerState(tr.kind, lowerAscii(word));
        }
        return tr;
    }

    // Sets the 1-based position of a route's first trigger and the mask of its keys. It relies on
    // the triggers of one route standing together in the list, since a change of route number
    // starts a new group with an empty mask.
    void linkTriggers(const std::vector<RouteTrigger> &list, bool setA)
    {
        int previous = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            Route &route = m_layout.routes[list[i].route];
            int32_t &first = setA ? route.firstActivationTrigger : route.firstDeactivationTrigger;
            int32_t &mask = setA ? route.activationKeyMask : route.deactivationKeyMask;
            if (list[i].route != previous) {
                previous = list[i].route;
                first = static_cast<int32_t>(i) + 1;
                mask = 0;
            }
            if (list[i].key >= 1 && list[i].key <= 16)
                mask |= int32_t(1) << (list[i].key - 1);
        }
    }

    void finish()
    {
        // Covers the whole table, so a route number that the file does not mention is marked as
        // not defined too.
        for (int r = 0; r < RouteEntries; ++r) {
            Route &route = m_layout.routes[r];
            HeldAccess::of(route.state) = route.firstActivationElement != 0 ? RouteIdle : RouteNotDefined;
        }
        linkTriggers(m_layout.activationTriggers, true);
        linkTriggers(m_layout.deactivationTriggers, false);
        for (const RouteElement &el : m_layout.activationElements) {
            if (el.kind != KindBlock)
                continue;
            Route &route = m_layout.routes[el.route];
            // The first block found sets firstBlock and later ones overwrite lastBlock: blocks 4,
            // 7 and 9 leave 4 and 9. With a single block, lastBlock keeps its initial value.
            if (route.firstBlock == 0)
                route.firstBlock = static_cast<int16_t>(el.element);
            else
                route.lastBlock = static_cast<int16_t>(el.element);
        }
    }

    const std::string &m_name;
    Layout &m_layout;
    common::LogSink &m_log;
    const double m_timePerSecond;
    int64_t m_currentRoute = -1;
    bool m_addedA = false;
    bool m_addedB = false;
    int m_skipped = 0;
    size_t m_lineNumber = 0;
};

// The routes table is refilled at its full size so that a route number can index it directly. The
// other tables start empty and grow as lines are read.
void clearRoutes(Layout &layout)
{
    layout.routes.assign(RouteEntries, Route{});
    layout.activationElements.clear();
    layout.deactivationElements.clear();
    layout.checkEntries.clear();
    layout.routeSteps.clear();
    layout.activationTriggers.clear();
    layout.deactivationTriggers.clear();
    layout.linksChanged();
}

} // namespace

ReadResult parseRouteFile(std::string_view bytes, const std::string &name, Layout &layout, common::LogSink &log,
                          RouteTimeUnit unit)
{
    clearRoutes(layout);
    ReadResult result;
    result.skippedLines = RouteFileReader(name, layout, log, unit).run(fileLines(bytes));
    // Needed again after the clearing: a cleared vector keeps its storage, so new entries can have
    // the same address and count as old ones, and links built in between would pass for current.
    layout.linksChanged();
    return result;
}

ReadResult readRouteFile(const std::string &path, Layout &layout, common::LogSink &log, RouteTimeUnit unit)
{
    const std::string name = displayName(path);
    common::ReadResult file = common::readFileBytes(path);
    ReadResult result;
    if (!file.ok) {
        // Routes of a previously opened layout must not remain when this file is missing or
        // unreadable.
        clearRoutes(layout);
        result.status = file.missing ? ReadStatus::Missing : ReadStatus::Unreadable;
        result.message = file.missing ? name + " does not exist." : file.error;
        return result;
    }
    return parseRouteFile(file.bytes, name, layout, log, unit);
}

std::vector<std::pair<int, std::string>> routeSelectionEntries(const Layout &layout)
{
    std::vector<std::pair<int, std::string>> entries;
    for (int r = 1; r < RouteEntries; ++r) {
        const Route &route = layout.routes[r];
        // Routes without an activation element are left out, the same test by which finish() marks
        // them as not defined.
        if (route.firstActivationElement == 0)
            continue;
        char number[8];
        std::snprintf(number, sizeof number, "%03d", r);
        // A named route 7 reads "007", two blanks and the name; an unnamed one is just "007".
        entries.emplace_back(r, route.name.empty() ? std::string(number) : std::string(number) + "  " + route.name);
    }
    return entries;
}

} // namespace diagram
