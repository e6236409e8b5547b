/*
 * Gives tests of the desk's network server both ends of a real loopback connection and a fake desk
 * behind it. A test builds a NetServer on a FakeNetHost, connects a LoopbackClient and sends
 * 64-byte messages. It then calls serveUntil or serveFor, which run the server's cycle on the
 * calling thread. What the server asks of the desk ends up as text in the fake's calls, while its
 * answers collect in the client's received once read() is called. The fake's public fields are set
 * beforehand to decide what the server is told.
 */
#pragma once

#include "opsdesk/NetServer.h"

#include "buslink/BusTables.h"
#include "common/LanguageTexts.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace opsdesk::nettest {

// A port nobody listens on (the kernel's choice, given back at once).
inline int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces leave sin_port at 0, which makes bind pick an unused port; getsockname then reads
    // back which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A port another program listens on (every address), until the object ends.
struct TakenPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    TakenPort()
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        // If either call fails, port stays 0, so a test can tell that nothing is being held.
        if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~TakenPort() { ::close(fd); }
    // A copy would close the same descriptor a second time.
    TakenPort(const TakenPort &) = delete;
    TakenPort &operator=(const TakenPort &) = delete;
};

// A client of the desk on loopback: a plain blocking socket read without waiting.
class LoopbackClient {
public:
    explicit LoopbackClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        // The kernel completes the handshake for a listening socket by itself, so this returns
        // before the server has accepted. That lets client and server cycle share one thread.
        connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        // Without this, a small message could be held back until earlier data is acknowledged,
        // which would upset tests that depend on timing.
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient &) = delete;
    LoopbackClient &operator=(const LoopbackClient &) = delete;

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Makes a second close harmless, such as the destructor's after a test has closed the
        // client itself.
        m_fd = -1;
    }
    // MSG_NOSIGNAL turns a write to a connection the server has closed into an ignored error;
    // otherwise SIGPIPE would end the test program.
    void send(const std::vector<uint8_t> &bytes) { (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void send(const net::NetMessage &m) { send(std::vector<uint8_t>(m.begin(), m.end())); }
    // Takes what has arrived; notes the end of the stream.
    void read()
    {
        uint8_t buffer[65536];
        for (;;) {
            // MSG_DONTWAIT yields -1 once nothing is left, which ends the loop. Only a result of
            // 0, the peer's orderly close, sets ended.
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.insert(received.end(), buffer, buffer + n);
                continue;
            }
            if (n == 0)
                ended = true;
            return;
        }
    }
    // Counts whole messages only: 150 bytes received give 2, and the other 22 wait for the rest to
    // arrive.
    size_t messageCount() const { return received.size() / 64; }
    // i must be below messageCount(), as the copy does not check it. Messages stay in received, so
    // indexes remain valid until a test clears it.
    net::NetMessage message(size_t i) const
    {
        net::NetMessage m{};
        std::memcpy(m.data(), received.data() + i * 64, 64);
        return m;
    }
    int fd() const { return m_fd; }

    bool connected = false;
    bool ended = false;
    std::vector<uint8_t> received;

private:
    int m_fd = -1;
};

// The desk's side as a recording fake.
struct FakeNetHost : NetServerHost {
    std::vector<std::string> log;
    std::vector<std::string> calls;
    std::array<common::PermittedClient, common::kPermittedClientCount> permitted{};
    std::map<std::pair<int, int>, uint8_t> image;
    std::vector<net::BlockFields> blocks;
    std::vector<std::pair<int, bool>> buttons;
    std::map<int, std::vector<uint8_t>> files;
    std::string diagram = "/data/Anlage.bws";
    std::array<bool, 3> toolbar{};

