#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace busconf {

// What a module command or the manual window asks to write on the current bus line.
enum ModuleWriteKind : int32_t {
    ModuleWriteRegister = 1,   // a register number or register data of a module
    ModuleWriteAddress = 2,    // any other SX address
};

struct ModuleWriteRequest {
    int32_t kind = ModuleWriteAddress;
    int32_t address = 0;
    int32_t value = 0;
    bool operator==(const ModuleWriteRequest &) const = default;
};

// The writes of every producer towards the bus worker, first in first out. The lock is held
// only to append or take one request, so a producer never waits long and no write can
// overtake another: the module registers are programmed in the order they were queued.
class ModuleWriteQueue {
public:
    void queue(const ModuleWriteRequest &request)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(request);
    }
    void queue(int32_t kind, int32_t address, int32_t value) { queue(ModuleWriteRequest{kind, address, value}); }
    // The oldest request, removed; false when there is none.
    bool takeOldest(ModuleWriteRequest &out)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return false;
        out = m_items.front();
        m_items.pop_front();
        return true;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }
    bool empty() const { return size() == 0; }

private:
    mutable std::mutex m_mutex;
    std::deque<ModuleWriteRequest> m_items;
};

} // namespace busconf
