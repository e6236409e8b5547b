#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

// Single-object redraws that found the diagram surface busy. Any thread appends; the
// owner of the surface takes one entry from the front per call.
namespace diagram {

enum DeferredKind : int16_t {
    DeferBlock = 1, DeferTurnout = 4, DeferSignal = 7, DeferButton = 9, DeferLed = 12,
};

struct DeferredDraw {
    int16_t kind = 0;
    int16_t number = 0;
    int32_t arg1 = 0, arg2 = 0, arg3 = 0; // the drawing routine's arguments after the number
};

// The list has its own short lock, never held while drawing.
class DeferredDrawList {
public:
    void append(const DeferredDraw &entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::optional<DeferredDraw> takeFirst()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.empty())
            return std::nullopt;
        DeferredDraw entry = m_entries.front();
        m_entries.pop_front();
        return entry;
    }
    // Forgets every waiting drawing (the layout they name was replaced).
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }
    bool empty() const { return size() == 0; }

private:
    mutable std::mutex m_mutex;
    std::deque<DeferredDraw> m_entries;
};

} // namespace diagram
