#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <memory>
#include <random>
#include <set>

using namespace opsdesk;
using namespace opsdesk::nettest;

namespace {

bool hasLine(const std::vector<std::string> &log, const std::string &part)
{
    for (const auto &line : log)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// The server on a free loopback port with one permitted client "Stellwerk".
struct NetRig {
    platform::FakeClock clock;
    FakeNetHost host;
    NetServer server{host, clock};
    int port = 0;

    NetRig()
    {
        host.permit(0, "Stellwerk");
        const std::string status = server.StartNetServer(0);
        EXPECT_EQ(status.rfind("S: ", 0), 0u) << status;
        port = server.port();
    }
    std::unique_ptr<LoopbackClient> connect()
    {
        auto c = std::make_unique<LoopbackClient>(port);
        const size_t before = server.clientRows().size();
        EXPECT_TRUE(serveUntil(server, [&] { return server.clientRows().size() > before; }));
        return c;
    }
    std::unique_ptr<LoopbackClient> logIn(const std::string &name = "Stellwerk")
    {
        auto c = connect();
        c->send(loginRequest(name));
        EXPECT_TRUE(serveUntil(server, [&] { c->read(); return c->messageCount() >= 1; }));
        c->received.clear();
        return c;
    }
    // Serves until the client has n messages (false when they did not come).
    bool await(LoopbackClient &c, size_t n)
    {
        return serveUntil(server, [&] { c.read(); return c.messageCount() >= n; });
    }
};

TEST(NetServer, LogInRepliesWithTheDiagramFileNameOverTheRequest)
{
    NetRig rig;
    auto c = rig.connect();
    net::NetMessage login = loginRequest("stellWERK");
    for (int i = 40; i < 64; ++i)
        login[size_t(i)] = 0xAA;
    c->send(login);
    ASSERT_TRUE(rig.await(*c, 1));
    const net::NetMessage reply = c->message(0);
    EXPECT_EQ(reply[0], 'Y');
    EXPECT_EQ(reply[1], '1');
    EXPECT_EQ(reply[2], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(reply.data() + 3), 10), "Anlage.bws");
    EXPECT_EQ(reply[13], 0);
    EXPECT_EQ(reply[40], 0xAA);   // later bytes keep the request's
    EXPECT_TRUE(hasLine(rig.host.log, "Netzwerk:  Client stellWERK angemeldet..."));
    ASSERT_EQ(rig.server.clientRows().size(), 1u);
    EXPECT_EQ(rig.server.clientRows()[0].name, "stellWERK");
}

TEST(NetServer, RefusedLogInGetsXAndTheEndOfTheStream)
{
    struct Case {
        const char *what;
        std::string name;
    };
    for (const Case &k : {Case{"unknown name", "Fremder"}, Case{"disabled entry", "Aus"}, Case{"empty name", ""}}) {
        SCOPED_TRACE(k.what);
        NetRig rig;
        rig.host.permit(1, "Aus", false);
        auto c = rig.connect();
        const net::NetMessage login = loginRequest(k.name);
        c->send(login);
        ASSERT_TRUE(serveUntil(rig.server, [&] { c->read(); return c->ended; }));
        ASSERT_EQ(c->received.size(), 64u);
        EXPECT_EQ(c->received[0], 'X');
        EXPECT_TRUE(std::equal(login.begin() + 1, login.end(), c->received.begin() + 1));
        EXPECT_TRUE(hasLine(rig.host.log, "Netzwerk:  Client " + k.name + " abgelehnt ..."));
        EXPECT_TRUE(rig.server.clientRows().empty());
    }
}

TEST(NetServer, BusImageRequestSendsEighteenMessagesLineByLine)
{
    NetRig rig;
    rig.host.image[{3, 60}] = 0x5A;
    rig.host.image[{0, 0}] = 0x81;
    rig.host.image[{8, 111}] = 0x7F;
    auto c = rig.logIn();
    c->send(request('5'));
    ASSERT_TRUE(rig.await(*c, 18));
    ASSERT_EQ(c->messageCount(), 18u);
    for (int line = 0; line <= 8; ++line)
        for (int half = 0; half < 2; ++half) {
            const net::NetMessage m = c->message(size_t(line * 2 + half));
            EXPECT_EQ(m[0], line + 10 * half);
            for (int i = 57; i < 64; ++i)
                EXPECT_EQ(m[size_t(i)], 0);
        }
    EXPECT_EQ(c->message(0)[1], 0x81);
    EXPECT_EQ(c->message(7)[1 + 4], 0x5A);     // code 13: line 3, address 56 + 4
    EXPECT_EQ(c->message(17)[56], 0x7F);       // code 18: line 8, address 111
}

TEST(NetServer, BlockAndButtonRequestsGoToEveryActiveClient)
{
    NetRig rig;
    rig.host.permit(1, "Zweiter");
    rig.host.blocks = {{0, 1, ""}, {12, 2, "ICE 1"}};
    rig.host.buttons = {{7, true}, {9, false}};
    auto a = rig.logIn();
    auto b = rig.logIn("Zweiter");
    a->send(request('7'));
    ASSERT_TRUE(rig.await(*b, 2));
    EXPECT_EQ(b->message(0), net::blockMessage(0, 1, ""));
    EXPECT_EQ(b->message(1), net::blockMessage(12, 2, "ICE 1"));
    b->received.clear();
    a->send(request('8'));
    ASSERT_TRUE(rig.await(*b, 2));
    EXPECT_EQ(b->message(0), net::stateMessage('T', 1, 0, 7, 0));
    EXPECT_EQ(b->message(1), net::stateMessage('T', 2, 0, 9, 0));
    b->received.clear();
    rig.host.toolbar = {true, false, true};
    a->send(request('6'));
    ASSERT_TRUE(rig.await(*b, 1));
    EXPECT_EQ(b->message(0), net::stateMessage(19, 1, 0, 1, 0));
}

TEST(NetServer, FileRequestsSendTheFileBlock)
{
    NetRig rig;
    rig.host.files[2] = {'K', 'V', 'A', 0, 0xFF};
    auto c = rig.logIn();
    c->send(request('2'));
    ASSERT_TRUE(serveUntil(rig.server, [&] { c->read(); return c->received.size() >= 17; }));
    EXPECT_EQ(c->received, (std::vector<uint8_t>{'X', 'F', 'E', 'R', 'F', 'I', 'L', 'E', 5, 0, 0, 0, 'K', 'V', 'A', 0, 0xFF}));
    // A file that cannot be read sends nothing.
    c->received.clear();
    c->send(request('4'));
    serveFor(rig.server, 50);
    c->read();
    EXPECT_TRUE(c->received.empty());
}

TEST(NetServer, RelaysGoToTheOtherClientsOnlyWhenThereAreTwo)
{
    NetRig rig;
    rig.host.permit(1, "Zweiter");
    auto a = rig.logIn();
    net::NetMessage t = net::stateMessage('T', 1, 0, 42, 0);
    t[20] = 0x33;   // beyond byte 6: not passed on
    a->send(t);
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 1; }));
    EXPECT_EQ(rig.host.calls[0], "button 42 1");

    auto b = rig.logIn("Zweiter");
    a->send(t);
    ASSERT_TRUE(rig.await(*b, 1));
    net::NetMessage expected = net::stateMessage('T', 1, 0, 42, 0);
    EXPECT_EQ(b->message(0), expected);
    serveFor(rig.server, 30);
    a->read();
    EXPECT_TRUE(a->received.empty());   // not back to the sender
}

