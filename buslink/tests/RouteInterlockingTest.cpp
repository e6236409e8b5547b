// Random requests, releases and occupancy changes on the demo layout: after every step no
// block, turnout or signal is held for two routes, and nothing is held for a route that did
// not reserve it or that has let it go.
#include "RouteTestRig.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace buslink;
using namespace buslink::test;

namespace {

constexpr int kRoutes = 6; // 1..5 defined, 6 not
constexpr int kBlocks = 14;

bool holding(int state) { return state >= RouteActivatingManual && state <= RouteReleaseTimetable; }
// Being set or set (a route deactivated before its check passed holds nothing).
bool setOrBeingSet(int state) { return state >= RouteActivatingManual && state <= RouteSetTimetable; }

bool inCheckList(const RouteRig &rig, int route, int kind, int number)
{
    for (const auto &e : rig.checkList(route))
        if (e.kind == kind && e.element == number)
            return true;
    return false;
}

// The route that holds an object for this holder: a route holding reservations whose
// requester it is and whose check list names the object (0 when none).
int holderRoute(const RouteRig &rig, int kind, int number, const std::string &holder)
{
    for (int r = 1; r <= kRoutes; ++r) {
        const diagram::Route &route = rig.layout.routes[size_t(r)];
        if (holding(route.state) && route.requester == holder && inCheckList(rig, r, kind, number))
            return r;
    }
    return 0;
}

// Empty when the interlocking holds; otherwise what is wrong.
std::string violations(const RouteRig &rig)
{
    std::ostringstream out;
    const diagram::Layout &l = rig.layout;
    // Every route that is being set or is set holds all it names.
    for (int r = 1; r <= kRoutes; ++r) {
        const diagram::Route &route = l.routes[size_t(r)];
        if (!setOrBeingSet(route.state))
            continue;
        for (const auto &e : rig.checkList(r)) {
            if (e.kind == diagram::KindBlock) {
                const diagram::Block &b = l.blocks[size_t(e.element)];
                if (b.state < 2 || b.requestLoco != route.requester)
                    out << "route " << r << " lost block " << e.element << " (state " << int(b.state) << ", "
                        << b.requestLoco << ")\n";
            } else if (e.kind == diagram::KindTurnout && l.turnouts[size_t(e.element)].requestLoco != route.requester) {
                out << "route " << r << " lost turnout " << e.element << "\n";
            } else if (e.kind == diagram::KindSignal && l.signals[size_t(e.element)].requestLoco != route.requester) {
                out << "route " << r << " lost signal " << e.element << "\n";
            }
        }
    }
    // Whatever is held belongs to a route that reserved it and still holds reservations.
    for (int n = 1; n <= kBlocks; ++n) {
        const diagram::Block &b = l.blocks[size_t(n)];
        if (b.state < 2 || b.state > 5)
            continue;
        const int r = holderRoute(rig, diagram::KindBlock, n, b.requestLoco);
        if (r == 0)
            out << "block " << n << " in state " << int(b.state) << " held for '" << b.requestLoco << "' by no route\n";
        else if (b.state >= 4 && b.route != r)
            out << "block " << n << " reserved for route " << r << " names route " << b.route << "\n";
    }
    for (int n = 1; n < diagram::TurnoutCount; ++n) {
        const std::string &h = l.turnouts[size_t(n)].requestLoco;
        if (!h.empty() && holderRoute(rig, diagram::KindTurnout, n, h) == 0)
            out << "turnout " << n << " held for '" << h << "' by no route\n";
    }
    for (int n = 1; n < diagram::SignalCount; ++n) {
        const std::string &h = l.signals[size_t(n)].requestLoco;
        if (!h.empty() && holderRoute(rig, diagram::KindSignal, n, h) == 0)
            out << "signal " << n << " held for '" << h << "' by no route\n";
    }
    return out.str();
}

} // namespace

TEST(RouteInterlocking, RandomRequestsReleasesAndOccupancyNeverShareAReservation)
{
    RouteRig rig;
    rig.runner.StoreAutoRouteSwitch(true);
    std::mt19937 random(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    int sets = 0, refusals = 0;
    std::array<int, kRoutes + 1> before {};

    for (int step = 0; step < 6000; ++step) {
        const int action = pick(0, 99);
        const int route = pick(1, kRoutes);
        if (action < 35) {
            rig.runner.RequestRouteActivation(route, 1, 0, "", 0);
        } else if (action < 45) {
            // A loco of its own per route, so requesters never coincide.
            rig.runner.RequestRouteActivation(route, 1, 1, "L" + std::to_string(route), 0);
        } else if (action < 65) {
            const diagram::Route &r = rig.layout.routes[size_t(route)];
            const bool loco = r.state % 2 == 0 && r.state >= 2 && r.state <= 6;
            rig.runner.RequestRouteActivation(route, 0, loco && pick(0, 1) ? 1 : 0, r.requester, 0, pick(0, 3) == 0);
        } else if (action < 67) {
            rig.runner.ResetAllRoutes();
        } else if (action < 72) {
            rig.runner.ReleaseRoute(route, "", 1); // an other-route element's release
        } else {
            const int block = pick(1, kBlocks);
            const int address = block <= 8 ? 10 : 11;
            const int bit = block <= 8 ? block : block - 8;
            rig.setBit(1, address, bit, pick(0, 3) == 0);
        }
        ASSERT_EQ(violations(rig), "") << "after action " << action << " on route " << route << " at step " << step;
        for (int c = pick(1, 4); c > 0; --c) {
            before = {};
            for (int r = 1; r <= kRoutes; ++r)
                before[size_t(r)] = rig.state(r);
            rig.routeCycle();
            rig.tick(pick(0, 400));
            for (int r = 1; r <= kRoutes; ++r) {
                if (before[size_t(r)] != RouteSetManual && before[size_t(r)] != RouteSetTimetable
                    && (rig.state(r) == RouteSetManual || rig.state(r) == RouteSetTimetable))
                    ++sets;
                if (before[size_t(r)] == RouteRequestedManual && rig.state(r) == RouteIdle)
                    ++refusals;
            }
            ASSERT_EQ(violations(rig), "") << "in a cycle after step " << step;
        }
    }
    // The run exercised both outcomes of the check.
    EXPECT_GT(sets, 40);
    EXPECT_GT(refusals, 50);
}
