#pragma once


#include "buslink/BusLink.h"
#include "common/LanguageTexts.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

namespace buslink::test {

// The far side of a fake serial line: what the desk wrote, what it will read, the modem line,
// and an optional scripted answerer called after every write. A test may take what was written
// and say more while a worker thread reads and writes the port: the byte queues are guarded.
struct FakePeer {
    std::recursive_mutex mutex;             // the answerer runs under it and may say more
    std::vector<uint8_t> received;          // every byte the desk wrote, in order
    std::deque<uint8_t> toDesk;             // bytes waiting for the desk
    bool cts = true;
    bool openFails = false;
    bool readFails = false;
    bool writeFails = false;
    int opens = 0;
    bool open = false;
    std::string openedPath;
    int openedBaud = 0;
    std::function<void(FakePeer &, const std::vector<uint8_t> &)> onWrite;

    void say(std::initializer_list<uint8_t> bytes)
    {
        std::lock_guard lock(mutex);
        toDesk.insert(toDesk.end(), bytes);
    }
    void say(const std::vector<uint8_t> &bytes)
    {
        std::lock_guard lock(mutex);
        toDesk.insert(toDesk.end(), bytes.begin(), bytes.end());
    }
    std::vector<uint8_t> take()
    {
        std::lock_guard lock(mutex);
        std::vector<uint8_t> r;
        r.swap(received);
        return r;
    }
};

class FakeSerialPort final : public platform::SerialPort {
public:
    explicit FakeSerialPort(std::map<std::string, std::shared_ptr<FakePeer>> &peers) : m_peers(peers) {}
    bool open(const std::string &path, const platform::SerialSettings &s) override
    {
        auto it = m_peers.find(path);
        if (it == m_peers.end() || it->second->openFails)
            return false;
        m_peer = it->second;
        m_peer->opens++;
        m_peer->open = true;
        m_peer->openedPath = path;
        m_peer->openedBaud = s.baud;
        return true;
    }
    void close() override
    {
        if (m_peer)
            m_peer->open = false;
        m_peer.reset();
    }
    bool isOpen() const override { return m_peer != nullptr; }
    std::string errorText() const override { return "fake"; }
    int bytesWaiting() override
    {
        if (!m_peer)
            return 0;
        std::lock_guard lock(m_peer->mutex);
        return int(m_peer->toDesk.size());
    }
    int readAvailable(uint8_t *buffer, int maxBytes) override
    {
        if (!m_peer)
            return -1;
        if (m_peer->readFails)
            return -1;
        std::lock_guard lock(m_peer->mutex);
        int n = 0;
        while (n < maxBytes && !m_peer->toDesk.empty()) {
            buffer[n++] = m_peer->toDesk.front();
            m_peer->toDesk.pop_front();
        }
        return n;
    }
    bool waitReadable(int) override { return bytesWaiting() > 0; }
    bool write(const uint8_t *data, int count) override
    {
        if (!m_peer || m_peer->writeFails)
            return false;
        std::lock_guard lock(m_peer->mutex);
        m_peer->received.insert(m_peer->received.end(), data, data + count);
        if (m_peer->onWrite) {
            m_written.assign(data, data + count);   // reused: a poll writes every few ms
            m_peer->onWrite(*m_peer, m_written);
        }
        return true;
    }
    using platform::SerialPort::write;
    bool cts(bool) override { return m_peer && m_peer->cts; }
    void setRts(bool) override {}
    int fileDescriptor() const override { return -1; }

private:
    std::map<std::string, std::shared_ptr<FakePeer>> &m_peers;
    std::shared_ptr<FakePeer> m_peer;
    std::vector<uint8_t> m_written;
};

// Records what the link reports to the shell.
struct RecordingReporter final : BusLinkReporter {
    std::vector<std::pair<int, int>> messages;
    std::vector<std::string> traceLines;
    std::vector<std::string> logLines;
    std::vector<std::vector<int>> netMessages;
    std::vector<std::vector<int>> busLog;
    bool powerButton = false;
    int powerButtonChanges = 0;
    bool trace = true;