TEST(NetServer, HeartbeatAlternates)
{
    NetRig rig;
    auto c = rig.logIn();
    rig.server.SendHeartbeat();
    rig.server.SendHeartbeat();
    rig.server.SendHeartbeat();
    ASSERT_TRUE(rig.await(*c, 3));
    EXPECT_EQ(c->message(0), net::stateMessage(100, 1, 1, 0, 0));
    EXPECT_EQ(c->message(1), net::stateMessage(100, 0, 0, 0, 0));
    EXPECT_EQ(c->message(2), net::stateMessage(100, 1, 1, 0, 0));
}

TEST(NetServer, BeforeLogInNothingChangesAndNothingIsSent)
{
    NetRig rig;
    auto c = rig.connect();
    c->send(net::stateMessage('Z', 0, 1, 0, 0));
    c->send(net::stateMessage('T', 1, 0, 3, 0));
    c->send(net::stateMessage('A', 1, 1, 0, 0));
    serveFor(rig.server, 60);
    rig.server.SendNetStateMessage('S', 1, 1, 0, 0);
    rig.server.SendHeartbeat();
    serveFor(rig.server, 30);
    c->read();
    EXPECT_TRUE(rig.host.calls.empty());
    EXPECT_TRUE(c->received.empty());
    EXPECT_TRUE(hasLine(rig.host.log, "ohne gültige Anmeldung verworfen (Code 90)"));
}

TEST(NetServer, NumbersOutsideTheirRangesAreRefused)
{
    struct Case {
        const char *what;
        net::NetMessage message;
    };
    net::NetMessage longText = net::blockMessage(5, 2, "x");
    net::putInt16(longText, 5, 200);
    net::NetMessage longName = loginRequest("Stellwerk");
    longName[2] = 255;
    const Case cases[] = {
        {"address 200 on line 1", net::stateMessage(21, 200, 1, 0, 0)},
        {"block 900", net::blockMessage(900, 2, "ICE")},
        {"block state 8", net::blockMessage(5, 8, "ICE")},
        {"text length 200", longText},
        {"button 512", net::stateMessage('T', 1, 0, 512, 0)},
        {"button command 4", net::stateMessage('T', 4, 0, 5, 0)},
        {"route 1000", net::stateMessage('F', 1, 0, 1000, 0)},
        {"timetable mode 2", net::stateMessage('A', 2, 1, 0, 0)},
        {"name length 255", longName},
        {"unknown code", net::stateMessage('Q', 0x41, 0, 0, 0)},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        NetRig rig;
        auto c = rig.logIn();
        const size_t logged = rig.host.log.size();
        c->send(k.message);
        ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.log.size() > logged; }));
        EXPECT_TRUE(rig.host.calls.empty());
        EXPECT_EQ(rig.host.log.back().rfind("Netzwerk:  Ungültige empfangen...      wert: ", 0), 0u)
            << rig.host.log.back();
        ASSERT_EQ(rig.server.clientRows().size(), 1u);
        EXPECT_EQ(rig.server.clientRows()[0].name, "Stellwerk");
    }
}

