// Writing and reading a full-size track diagram: 800 blocks, 800 turnouts, 800 signals
// and 511 push buttons.
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace diagram;

namespace {

// Fills a new Layout, owned by the caller, with values computed from the object number alone, so
// the writer and the reader are measured on the same diagram in every run. Entry 0 of the arrays
// is not touched, since numbers start at 1.
std::unique_ptr<Layout> fullLayout()
{
    auto l = std::make_unique<Layout>();
    for (int n = 1; n <= BlockCount; ++n) {
        // A grid in steps of 25, multiplied by 5 when stored: block 41 has x = 35, y = 35 and its
        // first segment starts at (175, 175). Block 40 already opens the second row, because n %
        // 40 is 0 there.
        const int x = 10 + (n % 40) * 25, y = 10 + (n / 40) * 25;
        Block &b = l->blocks[n];
        b.busLine = static_cast<int8_t>(1 + n % 8);
        b.address = static_cast<int8_t>(n % 100 + 1);
        b.bit = static_cast<int8_t>(n % 8 + 1);
        b.description = "Block " + std::to_string(n);
        b.firstSegment = static_cast<int32_t>(l->segments.size());
        b.segmentCount = 2;
        l->segments.push_back({int16_t(x * 5), int16_t(y * 5), int16_t((x + 10) * 5), int16_t(y * 5)});
        l->segments.push_back({int16_t((x + 10) * 5), int16_t(y * 5), int16_t((x + 20) * 5), int16_t((y + 5) * 5)});
        b.firstCell = static_cast<int32_t>(l->cells.size());
        b.cellCount = 1;
        l->cells.push_back({3, int16_t(n), int16_t((x + 5) * 5), int16_t((y + 1) * 5)});
        Turnout &t = l->turnouts[n];
        t.busLine = 1;
        t.address = static_cast<int16_t>(n % 100 + 1);
        t.bit = static_cast<int8_t>(n % 8 + 1);
        t.block = static_cast<int16_t>(n);
        t.name = "W" + std::to_string(n);
        // Turnouts and signals store the part's index plus one, whereas segments, cells and button
        // parts are referred to by the plain index.
        t.firstPart = static_cast<int32_t>(l->turnoutParts.size()) + 1;
        t.partCount = 1;
        l->turnoutParts.push_back({1, int16_t(x * 5 + 1), int16_t(y * 5 + 1), 10, 10, 0, int16_t(n), int16_t(n), 0});
        Signal &s = l->signals[n];
        s.busLine = 2;
        s.address = static_cast<int8_t>(n % 100 + 1);
        s.bit = static_cast<int8_t>(n % 7 + 1);
        s.type = 1;
        s.block = static_cast<int16_t>(n);
        s.name = "S" + std::to_string(n);
        s.firstPart = static_cast<int32_t>(l->signalParts.size()) + 1;
        s.partCount = 1;
        l->signalParts.push_back({int16_t(x * 5), int16_t(y * 5), 20, 20, 1, 0, 0, int16_t(n)});
    }
    for (int n = 1; n <= LastPlainButton; ++n) {
        PushButton &b = l->buttons[n];
        b.busLine = 3;
        b.address = static_cast<int16_t>(n % 100 + 1);
        b.bit = static_cast<int8_t>(n % 8 + 1);
        b.name = "T" + std::to_string(n);
        b.firstPart = static_cast<int32_t>(l->buttonParts.size());
        b.partCount = 1;
        // Button coordinates go in without the factor of 5: button 511 lies at (775, 300).
        l->buttonParts.push_back({(n % 40) * 25, (n / 40) * 25, 5, 5, 0xC0C0C0, 0x00FF00, int16_t(n)});
    }
    return l;
}

void WriteFullDiagram(benchmark::State &state)
{
    // Built before the loop, so only the encoding and the release of each string are timed.
    auto layout = fullLayout();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string file = encodeTrackDiagram(*layout);
        bytes = file.size();
        benchmark::DoNotOptimize(file);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(WriteFullDiagram)->Unit(benchmark::kMillisecond);

void ReadFullDiagram(benchmark::State &state)
{
    // The input is whatever encodeTrackDiagram writes, so a change to the writer also changes what
    // this benchmark reads.
    const std::string file = encodeTrackDiagram(*fullLayout());
    auto layout = std::make_unique<Layout>();
    for (auto _ : state) {
        // The same Layout is used for every pass, so it is cleared before each parse; the clearing
        // counts towards the measured time.
        layout->clearDiagram();
        ReadResult r = parseTrackDiagram(file, "full.bws", *layout, common::NullLog::instance());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(ReadFullDiagram)->Unit(benchmark::kMillisecond);

} // namespace
