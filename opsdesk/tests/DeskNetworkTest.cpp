// The desk's side of the network: what a client reads and switches on the desk's own
// layout, with a loopback client and the desk's server (no worker thread: the test runs
// the server's steps itself).
#include "buslinktest/LinkAccess.h"
#include "kvtest/HeldFields.h"
#include "NetTestSupport.h"

#include "common/ReadProblem.h"
#include "opsdesk/DeskCore.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <tuple>
#include <unistd.h>

namespace desk_network_test {

using namespace opsdesk;
using namespace opsdesk::nettest;

namespace {

namespace fs = std::filesystem;

struct RecordingDisplay : LogDisplay {
    std::vector<std::string> lines;
    void showLogLine(const std::string &line, bool) override { lines.push_back(line); }
};

class DeskNetworkCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_desknet");
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(core->texts().LoadLanguageFile().loaded);
        core->log().setDisplay(&display);
        core->generalPrefs().permittedClients[0] = {1, "Pult"};
        core->generalPrefs().serverPort = 0;
    }
    void TearDown() override
    {
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    // The server on a free port (the desk's own start refuses port 0, so the test starts
    // the server itself) and a logged-in client.
    std::unique_ptr<LoopbackClient> logIn()
    {
        const std::string status = core->netServer().StartNetServer(0);
        EXPECT_EQ(status.rfind("S: ", 0), 0u);
        auto c = std::make_unique<LoopbackClient>(core->netServer().port());
        c->send(loginRequest("Pult"));
        EXPECT_TRUE(serveUntil(core->netServer(), [&] { c->read(); return c->messageCount() == 1; }));
        c->received.clear();
        return c;
    }
    void write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    bool served(const std::function<bool()> &condition) { return serveUntil(core->netServer(), condition); }
    // Route r, in the state given, holds block b for its requester (its check list names it).
    void routeHoldsBlock(int r, int b, const std::string &requester, int state)
    {
        auto &layout = core->layout();
        layout.checkEntries.push_back({int16_t(r), diagram::KindBlock, int16_t(b)});
        layout.routes[size_t(r)].firstCheckEntry = int32_t(layout.checkEntries.size());
        kvtest::held(layout.routes[size_t(r)].state) = int8_t(state);
        kvtest::held(layout.routes[size_t(r)].requester) = requester;
        kvtest::held(layout.routes[size_t(r)].holdsObjects) = 1;
        kvtest::held(layout.blocks[size_t(b)].route) = int16_t(r);
        kvtest::held(layout.blocks[size_t(b)].state) = 2;
        kvtest::held(layout.blocks[size_t(b)].requestLoco) = requester;
    }

    platform::FakeClock clock;
    RecordingDisplay display;
    fs::path folder;
    std::unique_ptr<DeskCore> core;
};

// The status names the failed server's port in the desk's language.
TEST_F(DeskNetworkCoreTest, ThePortRule)
{
    struct Case {
        bool group;
        int port;
        int language;
        std::string status;
        int portAfter;
    };
    for (const Case &k : {Case{false, 0, 1, "S: ", 6666}, Case{true, 0, 1, "NetzServer-Fehler: Port 0", 0},
                          Case{true, 0, 2, "Network server error: port 0", 0},
                          Case{true, 70000, 2, "Network server error: port 70000", 70000},
                          Case{true, -1, 4, "Erreur du serveur réseau : port -1", -1}}) {
        SCOPED_TRACE(std::to_string(k.port) + " in language " + std::to_string(k.language));
        DeskCore desk(clock, folder.string());
        desk.texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(desk.texts().setCurrentLanguage(k.language));
        ASSERT_TRUE(desk.texts().LoadLanguageFile().loaded);
        RecordingDisplay shown;
        desk.log().setDisplay(&shown);
        // Without a group the port is the one a folder without the file starts with.
        if (k.group)
            desk.generalPrefs().serverPort = k.port;
        const std::string status = desk.network().StartNetServer();
        if (k.status != "S: ") {
            EXPECT_EQ(status, k.status);
            // The log says it in the desk's language too, with the ports allowed.
            ASSERT_FALSE(shown.lines.empty());
            EXPECT_NE(shown.lines.back().find(k.status + " (1..65535)"), std::string::npos) << shown.lines.back();
        } else if (status.rfind("S: ", 0) != 0) {   // port 6666 may be taken on a shared machine
            EXPECT_EQ(status, "NetzServer-Fehler: Port 6666");
        }
        EXPECT_EQ(desk.generalPrefs().serverPort, k.portAfter);
    }
}

// The server's start is logged in the desk's language, started or not.
TEST_F(DeskNetworkCoreTest, TheServersStartIsLoggedInTheDesksLanguage)
{
    const char *started[] = {"Netzwerk:  Server auf Port %1 gestartet", "Network:  server started on port %1",
                             "Rete:  server avviato sulla porta %1", "Réseau :  serveur démarré sur le port %1"};
    const char *notStarted[] = {"Netzwerk:  Server nicht gestartet: ", "Network:  server not started: ",
                                "Rete:  server non avviato: ", "Réseau :  serveur non démarré : "};
    for (int language = 1; language <= 4; ++language) {
        for (bool free : {true, false}) {
            SCOPED_TRACE(std::to_string(language) + (free ? " free port" : " port taken"));
            std::optional<TakenPort> taken;
            if (!free)
                ASSERT_NE(taken.emplace().port, 0);
            const int port = free ? freePort() : taken->port;
            DeskCore desk(clock, folder.string());
            desk.texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
            ASSERT_TRUE(desk.texts().setCurrentLanguage(language));
            ASSERT_TRUE(desk.texts().LoadLanguageFile().loaded);
            RecordingDisplay shown;
            desk.log().setDisplay(&shown);
            desk.generalPrefs().serverPort = port;
            desk.network().StartNetServer();
            ASSERT_EQ(shown.lines.size(), 1u);
            const std::string line = shown.lines[0].substr(std::string("hh:ii:ss - ").size());
            if (free)
                EXPECT_EQ(line, common::fillPlaceholders(started[language - 1], {std::to_string(port)}));
            else
                EXPECT_EQ(line.rfind(notStarted[language - 1], 0), 0u) << line;
        }
    }
}

// A client's connection, log-in, messages and end are logged in the desk's language: no
// German line in the other three.
TEST_F(DeskNetworkCoreTest, TheClientsLogLinesAreInTheDesksLanguage)
{
    struct Case {
        int language;
        std::vector<std::string> expected;   // parts of the lines, in the order they come
    };
    const std::vector<Case> cases = {
        {1, {"will sich anmelden...", "Netzwerk:  Client Pult angemeldet...", "Netzwerk:  Gleisplan 123 -> 456",
             "Netzwerk:  Ungültige empfangen...      wert: 77", "Client Pult abgemeldet..."}},
        {2, {"wants to log in...", "Network:  client Pult logged in...", "Network:  track diagram 123 -> 456",
             "Network:  invalid message received...      value: 77", "Client Pult logged off..."}},
        {3, {"vuole registrarsi...", "Rete:  client Pult registrato...", "Rete:  quadro binari 123 -> 456",
             "Rete:  messaggio non valido ricevuto...      valore: 77", "Client Pult disconnesso..."}},
        {4, {"veut se connecter...", "Réseau :  client Pult connecté...", "Réseau :  plan des voies 123 -> 456",
             "Réseau :  message invalide reçu...      valeur : 77", "Client Pult déconnecté..."}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE("language " + std::to_string(k.language));
        DeskCore desk(clock, folder.string());
        desk.texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(desk.texts().setCurrentLanguage(k.language));
        ASSERT_TRUE(desk.texts().LoadLanguageFile().loaded);
        desk.generalPrefs().permittedClients[0] = {1, "Pult"};
        RecordingDisplay shown;
        desk.log().setDisplay(&shown);
        ASSERT_EQ(desk.netServer().StartNetServer(0).rfind("S: ", 0), 0u);
        {
            LoopbackClient c(desk.netServer().port());
            c.send(loginRequest("Pult"));
            ASSERT_TRUE(serveUntil(desk.netServer(), [&] { c.read(); return c.messageCount() == 1; }));
            net::NetMessage note = net::stateMessage('G', 0, 0, 0, 0);
            std::copy_n("123456", 6, note.begin() + 1);
            c.send(note);
            c.send(net::stateMessage(77, 0, 0, 0, 0));
            ASSERT_TRUE(serveUntil(desk.netServer(), [&] {
                return !shown.lines.empty() && shown.lines.back().find(k.expected[3]) != std::string::npos;
            }));
        }
        ASSERT_TRUE(serveUntil(desk.netServer(), [&] {
            return shown.lines.back().find(k.expected[4]) != std::string::npos;
        }));
        size_t next = 0;
        for (const std::string &line : shown.lines) {
            if (next < k.expected.size() && line.find(k.expected[next]) != std::string::npos)
                ++next;
            if (k.language != 1)
                for (const char *german : {"Netzwerk", "will sich", "angemeldet", "abgemeldet", "erhalten", "Gleisplan",
                                           "Ungültige"})
                    EXPECT_EQ(line.find(german), std::string::npos) << line;
        }
        EXPECT_EQ(next, k.expected.size()) << "lines: " << shown.lines.size() << ", last: " << shown.lines.back();
    }
}

TEST_F(DeskNetworkCoreTest, FileRequestsSendTheDiagramAndItsRouteFile)
{
    write("Plan.bws", std::string("KVA-GB-V3\r\nx\r\n"));
    write("plan.fs", std::string("FS\r\n\x01\xFF", 6));
    core->diagramPath = (folder / "Plan.bws").string();
    auto c = logIn();
    for (const auto &[request, content] :
         {std::pair<char, std::string>{'2', "KVA-GB-V3\r\nx\r\n"}, {'4', std::string("FS\r\n\x01\xFF", 6)}}) {
        SCOPED_TRACE(request);
        c->received.clear();
        c->send(nettest::request(request));
        const size_t size = 12 + content.size();
        ASSERT_TRUE(served([&] { c->read(); return c->received.size() >= size; }));
        std::vector<uint8_t> expected = net::fileBlock(std::vector<uint8_t>(content.begin(), content.end()));
        EXPECT_EQ(c->received, expected);
    }
}

TEST_F(DeskNetworkCoreTest, BlockRequestIncludesBlockZeroAndSkipsFreeBlocks)
{
    auto &blocks = core->layout().blocks;
    kvtest::held(blocks[0].state) = 1;
    kvtest::held(blocks[12].state) = 3;
    kvtest::held(blocks[12].requestLoco) = "ICE 1";
    auto c = logIn();
    c->send(request('7'));
    ASSERT_TRUE(served([&] { c->read(); return c->messageCount() >= 2; }));
    EXPECT_EQ(c->message(0), net::blockMessage(0, 1, ""));
    EXPECT_EQ(c->message(1), net::blockMessage(12, 3, "ICE 1"));
}

TEST_F(DeskNetworkCoreTest, BlockStatesFromAClientNeverTouchInterlocking)
{
    auto &blocks = core->layout().blocks;
    // Block 7 with its detector on line 1, address 10, bit 3 (set: occupied).
    blocks[7].busLine = 1;
    blocks[7].address = 10;
    blocks[7].bit = 3;
    buslink::BusLinkTestAccess::image(core->link()).set(1, 10, 0x04);
    kvtest::held(blocks[7].state) = 1;
    // Block 8 is held by route 5, set by hand.
    routeHoldsBlock(5, 8, "FS005", 5);
    kvtest::held(blocks[9].state) = 4;       // tentatively requested by a route check
    kvtest::held(blocks[10].state) = 2;      // requested by hand for another loco
    kvtest::held(blocks[10].requestLoco) = "BR01";
    auto c = logIn();
    struct Case {
        int block, state;
        std::string text;
        int after;
        std::string loco;
        bool refused;   // logged
    };
    const Case cases[] = {
        {7, 2, "ICE", 3, "ICE", false},   // request from the client, occupancy from the bus
        {7, 0, "", 1, "", false},
        {8, 0, "", 2, "FS005", true},     // a route holds it: refused
        {9, 0, "", 4, "", true},
        {8, 7, "", 2, "FS005", true},     // nor released
        {10, 2, "ICE", 2, "BR01", true},  // not handed to another name
        {10, 3, "BR01", 2, "BR01", false},
        {10, 0, "", 0, "", false},        // given back as by hand
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.block) + " " + std::to_string(k.state));
        const size_t logged = display.lines.size();
        c->send(net::blockMessage(k.block, k.state, k.text));
        serveFor(core->netServer(), 20);
        EXPECT_EQ(blocks[size_t(k.block)].state, k.after);
        if (k.block != 9)
            EXPECT_EQ(blocks[size_t(k.block)].requestLoco, k.loco);
        if (k.refused)
            EXPECT_GT(display.lines.size(), logged);
    }
}

