/*
 * Turns one route into a list of print items (texts, rules and page breaks) and draws nothing
 * itself. layoutRoutePrint checks the route number, then lets a Printout add the title lines, the
 * activation part and the deactivation part, and items keep the order in which they were added. A
 * running y goes by reference through conditions and elements, so what follows is placed by what
 * was drawn before. Wording is fetched from RouteEditTexts by number, and centred lines need the
 * caller's TextWidth to measure it.
 */
#include "routeedit/RoutePrint.h"

#include "routeedit/RouteDisplayTexts.h"
#include "routeedit/RouteEditing.h"

#include "common/Bits.h"
#include "common/Val.h"

#include <cmath>
#include <cstdio>

namespace routeedit {

using diagram::RouteElement;
using diagram::RouteTrigger;

int PrintPage::X(double v) const
{
    return int(std::lround(v * width / 21.0));
}

int PrintPage::Y(double v) const
{
    return int(std::lround(v * width / 29.7));
}

namespace {

constexpr int kTitleSize = 12, kHeadSize = 11, kBodySize = 10;
constexpr int kMaxLines = 64;

// A name of blanks adds nothing: 7 with "W2" gives 007\W2, 7 with "  " gives 007.
std::string withName(int64_t number, const std::string &name)
{
    std::string text = common::zeroPadded(number, 3);
    if (name.find_first_not_of(' ') != std::string::npos)
        text += "\\" + name;
    return text;
}

std::string conditionText(const RouteEditTexts &texts, const RouteTrigger &c)
{
    auto t = [&texts](int n) { return texts.text(n); };
    // A non-empty unreadLine wins over the kind and is printed as it stands.
    if (!c.unreadLine.empty())
        return t(593) + c.unreadLine;
    const std::string number = common::zeroPadded(c.element, 3);
    // State 2 takes the first text number and state 1 the second, so a block in state 2 prints
    // text 301. Another state leaves the place blank.
    auto twoState = [&](int prefix, int state2, int state1) {
        return t(prefix) + number + " " + (c.state == 2 ? t(state2) : c.state == 1 ? t(state1) : std::string());
    };
    switch (c.kind) {
    case diagram::KindBlock: return twoState(300, 301, 302);
    case diagram::KindTurnout: return twoState(303, 304, 305);
    case diagram::KindPushButton: return twoState(311, 312, 313);
    case diagram::KindLed: return twoState(314, 315, 316);
    case diagram::KindLevelCrossing: return twoState(319, 320, 321);
    case diagram::KindSignal:
        // The signal texts run backwards: state 1 takes text 310 and state 4 takes 307.
        return t(306) + number + " " + (c.state >= 1 && c.state <= 4 ? t(311 - c.state) : std::string());
    case diagram::KindLoco: return t(317) + c.text + t(318) + common::zeroPadded(c.element, 2);
    case diagram::KindTurntable:
        return t(322) + common::zeroPadded(c.element, 2) + t(323) + common::zeroPadded(c.state, 2);
    case diagram::KindSxBit:
        return t(324) + std::to_string(c.busLine) + ":" + number + ":" + std::to_string(c.bit) + " = " +
               std::to_string(c.state);
    default: return t(327);
    }
}

// A state among the texts for "0", "1", ...; an unknown state prints unchanged.
std::string stateOf(const RouteEditTexts &texts, const std::string &state, int first, int count)
{
    // Compared as text: signal state "2" gives text 236 + 2 = 238, while "01" matches nothing and
    // comes back as it is.
    for (int i = 0; i < count; ++i)
        if (state == std::to_string(i))
            return texts.text(first + i);
    return state;
}

// The two ways to print nothing differ: known = false ends the whole run in Printout::elements, an
// empty kind skips just that line.
struct ElementTexts {
    bool known = true;
    std::string kind, number, state;
};

ElementTexts elementTexts(const diagram::Layout &layout, const RouteEditTexts &texts, const RouteElement &e, int route)
{
    auto t = [&texts](int n) { return texts.text(n); };
    const std::string name = elementName(layout, e);
    switch (e.kind) {
    case diagram::KindBlock: return {true, t(230), withName(e.element, name), t(231)};
    case diagram::KindTurnout: return {true, t(232), withName(e.element, name), stateOf(texts, e.state, 233, 2)};
    case diagram::KindSignal: return {true, t(235), withName(e.element, name), stateOf(texts, e.state, 236, 4)};
    case diagram::KindPushButton: return {true, t(240), withName(e.element, name), stateOf(texts, e.state, 241, 2)};
    case diagram::KindLed: return {true, t(256), withName(e.element, name), stateOf(texts, e.state, 257, 2)};
    case diagram::KindOtherRoute:
        return {true, t(259), common::zeroPadded(e.element, 3),
                t(260) + std::to_string(route) + stateOf(texts, e.state, 261, 2)};
    case diagram::KindTextDisplay: return {true, t(243), withName(e.element, name), t(244) + "'" + e.state + "'"};
    case diagram::KindSxBit: {
        // One state string carries three values: "3%1%0" is bit 3, bus 1, value 0.
        const SxParts p = sxParts(e.state);
        return {true, t(248), common::zeroPadded(e.element, 3),
                t(249) + p.bit + t(250) + p.bus + t(251) + p.value + t(252)};
    }
    case diagram::KindPause: return {true, t(245), secondsText(e.element), t(247)};
    case diagram::KindLoco: return {true, t(263), e.state, t(264) + common::zeroPadded(e.element, 2) + t(265)};
    case diagram::KindTurntable: return {true, t(269), common::zeroPadded(e.element, 3), t(270) + e.state + t(271)};
    case diagram::KindSound: return {true, t(266), "", t(267) + "'" + e.state + "'" + t(268)};
    case diagram::KindLevelCrossing:
        return {true, t(253), common::zeroPadded(e.element, 3), stateOf(texts, e.state, 254, 2)};
    default: return {false, {}, {}, {}};
    }
}

// Collects the items for one route. It holds references to its arguments, so they must outlive it,
// and header and elements index the routes with m_route, so the number must be checked before they
// are called.
class Printout {
public:
    Printout(const diagram::Layout &layout, const RouteEditTexts &texts, int route, const PrintPage &page,
             const TextWidth &width)
        : m_layout(layout), m_texts(texts), m_route(route), m_page(page), m_width(width)
    {
    }

