/*
 * Holds the byte image of the buses and treats desk writes differently from the simulator's own
 * changes. deskWrite() stores a byte, tells the observer and the hook, and arms the feedback rules
 * that watch that address; set() and setBit() store a value and note the change for takeChanges().
 * Armed feedbacks wait until advance() is called with a time that reaches them.
 */
#include "simulator/Layout.h"

#include <algorithm>

namespace simulator {

namespace {
// Changes nobody drains (a peer that does not report) must not grow without end.
constexpr size_t kMaxChanges = 4096;
}

uint8_t Layout::value(int bus, int address) const
{
    if (!validAddress(bus, address))
        return 0;
    return m_image[size_t(bus)][size_t(address)];
}

// The desk's byte is not noted as a change. It is stored before the hook runs, so the hook can
// overwrite it through set().
void Layout::deskWrite(int bus, int address, uint8_t value, int64_t nowMs)
{
    if (!validAddress(bus, address))
        return;
    m_image[size_t(bus)][size_t(address)] = value;
    if (m_writeObserver)
        m_writeObserver(bus, address, value);
    if (m_deskWriteHook)
        m_deskWriteHook(bus, address, value, nowMs);
    // Only arming stops here; feedbacks already pending still come due in advance().
    if (!m_feedbackEnabled)
        return;
    for (const FeedbackRule &rule : m_rules) {
        if (rule.sourceBus != bus || rule.sourceAddress != address)
            continue;
        // A matching write arms the rule even if the bit did not change. For source bit 3 and
        // value 4, 4 >> 2 is 1, so the target goes on, or off if the rule is inverted.
        bool on = ((value >> (rule.sourceBit - 1)) & 1) != 0;
        m_pending.push_back({nowMs + rule.delayMs, rule, on != rule.inverted});
    }
}

// Brings every target in line at once, without the delay and regardless of the feedback switch.
void Layout::setFeedbackRules(std::vector<FeedbackRule> rules)
{
    m_rules = std::move(rules);
    for (const FeedbackRule &rule : m_rules) {
        const bool on = ((value(rule.sourceBus, rule.sourceAddress) >> (rule.sourceBit - 1)) & 1) != 0;
        setBit(rule.targetBus, rule.targetAddress, rule.targetBit, on != rule.inverted);
    }
}

// Storing an equal value is no change, so repeated calls do not fill the change list.
void Layout::set(int bus, int address, uint8_t value)
{
    if (!validAddress(bus, address))
        return;
    uint8_t &slot = m_image[size_t(bus)][size_t(address)];
    if (slot == value)
        return;
    slot = value;
    noteChange(bus, address);
}

void Layout::setBit(int bus, int address, int bit, bool on)
{
    if (!validAddress(bus, address) || bit < 1 || bit > 8)
        return;
    uint8_t v = value(bus, address);
    uint8_t mask = uint8_t(1u << (bit - 1));
    set(bus, address, on ? uint8_t(v | mask) : uint8_t(v & ~mask));
}

// From the desk, the power byte reaches the observer but neither the change list, the write hook
// nor the feedback rules.
void Layout::setPower(bool on, bool fromDesk)
{
    uint8_t v = on ? 0x80 : 0x00;
    if (fromDesk) {
        m_image[0][kPowerAddress] = v;
        if (m_writeObserver)
            m_writeObserver(0, kPowerAddress, v);
    } else
        set(0, kPowerAddress, v);
}

void Layout::advance(int64_t nowMs)
{
    // Due feedbacks in the order they were armed; a later write to the same bit wins.
    std::vector<PendingFeedback> still;
    std::vector<PendingFeedback> due;
    for (const PendingFeedback &p : m_pending)
        (p.dueMs <= nowMs ? due : still).push_back(p);
    m_pending = std::move(still);
    // Rules have their own delays, so one armed later can be due earlier.
    std::stable_sort(due.begin(), due.end(),
                     [](const PendingFeedback &a, const PendingFeedback &b) { return a.dueMs < b.dueMs; });
    for (const PendingFeedback &p : due)
        setBit(p.rule.targetBus, p.rule.targetAddress, p.rule.targetBit, p.on);
}

// Hands over the list and leaves it empty. Entries name only the address, so the value must be
// read from the image.
std::vector<BusChange> Layout::takeChanges()
{
    std::vector<BusChange> out;
    out.swap(m_changes);
    return out;
}

void Layout::noteChange(int bus, int address)
{
    if (m_changes.size() >= kMaxChanges)
        m_changes.erase(m_changes.begin());
    m_changes.push_back({bus, address});
}

} // namespace simulator
