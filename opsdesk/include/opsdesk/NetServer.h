#pragma once

#include "common/GeneralPreferences.h"
#include "opsdesk/NetMessage.h"
#include "opsdesk/NetworkServerHook.h"
#include "platform/Clock.h"
#include "platform/NetSockets.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace opsdesk {

// What the network clients switch and read on the desk. The desk implements it on the
// worker thread, which owns the layout; every number arrives range-checked.
class NetServerHost {
public:
    virtual ~NetServerHost() = default;
    virtual void writeLog(const std::string &line) = 0;
    // The desk's language text n.
    virtual std::string uiText(int n) const = 0;
    // The clients that may log in (read on every message: the settings may change them).
    virtual const std::array<common::PermittedClient, common::kPermittedClientCount> &permittedClients() const = 0;

    // ---- what a client switches
    // The writes queued for a client that have not gone to the bus yet (its budget).
    virtual size_t waitingWrites(int client) const = 0;
    // Whether the write queue's place for the clients' writes, which they share, is full.
    virtual bool clientWritesFull() const = 0;
    // Writes the byte as the interlocking lets the operator write it (no turnout it may not
    // throw, no signal that may not leave stop). Why it was not written: the interlocking's
    // refusal in the desk's language, or kWriteQueueFullText when the write queue refused it
    // (the image keeps its value); empty when written.
    virtual std::string busWrite(int line, int address, int value) = 0;
    // Sets the timetable button to on, then switches (mode 1) or restarts (mode 0).
    virtual void switchTimetable(int mode, bool on) = 0;
    // "B" states 0..5: sets a block the routes leave alone; false when refused (logged).
    virtual bool setBlockState(int block, int state, const std::string &text) = 0;
    // "B" state 6: the loco of that name requests the block by hand.
    virtual void requestBlock(int block, const std::string &loco) = 0;
    // "B" state 7: releases the block held by that loco by hand; false when refused (logged).
    virtual bool releaseBlock(int block, const std::string &loco) = 0;
    virtual void requestRoute(int route, bool activate) = 0;
    virtual void setAutomaticSignals(bool on) = 0;
    // False when the bus refused the button's write (logged there): it keeps its state.
    virtual bool switchButton(int button, int command) = 0;
    virtual void setStationPower(bool on) = 0;

    // ---- what a client reads
    // The current diagram's path (its file name goes into the log-in reply).
    virtual std::string diagramPath() const = 0;
    // The diagram (request 2) or its route file (request 4); nothing when it cannot be read.
    virtual std::optional<std::vector<uint8_t>> fileForRequest(int request) const = 0;
    virtual uint8_t busValue(int line, int address) const = 0;
    // The toolbar buttons of station power, timetable and automatic signals (pressed).
    virtual std::array<bool, 3> toolbarStates() const = 0;
    // Every block 0..800 whose state is not 0, with its holder text.
    virtual std::vector<net::BlockFields> busyBlocks() const = 0;
    // Whether push button 0..511 is on.
    virtual bool buttonOn(int button) const = 0;
    // Every push button 0..511 drawn on the diagram, with whether it is on.
    virtual std::vector<std::pair<int, bool>> drawnButtons() const = 0;
};

// One row of the network client window.
struct NetClientRow {
    int handle = 0;
    std::string name;   // empty until a log-in succeeded
    bool active = true;
};

// What the network shows on the GUI side; the desk's UI implements it with queued signals
// (called on the worker thread).
class NetGui {
public:
    virtual ~NetGui() = default;
    // The client list changed (the network client window keeps the last one).
    virtual void netClientsChanged(const std::vector<NetClientRow> &rows) = 0;
    // A client set a toolbar button (7 timetable, 18 automatic signals).
    virtual void netToolbarButton(int id, bool pressed) = 0;
};

