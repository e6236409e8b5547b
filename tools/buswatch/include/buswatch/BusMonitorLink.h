#pragma once

#include "buswatch/LinkState.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "platform/ExitStop.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace buswatch {

// Codes of the link's notifications to the window (window message 1166 of the original).
enum LinkCode : int {
    CodeLocoNotFound = 1,
    CodeReleaseFailed = 2,
    CodeRegisterRefused = 3,
    CodeCommandRefused = 4,
    CodeRegistered = 5,
    CodeReleased = 6,
    CodeTable0Changed = 7,
    CodeTable1Changed = 8,
    CodePortNotOpen = 10,
    CodeNoAnswer = 11,
};

// What the link thread reports; the window implements it with queued signals.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    virtual void postLinkMessage(int code, int wParam) = 0;
    // A frame or a command answer was handled: the window redraws from the image.
    virtual void imageUpdated() = 0;
    virtual void identityChanged(const std::string &text) = 0;
};

// The link to the command station: identifies it, finds its frame size, keeps requesting
// its cyclic frame, sends at most one loco or bus command per cycle and reports changes.
// It owns its port: it opens it, and while it cannot, retries every 500 ms.
class BusMonitorLink {
public:
    static constexpr int kBaud = 230400;
    static constexpr int64_t kAnswerTimeoutMs = 200;
    static constexpr int64_t kPanelFreezeMs = 80;
    static constexpr int64_t kFollowUpMs = 2000;
    static constexpr int64_t kOpenRetryMs = 500;
    // How long a stopping link goes on to send the releases still queued.
    static constexpr int64_t kReleaseGraceMs = 1500;

    // answerTimeoutMs: how long the station may take for an answer (live tests on a busy
    // machine give a simulated station longer).
    BusMonitorLink(LinkState &state, platform::Clock &clock, std::unique_ptr<platform::SerialPort> port,
                   std::string devicePath, LinkObserver &observer, int64_t answerTimeoutMs = kAnswerTimeoutMs);
    ~BusMonitorLink();
    BusMonitorLink(const BusMonitorLink &) = delete;
    BusMonitorLink &operator=(const BusMonitorLink &) = delete;

    // The thread: runs cycles until stop() and closes the port at its end.
    void start();
    // Asks the thread to end after the releases still queued went out, and joins it.
    void stop();
    bool running() const { return m_thread.joinable(); }

    // One cycle; the thread repeats it. Tests call it directly.
    void runCycle();
    // Whether the stop request has been seen and nothing more is to be sent.
    bool finished();
    void requestStop();

    const std::string &identity() const { return m_identity; }
    bool portNotOpen() const { return m_portNotOpen.load(); }

private:
    enum class Sent : uint8_t { Nothing, Image, Register, Release, OtherCommand };

    bool ensurePortOpen();
    bool runStartSequence();
    void handleAnswer(int count);
    bool handleFrame();
    void handleCommandAnswer(uint8_t byte);
    void drainGarbledInput();
    void sendNextRequest();
    bool sendLocoValue(LinkRequests &r, ValueRequest &request, uint8_t sub);
    void sendBusRequest(LinkRequests &r);
    void requestImage();
    void send(std::initializer_list<uint8_t> bytes);
    int waiting();
    void discardWaiting();
    bool readExactly(uint8_t *buffer, int count);
    void portFailed();
    void post(int code, int wParam) { m_observer.postLinkMessage(code, wParam); }

    LinkState &m_state;
    platform::Clock &m_clock;
    std::unique_ptr<platform::SerialPort> m_port;
    std::string m_devicePath;
    LinkObserver &m_observer;
    const int64_t m_answerTimeoutMs;
    std::thread m_thread;
    platform::ExitStop m_exitStop;   // exit() joins the thread first
    std::atomic<bool> m_stopRequested{false};
    int64_t m_stopDeadline = 0;
    std::atomic<bool> m_portNotOpen{false};

    int64_t m_nextOpenTry = 0;
    int m_expected = 0;
    int64_t m_deadline = 0;
    Sent m_lastSent = Sent::Nothing;
    RegisterRequest m_sentRegistration;
    uint8_t m_sentReleaseSlot = 0;
    uint8_t m_lastAnswer = 0;
    bool m_emergency = false;
    std::string m_identity;
    ImageBytes m_image{};
    ImageBytes m_previous{};
};

} // namespace buswatch