TEST(NetServer, MessagesAreReassembledFromTheStream)
{
    NetRig rig;
    auto c = rig.logIn();
    const net::NetMessage write = net::stateMessage(22, 17, 0xA5, 0, 0);
    std::vector<uint8_t> bytes(write.begin(), write.end());
    c->send(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30));
    serveFor(rig.server, 30);
    EXPECT_TRUE(rig.host.calls.empty());
    c->send(std::vector<uint8_t>(bytes.begin() + 30, bytes.end()));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 1; }));
    EXPECT_EQ(rig.host.calls[0], "bus 2 17 165");
    EXPECT_TRUE(hasLine(rig.host.log,
                        "Netzwerk:  Bus 2 Daten vom Client Stellwerk  erhalten.   (Adr: 17, Bits: 10100101 )"));

    // Two messages in one write: each handled once.
    rig.host.calls.clear();
    std::vector<uint8_t> two;
    for (const auto &m : {net::stateMessage('Z', 0, 1, 0, 0), net::stateMessage('S', 0, 0, 0, 0)})
        two.insert(two.end(), m.begin(), m.end());
    c->send(two);
    serveFor(rig.server, 60);
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"power 1", "signals 0"}));
}

TEST(NetServer, DisablingThePermittedEntryStopsALoggedInClient)
{
    NetRig rig;
    auto c = rig.logIn();
    rig.host.permit(0, "Stellwerk", false);
    rig.server.SendNetStateMessage('S', 1, 1, 0, 0);
    c->send(net::stateMessage('Z', 0, 1, 0, 0));
    serveFor(rig.server, 60);
    c->read();
    EXPECT_TRUE(c->received.empty());
    EXPECT_TRUE(rig.host.calls.empty());
}

TEST(NetServer, AnInactiveClientIsServedNothingButStillGetsRelays)
{
    NetRig rig;
    rig.host.permit(1, "Zweiter");
    auto a = rig.logIn();
    auto b = rig.logIn("Zweiter");
    rig.server.SetNetClientActive("ZWEITER", false);
    b->send(net::stateMessage('Z', 0, 1, 0, 0));
    serveFor(rig.server, 50);
    EXPECT_TRUE(rig.host.calls.empty());
    rig.server.SendNetStateMessage(21, 5, 1, 0, 0);
    a->send(net::stateMessage('S', 0, 1, 0, 0));
    ASSERT_TRUE(rig.await(*b, 1));
    EXPECT_EQ(b->message(0), net::stateMessage('S', 0, 1, 0, 0));   // the relay, not the state message
    serveFor(rig.server, 20);
    b->read();
    EXPECT_EQ(b->messageCount(), 1u);

    rig.server.SetNetClientActive("zweiter", true);
    rig.server.SendNetStateMessage(21, 5, 1, 0, 0);
    ASSERT_TRUE(rig.await(*b, 2));
    EXPECT_EQ(b->message(1), net::stateMessage(21, 5, 1, 0, 0));
}

TEST(NetServer, AnXFromAClientIsOnlyLogged)
{
    NetRig rig;
    auto c = rig.logIn();
    c->send(net::stateMessage('X', 0, 0, 0, 0));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return hasLine(rig.host.log, "meldet \"X\""); }));
    EXPECT_EQ(rig.server.clientRows().size(), 1u);
}

TEST(NetServer, ADisconnectIsLoggedWithTheName)
{
    NetRig rig;
    auto c = rig.logIn();
    c->close();
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.server.clientRows().empty(); }));
    EXPECT_TRUE(hasLine(rig.host.log, "Client Stellwerk abgemeldet..."));
}

TEST(NetServer, RandomByteStreamsFromSeveralClientsAreSurvived)
{
    NetRig rig;
    std::mt19937 random(20);
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(rig.logIn());
    for (int i = 0; i < 2; ++i)
        clients.push_back(rig.connect());
    for (int round = 0; round < 40; ++round) {
        for (auto &c : clients) {
            std::vector<uint8_t> bytes(size_t(random() % 300));
            for (auto &b : bytes)
                b = uint8_t(random());
            // Now and then a real code in front, so the handlers see odd values.
            if (!bytes.empty() && random() % 2)
                bytes[0] = uint8_t("ABFGHSTXYZ"[random() % 10]);
            if (bytes.size() > 1 && bytes[0] == 'Y')
                bytes[1] = uint8_t('0' + random() % 9);
            c->send(bytes);
            c->read();
        }
        for (int k = 0; k < 20; ++k) {
            rig.server.ServeNetwork();
            rig.server.SendNetRelays();
        }
    }
    serveFor(rig.server, 100);
    SUCCEED();
}

// Sockets in memory: connections that wait, and peers that take nothing.
class FakeSockets final : public platform::NetSockets {
public:
    int waiting = 0;
    int nextHandle = 100;
    std::set<int> closed;
    std::map<int, std::vector<uint8_t>> inbox;
    bool peersRead = true;
    ListenResult listenResult = ListenResult::Listening;

    ListenResult listen(int) override
    {
        m_listening = listenResult == ListenResult::Listening;
        return listenResult;
    }
    bool listening() const override { return m_listening; }
    int port() const override { return 6666; }
    std::string errorText() const override { return {}; }
    std::string hostName() const override { return "pult"; }
    void poll(const std::vector<int> &handles, Ready &ready) override
    {
        ready.connectionWaiting = waiting > 0;
        ready.readable.clear();
        for (int h : handles)
            if (!inbox[h].empty())
                ready.readable.push_back(h);
    }
    int accept() override
    {
        if (waiting == 0)
            return -1;
        --waiting;
        return nextHandle++;
    }
    int receive(int handle, uint8_t *buffer, int maxBytes) override
    {
        auto &in = inbox[handle];
        const int n = std::min(int(in.size()), maxBytes);
        std::copy_n(in.begin(), n, buffer);
        in.erase(in.begin(), in.begin() + n);
        return n;
    }
    int send(int, const uint8_t *, int count) override { return peersRead ? count : 0; }
    void shutdownSend(int) override {}
    void close(int handle) override { closed.insert(handle); }
    int listenDescriptor() const override { return -1; }

private:
    bool m_listening = false;
};