// The desk's TCP server, served from the worker's cycle: connections, the 64-byte messages
// reassembled per client, log-in against the permitted clients, the requests, relays and
// the state messages. A client counts only after a log-in against an enabled permitted
// entry and only while that entry stays enabled; before that it is sent nothing and its
// messages are dropped. Nothing here blocks: each client has an output queue.
class NetServer final : public NetworkServerHook {
public:
    static constexpr int kDefaultPort = 6666;
    // The log lines of the server's start (%1: the port, or the system's reason).
    static constexpr int kServerStartedText = 775;
    static constexpr int kNoNetworkLogText = 776;
    static constexpr int kServerNotStartedText = 777;
    // The log lines of the clients and their messages (%1, %2...: the values in the order
    // the calls give them).
    static constexpr int kConnectText = 160;
    static constexpr int kDisconnectText = 161;
    static constexpr int kLoggedInText = 162;
    static constexpr int kLogInRefusedText = 163;
    static constexpr int kBusWriteText = 164;
    static constexpr int kBusWriteRefusedText = 165;
    static constexpr int kLayoutNoteText = 166;
    static constexpr int kInvalidMessageText = 167;
    static constexpr int kClosedWithoutLogInText = 168;
    static constexpr int kTooManyWaitingText = 169;
    static constexpr int kAllConnectionsTakenText = 170;
    static constexpr int kNoLogInInTimeText = 171;
    static constexpr int kConnectionRefusedText = 172;
    static constexpr int kDroppedBeforeLogInText = 173;
    static constexpr int kNotReadingText = 174;
    static constexpr int kDroppedFirstBeforeLogInText = 175;
    static constexpr int kButtonRefusedText = 176;
    static constexpr int kClientRefusedText = 177;
    static constexpr int kFloodDroppedText = 178;
    // The reason a client's bus write was not written when the write queue was full.
    static constexpr int kWriteQueueFullText = 179;
    // A network line of the desk's own ("Netzwerk:  " + %1).
    static constexpr int kNetworkLineText = 180;
    static constexpr size_t kMaxConnections = 64;
    static constexpr size_t kMaxQueuedBytes = 1 << 20;
    // How long a refused client is given to read its "X" before its connection closes.
    static constexpr int64_t kClosingGraceMs = 2000;
    // A connection that has not logged in within this time is closed.
    static constexpr int64_t kLogInTimeoutMs = 5000;
    // Connections waiting for their log-in at most; a further one closes the oldest of them,
    // so idle connections never take the places of the operators' own clients.
    static constexpr size_t kMaxWaitingForLogIn = 8;
    // Writes one client may have waiting for the bus. While they wait, or while the clients'
    // shared place in the write queue is full, its next message that queues writes waits too
    // (back-pressure: what it sends waits in its input, up to kReadAhead).
    static constexpr size_t kClientWriteBudget = 32;
    // What a counted client's socket is read ahead of the message handled next, so that its
    // stop is found and switched as soon as it arrives, not when the messages before it are
    // done. Bus writes read ahead coalesce per (line, address) into the latest value; what
    // still does not fit is dropped (one log line for each time it fills) except the stops,
    // so a stop is found behind any amount of input.
    static constexpr size_t kReadAhead = size_t(1) << 16 << 6;   // 65,536 messages
    // What a client whose input is full is read on past the read-ahead in one step to find its
    // stop: more than the socket buffers of both ends hold as the system sets them up, so a stop
    // already sent is found; an endless flood holds the worker no longer than that.
    static constexpr size_t kOverflowRead = 4 * kReadAhead;

    NetServer(NetServerHost &host, platform::Clock &clock,
              std::unique_ptr<platform::NetSockets> sockets = std::make_unique<platform::PosixNetSockets>());
    ~NetServer() override;

    // Starts listening (port 0: a free port, for tests). Returns "S: " + host name, the text
    // of status field 1, when the server runs; empty when it does not, and the desk words
    // why in its own language from noNetwork(). Not restarted.
    std::string StartNetServer(int port);
    bool running() const { return m_running; }
    // The last start failed because the platform has no network at all (else the server's
    // socket could not be made).
    bool noNetwork() const { return m_noNetwork; }
    int port() const { return m_sockets->port(); }
    std::string hostName() const { return m_sockets->hostName(); }
    void setGui(NetGui *gui) { m_gui = gui; }

    // ---- worker steps
    // One event: a connection, a disconnection or one complete message, clients in turn.
    void ServeNetwork();
    // Only the stops (power off) of the counted clients, taken out of what they sent (read
    // now, up to kReadAhead each) and handled: the worker calls it while it waits in a long
    // step (a port starting up), so a client's stop never waits for that step.
    void ServeStopMessages();
    // Passes the queued relays on (bytes 0-6) to every other counted client.
    void SendNetRelays();
    // The 500 ms heartbeat: A = B = 1 and A = B = 0 on alternate calls.
    void SendHeartbeat();
    void SendNetStateMessage(int code, int a, int b, int c, int d);
    void SendNetTextMessage(int block, int state, const std::string &text);
    void SetNetClientActive(const std::string &name, bool active) override;
    // The descriptors that end the worker's pause.
    std::vector<int> descriptors() const;
    // Work that no descriptor announces: a complete message already read, output a client
    // has not taken yet, a refused client closing, relays to pass on.
    bool busy() const;