// A client's release of a block a set route holds is refused with the interlocking's reason,
// in the desk's language.
TEST_F(DeskNetworkCoreTest, AReleaseOfARoutesBlockIsLoggedWithTheGatesReason)
{
    core->texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
    ASSERT_TRUE(core->texts().setCurrentLanguage(2));
    ASSERT_TRUE(core->texts().LoadLanguageFile().loaded);
    auto &layout = core->layout();
    routeHoldsBlock(5, 8, "FS005", 6);
    auto c = logIn();
    const size_t logged = display.lines.size();
    c->send(net::blockMessage(8, 7, ""));
    ASSERT_TRUE(served([&] { return display.lines.size() > logged; }));
    EXPECT_EQ(layout.blocks[8].state, 2);
    EXPECT_EQ(display.lines.back().substr(std::string("hh:ii:ss - ").size()),
              "Network:  Block 008 refused: held by route 005 (FS005)");
}

// A client's raw write of a byte asks the interlocking for every turnout and signal whose bits
// it changes: turnout 3 (bit 1 of 1:30), held by set route 5, is not thrown; signal 2 (bit 3)
// does not go to proceed over its occupied block 6; signal 4 (bit 5) over its free block 7
// does, and goes back to stop; a bit of no object is written. A refused write leaves the byte
// as it was, is logged with its reason and answered with the value the byte keeps.
TEST_F(DeskNetworkCoreTest, RawWritesAskTheInterlockingForEveryTurnoutAndSignalTheyChange)
{
    diagram::Layout &layout = core->layout();
    buslink::AddressIndex &index = core->addressIndex();
    diagram::Turnout &t = layout.turnouts[3];
    t.busLine = 1;
    t.address = 30;
    t.bit = 1;
    kvtest::held(t.requestLoco) = "V200";
    index.AddElementAssignment(buslink::KindTurnout, 3, 1, 30, 0);
    layout.checkEntries.push_back({5, diagram::KindTurnout, 3});
    layout.routes[5].firstCheckEntry = int32_t(layout.checkEntries.size());
    kvtest::held(layout.routes[5].state) = 5;
    kvtest::held(layout.routes[5].requester) = "V200";
    kvtest::held(layout.routes[5].holdsObjects) = 1;
    for (const auto &[n, bit, block] : {std::tuple{2, 3, 6}, std::tuple{4, 5, 7}}) {
        diagram::Signal &s = layout.signals[size_t(n)];
        s.type = 1;
        s.busLine = 1;
        s.address = 30;
        s.bit = int8_t(bit);
        s.block = int16_t(block);
        index.AddElementAssignment(buslink::KindSignal, n, 1, 30, bit - 1);
    }
    kvtest::held(layout.blocks[6].state) = 1;
    auto c = logIn();
    struct Case {
        int before, value;
        bool written;
        const char *object; // the refused object's number
    };
    const Case cases[] = {
        {0x00, 0x01, false, "003"}, // turnout 3 of route 5
        {0x00, 0x04, false, "002"}, // signal 2 to proceed over occupied block 6
        {0x00, 0x10, true, nullptr},
        {0x14, 0x00, true, nullptr}, // both signals to stop
        {0x01, 0x81, true, nullptr}, // turnout 3 unchanged, a bit of no object
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.before) + " -> " + std::to_string(k.value));
        // The bus holds `before` (no port here: the previous case's write never goes out).
        core->link().dropWritesTo(1, 30);
        buslink::BusLinkTestAccess::image(core->link()).set(1, 30, k.before);
        c->read();
        c->received.clear();
        const size_t logged = display.lines.size();
        c->send(net::stateMessage(21, 30, k.value, 0, 0));
        if (k.written) {
            ASSERT_TRUE(served([&] { return core->link().image().get(1, 30) == k.value; }));
            continue;
        }
        ASSERT_TRUE(served([&] { c->read(); return c->messageCount() >= 1; }));
        EXPECT_EQ(c->message(0), net::stateMessage(21, 30, k.before, 0, 0));
        EXPECT_EQ(core->link().image().get(1, 30), k.before);
        std::string refusal;
        for (size_t i = logged; i < display.lines.size(); ++i)
            if (display.lines[i].find("Netzwerk:  Bus 1 Adr 30 vom Client Pult nicht geschrieben (") != std::string::npos)
                refusal = display.lines[i];
        EXPECT_NE(refusal.find(std::string(" ") + k.object + " "), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find("Schreibpuffer"), std::string::npos) << refusal;
    }
}

