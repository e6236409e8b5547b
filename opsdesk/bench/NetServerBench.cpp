// The network server with 50 logged-in clients on loopback: how long until all of them
// have one state message, and one ServeNetwork cycle while they are idle.
#include "../tests/NetTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace opsdesk;
using namespace opsdesk::nettest;

constexpr int kClients = 50;

// A server and its logged-in clients, all driven from the calling thread. The host is declared
// before the server that refers to it, and the clients come last, so they disconnect before the
// server is destroyed.
struct Rig {
    platform::SystemClock &clock = platform::SystemClock::instance();
    FakeNetHost host;
    NetServer server{host, clock};
    std::vector<std::unique_ptr<LoopbackClient>> clients;

    Rig()
    {
        host.permit(0, "Pult");
        server.StartNetServer(0);
        for (int i = 0; i < kClients; ++i) {
            auto c = std::make_unique<LoopbackClient>(server.port());
            c->send(loginRequest("Pult"));
            // No other thread serves the network here, so the server is run until this client has
            // its login reply. Reading it also clears the socket for the state message measured
            // later.
            serveUntil(server, [&] { c->read(); return c->messageCount() == 1; });
            clients.push_back(std::move(c));
        }
    }
};

void StateMessageToFiftyClients(benchmark::State &state)
{
    Rig rig;
    std::vector<double> samples;
    uint8_t buffer[64];
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.server.SendNetStateMessage(21, 40, 0x04, 0, 0);
        // The clients are read in turn, each blocking until its 64 bytes are complete, so the
        // sample ends when the slowest one has its message.
        for (auto &c : rig.clients)
            if (::recv(c->fd(), buffer, sizeof buffer, MSG_WAITALL) != 64)
                state.SkipWithError("a client did not get its message");
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    // With an even count this takes the upper of the two middle samples: index 2 of 4.
    if (!samples.empty())
        state.counters["median_us"] = samples[samples.size() / 2];
}
BENCHMARK(StateMessageToFiftyClients)->Unit(benchmark::kMicrosecond);

void ServeNetworkWithFiftyIdleClients(benchmark::State &state)
{
    Rig rig;
    for (auto _ : state)
        rig.server.ServeNetwork();
    state.counters["clients"] = double(rig.server.clientRows().size());
}
BENCHMARK(ServeNetworkWithFiftyIdleClients)->Unit(benchmark::kMicrosecond);

} // namespace