// A connection that has not logged in gives way to a new one once kMaxWaitingForLogIn
// wait: the oldest is closed, so idle connections never fill the server.
TEST(NetServer, IdleConnectionsGiveWayOldestFirst)
{
    platform::FakeClock clock;
    FakeNetHost host;
    auto sockets = std::make_unique<FakeSockets>();
    FakeSockets &fake = *sockets;
    NetServer server(host, clock, std::move(sockets));
    EXPECT_EQ(server.StartNetServer(6666), "S: pult");
    fake.waiting = 66;
    for (int i = 0; i < 66; ++i) {
        clock.advance(1);
        server.ServeNetwork();
    }
    EXPECT_EQ(server.clientRows().size(), NetServer::kMaxWaitingForLogIn);
    std::set<int> oldest;
    for (int h = 100; h < 166 - int(NetServer::kMaxWaitingForLogIn); ++h)
        oldest.insert(h);
    EXPECT_EQ(fake.closed, oldest);
    EXPECT_TRUE(hasLine(host.log, "ohne Anmeldung getrennt (zu viele Verbindungen ohne Anmeldung)"));
}

// Logged-in clients fill at most 64 places; a further connection is refused.
TEST(NetServer, AtMostSixtyFourConnections)
{
    platform::FakeClock clock;
    FakeNetHost host;
    host.permit(0, "Stellwerk");
    auto sockets = std::make_unique<FakeSockets>();
    FakeSockets &fake = *sockets;
    NetServer server(host, clock, std::move(sockets));
    EXPECT_EQ(server.StartNetServer(6666), "S: pult");
    const net::NetMessage login = loginRequest("Stellwerk");
    for (int i = 0; i < 64; ++i) {
        fake.waiting = 1;
        server.ServeNetwork();
        fake.inbox[100 + i].assign(login.begin(), login.end());
        server.ServeNetwork();
    }
    ASSERT_EQ(server.clientRows().size(), 64u);
    for (const NetClientRow &row : server.clientRows())
        ASSERT_EQ(row.name, "Stellwerk");
    fake.waiting = 1;
    server.ServeNetwork();
    EXPECT_EQ(server.clientRows().size(), 64u);
    EXPECT_EQ(fake.closed, (std::set<int>{164}));
    EXPECT_TRUE(hasLine(host.log, "Verbindung abgewiesen"));
}

// A peer that never logs in costs one log line for its messages, whatever it sends, and the
// count when its connection closes.
TEST(NetServer, APeerThatNeverLogsInIsLoggedOnceWithACountAtClose)
{
    platform::FakeClock clock;
    FakeNetHost host;
    auto sockets = std::make_unique<FakeSockets>();
    FakeSockets &fake = *sockets;
    NetServer server(host, clock, std::move(sockets));
    server.StartNetServer(6666);
    fake.waiting = 1;
    server.ServeNetwork();
    auto &in = fake.inbox[100];
    for (int i = 0; i < 500; ++i) {
        const net::NetMessage m = net::stateMessage(20, i % 100, 1, 0, 0);
        in.insert(in.end(), m.begin(), m.end());
    }
    for (int i = 0; i < 600; ++i)
        server.ServeNetwork();   // one message a step
    const auto dropped = [&] {
        return std::count_if(host.log.begin(), host.log.end(), [](const std::string &l) {
            return l.find("ohne gültige Anmeldung verworfen") != std::string::npos;
        });
    };
    EXPECT_EQ(dropped(), 1);
    EXPECT_TRUE(host.calls.empty());
    clock.advance(NetServer::kLogInTimeoutMs);
    server.ServeNetwork();
    EXPECT_TRUE(server.clientRows().empty());
    EXPECT_EQ(dropped(), 2);
    EXPECT_TRUE(hasLine(host.log, "500 Nachrichten von Client 100 ohne gültige Anmeldung verworfen"));
}

// Over real sockets: idle connections that never log in neither keep the operators' client
// out nor stay for good.
TEST(NetServer, IdleSocketsNeitherLockOutAPermittedClientNorStay)
{
    NetRig rig;
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    const auto accepted = [&] {
        return std::count_if(rig.host.log.begin(), rig.host.log.end(),
                             [](const std::string &l) { return l.find("will sich anmelden") != std::string::npos; });
    };
    for (int i = 0; i < 70; ++i) {
        idle.push_back(std::make_unique<LoopbackClient>(rig.port));
        ASSERT_TRUE(idle.back()->connected);
        ASSERT_TRUE(serveUntil(rig.server, [&] { return accepted() == i + 1; }, 20000));
    }
    EXPECT_LE(rig.server.clientRows().size(), NetServer::kMaxWaitingForLogIn);
    // The operators' client still gets in and logs in.
    LoopbackClient desk(rig.port);
    desk.send(loginRequest("Stellwerk"));
    ASSERT_TRUE(serveUntil(rig.server, [&] { desk.read(); return desk.messageCount() >= 1; }, 20000));
    EXPECT_EQ(desk.message(0)[0], 'Y');
    // The idle ones that are left are closed after the log-in time; the logged-in one stays.
    rig.clock.advance(NetServer::kLogInTimeoutMs);
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.server.clientRows().size() == 1; }, 20000));
    EXPECT_EQ(rig.server.clientRows()[0].name, "Stellwerk");
    ASSERT_TRUE(serveUntil(rig.server, [&] {
        for (auto &c : idle)
            c->read();
        return std::all_of(idle.begin(), idle.end(), [](const auto &c) { return c->ended; });
    }, 20000));
    EXPECT_TRUE(hasLine(rig.host.log, "keine Anmeldung in 5 s"));
}

