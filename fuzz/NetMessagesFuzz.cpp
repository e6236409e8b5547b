// The desk's network server on sockets in memory: three clients (one permitted, two not)
// send what the input holds, in chunks the input sizes, while the server runs its steps.
#include "FuzzSupport.h"

#include "NetTestSupport.h"

#include "platform/Clock.h"

#include <map>
#include <set>

namespace {

// Runs a server against sockets held in memory: accept hands out handles 100 to 102, the fuzz
// function appends bytes to a handle's inbox, and poll and receive pass them on when the server
// steps. Handle 100 gets a login before the input is replayed, and the clock moves only after each
// chunk's steps.
class MemorySockets final : public platform::NetSockets {
public:
    int waiting = 3;
    int nextHandle = 100;
    std::map<int, std::vector<uint8_t>> inbox;

    ListenResult listen(int) override { return ListenResult::Listening; }
    bool listening() const override { return true; }
    int port() const override { return 6666; }
    std::string errorText() const override { return {}; }
    std::string hostName() const override { return "pult"; }
    void poll(const std::vector<int> &handles, Ready &ready) override
    {
        ready.connectionWaiting = waiting > 0;
        ready.readable.clear();
        // Indexing makes an empty inbox for a handle not seen before, which then counts as not
        // readable.
        for (int h : handles)
            if (!inbox[h].empty())
                ready.readable.push_back(h);
    }
    int accept() override { return waiting > 0 ? (--waiting, nextHandle++) : -1; }
    int receive(int handle, uint8_t *buffer, int maxBytes) override
    {
        auto &in = inbox[handle];
        // A read leaves what does not fit queued: with 10 bytes waiting and room for 4, 6 stay for
        // a later call.
        const int n = std::min(int(in.size()), maxBytes);
        std::copy_n(in.begin(), n, buffer);
        in.erase(in.begin(), in.begin() + n);
        return n;
    }
    int send(int, const uint8_t *, int count) override { return count; }
    void shutdownSend(int) override {}
    void close(int handle) override { inbox.erase(handle); }
    int listenDescriptor() const override { return -1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    platform::FakeClock clock{100000};
    opsdesk::nettest::FakeNetHost host;
    host.permit(0, "Pult");
    host.files[1] = {1, 2, 3};
    auto sockets = std::make_unique<MemorySockets>();
    // Must be taken before the move below empties the pointer; the inboxes are filled through it
    // afterwards.
    MemorySockets &fake = *sockets;
    opsdesk::NetServer server(host, clock, std::move(sockets));
    server.StartNetServer(6666);
    for (int i = 0; i < 3; ++i)
        server.ServeNetwork();
    // A permitted log-in first on connection 100, so its messages reach the commands.
    const opsdesk::net::NetMessage login = opsdesk::nettest::loginRequest("Pult");
    fake.inbox[100].assign(login.begin(), login.end());
    server.ServeNetwork();
    // Then the input: [client selector][length][bytes]...
    size_t at = 0;
    // A lone last byte is dropped, and the length is capped at what is left: the bytes 4, 200, 7,
    // 8 queue 7 and 8 for handle 101.
    while (at + 2 <= size) {
        const int client = 100 + data[at] % 3;
        const size_t n = std::min<size_t>(data[at + 1], size - at - 2);
        fake.inbox[client].insert(fake.inbox[client].end(), data + at + 2, data + at + 2 + n);
        at += 2 + n;
        for (int step = 0; step < 4; ++step) {
            server.ServeNetwork();
            server.SendNetRelays();
        }
        clock.advance(250);
        server.SendHeartbeat();
    }
    return 0;
}
