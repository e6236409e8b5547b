// The link's cycle runs every 2 ms: taking a frame and finding what changed must stay far
// below that. Figures: time per frame handled by the link, and per frame drawn by the window.
#include "FakeStation.h"

#include "buswatch/BusDisplay.h"
#include "buswatch/BusMonitorLink.h"

#include <benchmark/benchmark.h>

using namespace buswatch;

namespace {
struct NullObserver final : LinkObserver {
    void postLinkMessage(int, int) override {}
    void imageUpdated() override {}
    void identityChanged(const std::string &) override {}
};
} // namespace

// One cycle: a 418-byte frame read and compared, the next image request sent and answered.
static void BM_LinkFrameCycle(benchmark::State &st)
{
    platform::FakeClock clock;
    std::map<std::string, std::shared_ptr<buslink::test::FakePeer>> peers;
    buslink::test::FakeStation station;
    peers["/fake"] = std::make_shared<buslink::test::FakePeer>();
    station.attach(*peers["/fake"]);
    LinkState state;
    NullObserver observer;
    BusMonitorLink link(state, clock, std::make_unique<buslink::test::FakeSerialPort>(peers), "/fake", observer);
    link.runCycle();
    uint8_t n = 0;
    for (auto _ : st) {
        station.sx[size_t(n % 112)] = n;   // something changes in every frame
        station.slots[0][size_t(n % 96)] = n;
        ++n;
        link.runCycle();
        peers["/fake"]->received.clear();
    }
}
BENCHMARK(BM_LinkFrameCycle);

// The window's side of a frame in which every value changed: the grid changes and all slot rows.
static void BM_DisplayEveryValueChanged(benchmark::State &st)
{
    BusDisplayModel model;
    ImageBytes image{};
    int64_t now = 1000;
    for (auto _ : st) {
        for (auto &b : image)
            b = uint8_t(b + 1);
        now += 2;
        benchmark::DoNotOptimize(model.takeGridChanges(image, now));
        benchmark::DoNotOptimize(model.slotRows(image, 32, now));
    }
}
BENCHMARK(BM_DisplayEveryValueChanged);
