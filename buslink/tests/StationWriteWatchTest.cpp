#include "kvtest/HeldFields.h"
#include "buslinktest/InterlockingCheck.h"
#include "buslink/RouteRunner.h"

#include "diagram/Layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace buslink {
namespace {

// Two turnouts on one byte (1:12): turnout 1 on bit 1 in block 3, turnout 2 on bit 2 in block 4.
// Routes 1 and 2 are BR01's; route 1 names turnout 1 and block 3 and sets the turnout
// diverging, route 2 names turnout 1 as well.
struct WatchLayout {
    diagram::Layout layout;
    AddressIndex index;
    std::set<std::pair<std::string, int>> standing; // (requester, block) reserved with its train there

    WatchLayout()
    {
        layout.blocks.resize(6);
        layout.turnouts.resize(3);
        layout.routes.resize(3);
        for (int n : {1, 2}) {
            diagram::Turnout &t = layout.turnouts[size_t(n)];
            t.busLine = 1;
            t.address = 12;
            t.bit = int8_t(n);
            t.block = int16_t(n + 2);
            index.AddElementAssignment(diagram::AddrTurnout, n, 1, 12, n - 1);
        }
        layout.checkEntries = {{1, diagram::KindTurnout, 1}, {1, diagram::KindBlock, 3}, {2, diagram::KindTurnout, 1}};
        layout.routes[1].firstCheckEntry = 1;
        layout.routes[2].firstCheckEntry = 3;
        layout.activationElements = {{1, diagram::KindTurnout, 1, "1"}};
        layout.routes[1].firstActivationElement = 1;
        for (int r : {1, 2})
            kvtest::held(layout.routes[size_t(r)].requester) = "BR01";
    }
    // Route 1 is set and holds turnout 1 and block 3 for BR01.
    void routeHolds()
    {
        diagram::Route &r = layout.routes[1];
        kvtest::held(r.state) = RouteSetManual;
        kvtest::held(r.holdsObjects) = 1;
        kvtest::held(layout.turnouts[1].requestLoco) = "BR01";
        kvtest::held(layout.blocks[3].state) = 4;
        kvtest::held(layout.blocks[3].requestLoco) = "BR01";
        kvtest::held(layout.blocks[3].route) = 1;
    }
    void occupy(int block, const std::string &detected)
    {
        diagram::Block &b = layout.blocks[size_t(block)];
        kvtest::held(b.state) = int8_t(b.state == 0 ? 1 : b.state == 2 ? 3 : 5);
        b.detectedLoco = detected;
    }
    void requestByHand(int block, const std::string &loco)
    {
        kvtest::held(layout.blocks[size_t(block)].state) = 2;
        kvtest::held(layout.blocks[size_t(block)].requestLoco) = loco;
    }
};

// One write to 1:12 that turns the bits of the given turnouts, asked by asker.
struct Throw {
    std::vector<int> turnouts;
    WriteAsker asker;
};

} // namespace

