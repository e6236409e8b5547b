/*
 * Stands in for the station bus in throttle tests and records what is written to it. A test sets
 * slot, tables and orba, lets the code under test act, and then looks at values, writes and
 * commands. There is no station behind it: commands stay queued, and tables change only when the
 * test changes them.
 */
#pragma once

#include "locobase/MeasureBus.h"

#include <array>
#include <map>
#include <set>
#include <vector>

namespace locobase::test {

// Bus line 0 as an array, the writes as a list, the station commands as a queue.
struct FakeThrottleBus final : MeasureBus {
    struct Write {
        int address, value;
        bool operator==(const Write &) const = default;
    };
    // Indexes 0 to 128; nothing here checks the address, so callers keep it in that range.
    std::array<int, 129> values{};
    std::vector<Write> writes;
    std::set<int> ignored;   // addresses whose writes the bus never takes
    std::deque<buslink::OrbaCommandEntry> commands;
    int slot = kNoSlot;
    SlotTables tables;
    bool orba = false;
    std::map<std::pair<int, int>, int> otherLines;   // (line, address) of lines 1..8


    int lineZeroValue(int address) const override { return values[size_t(address)]; }
    bool lineZeroLocked(int) const override { return false; }
    void writeLineZero(int address, int value, bool replaceSame) override
    {
        // Only the newest write to the address stays listed; without replaceSame the earlier ones
        // are kept, in order.
        if (replaceSame)
            std::erase_if(writes, [address](const Write &w) { return w.address == address; });
        writes.push_back({address, value});
        // An ignored address still appears in writes, but reads back its old value.
        if (!ignored.count(address))
            values[size_t(address)] = value;
    }
    void editStationCommands(const std::function<void(std::deque<buslink::OrbaCommandEntry> &)> &edit) override
    {
        edit(commands);
    }
    int currentSlot() const override { return slot; }
    void setCurrentSlot(int s) override { slot = s; }
    SlotTables slotTables() const override { return tables; }
    bool stationIsOrba() const override { return orba; }
    int busValue(int line, int address) const override
    {
        if (line == 0)
            return values[size_t(address)];
        const auto it = otherLines.find({line, address});
        return it == otherLines.end() ? 0 : it->second;
    }

    // The queued commands as (code, value) pairs.
    std::vector<std::pair<int, int>> codes() const
    {
        std::vector<std::pair<int, int>> r;
        for (const auto &e : commands)
            r.push_back({e.code, e.value});
        return r;
    }
};

} // namespace locobase::test
