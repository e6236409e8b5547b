#pragma once

#include "opsdesk/AddressMonitor.h"
#include "opsdesk/BusLog.h"
#include "opsdesk/ClockFace.h"
#include "opsdesk/DeskPreferences.h"
#include "opsdesk/ObjectProtocol.h"
#include "opsdesk/WorkerCommand.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace opsdesk {

class DeskCore;

// What the monitor windows get from the worker. The desk's UI implements it with queued
// signals; nothing here touches a widget.
class MonitorSink {
public:
    virtual ~MonitorSink() = default;
    // Entries wait in the bus log's feed (said once until the GUI takes them).
    virtual void busLogWaiting() = 0;
    // The bus monitor shows another line: its values and the status text.
    virtual void busMonitorLine(int line, const std::array<uint8_t, 112> &values, const std::string &status) = 0;
    virtual void addressMonitorRow(const std::string &row) = 0;
    // An SX monitor bit box (gadget 438..469) follows the bus.
    virtual void sxMonitorBit(int gadget, bool set) = 0;
    // An SX monitor row shows a byte on its eight boxes; its switch shows on or off.
    virtual void sxMonitorBits(int row, int value) = 0;
    virtual void sxMonitorSwitch(int row, bool on) = 0;
    // The clock window shows a new time (sent only when the second changed).
    virtual void clockTime(const ClockFace::Time &time) = 0;
    // The object protocol's list changed.
    virtual void objectProtocolChanged() = 0;
};

// The worker side of the desk's monitor windows: the bus log feed, the address monitor,
// the SX monitor's rows, the clock's time and the object protocol.
class DeskMonitors {
public:
    // The worker commands of the monitor windows.
    static constexpr int32_t kWriteSxBit = 30;       // a1 gadget, a2 row, a3 box ticked
    static constexpr int32_t kCheckSxRow = 31;       // a1 row, s1 line text, s2 address text
    static constexpr int32_t kSwitchSxRow = 32;      // a1 row, a2 switch pressed, s1 line, s2 address
    static constexpr int32_t kBusMonitorLine = 35;   // a1 line
    static constexpr int32_t kBusMonitorWrite = 39;  // a1 line, a2 address, a3 value; shift
    static constexpr int kSxMonitorKind = 29;

    explicit DeskMonitors(DeskCore &core);

    void setSink(MonitorSink *sink) { m_sink = sink; }
    BusLogFeed &busLog() { return m_busLog; }
    AddressMonitor &addressMonitor() { return m_addressMonitor; }
    ObjectProtocol &objectProtocol() { return m_protocol; }

    // ---- the serial link (worker thread)
    void appendBusLogLine(int port, int line, int address, int value, bool written);
    void updateAddressMonitor(int mode, int value, const buslink::BusWrite *write);

    // ---- worker commands; false for other codes
    bool execute(const WorkerCommand &command);
    // The bus monitor's status text of a line.
    std::string busMonitorStatus(int line);

    // ---- SX monitor rows (stored in the desk preferences; the worker changes them)
    using SxRow = DeskPreferences::MonitorRow;
    SxRow sxRow(int row) const;
    void setSxMonitorOpen(bool open) { m_sxOpen.store(open); }
    bool sxMonitorOpen() const { return m_sxOpen.load(); }
    void sxMonitorCheckBox(int gadget, bool checked);

    // ---- clock window
    void setClockOpen(bool open);
    bool clockOpen() const { return m_clockOpen.load(); }
    // Worker cycle: the model clock steps; the open clock window gets the time when its
    // second changed (the model time while the model clock runs, else the real time).
    void clockStep();

private:
    void writeSxBit(int gadget, int row, bool ticked, bool shift);
    // A monitor's byte, written as the interlocking lets the operator write it (Shift held:
    // as it lets a click with Shift); a refusal is logged. False when not written.
    bool writeMonitorByte(int line, int address, int value, int origin, bool shift);
    void checkSxRow(int row, const std::string &lineText, const std::string &addressText);
    void switchSxRow(int row, bool pressed, const std::string &lineText, const std::string &addressText);
    void setRowAssignments(int row, const SxRow &r, bool add);
    std::string text(int number) const;

    DeskCore &m_core;
    MonitorSink *m_sink = nullptr;
    BusLogFeed m_busLog;
    AddressMonitor m_addressMonitor;
    ObjectProtocol m_protocol;
    mutable std::mutex m_rowMutex;
    std::atomic<bool> m_sxOpen{false};
    std::atomic<bool> m_clockOpen{false};
    bool m_clockShown = false;
    ClockFace::Time m_shownTime;
};

} // namespace opsdesk