    // As the desk does: the power reports of the station set the power button.
    void postDeskMessage(int w, int l) override
    {
        messages.push_back({w, l});
        if (l == DeskMsgPowerOff || l == DeskMsgPowerOn)
            powerButton = l == DeskMsgPowerOn;
    }
    void setPowerButton(bool pressed) override
    {
        powerButton = pressed;
        powerButtonChanges++;
    }
    bool powerButtonPressed() const override { return powerButton; }
    void appendBusLogLine(int port, int line, int address, int value, int direction) override
    {
        busLog.push_back({port, line, address, value, direction});
    }
    void writeOperationLog(const std::string &t) override { logLines.push_back(t); }
    void sendNetStateMessage(int type, int b1, int b2, int v1, int v2) override
    {
        netMessages.push_back({type, b1, b2, v1, v2});
    }
    // "T" + the number, or the texts of a language file a test points it at.
    const common::LanguageTexts *texts = nullptr;
    std::string uiText(int n) const override { return texts ? texts->uiText(n) : "T" + std::to_string(n); }
    bool traceOn() const override { return trace; }
    void appendTrace(const std::string &line) override { traceLines.push_back(line); }
};

struct Change {
    int line, address, oldValue, newValue;
    bool operator==(const Change &) const = default;
};

struct RecordingEvaluator final : BusChangeEvaluator {
    std::vector<Change> changes;
    void evaluateBusChange(int line, int address, int oldValue, int newValue) override
    {
        changes.push_back({line, address, oldValue, newValue});
    }
};

// A link with fake ports at "/fake/comN", a fake clock and recording neighbours.
struct LinkRig {
    platform::FakeClock clock{100000};
    std::map<std::string, std::shared_ptr<FakePeer>> peers;
    RecordingReporter reporter;
    RecordingEvaluator evaluator;
    BusLink link{clock, [this] { return std::make_unique<FakeSerialPort>(peers); },
                 [](int n) { return "/fake/com" + std::to_string(n); }};

    LinkRig()
    {
        link.setReporter(&reporter);
        link.setEvaluator(&evaluator);
        link.setTimeOfDay([] { return std::string("12:34:56"); });
        link.LoadInterfaceTypes();
    }
    FakePeer &peer(int com)
    {
        auto &p = peers["/fake/com" + std::to_string(com)];
        if (!p)
            p = std::make_shared<FakePeer>();
        return *p;
    }
    // Puts bus line `line` on COM `com` with interface row (0..6) and SX bus.
    void mapLine(int line, int com, int row, int sxBus = 0, int baudChoice = 0)
    {
        link.busLine(line) = BusLineEntry{int8_t(com), 1, int8_t(sxBus)};
        link.comPortInfo(com).row = int8_t(row);
        link.comPortInfo(com).baudChoice = baudChoice;
        link.comPortInfo(com).used = 1;
        peer(com);
    }
};

inline std::vector<uint8_t> pollRequestBytes(int page)
{
    if (page == 127)
        return {0x7F, 0x7F};
    std::vector<uint8_t> r;
    for (int a = page; a < page + 8; ++a) {
        r.push_back(uint8_t(a));
        r.push_back(uint8_t(a));
    }
    return r;
}

// A polled two-byte interface that answers every page request with the bytes `value` gives
// for the page's addresses (address 127's byte for the last page) while `speaks` says so.
// `written`, if given, takes each write the desk sends (address, value).
inline void answerPolls(FakePeer &peer, std::function<int(int)> value, std::function<bool()> speaks = {},
                        std::function<void(int, int)> written = {})
{
    peer.onWrite = [value = std::move(value), speaks = std::move(speaks),
                    written = std::move(written)](FakePeer &p, const std::vector<uint8_t> &bytes) {
        if (written && bytes.size() == 2 && bytes[0] >= 0x80)
            written(bytes[0] & 0x7F, bytes[1]);
        if (speaks && !speaks())
            return;
        if (bytes == pollRequestBytes(127)) {
            p.say({uint8_t(value(127))});
        } else if (bytes.size() == 16 && bytes[0] < 0x80 && bytes[0] == bytes[1]) {
            std::vector<uint8_t> page;
            for (int a = bytes[0]; a < bytes[0] + 8; ++a)
                page.push_back(uint8_t(value(a)));
            p.say(page);
        }
    };
}

constexpr int kRowTesmar3 = 0;   // kind 4
constexpr int kRowStandard = 5;  // kind 1
constexpr int kRowMc2004 = 3;    // kind 2
constexpr int kRowSlx852 = 4;    // kind 3
constexpr int kRowStation = 6;   // kind 5

} // namespace buslink::test
