#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The bus image, the echo locks and the two queues between producers, the worker and the GUI.
namespace buslink {

constexpr int kBusLines = 9;      // bus line 0 (loco line) .. 8
constexpr int kAddressSlots = 129; // SX address 0..128 (128 is a spare slot of the tables)
constexpr int kComPorts = 8;      // COM 1..8

constexpr int kStationPowerAddress = 127;
constexpr int kSystemFormatAddress = 110;
constexpr int64_t kEchoLockMs = 200;

inline bool isValidLine(int line) { return line >= 0 && line < kBusLines; }
inline bool isValidAddress(int address) { return address >= 0 && address < kAddressSlots; }
inline bool isValidComPort(int port) { return port >= 1 && port <= kComPorts; }

// Who queued a write; shown by the single-address monitor.
enum OriginTag : int16_t {
    OriginRegisterHandshake = 0,
    OriginTimetable = 2,
    OriginRoute = 3,
    OriginStationPower = 6,
    OriginLocoByte = 11,
    OriginDecouplerReset = 19,
};

// The current value of every SX byte of every bus line. Entries are atomic so the GUI
// thread may read single values (and the power switch may write one) while the worker runs.
// Out-of-range addresses read as 0 and are never written.
class BusImage {
public:
    BusImage() { clear(); }
    int get(int line, int address) const
    {
        if (!isValidLine(line) || !isValidAddress(address))
            return 0;
        return m_values[line][address].load(std::memory_order_relaxed);
    }
    void set(int line, int address, int value)
    {
        if (!isValidLine(line) || !isValidAddress(address))
            return;
        m_values[line][address].store(int16_t(value & 0xFF), std::memory_order_relaxed);
    }
    void clear()
    {
        for (auto &row : m_values)
            for (auto &v : row)
                v.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::array<std::atomic<int16_t>, kAddressSlots>, kBusLines> m_values;
};

// Ticks until which a differing reading of a byte is taken as the echo of our own write.
// 0 = no lock. A lock is held while its tick lies above the current tick.
class EchoLockTable {
public:
    EchoLockTable() { clear(); }
    int64_t get(int key, int address) const
    {
        if (!isValidLine(key) || !isValidAddress(address))
            return 0;
        return m_ticks[key][address].load(std::memory_order_relaxed);
    }
    void set(int key, int address, int64_t tick)
    {
        if (!isValidLine(key) || !isValidAddress(address))
            return;
        m_ticks[key][address].store(tick, std::memory_order_relaxed);
    }
    bool held(int key, int address, int64_t now) const
    {
        int64_t t = get(key, address);
        return t > 0 && t > now;
    }
    void clear()
    {
        for (auto &row : m_ticks)
            for (auto &v : row)
                v.store(0, std::memory_order_relaxed);
    }

private:
    std::array<std::array<std::atomic<int64_t>, kAddressSlots>, kBusLines> m_ticks;
};

struct BusWrite {
    int line = 0;
    int address = 0;
    int value = 0;           // only the low byte is sent
    int originTag = 0;
    int timetableSequence = 0;
    int timetableLine = 0;
    int objectKind = 0;      // AddressKind of the object that asked, 0 = none
    // A producer that does not evaluate its own write asks for it to be evaluated when the
    // write is sent; the link then keeps the byte the write replaced in the image.
    bool evaluateWhenSent = false;
    int replacedValue = 0;
    // Ctrl was held at the click that asked for the write: a turnout's coupled turnout stays.
    bool holdCoupled = false;
};

// First-in first-out list of writes towards the layout. Guarded by a mutex so a producer on
// the GUI thread (station power from the menu, at start and exit) may append while the worker runs.
class BusWriteQueue {
public:
    void append(const BusWrite &w)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.push_back(w);
    }
    bool front(BusWrite &out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.empty())
            return false;
        out = m_items.front();
        return true;
    }
    void popFront()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_items.empty())
            m_items.pop_front();
    }
    bool empty() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.empty();
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }
    std::vector<BusWrite> snapshot() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_items.begin(), m_items.end()};
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_items.clear();
    }
    // Drops the waiting writes of one bus line and address (a newer value replaces them).
    void removeWritesTo(int line, int address)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_items, [&](const BusWrite &w) { return w.line == line && w.address == address; });
    }
    // Drops the waiting writes of one producer (origin tag, no timetable line) to a byte.
    void removeWritesOf(int line, int address, int originTag)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::erase_if(m_items, [&](const BusWrite &w) {
            return w.line == line && w.address == address && w.originTag == originTag && w.timetableSequence == 0;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::deque<BusWrite> m_items;
};

struct BusChange {
    uint8_t line = 0;
    uint8_t address = 0;
    uint8_t value = 0;
    bool operator==(const BusChange &) const = default;
};

// Who takes the changed bytes from the queue (the SX monitor window, GUI thread).
class BusChangeConsumer {
public:
    virtual ~BusChangeConsumer() = default;
    virtual void showBusChange(const BusChange &change) = 0;
    // Changes dropped because the queue was full (the consumer lagged far behind).
    virtual void busChangesDropped(uint64_t count) = 0;
};

// Changed bytes for the SX monitor window. The worker appends with a blocking lock; the GUI
// drains with a try-lock only, so it never waits for the worker. The queue holds at most
// kCapacity changes: when nothing drains it for a long time the oldest are dropped and
// counted, so the memory stays bounded.
class BusChangeQueue {
public:
    static constexpr size_t kCapacity = 65536;

    void push(int line, int address, int value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_items.size() >= kCapacity) {
            m_items.pop_front();
            ++m_dropped;
        }
        m_items.push_back(BusChange{uint8_t(line), uint8_t(address), uint8_t(value & 0xFF)});
    }
    // Moves every waiting change into out (in order). False when the lock was busy.
    bool tryDrain(std::vector<BusChange> &out, uint64_t *dropped = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        out.insert(out.end(), m_items.begin(), m_items.end());
        m_items.clear();
        if (dropped)
            *dropped = m_dropped;
        m_dropped = 0;
        return true;
    }
    // One turn of the GUI: every waiting change to the consumer, in order, after the lock is
    // released. False when the lock was busy (tried again on a later turn).
    bool tryDrainTo(BusChangeConsumer &consumer)
    {
        m_drained.clear();
        uint64_t dropped = 0;
        if (!tryDrain(m_drained, &dropped))
            return false;
        if (dropped > 0)
            consumer.busChangesDropped(dropped);
        for (const BusChange &c : m_drained)
            consumer.showBusChange(c);
        m_drained.clear();
        return true;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_items.size();
    }
    std::mutex &mutex() { return m_mutex; }   // lets a test hold the lock as the worker would

private:
    mutable std::mutex m_mutex;
    std::deque<BusChange> m_items;
    uint64_t m_dropped = 0;
    std::vector<BusChange> m_drained;   // the drainer's own buffer (GUI thread)
};

// Direction texts of the bus traffic lines of the trace file.
inline constexpr const char *kTraceFromBus = " -  Vom Bus.   Com: ";
inline constexpr const char *kTraceToBus = " -  Zum Bus.   Com: ";
inline constexpr const char *kTraceFromStation = " -  Von ZE.    Com: ";
inline constexpr const char *kTracePowerOnSuffix = "  --> ZE ein";
inline constexpr const char *kTracePowerOffSuffix = "  --> ZE aus";

// Tick right-aligned to 8 digits with "0" (more digits are kept), " - " and the time of day.
std::string traceLinePrefix(int64_t tick, const std::string &timeOfDay);
// One bus traffic line: prefix, direction, port, ", Bus: ", line, ", Adr: " (3 digits),
// ", Daten: " and the value as 8 binary digits, then the suffix.
std::string formatBusTraceLine(int64_t tick, const std::string &timeOfDay, const char *direction, int port,
                               int line, int address, int value, const std::string &suffix = {});
// The local time of day as hh:mm:ss.
std::string localTimeOfDay();

} // namespace buslink
