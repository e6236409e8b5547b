/*
 * Edits the element and trigger lists that all routes of a layout share. A route's elements form a
 * run, consecutive entries found through a link in the route that counts from 1. Functions that
 * insert or erase entries finish with relinkRoutes, which rebuilds these links and the key masks;
 * sorting and moving stay inside a run and need no relinking. Further functions find elements by
 * name or by mouse position and choose the aspect to draw for a signal.
 */
#include "routeedit/RouteEditing.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <cmath>

namespace routeedit {

using diagram::Layout;
using diagram::RouteElement;
using diagram::RouteTrigger;

bool isRouteNumber(int route)
{
    return route >= 1 && route < diagram::RouteEntries;
}

std::vector<RouteElement> &setElements(Layout &layout, int set)
{
    return set == kActivationSet ? layout.activationElements : layout.deactivationElements;
}

const std::vector<RouteElement> &setElements(const Layout &layout, int set)
{
    return set == kActivationSet ? layout.activationElements : layout.deactivationElements;
}

std::vector<RouteTrigger> &setTriggers(Layout &layout, int set)
{
    return set == kActivationSet ? layout.activationTriggers : layout.deactivationTriggers;
}

const std::vector<RouteTrigger> &setTriggers(const Layout &layout, int set)
{
    return set == kActivationSet ? layout.activationTriggers : layout.deactivationTriggers;
}

namespace {

int32_t firstElement(const diagram::Route &route, int set)
{
    return set == kActivationSet ? route.firstActivationElement : route.firstDeactivationElement;
}

void relinkElements(Layout &layout, int set)
{
    // Links are cleared first: a route that lost its last element must end with 0, and the loop
    // below takes 0 to mean that no entry has been seen yet.
    for (diagram::Route &r : layout.routes)
        (set == kActivationSet ? r.firstActivationElement : r.firstDeactivationElement) = 0;
    const auto &list = setElements(layout, set);
    for (size_t i = 0; i < list.size(); ++i) {
        // Such an entry stays in the list but gets no link, since its number would index outside
        // the routes.
        if (!isRouteNumber(list[i].route))
            continue;
        diagram::Route &r = layout.routes[size_t(list[i].route)];
        int32_t &first = set == kActivationSet ? r.firstActivationElement : r.firstDeactivationElement;
        // Only the first entry sets the link. A list with routes 2, 2, 5 gives route 2 the link 1
        // and route 5 the link 3.
        if (first == 0)
            first = int32_t(i + 1);
    }
}

void relinkTriggers(Layout &layout, int set)
{
    for (diagram::Route &r : layout.routes) {
        (set == kActivationSet ? r.firstActivationTrigger : r.firstDeactivationTrigger) = 0;
        (set == kActivationSet ? r.activationKeyMask : r.deactivationKeyMask) = 0;
    }
    const auto &list = setTriggers(layout, set);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!isRouteNumber(list[i].route))
            continue;
        diagram::Route &r = layout.routes[size_t(list[i].route)];
        int32_t &first = set == kActivationSet ? r.firstActivationTrigger : r.firstDeactivationTrigger;
        int32_t &mask = set == kActivationSet ? r.activationKeyMask : r.deactivationKeyMask;
        if (first == 0)
            first = int32_t(i + 1);
        // Key 1 sets the lowest bit and key 32 the highest, so keys 1 and 3 give the mask 5. The
        // shift is done unsigned because key 32 reaches the sign bit. Other keys stay in the list
        // without a bit.
        if (list[i].key >= 1 && list[i].key <= 32)
            mask |= int32_t(uint32_t(1) << (list[i].key - 1));
    }
}

std::string trimmedUpper(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return common::upperCase(std::string_view(text).substr(first, last - first + 1));
}

// Gives the order sortRun uses: blocks, turnouts, signals, then all other kinds as one group.
int groupOf(uint8_t kind)
{
    switch (kind) {
    case diagram::KindBlock: return 0;
    case diagram::KindTurnout: return 1;
    case diagram::KindSignal: return 2;
    default: return 3;
    }
}

} // namespace