    std::vector<PrintItem> items;

    void text(int x, int y, int size, const std::string &s) { items.push_back({PrintItem::Text, x, y, 0, size, s}); }
    void centred(double y, int size, const std::string &s)
    {
        // The measured width must be in the same units as the page width; a text wider than the
        // page starts at a negative x.
        text((m_page.width - m_width(size, s)) / 2, m_page.Y(y), size, s);
    }
    void rule(double y) { items.push_back({PrintItem::Rule, m_page.X(1), m_page.Y(y), m_page.X(20), 0, {}}); }
    void newPage() { items.push_back({PrintItem::NewPage, 0, 0, 0, 0, {}}); }

    void header()
    {
        const diagram::Route &r = m_layout.routes[size_t(m_route)];
        rule(2.4);
        centred(2.45, kBodySize, m_texts.text(284));
        char time[32];
        // The route time is held in tenths: 25 prints as 2.5.
        std::snprintf(time, sizeof time, "%.1f", r.time / 10.0);
        text(m_page.X(1), m_page.Y(2.45), kBodySize, m_texts.text(285) + time + m_texts.text(286));
        if (r.shuntingFlag != 0)
            text(m_page.X(17), m_page.Y(2.45), kBodySize, m_texts.text(287));
        rule(3.1);
    }

    // The conditions of the set: each at its key's place; y follows the last one drawn.
    void conditions(const std::vector<RouteTrigger> &list, double rowShift, double &y)
    {
        static constexpr double rows[] = {3.0, 3.6, 4.2, 4.8};
        for (const RouteTrigger &c : list) {
            // The list holds the conditions of other routes too. The key check also keeps the
            // index into rows within 0 to 3.
            if (c.route != m_route || c.key < 1 || c.key > 16)
                continue;
            // Sixteen keys make four rows of four. Key 6 gives g = 1, so row 3.6 plus the shift,
            // and column (6 - 1 - 4) * 7 + 1.4 = 8.4.
            const int g = (c.key - 1) / 4;
            const double row = rows[g] + rowShift;
            const double column = (c.key - 1 - 4 * g) * 7 + 1 + 0.4;
            text(m_page.Y(column), m_page.Y(row), kBodySize, conditionText(m_texts, c));
            y = row;
        }
    }

