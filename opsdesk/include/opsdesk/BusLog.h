#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace opsdesk {

// One value the serial link received or sent, as the bus log keeps it: five bytes, so that
// hours of logging stay small. The texts of its row are built only when it is shown.
struct BusLogEntry {
    enum Flags : uint8_t { Written = 1, TwoBusInterface = 2, SecondBus = 4, Empty = 8 };
    uint8_t port = 0;
    uint8_t line = 0;
    uint8_t address = 0;
    uint8_t value = 0;
    uint8_t flags = Empty;

    bool empty() const { return flags & Empty; }
};
static_assert(sizeof(BusLogEntry) == 5);

// The columns of the bus log: ten, and an eleventh that holds the last field for ports of
// interface kinds 2 and 3, whose extra "(SX0)"/"(SX1)" field moves the later ones right.
constexpr int kBusLogColumns = 11;
using BusLogRow = std::array<std::string, kBusLogColumns>;
BusLogRow busLogRow(const BusLogEntry &entry, const std::function<std::string(int)> &uiText);

// The bus log's feed from the worker to the GUI: the worker appends while the window is
// open, the GUI takes everything waiting in one go. Appending into a closed log records
// nothing.
class BusLogFeed {
public:
    void setOpen(bool open);
    bool open() const { return m_open.load(std::memory_order_relaxed); }
    // Worker thread. True when the GUI should be told (the first entry since the last take).
    bool append(const BusLogEntry &entry);
    // GUI thread: the waiting entries, oldest first.
    void take(std::vector<BusLogEntry> &out);

private:
    std::atomic<bool> m_open{false};
    std::mutex m_mutex;
    std::vector<BusLogEntry> m_waiting;
};

} // namespace opsdesk
