#pragma once

#include "buslink/BusTables.h"

#include <atomic>
#include <functional>
#include <string>

namespace opsdesk {

// The address monitor: one SX address on one COM port, watched while its window is open.
// The GUI sets it; the serial link (worker thread) asks whether a value is watched.
class AddressMonitor {
public:
    using TextLookup = std::function<std::string(int)>;
    static constexpr int kHighestAddress = 111;

    void setOpen(bool open) { m_open.store(open); }
    bool open() const { return m_open.load(); }
    int portIndex() const { return m_portIndex.load(); }   // 0..7 = COM 1..8
    int address() const { return m_address.load(); }
    bool watches(int port, int address) const
    {
        return open() && port == portIndex() + 1 && address == this->address();
    }

    // The window's "set": the port is taken always, the address only when it is a number
    // 0..111. False when the address was refused.
    bool set(int portIndex, const std::string &addressText);
    // The header row of the watched port and address.
    std::string headerRow(const TextLookup &uiText) const;
    // The row of a value read from the watched port and address.
    std::string readRow(int value, const TextLookup &uiText) const;
    // The row of a write sent to it, with where the write came from.
    static std::string writtenRow(const buslink::BusWrite &write, const TextLookup &uiText);
    static std::string originText(const buslink::BusWrite &write, const TextLookup &uiText);

private:
    std::atomic<bool> m_open{false};
    std::atomic<int> m_portIndex{0};
    std::atomic<int> m_address{0};
};

} // namespace opsdesk