// A client whose writes wait for the bus up to its budget is held, never refused: its
// further bus writes, buttons and routes wait until writes of it have gone out, and then
// every one is taken in order; its stop goes at once.
TEST(NetServer, AClientOverItsWriteBudgetWaitsLosesNothingAndItsStopGoesThrough)
{
    NetRig rig;
    auto c = rig.logIn();
    const int source = buslink::kWriteSourceNetwork + rig.server.clientRows()[0].handle;
    c->send(net::stateMessage(21, 10, 1, 0, 0));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 1; }));
    EXPECT_EQ(rig.host.lastWriteSource, source);
    rig.host.waiting[source] = NetServer::kClientWriteBudget;
    c->send(net::stateMessage(21, 11, 1, 0, 0));
    c->send(net::stateMessage('T', 1, 0, 5, 0));
    c->send(net::stateMessage('F', 1, 0, 7, 0));
    c->send(net::stateMessage('Z', 0, 0, 0, 0));
    constexpr int kMore = 600;
    for (int n = 0; n < kMore; ++n)
        c->send(net::stateMessage(20, n % 100, n / 100, 0, 0));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 2; }));
    EXPECT_EQ(rig.host.calls.back(), "power 0");
    serveFor(rig.server, 200);
    EXPECT_EQ(rig.host.calls.size(), 2u);
    EXPECT_FALSE(rig.server.busy());   // a held client keeps the worker from nothing

    rig.host.waiting[source] = NetServer::kClientWriteBudget - 1;
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == size_t(5 + kMore); }));
    EXPECT_EQ(rig.host.calls[2], "bus 1 11 1");
    EXPECT_EQ(rig.host.calls[3], "button 5 1");
    EXPECT_EQ(rig.host.calls[4], "route 7 1");
    EXPECT_EQ(rig.host.calls.back(), "bus 0 99 5");
    EXPECT_FALSE(hasLine(rig.host.log, "verworfen"));
}

// A held client's own stop is found behind any number of its writes and switched at once. The
// writes read ahead meanwhile coalesce per byte into the latest value: each byte ends with the
// value sent last, its values come in the order sent, and no write passes another message.
TEST(NetServer, AHeldClientsOwnStopIsFoundBehindAnyNumberOfItsWrites)
{
    NetRig rig;
    auto c = rig.logIn();
    const int source = buslink::kWriteSourceNetwork + rig.server.clientRows()[0].handle;
    c->send(net::stateMessage(21, 10, 1, 0, 0));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 1; }));
    rig.host.waiting[source] = NetServer::kClientWriteBudget;
    // Four runs of writes to 110 bytes each, on lines 0 to 3 with a button message between two
    // runs, more than is read ahead; then the stop.
    constexpr int kRuns = 4, kBytes = 110, kValues = 160, kRun = kBytes * kValues;
    std::vector<uint8_t> burst;
    auto add = [&](const net::NetMessage &m) { burst.insert(burst.end(), m.begin(), m.end()); };
    for (int run = 0; run < kRuns; ++run) {
        if (run > 0)
            add(net::stateMessage('T', 1, 0, 4 + run, 0));
        for (int n = 0; n < kRun; ++n)
            add(net::stateMessage(20 + run, n % kBytes, n / kBytes, 0, 0));
    }
    add(net::stateMessage('Z', 0, 0, 0, 0));
    ASSERT_GT(burst.size(), NetServer::kReadAhead + NetServer::kReadAhead / 16);
    std::thread sender([&] { c->send(burst); });
    const bool stopped = serveUntil(rig.server, [&] { return rig.host.calls.size() >= 2; });
    sender.join();
    ASSERT_TRUE(stopped);
    ASSERT_EQ(rig.host.calls.size(), 2u);
    EXPECT_EQ(rig.host.calls[1], "power 0");

    // Released: what waited is taken in order.
    rig.host.waiting[source] = 0;
    const std::string finalWrite = "bus " + std::to_string(kRuns - 1) + " " + std::to_string(kBytes - 1) + " " +
                                   std::to_string(kValues - 1);
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.back() == finalWrite; }, 60000));
    serveFor(rig.server, 100);
    const std::vector<std::string> calls(rig.host.calls.begin() + 2, rig.host.calls.end());
    EXPECT_LT(calls.size(), size_t(kRuns * kRun)) << "nothing coalesced";
    int buttons = 0;
    std::map<std::pair<int, int>, int> lastValue;
    for (const std::string &call : calls) {
        if (call.rfind("button", 0) == 0) {
            ++buttons;
            EXPECT_EQ(call, "button " + std::to_string(4 + buttons) + " 1");
            continue;
        }
        int line = -1, address = -1, value = -1;
        ASSERT_EQ(std::sscanf(call.c_str(), "bus %d %d %d", &line, &address, &value), 3) << call;
        EXPECT_EQ(line, buttons) << call << ": a write passed a button";
        auto [previous, fresh] = lastValue.try_emplace({line, address}, value);
        if (!fresh) {
            EXPECT_GT(value, previous->second) << call << ": out of order";
            previous->second = value;
        }
    }
    EXPECT_EQ(buttons, kRuns - 1);
    for (int line = 0; line < kRuns; ++line)
        for (int a = 0; a < kBytes; ++a)
            EXPECT_EQ((lastValue[{line, a}]), kValues - 1) << line << ":" << a;
    EXPECT_FALSE(hasLine(rig.host.log, "verworfen"));
}

