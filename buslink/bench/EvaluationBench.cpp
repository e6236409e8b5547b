// How long the evaluation takes for a full change of the SX image: every byte of lines 0..8
// at addresses 0..111 flips all eight bits, on a layout whose objects fill every bit.
#include "buslink/AddressIndex.h"
#include "buslink/BusEvaluator.h"
#include "buslink/EvaluationHosts.h"
#include "buslinktest/LinkAccess.h"

#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace buslink;

// A bus held in plain memory: no queue, port or thread adds to the measured time.
class ArrayBus final : public BusAccess {
public:
    int imageValue(int line, int address) const override { return m_image[size_t(line)][size_t(address)]; }
    void setImageValue(int line, int address, int value) override
    {
        if (line >= 0 && line < 9 && address >= 0 && address < 129)
            m_image[size_t(line)][size_t(address)] = value & 0xFF;
    }
    // The write reaches the image at once and is never refused, so a reaction's dependent byte is
    // already in place when the walk gets to it.
    bool queueWrite(const BusWrite &w) override
    {
        setImageValue(w.line, w.address, w.value);
        return true;
    }
    void pushBusChange(int, int, int) override {}
    void writeLocoByte(int address, int value) override { setImageValue(0, address, value); }

private:
    std::array<std::array<int, 129>, 9> m_image{};
};

// A loco list of 100 locos on line 0.
class Locos final : public LocoControl {
public:
    Locos()
    {
        // Position i has address i + 1, the same pairing as the address list given to the index;
        // the two must stay in step. The speed table rises by 4 per step, from 0 to 124 at step
        // 31.
        for (int i = 0; i < 100; ++i) {
            m_locos[size_t(i)].name = "Lok " + std::to_string(i);
            m_locos[size_t(i)].sxAddress = i + 1;
            for (int s = 0; s < 32; ++s)
                m_locos[size_t(i)].speedTable[size_t(s)] = 4.0 * s;
        }
    }
    int locoCount() const override { return 100; }
    // Positions count from 0; one outside 0..99 gives null.
    LocoView *loco(int p) override { return p >= 0 && p < 100 ? &m_locos[size_t(p)] : nullptr; }

private:
    std::array<LocoView, 100> m_locos{};
};

// Fills lines 1..8, addresses 0..111, bits 1..8 with blocks, turnouts, signals, buttons and
// LEDs in turn, as many as the tables hold; detector modules on line 8.
void fillLayout(diagram::Layout &layout)
{
    // Object numbers start at 1, as the evaluator's table lookup rejects anything below.
    int block = 1, turnout = 1, signal = 1, button = 1, led = 1;
    int kind = 0;
    for (int line = 1; line <= 8; ++line)
        for (int address = 1; address <= 111; ++address)
            for (int bit = 1; bit <= 8; ++bit) {
                auto add = [&](int k, int n) {
                    // The source takes the bit as 0..7, as the index cells do, while the objects'
                    // own fields keep 1..8: bit 8 of a block is registered as 7.
                    layout.addressSources.push_back(
                        {int16_t(address), int16_t(bit - 1), int16_t(k), int16_t(n), uint8_t(line)});
                };
                // The kind runs on across bytes. Eight bits are no multiple of five, so the mix
                // shifts: address 1 ends with kind 2 and address 2 begins with kind 3. It also
                // advances when a table is full, so the other kinds keep their turns.
                switch (kind++ % 5) {
                case 0:
                    if (block <= diagram::BlockCount) {
                        auto &b = layout.blocks[size_t(block)];
                        b.busLine = int8_t(line);
                        b.address = int8_t(address);
                        b.bit = int8_t(bit);
                        add(KindBlock, block++);
                    }
                    break;
                case 1:
                    if (turnout <= diagram::TurnoutCount) {
                        auto &t = layout.turnouts[size_t(turnout)];
                        t.busLine = int8_t(line);
                        t.address = int16_t(address);
                        t.bit = int8_t(bit);
                        add(KindTurnout, turnout++);
                    }
                    break;
                case 2:
                    if (signal <= diagram::SignalCount) {
                        auto &s = layout.signals[size_t(signal)];
                        s.busLine = int8_t(line);
                        s.address = int8_t(address);
                        s.bit = int8_t(bit);
                        s.type = 2;
                        add(KindSignal, signal++);
                    }
                    break;
                case 3:
                    if (button <= diagram::LastPlainButton) {
                        auto &b = layout.buttons[size_t(button)];
                        b.busLine = int8_t(line);
                        b.address = int16_t(address);
                        b.bit = int8_t(bit);
                        add(KindPushButton, button++);
                    }
                    break;
                default:
                    // LedEntries counts entry 0 too, so the last LED number is one below it; the
                    // limits above are themselves the last number used.
                    if (led < diagram::LedEntries) {
                        auto &l = layout.leds[size_t(led)];
                        l.busLine = int16_t(line);
                        l.address = int16_t(address);
                        l.bit = int16_t(bit);
                        add(KindLed, led++);
                    }
                    break;
                }
            }
    for (int address = 0; address <= 108; address += 3)
        layout.drmFlags[7][size_t(address)][0] = 1;
}

// Times one pass over all 9 * 112 = 1008 bytes. Layout, index and evaluator are built once before
// the loop, so their cost is not in the result, and the image carries over from pass to pass.
void BM_FullImageChange(benchmark::State &state)
{
    diagram::Layout layout;
    fillLayout(layout);
    AddressIndex index;
    std::vector<int> locoAddresses;
    for (int i = 0; i < 100; ++i)
        locoAddresses.push_back(i + 1);
    // Has to follow fillLayout: it adds the loco and detector sources to those collected there,
    // builds the cells and empties the list.
    index.RebuildLocoAddressIndex(layout, locoAddresses);
    platform::FakeClock clock;
    EvaluationSettings settings;
    ArrayBus bus;
    Locos locos;
    Interlocking interlocking = InterlockingTestAccess::make(layout);
    // The null hosts are drawer, desk and switching. The evaluator puts ones that do nothing in
    // their place, so drawing and logging are not part of the time.
    BusEvaluator evaluator(interlocking, index, clock, settings, {&bus, nullptr, nullptr, &locos, nullptr});

    for (auto _ : state) {
        for (int line = 0; line < 9; ++line)
            for (int address = 0; address < 112; ++address) {
                // Read afresh for each byte, since a reaction to an earlier one may have written
                // it; the flip then still changes all eight bits, as from 0x00 to 0xFF.
                const int old = bus.imageValue(line, address);
                evaluator.evaluate(line, address, old, old ^ 0xFF, 1);
                // Stored after the evaluation, in the order the serial link uses: reactions see
                // the image as it was before the change.
                bus.setImageValue(line, address, old ^ 0xFF);
            }
        // Time stands still within a pass and moves on between passes.
        clock.advance(10);
    }
    // kIsRate divides the total by the measured time, so the counter reads as bytes evaluated per
    // second.
    state.counters["bytes"] = benchmark::Counter(double(state.iterations()) * 9 * 112, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullImageChange)->Unit(benchmark::kMicrosecond);

} // namespace