    // The element lines of a run; with pageBreaks a full page goes on with a new one.
    void elements(int set, double &y, int &n, bool pageBreaks)
    {
        const auto &list = setElements(m_layout, set);
        const diagram::Route &r = m_layout.routes[size_t(m_route)];
        const int32_t first = set == kActivationSet ? r.firstActivationElement : r.firstDeactivationElement;
        // The stored position counts from 1 and 0 means no run. The caller has checked that it is
        // above 0, so the subtraction can't wrap.
        size_t i = size_t(first - 1);
        // A run ends at the first element of another route. The limit counts visited elements,
        // including those skipped below.
        for (int visited = 0; visited < kMaxLines && i < list.size() && list[i].route == m_route; ++visited, ++i) {
            const ElementTexts e = elementTexts(m_layout, m_texts, list[i], m_route);
            if (!e.known)
                return;
            if (e.kind.empty())
                continue;
            // Counted after the skips, so the printed numbers have no gaps.
            ++n;
            const int line = m_page.Y(y);
            text(m_page.Y(3.0), line, kBodySize,
                 m_texts.text(17) + " " + common::zeroPadded(m_route, 3) + "/" + common::zeroPadded(n, 2));
            text(m_page.Y(10.0), line, kBodySize, e.kind);
            text(m_page.Y(14.0), line, kBodySize, e.number);
            text(m_page.Y(18.0), line, kBodySize, e.state);
            y += 0.56;
            // Keeps 2.0 units free at the foot. The header is repeated on the new page, while n
            // runs on, so the numbering continues.
            if (pageBreaks && m_page.Y(y + 2.0) > m_page.height) {
                newPage();
                y = 3.3;
                header();
            }
        }
    }

private:
    const diagram::Layout &m_layout;
    const RouteEditTexts &m_texts;
    int m_route;
    const PrintPage &m_page;
    const TextWidth &m_width;
};

} // namespace

std::vector<PrintItem> layoutRoutePrint(const diagram::Layout &layout, const RouteEditTexts &texts, int route,
                                        const std::string &title, const std::string &routeFilePath,
                                        const PrintPage &page, const TextWidth &width)
{
    Printout p(layout, texts, route, page, width);
    // Must come before the routes are indexed; constructing the Printout has only stored
    // references so far.
    if (!isRouteNumber(route))
        return {};
    p.centred(0.8, kTitleSize, title);
    p.centred(1.6, kHeadSize, texts.text(283) + common::ReplaceText(routeFilePath, ".fs", ".bws", 1));
    double y = 3.3;
    int n = 0;
    const diagram::Route &r = layout.routes[size_t(route)];
    if (r.firstActivationElement > 0) {
        p.conditions(layout.activationTriggers, 0.5, y);
        // y also tells whether a condition was drawn, as the top row lies at 3.0 + 0.5 = 3.5. With
        // key 1 alone the rule comes at 4.3 and the elements start at 4.5.
        if (y > 3.3) {
            p.rule(y + 0.8);
            y += 1.0;
        }
        p.header();
        p.elements(kActivationSet, y, n, true);
    }
    if (r.firstDeactivationElement > 0) {
        // n still holds the activation count here: a new page is needed only if element lines were
        // printed. It then restarts, so this set is numbered from 01 again.
        if (n > 0)
            p.newPage();
        y = 0.7;
        n = 0;
        p.rule(0.7);
        p.centred(0.75, kBodySize, texts.text(288));
        p.rule(1.4);
        // The shift of -1.2 puts the top row at 1.8, under the rule at 1.4. Without conditions y
        // stays 0.7 and the elements start at 1.5.
        p.conditions(layout.deactivationTriggers, -1.2, y);
        if (y > 0.7) {
            p.rule(y + 0.8);
            y += 1.0;
        } else {
            y += 0.8;
        }
        p.elements(kDeactivationSet, y, n, false);
    }
    return p.items;
}

} // namespace routeedit
