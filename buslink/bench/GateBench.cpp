// How long the interlocking gate's questions take on the largest layout (800 blocks, turnouts
// and signals) with every route defined and many of them set: each route names four blocks,
// two turnouts and two signals, and every other route is set and holds what it names. The
// desk asks these on every click, every write at its sending and every evaluated bus change.
#include "kvtest/HeldFields.h"
#include "buslink/InterlockingGate.h"
#include "buslink/RouteRunner.h"

#include "diagram/SignalBits.h"
#include "../../diagram/bench/FullLayout.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace buslink;

constexpr int kRoutes = diagram::RouteEntries - 1;

// Route n runs over blocks n .. n+3 (wrapping at 800), turnouts n and n+1, and the signals of
// its first and last block. Odd routes are set for loco "L" + n and hold their objects.
std::unique_ptr<diagram::Layout> layoutWithRoutes()
{
    auto l = diagram::bench::fullLayout(6400, 5120);
    auto wrap = [](int n) { return (n - 1) % diagram::BlockCount + 1; };
    for (int n = 1; n < diagram::BlockCount; ++n) {
        // Each signal guards its own block; half of them also a second one.
        l->signals[size_t(n)].block = int16_t(n);
        l->signals[size_t(n)].type = 6;
        l->signals[size_t(n)].turnout = 0;
        l->signals[size_t(n)].secondBlock = int16_t(n % 2 ? wrap(n + 1) : 0);
        l->turnouts[size_t(n)].block = int16_t(n);
        kvtest::held(l->blocks[size_t(n)].state) = 0;
    }
    for (int r = 1; r <= kRoutes; ++r) {
        diagram::Route &route = l->routes[size_t(r)];
        route.firstActivationElement = int32_t(l->activationElements.size()) + 1;
        route.firstCheckEntry = int32_t(l->checkEntries.size()) + 1;
        const int first = wrap(r);
        auto add = [&](int kind, int number, const std::string &state) {
            l->activationElements.push_back({int16_t(r), uint8_t(kind), number, state});
            l->checkEntries.push_back({int16_t(r), uint8_t(kind), int16_t(number)});
        };
        for (int k = 0; k < 4; ++k)
            add(diagram::KindBlock, wrap(first + k), "");
        add(diagram::KindTurnout, wrap(first), "1");
        add(diagram::KindTurnout, wrap(first + 1), "0");
        add(diagram::KindSignal, wrap(first), "1");
        add(diagram::KindSignal, wrap(first + 3), "1");
        kvtest::held(route.state) = RouteIdle;
    }
    // Every 8th route set: one holder per block, as the interlocking allows.
    for (int r = 1; r <= kRoutes; r += 8) {
        diagram::Route &route = l->routes[size_t(r)];
        kvtest::held(route.state) = RouteSetTimetable;
        kvtest::held(route.holdsObjects) = 1;
        kvtest::held(route.requester) = "L" + std::to_string(r);
        const int first = wrap(r);
        for (int k = 0; k < 4; ++k) {
            diagram::Block &b = l->blocks[size_t(wrap(first + k))];
            kvtest::held(b.state) = 2;
            b.requestLoco = route.requester;
            kvtest::held(b.route) = int16_t(r);
        }
        l->turnouts[size_t(wrap(first))].requestLoco = route.requester;
        l->turnouts[size_t(wrap(first + 1))].requestLoco = route.requester;
        l->signals[size_t(wrap(first))].requestLoco = route.requester;
        l->signals[size_t(wrap(first + 3))].requestLoco = route.requester;
    }
    l->linksChanged();
    return l;
}

const diagram::Layout &layout()
{
    static const std::unique_ptr<diagram::Layout> l = layoutWithRoutes();
    return *l;
}

void ThrowTurnout(benchmark::State &state)
{
    const InterlockingGate gate(layout());
    int n = 0;
    for (auto _ : state) {
        n = n % diagram::TurnoutCount + 1;
        benchmark::DoNotOptimize(gate.mayThrowTurnout(n, operatorRequest()));
    }
}
BENCHMARK(ThrowTurnout);

void SignalLeaveStop(benchmark::State &state)
{
    const InterlockingGate gate(layout());
    int n = 0;
    for (auto _ : state) {
        n = n % diagram::SignalCount + 1;
        benchmark::DoNotOptimize(gate.maySignalLeaveStop(n, timetableRequest("L9")));
    }
}
BENCHMARK(SignalLeaveStop);

void LeadInto(benchmark::State &state)
{
    const InterlockingGate gate(layout());
    int n = 0;
    for (auto _ : state) {
        n = n % diagram::SignalCount + 1;
        benchmark::DoNotOptimize(gate.mayLeadInto(n));
    }
}
BENCHMARK(LeadInto);

void BlockChangeHands(benchmark::State &state)
{
    const InterlockingGate gate(layout());
    int n = 0;
    for (auto _ : state) {
        n = n % diagram::BlockCount + 1;
        benchmark::DoNotOptimize(gate.mayBlockChangeHands(n, "L3"));
    }
}
BENCHMARK(BlockChangeHands);

void ReleaseFrees(benchmark::State &state)
{
    const InterlockingGate gate(layout());
    int n = 0;
    for (auto _ : state) {
        n = n % diagram::TurnoutCount + 1;
        benchmark::DoNotOptimize(gate.releaseFrees(diagram::KindTurnout, n, 0, "L1", false));
    }
}
BENCHMARK(ReleaseFrees);

void SignalsGuardingBlock(benchmark::State &state)
{
    int n = 0;
    for (auto _ : state) {
        n = n % diagram::BlockCount + 1;
        benchmark::DoNotOptimize(diagram::signalsGuardingBlock(layout(), n));
    }
}
BENCHMARK(SignalsGuardingBlock);

} // namespace