// A held client's stop behind more messages than the server keeps of one client (buttons,
// which do not coalesce) is still found: what does not fit is dropped with one log line,
// never a stop, and the client stays connected.
TEST(NetServer, AStopBehindMoreThanTheServerKeepsIsFoundAndTheRestDroppedWithOneLine)
{
    NetRig rig;
    auto c = rig.logIn();
    const int source = buslink::kWriteSourceNetwork + rig.server.clientRows()[0].handle;
    rig.host.waiting[source] = NetServer::kClientWriteBudget;
    const size_t kept = NetServer::kReadAhead / 64;
    std::vector<uint8_t> burst;
    auto add = [&](const net::NetMessage &m) { burst.insert(burst.end(), m.begin(), m.end()); };
    for (size_t n = 0; n < kept + kept / 2; ++n)
        add(net::stateMessage('T', 3, 0, 1 + int(n % 500), 0));
    add(net::stateMessage('Z', 0, 0, 0, 0));
    for (int n = 0; n < 1000; ++n)
        add(net::stateMessage('T', 3, 0, 7, 0));
    add(net::stateMessage('Z', 0, 0, 0, 0));
    std::thread sender([&] { c->send(burst); });
    const bool stopped = serveUntil(rig.server, [&] { return !rig.host.calls.empty(); }, 10000);
    if (!stopped)
        ::shutdown(c->fd(), SHUT_RDWR);   // the sender waits for a server that reads no more
    sender.join();
    ASSERT_TRUE(stopped) << "the stop was not found";
    EXPECT_EQ(rig.host.calls.front(), "power 0");
    serveFor(rig.server, 200);
    const auto dropLines = std::count_if(rig.host.log.begin(), rig.host.log.end(), [](const std::string &l) {
        return l.find("sendet mehr, als der Server halten kann") != std::string::npos;
    });
    EXPECT_EQ(dropLines, 1);
    EXPECT_EQ(rig.server.clientRows().size(), 1u);
    // Released, the client's kept buttons follow, and it is served on.
    rig.host.waiting[source] = 0;
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() > 100; }));
    const auto firstButton = std::find_if(rig.host.calls.begin(), rig.host.calls.end(),
                                          [](const std::string &call) { return call.rfind("button", 0) == 0; });
    ASSERT_NE(firstButton, rig.host.calls.end());
    EXPECT_EQ(*firstButton, "button 1 3");
}

namespace {

// One connection (handle 7) whose input is whatever the test puts in, all of it ready at once:
// as much as a socket may hold when the server comes to read it.
class MemorySockets final : public platform::NetSockets {
public:
    std::vector<uint8_t> input;
    size_t read = 0;   // bytes of input taken

    ListenResult listen(int) override { return ListenResult::Listening; }
    bool listening() const override { return true; }
    int port() const override { return 6666; }
    std::string errorText() const override { return {}; }
    std::string hostName() const override { return "pult"; }
    void poll(const std::vector<int> &handles, Ready &ready) override
    {
        ready.connectionWaiting = !m_accepted;
        ready.readable.clear();
        if (!handles.empty() && read < input.size())
            ready.readable.push_back(kHandle);
    }
    int accept() override { return m_accepted ? -1 : (m_accepted = true, kHandle); }
    int receive(int, uint8_t *buffer, int maxBytes) override
    {
        const size_t n = std::min(input.size() - read, size_t(maxBytes));
        std::copy_n(input.begin() + std::ptrdiff_t(read), n, buffer);
        read += n;
        return int(n);
    }
    int send(int, const uint8_t *, int count) override { return count; }
    void shutdownSend(int) override {}
    void close(int) override {}
    int listenDescriptor() const override { return -1; }
    size_t left() const { return input.size() - read; }
    void add(const net::NetMessage &m) { input.insert(input.end(), m.begin(), m.end()); }

private:
    static constexpr int kHandle = 7;
    bool m_accepted = false;
};

} // namespace

// A held client floods more than the server keeps of it (buttons, which do not coalesce). The
// step that reads on past the read-ahead reads no more than its bound, however much waits; and
// the step that reads a stop behind such a flood switches it, not a later one.
TEST(NetServer, AStopBehindMoreThanTheServerKeepsIsSwitchedInTheStepThatReadsIt)
{
    platform::FakeClock clock;
    FakeNetHost host;
    host.permit(0, "Stellwerk");
    auto owned = std::make_unique<MemorySockets>();
    MemorySockets &sockets = *owned;
    NetServer server(host, clock, std::move(owned));
    server.StartNetServer(0);
    server.ServeNetwork();   // the connection
    sockets.add(loginRequest("Stellwerk"));
    server.ServeNetwork();
    ASSERT_EQ(server.clientRows().size(), 1u);
    ASSERT_EQ(server.clientRows()[0].name, "Stellwerk");
    host.waiting[buslink::kWriteSourceNetwork + server.clientRows()[0].handle] = NetServer::kClientWriteBudget;

    const auto flood = [&](size_t bytes) {
        for (size_t n = 0; n < bytes / net::kMessageSize; ++n)
            sockets.add(net::stateMessage('T', 3, 0, 1 + int(n % 500), 0));
    };
    // No stop in it: one step reads the read-ahead and its bound past it, and leaves the rest.
    const size_t beyond = NetServer::kReadAhead / 4;
    flood(NetServer::kReadAhead + NetServer::kOverflowRead + beyond);
    server.ServeNetwork();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_GE(sockets.left(), beyond - 16384);
    EXPECT_LE(sockets.left(), beyond);

    // A stop behind the rest and more than the read-ahead again: the next step switches it.
    flood(NetServer::kReadAhead + NetServer::kReadAhead / 2);
    sockets.add(net::stateMessage('Z', 0, 0, 0, 0));
    flood(NetServer::kReadAhead);
    server.ServeNetwork();
    ASSERT_EQ(host.calls, std::vector<std::string>{"power 0"});
    const auto dropLines = std::count_if(host.log.begin(), host.log.end(), [](const std::string &l) {
        return l.find("sendet mehr, als der Server halten kann") != std::string::npos;
    });
    EXPECT_EQ(dropLines, 1);
    EXPECT_EQ(server.clientRows().size(), 1u);
}

