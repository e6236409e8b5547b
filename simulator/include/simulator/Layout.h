#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace simulator {

constexpr int kBusCount = 2;
constexpr int kAddressCount = 128;
// Bus 0, address 127: the track power byte (0x80 on, 0 off).
constexpr int kPowerAddress = 127;

// A turnout feedback: a bit the desk writes is copied to another bit after a delay, or
// its opposite (feedback contacts that report "straight" with the bit set). Bits are
// counted 1..8 as the layout files count them.
struct FeedbackRule {
    int sourceBus = 0;
    int sourceAddress = 0;
    int sourceBit = 1;
    int targetBus = 0;
    int targetAddress = 0;
    int targetBit = 1;
    int delayMs = 200;
    bool inverted = false;
};

// A byte the layout side changed (script, control, feedback, station registers),
// which the interfaces that report by themselves send to the desk.
struct BusChange {
    int bus = 0;
    int address = 0;
};

// The layout as the peer sees it: two SX buses of 128 addresses, the track power and the
// feedback rules. Writes from the desk are stored without being reported back; changes made on
// the layout side are collected for the reporting interfaces.
class Layout {
public:
    static bool validAddress(int bus, int address)
    {
        return bus >= 0 && bus < kBusCount && address >= 0 && address < kAddressCount;
    }

    uint8_t value(int bus, int address) const;
    bool power() const { return m_image[0][kPowerAddress] != 0; }

    // A write that came from the desk: stored, and every feedback rule on that address is armed.
    void deskWrite(int bus, int address, uint8_t value, int64_t nowMs);
    // A change on the layout side: stored and reported.
    void set(int bus, int address, uint8_t value);
    void setBit(int bus, int address, int bit, bool on);
    void setPower(bool on, bool fromDesk);

    // The rules; every feedback bit starts as its rule gives it from the bit it follows.
    void setFeedbackRules(std::vector<FeedbackRule> rules);
    void setFeedbackEnabled(bool on) { m_feedbackEnabled = on; }
    bool feedbackEnabled() const { return m_feedbackEnabled; }
    // Applies the feedbacks that are due.
    void advance(int64_t nowMs);
    size_t pendingFeedbacks() const { return m_pending.size(); }

    // The layout-side changes since the last call, oldest first.
    std::vector<BusChange> takeChanges();

    // Told of every write the desk makes that the layout takes (track power included).
    using WriteObserver = std::function<void(int bus, int address, uint8_t value)>;
    void setWriteObserver(WriteObserver observer) { m_writeObserver = std::move(observer); }
    // Told of every desk write after it is stored, with its time (the bus modules).
    using DeskWriteHook = std::function<void(int bus, int address, uint8_t value, int64_t nowMs)>;
    void setDeskWriteHook(DeskWriteHook hook) { m_deskWriteHook = std::move(hook); }

private:
    struct PendingFeedback {
        int64_t dueMs;
        FeedbackRule rule;
        bool on;
    };

    void noteChange(int bus, int address);

    std::array<std::array<uint8_t, kAddressCount>, kBusCount> m_image{};
    std::vector<FeedbackRule> m_rules;
    std::vector<PendingFeedback> m_pending;
    std::vector<BusChange> m_changes;
    bool m_feedbackEnabled = true;
    WriteObserver m_writeObserver;
    DeskWriteHook m_deskWriteHook;
};

} // namespace simulator