std::vector<size_t> runPositions(const Layout &layout, int route, int set)
{
    std::vector<size_t> positions;
    if (!isRouteNumber(route))
        return positions;
    const auto &list = setElements(layout, set);
    const int32_t first = firstElement(layout.routes[size_t(route)], set);
    // The run ends at the first entry of another route, so the positions are consecutive; the
    // functions below rely on that. Entries of the same route behind a gap are not part of it. A
    // link of 0 starts at the list's end and gives an empty run.
    for (size_t i = first > 0 ? size_t(first - 1) : list.size(); i < list.size() && list[i].route == route; ++i)
        positions.push_back(i);
    return positions;
}

std::vector<int> signalsLeftAtProceed(const Layout &layout, int route)
{
    std::vector<int> left;
    const auto &set = setElements(layout, kActivationSet);
    for (size_t p : runPositions(layout, route, kActivationSet)) {
        const RouteElement &e = set[p];
        // Elements that set state "0" don't count, and a signal named twice is listed once, at its
        // first place.
        if (e.kind != diagram::KindSignal || e.state == "0" || std::find(left.begin(), left.end(), e.element) != left.end())
            continue;
        // Any deactivation element for the signal is enough, whatever state it sets.
        if (findInRun(layout, route, kDeactivationSet, diagram::KindSignal, e.element) < 0)
            left.push_back(e.element);
    }
    return left;
}

int findInRun(const Layout &layout, int route, int set, int kind, int number)
{
    const auto &list = setElements(layout, set);
    const std::vector<size_t> run = runPositions(layout, route, set);
    for (size_t row = 0; row < run.size(); ++row)
        if (list[run[row]].kind == kind && list[run[row]].element == number)
            return int(row);
    return -1;
}

void appendToRun(Layout &layout, int route, int set, const std::vector<RouteElement> &elements)
{
    if (!isRouteNumber(route) || elements.empty())
        return;
    auto &list = setElements(layout, set);
    const std::vector<size_t> run = runPositions(layout, route, set);
    // New elements go right behind the run's last entry to keep it unbroken; a route without a run
    // starts one at the list's end. The elements keep the route number they carry, so it must
    // equal the given route for them to join the run.
    const size_t at = run.empty() ? list.size() : run.back() + 1;
    list.insert(list.begin() + std::ptrdiff_t(at), elements.begin(), elements.end());
    relinkRoutes(layout);
}

bool removeFromRun(Layout &layout, int route, int set, int row)
{
    const std::vector<size_t> run = runPositions(layout, route, set);
    if (row < 0 || size_t(row) >= run.size())
        return false;
    auto &list = setElements(layout, set);
    // The row is turned into a list index: in a run that starts at index 4, row 2 erases index 6.
    // Runs behind it shift by one, which is why the links are rebuilt.
    list.erase(list.begin() + std::ptrdiff_t(run[size_t(row)]));
    relinkRoutes(layout);
    return true;
}

bool removeRun(Layout &layout, int route, int set)
{
    const std::vector<size_t> run = runPositions(layout, route, set);
    if (run.empty())
        return false;
    auto &list = setElements(layout, set);
    // One range erase is enough because the run has no gaps; the end is exclusive, hence the + 1.
    list.erase(list.begin() + std::ptrdiff_t(run.front()), list.begin() + std::ptrdiff_t(run.back() + 1));
    relinkRoutes(layout);
    return true;
}

bool sortRun(Layout &layout, int route, int set)
{
    const std::vector<size_t> run = runPositions(layout, route, set);
    if (run.empty())
        return false;
    auto &list = setElements(layout, set);
    auto begin = list.begin() + std::ptrdiff_t(run.front());
    // The sort is stable, so elements of one group keep the order they had, which matters where
    // the order was set by hand. The run keeps its start and length, so its link remains valid.
    // True is returned even if the order was right already.
    std::stable_sort(begin, begin + std::ptrdiff_t(run.size()),
                     [](const RouteElement &a, const RouteElement &b) { return groupOf(a.kind) < groupOf(b.kind); });
    return true;
}

