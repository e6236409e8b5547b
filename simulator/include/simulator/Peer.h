#pragma once

#include "simulator/Layout.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace simulator {

// A partly received message older than this is dropped, so a cut request never swallows
// the start of the next one.
constexpr int64_t kResyncGapMs = 100;

// The far end of one serial protocol: bytes from the desk go in, answer bytes come out.
class Peer {
public:
    explicit Peer(Layout &layout) : m_layout(layout) {}
    virtual ~Peer() = default;
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    // Bytes from the desk; the answers are appended to out.
    void feed(const uint8_t *data, size_t count, int64_t nowMs, std::vector<uint8_t> &out);
    // Time passes: messages the peer sends by itself are appended to out.
    void tick(int64_t nowMs, std::vector<uint8_t> &out);

    // Bytes thrown away while resynchronising.
    uint64_t droppedBytes() const { return m_dropped; }

protected:
    virtual void take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out) = 0;
    // Number of bytes of an unfinished message; the base drops them after a pause.
    virtual size_t partialBytes() const = 0;
    virtual void dropPartial() = 0;
    virtual void onTick(int64_t nowMs, std::vector<uint8_t> &out) = 0;
    void countDropped(size_t n) { m_dropped += n; }
    // A write from the desk: address 127 of bus 0 switches the track power.
    void writeFromDesk(int bus, int address, uint8_t value, int64_t nowMs);

    Layout &m_layout;

private:
    void resyncAfterPause(int64_t nowMs);

    int64_t m_lastByteMs = 0;
    uint64_t m_dropped = 0;
};

// Kinds 1 and 4: read pairs (a, a) answered by the value of a, write pairs (a + 0x80, v).
class PollPeer final : public Peer {
public:
    using Peer::Peer;

protected:
    void take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out) override;
    size_t partialBytes() const override { return m_haveFirst ? 1 : 0; }
    void dropPartial() override { m_haveFirst = false; }
    void onTick(int64_t nowMs, std::vector<uint8_t> &out) override;

private:
    bool m_haveFirst = false;
    uint8_t m_first = 0;
};

// Kinds 2 and 3: a started bus reports its whole image once, then every change; writes go to
// the bus selected last.
class ReportingPeer : public Peer {
public:
    using Peer::Peer;
    bool reporting(int bus) const { return m_reporting[size_t(bus & 1)]; }

protected:
    size_t partialBytes() const override { return m_message.size(); }
    void onTick(int64_t nowMs, std::vector<uint8_t> &out) override;
    // One change report in the interface's own form.
    virtual void report(int bus, int address, std::vector<uint8_t> &out) const = 0;
    void startReporting(int bus, std::vector<uint8_t> &out);
    void stopReporting() { m_reporting[0] = m_reporting[1] = false; }
    // The value byte of a write pair goes to the selected bus and address.
    void writeSelected(uint8_t value, int64_t nowMs);
    // The message so far is not one we know: drop it and read the byte as a new start.
    void restart(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out);

    std::vector<uint8_t> m_message;   // bytes of the message being received
    int m_bus = 0;
    int m_address = 0;

private:
    bool m_reporting[kBusCount] = {false, false};
};

// Kind 2: 3-byte change reports (0x80 | bus, address, value) once a bus is started.
class Mc2004Peer final : public ReportingPeer {
public:
    using ReportingPeer::ReportingPeer;

protected:
    void take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out) override;
    void dropPartial() override;
    void report(int bus, int address, std::vector<uint8_t> &out) const override;

private:
    enum class State { Idle, AfterBusSelect, WriteValue, Command, CommandArgs };
    void runCommand(uint8_t code, std::vector<uint8_t> &out);

    State m_state = State::Idle;
    std::vector<uint8_t> m_expectedArgs;
    uint8_t m_command = 0;
};

// Kind 3: 2-byte change reports (address | bus << 7, value) once a bus is started.
class Slx852Peer final : public ReportingPeer {
public:
    using ReportingPeer::ReportingPeer;

protected:
    void take(uint8_t byte, int64_t nowMs, std::vector<uint8_t> &out) override;
    void dropPartial() override;
    void report(int bus, int address, std::vector<uint8_t> &out) const override;

private:
    enum class State { Idle, Escape, AfterBusSelect, WriteValue };

    State m_state = State::Idle;
};

// The value an interface of kind 2 or 3 reports for an address: address 109 of bus 0 carries
// the track power in bit 7.
uint8_t reportedValue(const Layout &layout, int bus, int address);
// The address the change reports cover (the SX data addresses).
constexpr int kReportedAddresses = 112;
constexpr int kPowerReportAddress = 109;

} // namespace simulator
