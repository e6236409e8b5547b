#include "opsdesk/NetServer.h"

#include "common/ReadProblem.h"

#include "opsdesk/OperationLog.h"

#include "buslink/BusTables.h"

#include <algorithm>

namespace opsdesk {

using namespace net;

namespace {

// One byte of a UTF-8 name upper-cased as code page 1252 text is: a-z, and the second
// byte of U+00E0..U+00FF, move down by 32. Both names keep their byte lengths.
bool sameNameUpperCased(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return false;
    auto up = [](const std::string &s, size_t i) {
        const auto c = uint8_t(s[i]);
        if (c >= 'a' && c <= 'z')
            return uint8_t(c - 32);
        if (i > 0 && uint8_t(s[i - 1]) == 0xC3 && c >= 0xA0 && c <= 0xBF)
            return uint8_t(c - 32);
        return c;
    };
    for (size_t i = 0; i < a.size(); ++i)
        if (up(a, i) != up(b, i))
            return false;
    return true;
}

bool isStopMessage(const uint8_t *m)
{
    return m[0] == kPower && m[2] == 0;
}

std::string fileNameOf(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

NetServer::NetServer(NetServerHost &host, platform::Clock &clock, std::unique_ptr<platform::NetSockets> sockets)
    : m_host(host), m_clock(clock), m_sockets(std::move(sockets))
{
}

NetServer::~NetServer()
{
    for (const Client &c : m_clients)
        m_sockets->close(c.handle);
    for (const Closing &c : m_closing)
        m_sockets->close(c.handle);
}

std::string NetServer::StartNetServer(int port)
{
    if (m_running)
        return "S: " + m_sockets->hostName();
    // The log lines in the desk's language; the status field's text of a failed start is the
    // desk's to make.
    const auto say = [this](int text, const std::string &value) {
        m_host.writeLog(common::fillPlaceholders(m_host.uiText(text), {value}));
    };
    m_noNetwork = false;
    switch (m_sockets->listen(port)) {
    case platform::NetSockets::ListenResult::Listening:
        m_running = true;
        m_spareInput.resize(kInputCapacity);
        m_spareInput.clear();
        say(kServerStartedText, std::to_string(m_sockets->port()));
        return "S: " + m_sockets->hostName();
    case platform::NetSockets::ListenResult::NoNetwork:
        m_noNetwork = true;
        say(kNoNetworkLogText, m_sockets->errorText());
        return {};
    case platform::NetSockets::ListenResult::Failed:
        break;
    }
    say(kServerNotStartedText, m_sockets->errorText());
    return {};
}

void NetServer::say(int text, const std::vector<std::string> &values)
{
    m_host.writeLog(common::fillPlaceholders(m_host.uiText(text), values));
}

std::string NetServer::clientLabel(const Client &c)
{
    return c.name.empty() ? std::to_string(c.handle) : c.name;
}

bool NetServer::counts(const Client &c) const
{
    if (!c.loggedIn)
        return false;
    for (const common::PermittedClient &p : m_host.permittedClients())
        if (p.active && !p.name.empty() && sameNameUpperCased(p.name, c.name))
            return true;
    return false;
}

size_t NetServer::countedClients() const
{
    return size_t(std::count_if(m_clients.begin(), m_clients.end(), [this](const Client &c) { return counts(c); }));
}

NetServer::Client *NetServer::find(int handle)
{
    for (Client &c : m_clients)
        if (c.handle == handle)
            return &c;
    return nullptr;
}

void NetServer::rebuildHandles()
{
    m_handles.clear();
    for (const Client &c : m_clients)
        m_handles.push_back(c.handle);
}

std::vector<int> NetServer::descriptors() const
{
    std::vector<int> fds;
    if (!m_running)
        return fds;
    fds.reserve(m_handles.size() + 1);
    fds.push_back(m_sockets->listenDescriptor());
    // A socket that is not read now wakes nobody: a held client's waits for the bus.
    for (const Client &c : m_clients)
        if (wantsInput(c))
            fds.push_back(c.handle);
    return fds;
}

bool NetServer::busy() const
{
    if (!m_running)
        return false;
    if (!m_closing.empty() || !m_relays.empty())
        return true;
    return std::any_of(m_clients.begin(), m_clients.end(), [this](const Client &c) {
        return (c.input.size() >= size_t(kMessageSize) && !mustWait(c)) || c.sent < c.output.size();
    });
}

std::vector<NetClientRow> NetServer::clientRows() const
{
    std::vector<NetClientRow> rows;
    for (const Client &c : m_clients)
        rows.push_back({c.handle, c.name, c.active});
    return rows;
}

void NetServer::clientsChanged()
{
    if (m_gui)
        m_gui->netClientsChanged(clientRows());
}

void NetServer::ServeNetwork()
{
    if (!m_running)
        return;
    if (!m_closing.empty())
        serveClosing();
    closeLateLogIns();
    for (Client &c : m_clients)
        if (!c.failed && c.sent < c.output.size() && !flush(*m_sockets, c.handle, c.output, c.sent))
            c.failed = true;
    reapFailed();

    m_sockets->poll(m_handles, m_ready);
    if (m_ready.connectionWaiting) {
        accept();
        return;
    }
    const size_t n = m_clients.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (m_nextClient + k) % n;
        Client &c = m_clients[i];
        if (wantsInput(c) &&
            std::find(m_ready.readable.begin(), m_ready.readable.end(), c.handle) != m_ready.readable.end() &&
            !readInput(c)) {
            m_nextClient = i;
            disconnect(i, true);
            return;
        }
        // The client's stop goes before everything it sent ahead of it, held or not.
        std::optional<NetMessage> m = takeStop(c);
        if (!m && !mustWait(c) && c.input.size() >= size_t(kMessageSize)) {
            m.emplace();
            std::copy_n(c.input.begin(), kMessageSize, m->begin());
            dropFirstMessage(c);
        }
        if (m) {
            m_nextClient = i + 1;
            handleMessage(c, *m);
            reapFailed();
            return;
        }
    }
}

void NetServer::ServeStopMessages()
{
    if (!m_running || m_clients.empty())
        return;
    m_sockets->poll(m_handles, m_ready);
    for (Client &c : m_clients) {
        if (c.failed || !c.active || !counts(c))
            continue;
        if (wantsInput(c) &&
            std::find(m_ready.readable.begin(), m_ready.readable.end(), c.handle) != m_ready.readable.end() &&
            !readInput(c)) {
            c.failed = true;   // disconnected by the next ServeNetwork
            continue;
        }
        while (const auto stop = takeStop(c))
            handleMessage(c, *stop);
    }
}

size_t NetServer::waitingForLogIn() const
{
    return size_t(std::count_if(m_clients.begin(), m_clients.end(), [](const Client &c) { return !c.loggedIn; }));
}

bool NetServer::closeOldestWaitingForLogIn(int why)
{
    auto oldest = m_clients.end();
    for (auto it = m_clients.begin(); it != m_clients.end(); ++it)
        if (!it->loggedIn && (oldest == m_clients.end() || it->connectedAt < oldest->connectedAt))
            oldest = it;
    if (oldest == m_clients.end())
        return false;
    say(kClosedWithoutLogInText, {std::to_string(oldest->handle), m_host.uiText(why)});
    disconnect(size_t(oldest - m_clients.begin()), false);
    return true;
}

void NetServer::closeLateLogIns()
{
    const int64_t now = m_clock.nowMs();
    for (size_t i = m_clients.size(); i-- > 0;)
        if (!m_clients[i].loggedIn && now - m_clients[i].connectedAt >= kLogInTimeoutMs) {
            say(kClosedWithoutLogInText,
                {std::to_string(m_clients[i].handle),
                 common::fillPlaceholders(m_host.uiText(kNoLogInInTimeText), {std::to_string(kLogInTimeoutMs / 1000)})});
            disconnect(i, false);
        }
}

void NetServer::accept()
{
    const int handle = m_sockets->accept();
    if (handle < 0)
        return;
    // Room for the new connection: idle connections give way, the logged-in clients stay.
    if (waitingForLogIn() >= kMaxWaitingForLogIn)
        closeOldestWaitingForLogIn(kTooManyWaitingText);
    if (m_clients.size() >= kMaxConnections && !closeOldestWaitingForLogIn(kAllConnectionsTakenText)) {
        m_sockets->close(handle);
        say(kConnectionRefusedText, {std::to_string(kMaxConnections)});
        return;
    }
    say(kConnectText, {std::to_string(handle)});
    Client c;
    c.handle = handle;
    c.connectedAt = m_clock.nowMs();
    m_clients.push_back(std::move(c));
    rebuildHandles();
    clientsChanged();
}

void NetServer::disconnect(size_t index, bool logIt)
{
    Client &c = m_clients[index];
    if (logIt)
        say(kDisconnectText, {c.name});
    // One line for the messages of a peer that never logged in, however many it sent.
    if (c.droppedBeforeLogIn > 1)
        say(kDroppedBeforeLogInText, {std::to_string(c.droppedBeforeLogIn), std::to_string(c.handle)});
    m_sockets->close(c.handle);
    if (c.input.capacity() > m_spareInput.capacity()) {
        c.input.clear();
        m_spareInput.swap(c.input);
    }
    m_clients.erase(m_clients.begin() + std::ptrdiff_t(index));
    rebuildHandles();
    clientsChanged();
}

void NetServer::reapFailed()
{
    for (size_t i = m_clients.size(); i-- > 0;)
        if (m_clients[i].failed)
            disconnect(i, true);
}

bool NetServer::flush(platform::NetSockets &sockets, int handle, std::vector<uint8_t> &output, size_t &sent)
{
    while (sent < output.size()) {
        const int n = sockets.send(handle, output.data() + sent, int(std::min<size_t>(output.size() - sent, 1 << 20)));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        sent += size_t(n);
    }
    if (sent == output.size()) {
        output.clear();
        sent = 0;
    }
    return true;
}

void NetServer::queueOutput(Client &c, const uint8_t *data, size_t count)
{
    if (c.failed)
        return;
    // A client that has not read what waits for it gets no more: the worker never waits.
    if (c.output.size() - c.sent > kMaxQueuedBytes) {
        say(kNotReadingText, {clientLabel(c)});
        c.failed = true;
        return;
    }
    c.output.insert(c.output.end(), data, data + count);
    if (!flush(*m_sockets, c.handle, c.output, c.sent))
        c.failed = true;
}

void NetServer::serveClosing()
{
    const int64_t now = m_clock.nowMs();
    for (size_t i = m_closing.size(); i-- > 0;) {
        Closing &cl = m_closing[i];
        bool done = !flush(*m_sockets, cl.handle, cl.output, cl.sent) || now >= cl.deadline;
        if (!done && cl.output.empty() && !cl.shut) {
            m_sockets->shutdownSend(cl.handle);
            cl.shut = true;
        }
        // What the refused client still sends is read and dropped until it closes.
        uint8_t buffer[1024];
        for (int reads = 0; !done && cl.shut && reads < 16; ++reads) {
            const int got = m_sockets->receive(cl.handle, buffer, int(sizeof buffer));
            if (got < 0)
                done = true;
            if (got <= 0)
                break;
        }
        if (done) {
            m_sockets->close(cl.handle);
            m_closing.erase(m_closing.begin() + std::ptrdiff_t(i));
        }
    }
}

void NetServer::broadcast(const NetMessage &m)
{
    if (!m_running)
        return;
    for (Client &c : m_clients)
        if (c.active && !c.failed && counts(c))
            queueOutput(c, m.data(), m.size());
}

void NetServer::SendNetStateMessage(int code, int a, int b, int c, int d)
{
    if (!m_running)
        return;
    if (code == kToolbarStates) {
        const auto states = m_host.toolbarStates();
        NetMessage m{};
        m[0] = uint8_t(code);
        for (size_t i = 0; i < 3; ++i)
            m[i + 1] = states[i] ? 1 : 0;
        broadcast(m);
        return;
    }
    broadcast(stateMessage(code, a, b, c, d));
}

void NetServer::SendNetTextMessage(int block, int state, const std::string &text)
{
    if (m_running)
        broadcast(blockMessage(block, state, text));
}

void NetServer::SendHeartbeat()
{
    const int v = m_heartbeatOn ? 1 : 0;
    m_heartbeatOn = !m_heartbeatOn;
    SendNetStateMessage(kHeartbeat, v, v, 0, 0);
}

void NetServer::SetNetClientActive(const std::string &name, bool active)
{
    bool changed = false;
    for (Client &c : m_clients)
        if (!c.name.empty() && sameNameUpperCased(c.name, name) && c.active != active) {
            c.active = active;
            changed = true;
        }
    if (changed)
        clientsChanged();
}

void NetServer::queueRelay(const Client &sender, const NetMessage &m)
{
    if (countedClients() < 2)
        return;
    Relay r;
    r.sender = sender.handle;
    std::copy_n(m.begin(), r.bytes.size(), r.bytes.begin());
    m_relays.push_back(r);
}

void NetServer::SendNetRelays()
{
    if (!m_running || m_relays.empty())
        return;
    for (const Relay &r : m_relays) {
        NetMessage m{};
        std::copy(r.bytes.begin(), r.bytes.end(), m.begin());
        for (Client &c : m_clients)
            if (c.handle != r.sender && !c.failed && counts(c))
                queueOutput(c, m.data(), m.size());
    }
    m_relays.clear();
    reapFailed();
}

void NetServer::invalid(const NetMessage &m)
{
    say(kInvalidMessageText, {std::to_string(int(int8_t(m[0]))), objectText(m), valueText(m)});
}

namespace {

bool queuesWrites(int code)
{
    return (code >= kFirstBusWrite && code <= kFirstBusWrite + 8) || code == kButton || code == kRoute;
}

} // namespace

bool NetServer::mustWait(const Client &c) const
{
    if (c.input.size() < size_t(kMessageSize) || !queuesWrites(int8_t(c.input[0])) || !c.active || !counts(c))
        return false;
    return m_host.waitingWrites(buslink::kWriteSourceNetwork + c.handle) >= kClientWriteBudget ||
           m_host.clientWritesFull();
}

bool NetServer::wantsInput(const Client &c) const
{
    // A counted client is always read: past the read-ahead only its stops are kept.
    return c.input.size() < size_t(kMessageSize) || counts(c);
}

bool NetServer::readInput(Client &c)
{
    // A counted client is read up to the read-ahead in one step, so that its stop behind
    // many messages is found now; another one buffer at a time. While its input is full,
    // what is read costs no room (only stops stay): it is read on past the read-ahead until
    // a stop turns up or the socket is empty, so a stop behind the flood is switched in this
    // step, not steps later. kOverflowRead bounds that, so an endless flood cannot hold the
    // worker.
    const bool counted = counts(c);
    const size_t limit = counted ? kReadAhead : size_t(kMessageSize);
    uint8_t buffer[kReceiveBuffer];
    size_t taken = 0;
    for (;;) {
        if (counted)
            noteInputFill(c);
        if (taken >= limit && !(c.overflowing && taken < limit + kOverflowRead))
            return true;
        const int got = m_sockets->receive(c.handle, buffer, int(sizeof buffer));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        const size_t from = c.input.size() / kMessageSize * kMessageSize;
        makeRoom(c, size_t(got));
        c.input.insert(c.input.end(), buffer, buffer + got);
        taken += size_t(got);
        if (!counted)
            return true;
        if (c.overflowing && dropOverflow(c, from) && taken >= limit)
            return true;   // the stop is taken out and switched now; the rest waits
    }
}

void NetServer::makeRoom(Client &c, size_t more)
{
    const size_t needed = c.input.size() + more;
    if (needed <= c.input.capacity())
        return;
    if (needed > kSpareFrom && m_spareInput.capacity() >= needed) {
        m_spareInput.assign(c.input.begin(), c.input.end());
        c.input.swap(m_spareInput);
        m_spareInput = {};
        return;
    }
    size_t grown = std::max(needed, 2 * c.input.capacity());
    if (c.input.capacity() < kInputCapacity)
        grown = std::max(needed, std::min(grown, kInputCapacity));
    c.input.reserve(grown);
}

void NetServer::noteInputFill(Client &c)
{
    if (c.overflowing) {
        // Kept again once the messages ahead have made room (not at once: coalescing the
        // whole input for every message handled would cost more than the flood).
        if (c.input.size() < kReadAhead / 8 * 7)
            c.overflowing = false;
        return;
    }
    if (c.input.size() < kReadAhead)
        return;
    coalesceWaitingWrites(c);
    if (c.input.size() < kReadAhead / 8 * 7)
        return;
    c.overflowing = true;
    say(kFloodDroppedText, {clientLabel(c), std::to_string(kReadAhead / kMessageSize)});
}

bool NetServer::dropOverflow(Client &c, size_t from)
{
    // The messages from `from` on were read while the input was full: only a stop stays (one
    // behind another says nothing more); a message not yet whole waits for its rest.
    const size_t whole = c.input.size() / kMessageSize * kMessageSize;
    size_t kept = from;
    for (size_t at = from; at < whole; at += kMessageSize) {
        const bool stop = isStopMessage(&c.input[at]);
        if (!stop || (kept >= size_t(kMessageSize) && isStopMessage(&c.input[kept - kMessageSize])))
            continue;
        if (kept != at)
            std::copy_n(c.input.begin() + std::ptrdiff_t(at), kMessageSize, c.input.begin() + std::ptrdiff_t(kept));
        kept += kMessageSize;
    }
    c.input.erase(c.input.begin() + std::ptrdiff_t(kept), c.input.begin() + std::ptrdiff_t(whole));
    return kept > from;
}

void NetServer::coalesceWaitingWrites(Client &c)
{
    const size_t whole = c.input.size() / kMessageSize * kMessageSize;
    // For each (line, address) the place of its latest write in the current run of writes.
    std::vector<int32_t> latest(9 * 112, -1);
    std::vector<bool> keep(whole / kMessageSize, true);
    std::vector<size_t> runKeys;   // the keys touched in the current run
    for (size_t at = 0; at < whole; at += kMessageSize) {
        const int code = int8_t(c.input[at]);
        const size_t index = at / kMessageSize;
        if (code >= kFirstBusWrite && code <= kFirstBusWrite + 8 && c.input[at + 1] <= 111) {
            const size_t key = size_t(code - kFirstBusWrite) * 112 + c.input[at + 1];
            if (latest[key] >= 0)
                keep[size_t(latest[key])] = false;
            latest[key] = int32_t(index);
            runKeys.push_back(key);
        } else if (!isStopMessage(&c.input[at])) {
            // Any other message may depend on the values written before it (a power on on
            // the loco's stop): a new run.
            for (size_t key : runKeys)
                latest[key] = -1;
            runKeys.clear();
        }
    }
    // Compacted in place: a flood touches no fresh memory for it.
    size_t kept = 0;
    for (size_t index = 0; index < keep.size(); ++index) {
        if (!keep[index])
            continue;
        const size_t at = index * kMessageSize;
        if (kept != at)
            std::copy_n(c.input.begin() + std::ptrdiff_t(at), kMessageSize, c.input.begin() + std::ptrdiff_t(kept));
        kept += kMessageSize;
    }
    c.input.erase(c.input.begin() + std::ptrdiff_t(kept), c.input.begin() + std::ptrdiff_t(whole));
    c.stopFreeBytes = 0;
}

void NetServer::dropFirstMessage(Client &c)
{
    c.input.erase(c.input.begin(), c.input.begin() + kMessageSize);
    c.stopFreeBytes = c.stopFreeBytes > size_t(kMessageSize) ? c.stopFreeBytes - size_t(kMessageSize) : 0;
}

std::optional<NetMessage> NetServer::takeStop(Client &c)
{
    if (!c.active || !counts(c))
        return std::nullopt;
    const size_t whole = c.input.size() / kMessageSize * kMessageSize;
    size_t at = c.stopFreeBytes;
    while (at < whole && !isStopMessage(&c.input[at]))
        at += kMessageSize;
    if (at >= whole) {
        c.stopFreeBytes = whole;
        return std::nullopt;
    }
    NetMessage stop;
    std::copy_n(c.input.begin() + std::ptrdiff_t(at), kMessageSize, stop.begin());
    // Before the stop lie no stops: every power message there is a power on, which the stop
    // overrides. The other messages keep their order.
    size_t kept = 0;
    for (size_t from = 0; from < at; from += kMessageSize) {
        if (c.input[from] == kPower)
            continue;
        if (kept != from)
            std::copy_n(c.input.begin() + std::ptrdiff_t(from), kMessageSize, c.input.begin() + std::ptrdiff_t(kept));
        kept += kMessageSize;
    }
    c.input.erase(c.input.begin() + std::ptrdiff_t(kept), c.input.begin() + std::ptrdiff_t(at + kMessageSize));
    c.stopFreeBytes = kept;
    return stop;
}

void NetServer::handleMessage(Client &c, const NetMessage &m)
{
    const int code = int8_t(m[0]);
    const bool logIn = code == kRequest && m[1] == '0';
    if (!logIn && !counts(c)) {
        // The first is logged; the rest are counted and the count logged when it closes.
        if (c.droppedBeforeLogIn++ == 0)
            say(kDroppedFirstBeforeLogInText, {std::to_string(c.handle), std::to_string(code)});
        return;
    }
    if (!c.active)
        return;
    // What the message queues for the bus is the client's, counted against its budget.
    const buslink::WriteSourceScope source(buslink::kWriteSourceNetwork + c.handle);
    if (code >= kFirstBusWrite && code <= kFirstBusWrite + 8) {
        const int line = code - kFirstBusWrite;
        const int address = m[1];
        if (address > 111) {
            invalid(m);
            return;
        }
        say(kBusWriteText, {std::to_string(line), c.name, std::to_string(address), binary8(m[2])});
        // Refused by the interlocking or the full write queue: the client is told the value
        // the byte keeps.
        const std::string refusal = m_host.busWrite(line, address, m[2]);
        if (!refusal.empty()) {
            say(kBusWriteRefusedText, {std::to_string(line), std::to_string(address), c.name, refusal});
            const NetMessage kept = stateMessage(code, address, m_host.busValue(line, address), 0, 0);
            queueOutput(c, kept.data(), kept.size());
        }
        return;
    }
    switch (code) {
    case kTimetable:
        if (m[1] > 1) {
            invalid(m);
            return;
        }
        m_host.switchTimetable(m[1], m[2] != 0);
        queueRelay(c, m);
        return;
    case kBlock: {
        const auto f = readBlockMessage(m);
        if (!f || f->block < 1 || f->block > 800 || f->state < 0 || f->state > 7) {
            invalid(m);
            return;
        }
        if (f->state <= 5)
            m_host.setBlockState(f->block, f->state, f->text);
        else if (f->state == 6)
            m_host.requestBlock(f->block, f->text);
        else
            m_host.releaseBlock(f->block, f->text);
        return;
    }
    case kRoute: {
        const int route = int16At(m, 3);
        if (route < 0 || route > 999) {
            invalid(m);
            return;
        }
        m_host.requestRoute(route, m[1] != 0);
        return;
    }
    case kLayoutNote:
        say(kLayoutNoteText, {objectText(m), valueText(m)});
        return;
    case kIgnored:
        return;
    case kAutoSignals:
        m_host.setAutomaticSignals(m[2] != 0);
        queueRelay(c, m);
        return;
    case kButton: {
        const int button = int16At(m, 3);
        if (button < 1 || button > 511 || m[1] < 1 || m[1] > 3) {
            invalid(m);
            return;
        }
        if (!m_host.switchButton(button, m[1])) {
            // Not switched (the bus refused its write): not passed on, and the client is told
            // the state the button keeps, as request "8" tells it.
            say(kButtonRefusedText, {std::to_string(button), c.name});
            const NetMessage kept = stateMessage(kButton, m_host.buttonOn(button) ? 1 : 2, 0, button, 0);
            queueOutput(c, kept.data(), kept.size());
            return;
        }
        queueRelay(c, m);
        return;
    }
    case kRefused:
        // Only the clients are refused; a client's "X" stops nothing here.
        say(kClientRefusedText, {c.name});
        return;
    case kRequest:
        handleRequest(c, m);
        return;
    case kPower:
        m_host.setStationPower(m[2] != 0);
        queueRelay(c, m);
        return;
    default:
        invalid(m);
        return;
    }
}

void NetServer::handleRequest(Client &c, const NetMessage &m)
{
    switch (m[1]) {
    case '0':
        logIn(c, m);
        return;
    case '2':
    case '4':
        if (auto content = m_host.fileForRequest(m[1] - '0')) {
            const std::vector<uint8_t> block = fileBlock(*content);
            queueOutput(c, block.data(), block.size());
        }
        return;
    case '5':
        for (int line = 0; line <= 8; ++line)
            for (int half = 0; half < 2; ++half) {
                std::array<uint8_t, kImageValues> values{};
                for (int a = 0; a < kImageValues; ++a)
                    values[size_t(a)] = m_host.busValue(line, half * kImageValues + a);
                const NetMessage image = busImageMessage(line + 10 * half, values);
                queueOutput(c, image.data(), image.size());
            }
        return;
    case '6':
        SendNetStateMessage(kToolbarStates, 0, 0, 0, 0);
        return;
    case '7':
        for (const BlockFields &b : m_host.busyBlocks())
            SendNetTextMessage(b.block, b.state, b.text);
        return;
    case '8':
        for (const auto &[button, on] : m_host.drawnButtons())
            SendNetStateMessage(kButton, on ? 1 : 2, 0, button, 0);
        return;
    default:
        return;
    }
}

void NetServer::logIn(Client &c, const NetMessage &m)
{
    const auto name = readLoginName(m);
    if (!name) {
        invalid(m);
        return;
    }
    bool accepted = false;
    if (!name->empty())
        for (const common::PermittedClient &p : m_host.permittedClients())
            if (p.active && sameNameUpperCased(p.name, *name)) {
                accepted = true;
                break;
            }
    if (accepted) {
        c.name = *name;
        c.loggedIn = true;
        say(kLoggedInText, {*name});
        const NetMessage reply = loginReply(m, fileNameOf(m_host.diagramPath()));
        queueOutput(c, reply.data(), reply.size());
        clientsChanged();
        return;
    }
    // Refused: the "X" reply over the request, then the connection ends.
    NetMessage reply = m;
    reply[0] = kRefused;
    say(kLogInRefusedText, {*name});
    Closing cl;
    cl.handle = c.handle;
    cl.output.assign(c.output.begin() + std::ptrdiff_t(c.sent), c.output.end());
    cl.output.insert(cl.output.end(), reply.begin(), reply.end());
    cl.deadline = m_clock.nowMs() + kClosingGraceMs;
    m_closing.push_back(std::move(cl));
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [&](const Client &x) { return &x == &c; });
    m_clients.erase(it);
    rebuildHandles();
    clientsChanged();
    serveClosing();
}

} // namespace opsdesk