    std::vector<NetClientRow> clientRows() const;

private:
    struct Client {
        int handle = -1;
        std::string name;
        bool loggedIn = false;
        bool active = true;
        bool failed = false;        // to be disconnected after the current step
        int64_t connectedAt = 0;
        uint64_t droppedBeforeLogIn = 0;   // messages dropped for want of a log-in
        std::vector<uint8_t> input; // bytes not yet taken as messages
        size_t stopFreeBytes = 0;   // the first bytes of input, known to hold no stop
        bool overflowing = false;   // input full: what is read is dropped, but for stops
        std::vector<uint8_t> output;
        size_t sent = 0;            // bytes of output already sent
    };
    // The bytes taken from a socket at a time.
    static constexpr size_t kReceiveBuffer = 16384;
    // What a counted client's input holds at most while it is full: the read-ahead and the
    // buffers read on top of it before what does not fit is dropped.
    static constexpr size_t kInputCapacity = kReadAhead + 2 * kReceiveBuffer;
    // An input growing past this takes the spare memory.
    static constexpr size_t kSpareFrom = 1 << 16;
    struct Closing {
        int handle = -1;
        std::vector<uint8_t> output;
        size_t sent = 0;
        bool shut = false;
        int64_t deadline = 0;
    };
    struct Relay {
        int sender = -1;
        std::array<uint8_t, 7> bytes{};
    };

    bool counts(const Client &c) const;
    size_t countedClients() const;
    void accept();
    void disconnect(size_t index, bool logIt);
    // Closes connections that did not log in in time; makes room for a new connection.
    void closeLateLogIns();
    bool closeOldestWaitingForLogIn(int why);
    size_t waitingForLogIn() const;
    // Whether the client's next message queues bus writes while its budget is used up: it
    // waits until writes of the client have gone to the bus.
    bool mustWait(const Client &c) const;
    // Whether the client's socket is read in this step.
    bool wantsInput(const Client &c) const;
    // A counted client's first stop in its input, taken out of it, with the power-on messages
    // before it, which it overrides (they would switch the power on again behind it).
    std::optional<net::NetMessage> takeStop(Client &c);
    // Reads what the client sent: a counted client's input up to kReadAhead in one step (its
    // bus writes coalesced when it fills, then only its stops kept, read on to its next stop
    // within kOverflowRead), another's one buffer while it holds no whole message. False when
    // the connection is gone.
    bool readInput(Client &c);
    // Room for `more` bytes in the client's input, grown as a vector grows but to no more than a
    // full input holds; a client that floods takes the spare memory when it is large enough.
    void makeRoom(Client &c, size_t more);
    // Whether the counted client's input is full (coalesced first); logs when it becomes so.
    void noteInputFill(Client &c);
    // Of the whole messages of the input from byte `from` on, only the stops stay; true when
    // one of them stayed.
    static bool dropOverflow(Client &c, size_t from);
    // A log line: the desk's language text with the values for %1, %2...
    void say(int text, const std::vector<std::string> &values);
    static std::string clientLabel(const Client &c);
    // Takes the first message of the input.
    static void dropFirstMessage(Client &c);
    // Of the bus writes waiting in a client's input, only the latest per (line, address) of
    // each run of writes stays (no write passes another message; a stop, taken out ahead
    // anyway, ends no run).
    static void coalesceWaitingWrites(Client &c);
    void handleMessage(Client &c, const net::NetMessage &m);
    void handleRequest(Client &c, const net::NetMessage &m);
    void logIn(Client &c, const net::NetMessage &m);
    void invalid(const net::NetMessage &m);
    void queueRelay(const Client &sender, const net::NetMessage &m);
    void queueOutput(Client &c, const uint8_t *data, size_t count);
    void broadcast(const net::NetMessage &m);
    static bool flush(platform::NetSockets &sockets, int handle, std::vector<uint8_t> &output, size_t &sent);
    void reapFailed();
    void serveClosing();
    void clientsChanged();
    void rebuildHandles();
    Client *find(int handle);

    NetServerHost &m_host;
    platform::Clock &m_clock;
    std::unique_ptr<platform::NetSockets> m_sockets;
    NetGui *m_gui = nullptr;
    bool m_running = false;
    bool m_noNetwork = false;
    std::vector<Client> m_clients;
    std::vector<int> m_handles;
    std::vector<Closing> m_closing;
    std::vector<Relay> m_relays;
    platform::NetSockets::Ready m_ready;
    // Memory for a flooding client's input, touched once: the input of a gone client (the
    // largest), or a full input's worth made when the server starts. Fresh memory would cost a
    // page fault for every page while that client's stop waits behind what is read.
    std::vector<uint8_t> m_spareInput;
    size_t m_nextClient = 0;
    bool m_heartbeatOn = true;
};

} // namespace opsdesk