// Only the stop goes ahead of what a client sent: its power on waits for its turn behind its
// writes, held or not, and a stop overrides the power on sent before it (which would switch the
// power on again behind it); a power on sent after the stop keeps its place.
TEST(NetServer, OnlyAClientsStopGoesAheadOfItsWaitingMessages)
{
    NetRig rig;
    auto c = rig.logIn();
    const int source = buslink::kWriteSourceNetwork + rig.server.clientRows()[0].handle;
    c->send(net::stateMessage(21, 10, 1, 0, 0));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 1; }));
    rig.host.waiting[source] = NetServer::kClientWriteBudget;
    c->send(net::stateMessage(21, 11, 1, 0, 0));
    c->send(net::stateMessage('Z', 0, 1, 0, 0));
    c->send(net::stateMessage(21, 12, 1, 0, 0));
    serveFor(rig.server, 200);
    EXPECT_EQ(rig.host.calls.size(), 1u) << rig.host.calls.back() << " went ahead of the client's writes";

    c->send(net::stateMessage('Z', 0, 0, 0, 0));
    c->send(net::stateMessage('Z', 0, 1, 0, 0));
    c->send(net::stateMessage(21, 13, 1, 0, 0));
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 2; }));
    EXPECT_EQ(rig.host.calls[1], "power 0");
    rig.host.waiting[source] = 0;
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.back() == "bus 1 13 1"; }));
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"bus 1 10 1", "power 0", "bus 1 11 1", "bus 1 12 1",
                                                        "power 1", "bus 1 13 1"}));
}

// A client that is not held has its stop found as soon as it arrives, however many messages of
// any kind wait before it, not when those are done; they follow in their order.
TEST(NetServer, AClientsStopIsFoundBehindThousandsOfMessagesOfAnyKind)
{
    NetRig rig;
    auto c = rig.logIn();
    constexpr int kMessages = 6000;
    std::vector<uint8_t> burst;
    auto add = [&](const net::NetMessage &m) { burst.insert(burst.end(), m.begin(), m.end()); };
    int writes = 0;
    for (int n = 0; n < kMessages; ++n) {
        if (n % 2 == 0) {
            add(net::stateMessage(21, n % 100, (n / 100) & 0xFF, 0, 0));
            ++writes;
        } else {
            add(n % 4 == 1 ? net::stateMessage('G', '0', '0', 0x3131, 0x3131) : net::stateMessage('H', 0, 0, 0, 0));
        }
    }
    add(net::stateMessage('Z', 0, 0, 0, 0));
    std::thread sender([&] { c->send(burst); });
    const bool stopped = serveUntil(rig.server, [&] {
        return std::find(rig.host.calls.begin(), rig.host.calls.end(), "power 0") != rig.host.calls.end();
    });
    sender.join();
    ASSERT_TRUE(stopped);
    const auto stop = std::find(rig.host.calls.begin(), rig.host.calls.end(), "power 0") - rig.host.calls.begin();
    EXPECT_LT(stop, 200) << "the stop waited behind the client's messages";
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == size_t(writes + 1); }, 60000));
    std::vector<std::string> expected;
    for (int n = 0; n < kMessages; n += 2)
        expected.push_back("bus 1 " + std::to_string(n % 100) + " " + std::to_string((n / 100) & 0xFF));
    std::vector<std::string> got(rig.host.calls);
    got.erase(got.begin() + stop);
    EXPECT_EQ(got, expected);
}

// A write the full write queue refuses is logged, and the client is told the value the byte
// keeps, so its display does not show a write that never reached the bus.
TEST(NetServer, AWriteTheQueueRefusesIsLoggedAndAnsweredWithTheKeptValue)
{
    NetRig rig;
    auto c = rig.logIn();
    rig.host.refuseWrites = true;
    rig.host.image[{1, 40}] = 0x05;
    c->send(net::stateMessage(21, 40, 0xFF, 0, 0));
    ASSERT_TRUE(rig.await(*c, 1));
    const net::NetMessage answer = c->message(0);
    EXPECT_EQ(answer[0], 21);
    EXPECT_EQ(answer[1], 40);
    EXPECT_EQ(answer[2], 0x05);
    EXPECT_TRUE(hasLine(rig.host.log, "Bus 1 Adr 40 vom Client Stellwerk nicht geschrieben"));
}