// A client never writes the command station's registers 104..111 of bus 0: refused with the
// station named, the client told the byte it keeps. Loco bytes below and the same addresses of
// a PC interface's bus are written.
TEST_F(DeskNetworkCoreTest, AClientNeverWritesTheStationsRegisters)
{
    auto c = logIn();
    struct Case {
        int line, address;
        bool station, written;
    };
    const Case cases[] = {{0, 106, true, false}, {0, 110, true, false}, {0, 104, true, false},
                          {0, 103, true, true},  {1, 106, true, true},  {0, 106, false, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.line) + "/" + std::to_string(k.address) + (k.station ? " station" : " interface"));
        core->generalPrefs().busLineMap[0].comPort = 1;
        core->generalPrefs().comPort(1)->interfaceRow = k.station ? 6 : 0;
        core->link().dropWritesTo(k.line, k.address);
        buslink::BusLinkTestAccess::image(core->link()).set(k.line, k.address, 3);
        c->read();
        c->received.clear();
        const size_t logged = display.lines.size();
        c->send(net::stateMessage(20 + k.line, k.address, 64, 0, 0));
        if (k.written) {
            ASSERT_TRUE(served([&] { return core->link().image().get(k.line, k.address) == 64; }));
            continue;
        }
        ASSERT_TRUE(served([&] { c->read(); return c->messageCount() >= 1; }));
        EXPECT_EQ(c->message(0), net::stateMessage(20 + k.line, k.address, 3, 0, 0));
        EXPECT_EQ(core->link().image().get(k.line, k.address), 3);
        EXPECT_TRUE(core->link().writeQueue().empty());
        bool named = false;
        for (size_t i = logged; i < display.lines.size(); ++i)
            named = named || display.lines[i].find("Adresse " + std::to_string(k.address) +
                                                   " auf Bus 0 gehört der Zentrale") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

// A release by hand from a client frees the block whoever holds it, as the desk's own
// block request window does, and tells the clients.
TEST_F(DeskNetworkCoreTest, AReleaseByHandFreesTheBlockWhoeverHoldsIt)
{
    auto &blocks = core->layout().blocks;
    auto c = logIn();
    for (const std::string text : {"V 100", "", "BR 218"}) {
        SCOPED_TRACE(text);
        kvtest::held(blocks[4].state) = 2;
        kvtest::held(blocks[4].requestLoco) = "BR 218";
        c->read();
        c->received.clear();
        c->send(net::blockMessage(4, 7, text));
        serveFor(core->netServer(), 20);
        EXPECT_EQ(blocks[4].state, 0);
        EXPECT_TRUE(blocks[4].requestLoco.empty());
        // The release went to the clients as a "B" message.
        ASSERT_TRUE(served([&] { c->read(); return c->messageCount() >= 1; }));
        EXPECT_EQ(c->message(0), net::blockMessage(4, 0, ""));
    }
}

TEST_F(DeskNetworkCoreTest, PowerIsSwitchedToWhatTheClientAsksNeverToggled)
{
    auto c = logIn();
    for (int twice = 0; twice < 2; ++twice) {
        c->send(net::stateMessage('Z', 0, 1, 0, 0));
        serveFor(core->netServer(), 20);
        EXPECT_TRUE(core->powerButtonPressed());
    }
    c->send(net::stateMessage('Z', 0, 0, 0, 0));
    serveFor(core->netServer(), 20);
    EXPECT_FALSE(core->powerButtonPressed());
}

TEST_F(DeskNetworkCoreTest, TimetableAndAutomaticSignalsFromAClient)
{
    auto c = logIn();
    c->send(net::stateMessage('S', 0, 1, 0, 0));
    serveFor(core->netServer(), 20);
    EXPECT_TRUE(core->switchingSettings().autoSignals);
    EXPECT_TRUE(core->evaluationSettings().autoSignals);
    // Without a timetable the switch only logs; the runner stays off and nothing breaks.
    c->send(net::stateMessage('A', 1, 1, 0, 0));
    serveFor(core->netServer(), 20);
    EXPECT_FALSE(core->timetable().runner().running());
}

} // namespace

} // namespace desk_network_test
