#pragma once

#include "buslink/BusLink.h"
#include "buslink/LinkHosts.h"
#include "common/GeneralPreferences.h"
#include "diagram/DiagramState.h"
#include "trackdraw/SectionColours.h"
#include "platform/Clock.h"
#include "platform/ExitStop.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The editor's serial link: the shared bus link, read only, driven by one thread. It shows
// the layout's bytes live and learns a bus address from the first bit that changes on the
// watched line while learning is on.
namespace trackdraw {

// The learning messages of the element dialogs.
enum LearningMessage : int {
    LearnStart = 12,   // learning on, learned value dropped
    LearnStop = 13,    // learning off, learned value dropped
    LearnTaken = 14,   // the dialog took the learned value
};

// What the link thread reports; every call comes from the link thread.
class EditorLinkSink {
public:
    virtual ~EditorLinkSink() = default;
    // A COM port's state differs from the one reported last.
    virtual void portStateChanged(int port, int state) = 0;
    // A byte of a bus line changed on the layout (the image holds the new value afterwards).
    virtual void busByteChanged(int line, int address, int value) = 0;
};

class EditorBusLink final : buslink::BusChangeEvaluator {
public:
    struct Learned {
        int address = 0;
        int bit = 0;   // 1..8
    };

    EditorBusLink(platform::Clock &clock, const common::GeneralPreferences &prefs,
                  buslink::BusLink::PortFactory factory, buslink::BusLink::DeviceMap deviceMap);
    ~EditorBusLink() override;
    EditorBusLink(const EditorBusLink &) = delete;
    EditorBusLink &operator=(const EditorBusLink &) = delete;

    void setSink(EditorLinkSink *sink) { m_sink = sink; }
    // Called on the GUI thread when a learning message found the message lock busy and
    // waits in the side list for flushMessages.
    void setMessagesWaiting(std::function<void()> callback) { m_messagesWaiting = std::move(callback); }

    // Takes the bus lines and ports of the general preferences, opens the ports and starts
    // the thread (stopped first when it runs).
    void start();
    // Ends the thread by its flag, joins it and closes every port.
    void stop();
    bool running() const { return m_thread.joinable(); }
    // Which COM ports 1..8 exist; the last known answer for ports the thread holds busy.
    std::array<bool, 8> probePorts();

    // ---- learning (GUI thread)
    // Appends a message under the message lock; when the thread holds the lock the message
    // waits in a side list that the next call (or flushMessages) moves over, in order.
    void postLearningMessage(LearningMessage code);
    // Moves the side list over; false while messages still wait in it.
    bool flushMessages();
    void setLearnLine(int line);
    int learnLine() const { return m_learnLine.load(); }
    bool learning() const { return m_learning.load(); }
    // The learned address and bit, once the thread has seen a change while learning.
    std::optional<Learned> learned() const;

    // ---- state for the window
    int portState(int port) const;
    const std::string &stationVersion() const { return m_link.firmwareVersion(); }
    int busValue(int line, int address) const { return m_link.image().get(line, address); }
    // A copy of the whole bus image, taken under the bus lock so that no polling pass is
    // half in it.
    BusSnapshot snapshot() const;

    // One cycle of the thread without its pause (tests drive it with a fake clock).
    void runCycle();
    // How long the thread may wait for port input or a message after a cycle: nothing
    // while a message waits, the cycle's period while an exchange is pending (a write
    // queued, an interface polled), else until the next answer or time-out of the command
    // station, a port's reopening or the report of a changed port state is due.
    int pauseMs(int64_t nowMs) const;

    // The cycle's period while an exchange is pending, and the longest pause at all.
    static constexpr int kPeriodMs = 1;
    static constexpr int kMaxPauseMs = 1000;
    buslink::BusLink &bus() { return m_link; }

private:
    // The thread: send step and polling pass under the bus lock, port states every 200 ms,
    // one learning message per cycle, then the pause; until the stop flag.
    void BusLinkThread();
    // Waits on the open ports and the wake-up event for at most pauseMs.
    void pause();
    void wake();
    void takeOneMessage();
    void reportPortStates();
    void evaluateBusChange(int line, int address, int oldValue, int newValue) override;

    platform::Clock &m_clock;
    const common::GeneralPreferences &m_prefs;
    buslink::BusLink m_link;
    EditorLinkSink *m_sink = nullptr;
    std::thread m_thread;
    platform::ExitStop m_exitStop;   // exit() joins the thread first
    std::atomic<bool> m_stop{false};
    int m_wakeFd = -1;
    std::function<void()> m_messagesWaiting;
    mutable std::mutex m_busMutex;

    mutable std::mutex m_messageMutex;
    std::deque<int> m_messages;      // under m_messageMutex
    std::vector<int> m_waiting;      // GUI thread only

    std::atomic<bool> m_learning{false};
    std::atomic<int> m_learnLine{0};
    std::atomic<int> m_learnedAddress{0};
    std::atomic<int> m_learnedBit{0};
    std::atomic<bool> m_learnedFlag{false};

    std::array<std::atomic<int>, buslink::kComPorts + 1> m_states{};
    std::array<int, buslink::kComPorts + 1> m_reported{};
    std::array<bool, 8> m_exists{};
    int64_t m_nextStateCheck = 0;
};

} // namespace trackdraw