// Each turnout bit that changes at the station is judged for whoever asked the write that
// changed it (of writes merged into one, the one that changed the bit last), not for the
// turnout's holder: under a train only for that asker's own train or the operator's Shift,
// and over a hold (a route's, a loco's on the turnout or on its block) only for the holder.
TEST(StationWriteWatch, ATurnoutMovesAtTheStationOnlyForAnAskerTheTrainAndTheHoldsAllow)
{
    struct Case {
        const char *what;
        std::function<void(WatchLayout &)> before;  // the layout when the writes are decided
        std::vector<Throw> throws;                  // decided in order, sent as one write
        std::function<void(WatchLayout &)> sending; // what changes before they reach the station
        std::set<int> shift;                        // turnouts the operator threw with Shift
        const char *fault;                          // a part of the fault line; "" for none
    };
    const Case cases[] = {
        {"the operator in a free block", {}, {{{1}, {}}}, {}, {}, ""},
        {"the operator under a train", [](WatchLayout &w) { w.occupy(3, ""); }, {{{1}, {}}}, {}, {},
         "turnout 1 (held for '') moved at the station under the train in block 3"},
        {"the operator with Shift under a train", [](WatchLayout &w) { w.occupy(3, ""); }, {{{1}, {}}}, {}, {1}, ""},
        {"a train entered after the operator's throw was decided", {}, {{{1}, {}}},
         [](WatchLayout &w) { w.occupy(3, "E10"); }, {}, "under the train in block 3"},
        {"a loco under its own detected train", [](WatchLayout &w) { w.occupy(3, "E10"); }, {{{1}, {"E10", 0}}}, {},
         {}, ""},
        {"a loco under another loco's train, the turnout held for that loco", [](WatchLayout &w) {
             w.requestByHand(3, "BR01");
             w.occupy(3, "BR01");
             kvtest::held(w.layout.turnouts[1].requestLoco) = "BR01";
         },
         {{{1}, {"E10", 0}}}, {}, {}, "under the train in block 3 (detected 'BR01', block held for 'BR01') by a write "
                                      "asked by 'E10'"},
        {"a route under its requester's train that stood in its start block", [](WatchLayout &w) {
             w.routeHolds();
             w.occupy(3, "");
             w.standing.insert({"BR01", 3});
         },
         {{{1}, {"BR01", 1}}}, {}, {}, ""},
        {"a route under an unidentified train that entered after its check", [](WatchLayout &w) {
             w.routeHolds();
             w.occupy(3, "");
         },
         {{{1}, {"BR01", 1}}}, {}, {}, "under the train in block 3"},
        {"the operator's throw to the holding route's position under the route's own train", {}, {{{1}, {}}},
         [](WatchLayout &w) {
             w.routeHolds();
             w.occupy(3, "BR01");
         },
         {}, ""},
        {"the route that holds it", [](WatchLayout &w) { w.routeHolds(); }, {{{1}, {"BR01", 1}}}, {}, {}, ""},
        {"another route of the same requester", [](WatchLayout &w) { w.routeHolds(); }, {{{1}, {"BR01", 2}}}, {}, {},
         "turnout 1 held for 'BR01' by route 1 moved at the station by a write asked by 'BR01' (route 2)"},
        {"another loco over a route's hold", [](WatchLayout &w) { w.routeHolds(); }, {{{1}, {"E10", 0}}}, {}, {},
         "turnout 1 held for 'BR01' by route 1 moved at the station by a write asked by 'E10'"},
        {"the operator with Shift over a route's hold", [](WatchLayout &w) { w.routeHolds(); }, {{{1}, {}}}, {}, {1},
         "held for 'BR01' by route 1"},
        {"a loco in a free block requested by hand for another", [](WatchLayout &w) { w.requestByHand(4, "V200"); },
         {{{2}, {"E10", 0}}}, {}, {}, "turnout 2 held for 'V200' moved at the station by a write asked by 'E10'"},
        {"a route of another requester in a block requested by hand", [](WatchLayout &w) { w.requestByHand(4, "V200"); },
         {{{2}, {"BR01", 1}}}, {}, {}, "turnout 2 held for 'V200'"},
        {"the loco the block is requested for", [](WatchLayout &w) { w.requestByHand(4, "V200"); },
         {{{2}, {"V200", 0}}}, {}, {}, ""},
        {"the operator in a block requested by hand", [](WatchLayout &w) { w.requestByHand(4, "V200"); },
         {{{2}, {}}}, {}, {}, "turnout 2 held for 'V200' moved at the station by a write asked by ''"},
        {"the operator with Shift in a block requested by hand", [](WatchLayout &w) { w.requestByHand(4, "V200"); },
         {{{2}, {}}}, {}, {2}, ""},
        {"a loco over another loco's hold of the turnout",
         [](WatchLayout &w) { kvtest::held(w.layout.turnouts[2].requestLoco) = "V200"; }, {{{2}, {"E10", 0}}}, {}, {},
         "turnout 2 held for 'V200'"},
        {"merged: the bit is judged for the write that changed it, not the last one",
         [](WatchLayout &w) { w.requestByHand(4, "V200"); }, {{{2}, {"E10", 0}}, {{1}, {"V200", 0}}}, {}, {},
         "turnout 2 held for 'V200' moved at the station by a write asked by 'E10'"},
        {"merged: the last write's own bit is judged for it",
         [](WatchLayout &w) { w.requestByHand(4, "V200"); }, {{{1}, {"E10", 0}}, {{2}, {"V200", 0}}}, {}, {}, ""},
        {"a hold taken after the throw was decided", {}, {{{1}, {"E10", 0}}}, [](WatchLayout &w) { w.routeHolds(); },
         {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WatchLayout w;
        StationWriteWatch watch;
        watch.ownTrain = [&](const std::string &requester, int block) {
            const std::string &detected = w.layout.blocks[size_t(block)].detectedLoco;
            return detected.empty() ? w.standing.count({requester, block}) > 0 : detected == requester;
        };
        watch.overridden = [&](int turnout) { return c.shift.count(turnout) > 0; };
        if (c.before)
            c.before(w);
        int value = 0;
        for (const Throw &t : c.throws) {
            const int before = value;
            for (int n : t.turnouts)
                value ^= 1 << (n - 1);
            watch.decided(w.layout, w.index, 1, 12, before, value, 0, t.asker);
        }
        if (c.sending)
            c.sending(w);
        watch.goingOut(1, 12, value, value, &c.throws.back().asker);
        watch.sent(w.layout, w.index, 1, 12, 0, value);
        const std::string faults = watch.takeFaults();
        if (*c.fault == '\0')
            EXPECT_EQ(faults, "");
        else
            EXPECT_NE(faults.find(c.fault), std::string::npos) << faults;
    }
}

// A write carries every decision made into it (a value decided twice in a row as well): none of
// them is left behind to be taken for a later write of the same value. Here an operator's
// throw in a block requested for V200 waits merged with its own throw back; after the request
// ended, the operator's new throw of the same value is his alone.
TEST(StationWriteWatch, AWriteCarriesEveryDecisionMadeIntoIt)
{
    WatchLayout w;
    StationWriteWatch watch;
    watch.ownTrain = [](const std::string &, int) { return false; };
    watch.overridden = [](int) { return false; };
    int station = 0;
    // Decisions (value, write order), then the write that goes out.
    auto decide = [&](int before, int value, uint64_t write) {
        watch.decided(w.layout, w.index, 1, 12, before, value, 0, {}, write);
    };
    auto send = [&](int value, uint64_t write) {
        const WriteAsker asker;
        watch.goingOut(1, 12, value, value, &asker, write);
        watch.sent(w.layout, w.index, 1, 12, station, value);
        station = value;
    };
    decide(0, 2, 5); // turnout 2, twice into write 5
    decide(2, 2, 5);
    send(2, 5);
    w.requestByHand(3, "V200");
    decide(2, 3, 6); // turnout 1 in the requested block, then back: one write, nothing moves
    decide(3, 2, 6);
    send(2, 6);
    EXPECT_EQ(watch.takeFaults(), "");
    w.layout.blocks[3] = diagram::Block{};
    decide(2, 3, 7);
    send(3, 7);
    EXPECT_EQ(watch.takeFaults(), "");
}

} // namespace buslink