MoveResult moveInRun(Layout &layout, int route, int set, int row, bool up)
{
    const std::vector<size_t> run = runPositions(layout, route, set);
    if (row < 0 || size_t(row) >= run.size())
        return {};
    auto &list = setElements(layout, set);
    if (up) {
        // At the top nothing moves, yet the answer is true with row -1, unlike the refusals, which
        // return a default result.
        if (row == 0)
            return {true, -1};
        std::swap(list[run[size_t(row - 1)]], list[run[size_t(row)]]);
        return {true, row - 1};
    }
    // Moving down ends at row 63 or at the run's last row, whichever comes first: row 62 may still
    // become 63. Moving up has no such limit.
    if (row >= 63 || size_t(row + 1) >= run.size())
        return {};
    std::swap(list[run[size_t(row)]], list[run[size_t(row + 1)]]);
    return {true, row + 1};
}

int removeRouteTrigger(Layout &layout, int set, int route, int key)
{
    auto &list = setTriggers(layout, set);
    for (size_t i = 0; i < list.size(); ++i) {
        // Only the first match is removed. Its old index is returned so that setRouteTrigger can
        // put the replacement in the same place.
        if (list[i].route == route && list[i].key == key) {
            list.erase(list.begin() + std::ptrdiff_t(i));
            relinkRoutes(layout);
            return int(i);
        }
    }
    return -1;
}

void setRouteTrigger(Layout &layout, int set, const RouteTrigger &trigger)
{
    const int removed = removeRouteTrigger(layout, set, trigger.route, trigger.key);
    auto &list = setTriggers(layout, set);
    size_t at = list.size();
    if (removed >= 0) {
        // The erase made the list one shorter, so the old index is at most its new size and still
        // valid for inserting.
        at = size_t(removed);
    } else {
        // A new key goes behind the route's last trigger, found from the back, or to the list's
        // end if the route has none. The test reads i before lowering it, so the unsigned index
        // doesn't wrap at 0.
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i].route == trigger.route) {
                at = i + 1;
                break;
            }
        }
    }
    list.insert(list.begin() + std::ptrdiff_t(at), trigger);
    relinkRoutes(layout);
}

bool removeRouteTriggers(Layout &layout, int set, int route)
{
    auto &list = setTriggers(layout, set);
    const size_t before = list.size();
    std::erase_if(list, [route](const RouteTrigger &t) { return t.route == route; });
    relinkRoutes(layout);
    // Comparing sizes tells whether anything was removed; the relinking runs in both cases.
    return list.size() != before;
}

void clearAllRoutes(Layout &layout)
{
    layout.activationElements.clear();
    layout.deactivationElements.clear();
    layout.activationTriggers.clear();
    layout.deactivationTriggers.clear();
    layout.checkEntries.clear();
    layout.routeSteps.clear();
    // Each route goes back to its default values, which drops its name and time along with its
    // links and key masks.
    for (diagram::Route &r : layout.routes)
        r = diagram::Route{};
}

void relinkRoutes(Layout &layout)
{
    relinkElements(layout, kActivationSet);
    relinkElements(layout, kDeactivationSet);
    relinkTriggers(layout, kActivationSet);
    relinkTriggers(layout, kDeactivationSet);
}

int findElementByName(const Layout &layout, int kind, const std::string &name)
{
    // Both sides are trimmed of spaces and put in upper case, so " w12" finds "W12". A blank name
    // would match the first element whose own name is blank, so the callers in RouteEntry.cpp test
    // for empty text first.
    const std::string wanted = trimmedUpper(name);
    auto search = [&](int first, int last, auto nameOf) {
        // Numbers start at 1, which leaves 0 free to mean not found. Of several elements with the
        // same name the lowest number wins.
        for (int n = first; n <= last; ++n)
            if (trimmedUpper(nameOf(size_t(n))) == wanted)
                return n;
        return 0;
    };
    switch (kind) {
    case diagram::KindBlock:
        return search(1, diagram::BlockCount, [&](size_t n) -> const std::string & { return layout.blocks[n].shortName; });
    case diagram::KindTurnout:
        return search(1, diagram::TurnoutCount, [&](size_t n) -> const std::string & { return layout.turnouts[n].name; });
    case diagram::KindSignal:
        return search(1, diagram::SignalCount, [&](size_t n) -> const std::string & { return layout.signals[n].name; });
    case diagram::KindPushButton:
        return search(1, diagram::LastPlainButton, [&](size_t n) -> const std::string & { return layout.buttons[n].name; });
    case diagram::KindLed:
        return search(1, diagram::LedEntries - 1, [&](size_t n) -> const std::string & { return layout.leds[n].name; });
    default:
        return 0;
    }
}

