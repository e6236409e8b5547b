#pragma once

#include "buslink/BusLink.h"
#include "common/GeneralPreferences.h"
#include "locobase/MeasureBus.h"
#include "platform/ExitStop.h"

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace locobase {

// What the link thread reports to the window; every call comes from the link thread.
class LocoLinkSink {
public:
    virtual ~LocoLinkSink() = default;
    // A COM port's state differs from the one shown last (or the port was reopened).
    virtual void reportPortState(int port, int state) = 0;
    // Every 500 ms: the clock of the status bar.
    virtual void reportClock() = 0;
    // The station's slot tables changed: slotTables() holds the new snapshot.
    virtual void reportSlotTables() = 0;
    // Address 110 of line 0 changed: the station's system format.
    virtual void reportSystemFormat() = 0;
    // The station answered the throttle's registration with this slot.
    virtual void reportSlotRegistered(int slot) = 0;
};

// The loco database's serial link: the shared bus link driven by one communication thread.
// The thread holds the bus lock around its send and poll steps; the GUI never waits for it:
// a write that finds the lock busy waits in the backlog, which the thread passes on first.
// Lock order: bus lock, then the station lock of the shared link.
class LocoLink final : public MeasureBus, buslink::LocoSlotHost, buslink::BusLinkReporter {
public:
    static constexpr int kThrottleOwner = 0;   // owner of the throttle's station commands

    LocoLink(platform::Clock &clock, buslink::BusLink::PortFactory factory, buslink::BusLink::DeviceMap deviceMap);
    ~LocoLink() override;

    void setSink(LocoLinkSink *sink) { m_sink = sink; }

    // The general preferences' bus lines and ports (thread stopped).
    void applySettings(const common::GeneralPreferences &prefs);
    // OpenAllSerialPorts, then the thread.
    void start();
    // Stops the thread by its flag, joins it, then closes every port.
    void stop();
    bool running() const { return m_thread.joinable(); }
    // Which COM ports exist, probed without disturbing the open ones (the last known answer
    // for a port the thread holds).
    std::array<bool, buslink::kComPorts> probePorts();

    int portState(int port) const;
    // The loco port answers (state 4).
    bool linkAnswering() const;
    int systemFormat() const { return m_link.systemFormat(); }
    // The throttle's registration, queued again when the link answers after a break.
    void setThrottleRegistration(std::optional<buslink::OrbaCommandEntry> entry);
    // A main-track write of a decoder address (decoder programming).
    void queueAddressChange(const buslink::BusLink::AddressChange &bytes) { m_link.queueAddressChange(bytes); }

    // ---- ThrottleBus (GUI thread)
    // The byte as the bus will have it: a write still waiting in the backlog counts.
    int lineZeroValue(int address) const override;
    // A write of the address waits in the backlog or was sent within its echo lock.
    bool lineZeroLocked(int address) const override;
    void writeLineZero(int address, int value, bool replaceSame) override;
    void editStationCommands(const std::function<void(std::deque<buslink::OrbaCommandEntry> &)> &edit) override;
    int currentSlot() const override { return m_currentSlot.load(); }
    void setCurrentSlot(int slot) override { m_currentSlot.store(slot); }
    SlotTables slotTables() const override;
    bool stationIsOrba() const override { return m_orba.load(); }
    // ---- MeasureBus (GUI thread)
    int busValue(int line, int address) const override { return m_link.image().get(line, address); }

    // The shared link, for tests and for one pass driven by a test.
    buslink::BusLink &bus() { return m_link; }
    // One cycle of the thread (without its pause).
    void runCycle();

private:
    void run();
    void showPortStates();
    void takeBacklog();
    // LocoSlotHost and BusLinkReporter, called on the link thread.
    void slotTablesChanged() override;
    void logOnAnswered(int owner, int answer) override;
    void postDeskMessage(int wParam, int lParam) override;
    bool powerButtonPressed() const override { return m_powerShown; }

    platform::Clock &m_clock;
    buslink::BusLink m_link;
    LocoLinkSink *m_sink = nullptr;
    std::thread m_thread;
    platform::ExitStop m_exitStop;   // exit() joins the thread first
    std::atomic<bool> m_stopRequest{false};

    std::mutex m_busMutex;
    mutable std::mutex m_backlogMutex;
    struct BacklogWrite {
        buslink::BusWrite write;
        bool replaceSame = false;
    };
    std::vector<BacklogWrite> m_backlog;
    // The newest backlog write of a line-0 address; m_backlogMutex held.
    const BacklogWrite *newestBacklogWrite(int address) const;

    mutable std::mutex m_snapshotMutex;
    SlotTables m_slots;
    std::atomic<int> m_currentSlot{kNoSlot};

    std::mutex m_registrationMutex;
    std::optional<buslink::OrbaCommandEntry> m_registration;
    bool m_autoRegisterDone = false;

    int m_locoPort = 0;
    std::atomic<bool> m_orba{false};
    std::array<std::atomic<int>, buslink::kComPorts + 1> m_states{};
    std::array<int, buslink::kComPorts + 1> m_shown{};
    std::array<bool, buslink::kComPorts> m_exists{};
    int64_t m_nextStateShow = 0;
    int64_t m_nextClock = 0;
    bool m_powerShown = false;
};

} // namespace locobase