// While the clients' shared place in the write queue is full, a client's button, route and bus
// write wait at its end and are taken in order once there is room. A button whose write the bus
// refuses all the same is not passed on, and its client is told the state the button keeps.
TEST(NetServer, ButtonsWaitForRoomInTheQueueAndARefusedOneIsAnswered)
{
    NetRig rig;
    auto c = rig.logIn();
    auto other = rig.logIn();
    rig.host.writesFull = true;
    c->send(net::stateMessage('T', 1, 0, 5, 0));
    c->send(net::stateMessage('F', 1, 0, 7, 0));
    c->send(net::stateMessage(21, 12, 3, 0, 0));
    serveFor(rig.server, 200);
    EXPECT_EQ(rig.host.calls.size(), 0u);
    rig.host.writesFull = false;
    ASSERT_TRUE(serveUntil(rig.server, [&] { return rig.host.calls.size() == 3; }));
    EXPECT_EQ(rig.host.calls, (std::vector<std::string>{"button 5 1", "route 7 1", "bus 1 12 3"}));
    ASSERT_TRUE(rig.await(*other, 1));
    EXPECT_EQ(other->message(0), net::stateMessage('T', 1, 0, 5, 0));

    struct Case {
        int command;
        bool keptOn;
    };
    for (const Case k : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(k.command);
        c->read();
        c->received.clear();
        other->read();
        other->received.clear();
        rig.host.refuseWrites = true;
        rig.host.buttons = {{6, k.keptOn}};
        c->send(net::stateMessage('T', k.command, 0, 6, 0));
        ASSERT_TRUE(rig.await(*c, 1));
        EXPECT_EQ(c->message(0), net::stateMessage('T', k.keptOn ? 1 : 2, 0, 6, 0));
        serveFor(rig.server, 100);
        other->read();
        EXPECT_EQ(other->messageCount(), 0u) << "a button that did not switch was passed on";
        EXPECT_TRUE(hasLine(rig.host.log, "Taster 6 vom Client Stellwerk nicht geschaltet"));
    }
}

// A flood of button messages while the clients' place in the write queue fills and empties
// again: each is switched and passed on, or answered with the state its button keeps; none
// is lost and none is passed on without being switched.
TEST(NetServer, AFloodOfButtonsIsSwitchedOrAnsweredNeverLost)
{
    NetRig rig;
    auto c = rig.logIn();
    auto other = rig.logIn();
    rig.host.buttons = {{5, false}};
    rig.host.room = 0;
    constexpr int kButtons = 300;
    std::vector<uint8_t> flood;
    for (int n = 0; n < kButtons; ++n) {
        const net::NetMessage m = net::stateMessage('T', n % 2 ? 2 : 1, 0, 5, 0);
        flood.insert(flood.end(), m.begin(), m.end());
    }
    c->send(flood);
    auto buttonMessages = [](LoopbackClient &client) {
        client.read();
        size_t n = 0;
        for (size_t i = 0; i < client.messageCount(); ++i)
            n += client.message(i)[0] == 'T' ? 1 : 0;
        return n;
    };
    int turn = 0;
    // The bus takes a few writes every fifth turn of the cycle.
    ASSERT_TRUE(serveUntil(rig.server, [&] {
        if (++turn % 5 == 0 && rig.host.room == 0)
            rig.host.room = 3;
        return buttonMessages(*c) + buttonMessages(*other) >= size_t(kButtons);
    }, 30000)) << buttonMessages(*c) << " answered, " << buttonMessages(*other) << " passed on";
    serveFor(rig.server, 100);
    EXPECT_EQ(buttonMessages(*other), size_t(rig.host.buttonsSwitched)) << "passed on without being switched";
    EXPECT_EQ(buttonMessages(*c) + buttonMessages(*other), size_t(kButtons));
}

TEST(NetServer, AClientThatDoesNotReadIsDisconnectedPastOneMegabyte)
{
    platform::FakeClock clock;
    FakeNetHost host;
    host.permit(0, "Langsam");
    auto sockets = std::make_unique<FakeSockets>();
    FakeSockets &fake = *sockets;
    NetServer server(host, clock, std::move(sockets));
    server.StartNetServer(6666);
    fake.waiting = 1;
    server.ServeNetwork();
    const net::NetMessage login = loginRequest("Langsam");
    fake.inbox[100].assign(login.begin(), login.end());
    server.ServeNetwork();
    ASSERT_EQ(server.clientRows().at(0).name, "Langsam");
    fake.peersRead = false;
    for (int i = 0; i < 20000 && !fake.closed.count(100); ++i) {
        server.SendNetStateMessage(21, 1, 1, 0, 0);
        server.ServeNetwork();
    }
    EXPECT_TRUE(fake.closed.count(100));
    EXPECT_TRUE(server.clientRows().empty());
    EXPECT_TRUE(hasLine(host.log, "über 1 MB ausstehend"));
}

// A platform without a network is told apart from a server socket that could not be made:
// the desk names each in its own words.
TEST(NetServer, NoNetworkIsToldApartFromAFailedSocket)
{
    for (const auto result : {platform::NetSockets::ListenResult::NoNetwork, platform::NetSockets::ListenResult::Failed}) {
        platform::FakeClock clock;
        FakeNetHost host;
        auto sockets = std::make_unique<FakeSockets>();
        sockets->listenResult = result;
        NetServer server(host, clock, std::move(sockets));
        EXPECT_EQ(server.StartNetServer(6666), "");
        EXPECT_FALSE(server.running());
        EXPECT_EQ(server.noNetwork(), result == platform::NetSockets::ListenResult::NoNetwork);
    }
}

TEST(NetServer, APortInUseGivesTheServerError)
{
    NetRig first;
    platform::FakeClock clock;
    FakeNetHost host;
    NetServer second(host, clock);
    EXPECT_EQ(second.StartNetServer(first.port), "");
    EXPECT_FALSE(second.running());
    EXPECT_FALSE(second.noNetwork());
    second.SendNetStateMessage('S', 1, 1, 0, 0);   // nothing to send to, nothing breaks
    second.ServeNetwork();
}

} // namespace