std::vector<int> turnoutsOnBlock(const Layout &layout, int block)
{
    std::vector<int> found;
    // Without this test, block 0 would collect the turnouts whose block field is 0.
    if (block <= 0)
        return found;
    for (int t = 1; t <= diagram::TurnoutCount; ++t)
        if (layout.turnouts[size_t(t)].block == block)
            found.push_back(t);
    return found;
}

RouteHit hitTestRouteElement(const Layout &layout, const diagram::HitGrid &grid, int x, int y)
{
    const int cx = x / diagram::HitCellPixels, cy = y / diagram::HitCellPixels;
    // Row 0 of the grid never counts as a hit, while column 0 does.
    if (cx < 0 || cx >= diagram::HitGridSize || cy < 1 || cy >= diagram::HitGridSize)
        return {};
    const int number = grid.slot(cx, cy, 0);
    switch (grid.kind(cx, cy)) {
    case diagram::HitTurnout: return {diagram::KindTurnout, number};
    case diagram::HitSignal: return {diagram::KindSignal, number};
    case diagram::HitLed: return {diagram::KindLed, number};
    case diagram::HitButton:
        if (number >= 1 && number <= diagram::LastPlainButton)
            return {diagram::KindPushButton, number};
        // Barrier buttons stand for their level crossing: the button 3 above FirstBarrierButton
        // means crossing 3.
        if (number >= diagram::FirstBarrierButton)
            return {diagram::KindLevelCrossing, number - diagram::FirstBarrierButton};
        break; // a turntable's position button: the tests below go on
    default:
        break;
    }
    // Text displays are tested before blocks, so a display drawn over a block wins. Both edges of
    // the box belong to it, and y is compared one pixel higher than it was given.
    for (const diagram::DisplayPart &part : layout.displayParts) {
        if (x >= part.x && x <= part.x + part.width && y - 1 >= part.y && y - 1 <= part.y + part.height)
            return {diagram::KindTextDisplay, part.display};
    }
    int block = grid.kind(cx, cy) == diagram::HitBlock ? number : 0;
    if (grid.kind(cx, cy) != diagram::HitBlock) {
        // A click just beside a block still finds it: from cell (4,7) the cells (4,8), (5,7) and
        // (5,8) are tried in this order, and the first block ends the search.
        for (auto [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}}) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || nx >= diagram::HitGridSize || ny < 0 || ny >= diagram::HitGridSize)
                continue;
            if (grid.kind(nx, ny) == diagram::HitBlock) {
                block = grid.slot(nx, ny, 0);
                break;
            }
        }
    }
    if (block > 0)
        return {diagram::KindBlock, block};
    for (int t = 1; t < diagram::TurntableEntries; ++t) {
        const diagram::Turntable &tt = layout.turntables[size_t(t)];
        if (tt.x <= 0)
            continue;
        // The turntable's position is taken as its centre and boxSize as the radius, so the hit
        // area is a circle that includes its edge. Turntables come last, so anything found earlier
        // hides them.
        if (std::hypot(double(x - tt.x), double(y - tt.y)) <= double(tt.boxSize))
            return {diagram::KindTurntable, t};
    }
    return {};
}

int routeSignalAspect(const std::string &state, bool marked, int type)
{
    // Text other than "1", "2" or "3" counts as state 0, so s is a valid index into the tables
    // below.
    const int s = state == "1" ? 1 : state == "2" ? 2 : state == "3" ? 3 : 0;
    if (!marked) {
        static constexpr int plain[] = {0, 1, 2, 3};
        return s == 2 && type == 6 ? 4 : plain[s];
    }
    // For a marked element each table gives another aspect than the unmarked one of the same
    // state, so that the mark shows. With type 6 and state "2", unmarked gives 4 and marked gives
    // typeSix[2], which is 1.
    static constexpr int twoBit[] = {2, 3, 0, 1};   // types 3 and 4
    static constexpr int typeSix[] = {4, 3, 1, 1};
    static constexpr int others[] = {1, 0, 0, 1};
    if (type == 3 || type == 4)
        return twoBit[s];
    return type == 6 ? typeSix[s] : others[s];
}

} // namespace routeedit
