#pragma once

#include "common/GeneralPreferences.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace common {

// The diagram colours as the drawing reads them: each entry atomic, so the settings
// dialog may change one while the worker draws. Copies take each entry's value.
class AtomicColours {
public:
    AtomicColours() = default;
    AtomicColours(const DiagramColours &colours) { assign(colours); }
    AtomicColours(const AtomicColours &other) { copyFrom(other); }
    AtomicColours &operator=(const AtomicColours &other)
    {
        if (this != &other)
            copyFrom(other);
        return *this;
    }
    AtomicColours &operator=(const DiagramColours &colours)
    {
        assign(colours);
        return *this;
    }

    int32_t get(int index) const
    {
        return index >= 0 && index < kDiagramColourCount ? m_entries[size_t(index)].load(std::memory_order_relaxed) : 0;
    }
    void set(int index, int32_t colour)
    {
        if (index >= 0 && index < kDiagramColourCount)
            m_entries[size_t(index)].store(colour, std::memory_order_relaxed);
    }

private:
    void assign(const DiagramColours &colours)
    {
        for (size_t i = 0; i < colours.size(); ++i)
            m_entries[i].store(colours[i], std::memory_order_relaxed);
    }
    void copyFrom(const AtomicColours &other)
    {
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_entries[i].store(other.m_entries[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    }

    std::array<std::atomic<int32_t>, kDiagramColourCount> m_entries {};
};

} // namespace common
