#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace buslink {

// One row of the multiple-traction table: a leader and up to three followers.
struct TractionGroup {
    bool active = false;
    std::string leader;
    struct Follower {
        std::string name;
        bool active = false;
        bool reversed = false;
    };
    std::array<Follower, 3> followers{};   // locos 2, 3, 4
    bool light = false;                     // followers take the leader's light bit
    bool speed = false;                     // followers drive at the leader's km/h
};

// The eight multiple-traction sets that the bus evaluation applies on the worker thread.
// The desk's window replaces them from the GUI thread, so both sides go through the lock.
class TractionSets {
public:
    using Sets = std::array<TractionGroup, 9>;   // rows 1..8

    void replace(const Sets &sets);
    // Row 1..8; other rows are ignored.
    void set(int row, const TractionGroup &group);
    Sets copy() const;
    // The active sets led by the loco of this name, in row order.
    std::vector<TractionGroup> ledBy(const std::string &leader) const;

private:
    mutable std::mutex m_mutex;
    Sets m_sets{};
};

} // namespace buslink
