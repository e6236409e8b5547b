#pragma once

#include "diagram/HitGrid.h"
#include "diagram/Layout.h"

#include <cstddef>
#include <string>
#include <vector>

// Editing the route set in memory. Each set (0 activation, 1 deactivation) keeps a
// route's elements together in one run, which the route's first-element field of that
// set points at; every operation here keeps it so and relinks the routes afterwards.
namespace routeedit {

constexpr int kActivationSet = 0;
constexpr int kDeactivationSet = 1;

bool isRouteNumber(int route);

std::vector<diagram::RouteElement> &setElements(diagram::Layout &layout, int set);
const std::vector<diagram::RouteElement> &setElements(const diagram::Layout &layout, int set);
std::vector<diagram::RouteTrigger> &setTriggers(diagram::Layout &layout, int set);
const std::vector<diagram::RouteTrigger> &setTriggers(const diagram::Layout &layout, int set);

// The list positions of the route's run in a set, in run order (empty without one).
std::vector<size_t> runPositions(const diagram::Layout &layout, int route, int set);
// The row (0-based) in the run of the first element of this kind and number, or -1.
int findInRun(const diagram::Layout &layout, int route, int set, int kind, int number);

// The signals the route's activation set puts to proceed (any aspect but Hp0) that its
// deactivation set does not name: the desk leaves them showing proceed when the route is
// released. In the order the activation set names them, each once.
std::vector<int> signalsLeftAtProceed(const diagram::Layout &layout, int route);

// Appends elements behind the route's run of the set, or at the end of the list as a
// new run. Elements appended together follow each other in their order.
void appendToRun(diagram::Layout &layout, int route, int set, const std::vector<diagram::RouteElement> &elements);
// Removes row `row` of the route's run; false when there is no such row.
bool removeFromRun(diagram::Layout &layout, int route, int set, int row);
// Removes the route's whole run of the set; false when it had none.
bool removeRun(diagram::Layout &layout, int route, int set);
// Sorts the run by kind: track sections, turnouts, signals, then all others, each group
// keeping its order. False when the route has no element in the set.
bool sortRun(diagram::Layout &layout, int route, int set);

// Moving the selected row one place: acted tells whether the command went on to show
// the route, row is the row selected afterwards (-1 for none).
struct MoveResult {
    bool acted = false;
    int row = -1;
};
MoveResult moveInRun(diagram::Layout &layout, int route, int set, int row, bool up);

// Trigger conditions of a set: one per route and key.
// Removes the route's condition with this key; returns its list position, or -1.
int removeRouteTrigger(diagram::Layout &layout, int set, int route, int key);
// Replaces the route's condition of the trigger's key: in the place of the old one,
// else behind the route's last condition, else at the end of the list.
void setRouteTrigger(diagram::Layout &layout, int set, const diagram::RouteTrigger &trigger);
// Removes every condition of the route; false when it had none.
bool removeRouteTriggers(diagram::Layout &layout, int set, int route);

// Empties the four route lists and the route table.
void clearAllRoutes(diagram::Layout &layout);

// Recomputes the routes' first elements and first triggers with their key masks from
// the lists: a route's first run counts, as the route-file reader links them.
void relinkRoutes(diagram::Layout &layout);

// The number of the element of this kind (1 track section by its short name, 4 turnout,
// 7 signal, 9 push button 1..511 by its text, 12 LED 1..511) whose trimmed name equals
// the trimmed name, compared without regard to case; 0 when none.
int findElementByName(const diagram::Layout &layout, int kind, const std::string &name);

// The turnouts whose track section is the block, in ascending number.
std::vector<int> turnoutsOnBlock(const diagram::Layout &layout, int block);

// What a click on the diagram at surface pixel (x, y) hits for a route: the kind
// (1, 4, 7, 9, 12, 17, 23, 35, or 0) and the element's number.
struct RouteHit {
    int kind = 0;
    int number = 0;
};
RouteHit hitTestRouteElement(const diagram::Layout &layout, const diagram::HitGrid &grid, int x, int y);

// The aspect a signal shows for a route state "0".."3" (Hp0, Hp1, Hp2, Sh1), by its
// type and whether its bit carries the inversion mark; another state counts as "0".
int routeSignalAspect(const std::string &state, bool marked, int type);

} // namespace routeedit