    void writeLog(const std::string &line) override { log.push_back(line); }
    // The desk's German texts, as its language file has them; texts set here go first.
    std::map<int, std::string> texts;
    std::string uiText(int n) const override
    {
        auto it = texts.find(n);
        return it == texts.end() ? germanTexts().uiText(n) : it->second;
    }
    static const common::LanguageTexts &germanTexts()
    {
        // Loaded once, on first use, and shared by every fake. The locator has to be set before
        // LoadLanguageFile so that the file is looked for in the resource directory.
        static const common::LanguageTexts loaded = [] {
            common::LanguageTexts t("opsdesk");
            t.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
            t.LoadLanguageFile();
            return t;
        }();
        return loaded;
    }
    const std::array<common::PermittedClient, common::kPermittedClientCount> &permittedClients() const override
    {
        return permitted;
    }
    std::map<int, size_t> waiting;   // writes waiting per client source
    size_t waitingWrites(int client) const override
    {
        auto it = waiting.find(client);
        return it == waiting.end() ? 0 : it->second;
    }
    int lastWriteSource = 0;   // the source a write queued by the last bus write is stamped with
    bool refuseWrites = false;   // the write queue is full
    std::string busWrite(int line, int address, int value) override
    {
        // Taken during the call itself, so a test can see which source was in force when the
        // server made the write.
        lastWriteSource = buslink::WriteSourceScope::current();
        record("bus", line, address, value);
        // An empty string means the write was accepted. A refused write has already been recorded
        // in calls as well.
        return refuseWrites ? "Schreibpuffer voll" : "";
    }
    void switchTimetable(int mode, bool on) override { record("timetable", mode, on); }
    bool setBlockState(int block, int state, const std::string &text) override
    {
        record("block", block, state);
        // record has just appended this call's entry, so back() is the one to extend: block 5,
        // state 1 and text "12" give "block 5 1 12".
        calls.back() += " " + text;
        return true;
    }
    void requestBlock(int block, const std::string &loco) override
    {
        record("request", block);
        calls.back() += " " + loco;
    }
    bool releaseBlock(int block, const std::string &loco) override
    {
        record("release", block);
        calls.back() += " " + loco;
        return true;
    }
    void requestRoute(int route, bool activate) override { record("route", route, activate); }
    void setAutomaticSignals(bool on) override { record("signals", on); }
    bool switchButton(int button, int command) override
    {
        record("button", button, command);
        // A refused press is still in calls but not in buttonsSwitched. With room at 2, two
        // presses succeed and the third is refused; at -1 the count never runs down.
        if (refuseWrites || room == 0)
            return false;
        if (room > 0)
            --room;
        ++buttonsSwitched;
        return true;
    }
    // writesFull affects this answer alone; switchButton looks at refuseWrites and room.
    bool clientWritesFull() const override { return writesFull || room == 0; }
    bool writesFull = false;   // the clients' place in the write queue is full
    int room = -1;             // writes the clients' place still takes (-1: any number)
    int buttonsSwitched = 0;
    bool buttonOn(int button) const override
    {
        for (const auto &[n, on] : buttons)
            if (n == button)
                return on;
        return false;
    }
    void setStationPower(bool on) override { record("power", on); }
    std::string diagramPath() const override { return diagram; }
    std::optional<std::vector<uint8_t>> fileForRequest(int request) const override
    {
        auto it = files.find(request);
        // A missing entry gives nullopt, which differs from an entry holding an empty file.
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    uint8_t busValue(int line, int address) const override
    {
        auto it = image.find({line, address});
        return it == image.end() ? 0 : it->second;
    }
    std::array<bool, 3> toolbarStates() const override { return toolbar; }
    std::vector<net::BlockFields> busyBlocks() const override { return blocks; }
    std::vector<std::pair<int, bool>> drawnButtons() const override { return buttons; }

    template <typename... V>
    void record(const std::string &what, V... values)
    {
        // Values are joined by spaces and converted to int, so a bool shows as 0 or 1:
        // record("timetable", 2, true) stores "timetable 2 1".
        std::string s = what;
        ((s += " " + std::to_string(int(values))), ...);
        calls.push_back(s);
    }
    void permit(size_t entry, const std::string &name, bool enabled = true)
    {
        // entry must be below kPermittedClientCount, since the array index is unchecked.
        permitted[entry].name = name;
        permitted[entry].active = enabled ? 1 : 0;
    }
};

// A log-in request for name.
inline net::NetMessage loginRequest(const std::string &name)
{
    net::NetMessage m{};
    m[0] = 'Y';
    m[1] = '0';
    m[2] = uint8_t(name.size());
    // Three header bytes plus at most 61 of the name fill the 64 bytes exactly; after a shorter
    // name the rest stays zero.
    std::memcpy(m.data() + 3, name.data(), std::min<size_t>(name.size(), 61));
    return m;
}

inline net::NetMessage request(char what)
{
    net::NetMessage m{};
    m[0] = 'Y';
    m[1] = uint8_t(what);
    return m;
}

// Runs the server's cycle until the condition holds (at most limitMs).
inline bool serveUntil(NetServer &server, const std::function<bool()> &condition, int limitMs = 20000)
{
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        server.ServeNetwork();
        server.SendNetRelays();
        // Checked after each full cycle, so the condition can call a client's read() and see what
        // that cycle sent.
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // One last check for something that came true during the final sleep; with a limit of 0 it is
    // the only one.
    return condition();
}

// Runs the server's cycle for a while (to show that nothing comes).
inline void serveFor(NetServer &server, int ms)
{
    // A condition that never holds makes serveUntil use up the whole time.
    serveUntil(server, [] { return false; }, ms);
}

} // namespace opsdesk::nettest
