#pragma once

#include "simulator/BusModules.h"
#include "simulator/Commands.h"
#include "simulator/Layout.h"
#include "simulator/Options.h"
#include "simulator/Peer.h"

#include "platform/Clock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace simulator {

class StationPeer;

// The whole simulator without its terminal: the layout, the protocol peer of the chosen kind,
// the occupancy script and the control lines.
class Simulator {
public:
    Simulator(const Options &options, platform::Clock &clock);

    // Script times count from this moment.
    void setScript(std::vector<ScriptEvent> events);

    // Bytes from the desk; returns the answer bytes.
    std::vector<uint8_t> feed(const uint8_t *data, size_t count);
    std::vector<uint8_t> feed(const std::vector<uint8_t> &data) { return feed(data.data(), data.size()); }
    // Runs what is due (feedback, script, station registers); returns bytes sent unasked.
    std::vector<uint8_t> tick();

    // One control line; returns the reply line(s) without the final newline.
    std::string control(std::string_view line);
    void apply(const Action &action);
    bool quitRequested() const { return m_quit; }

    Layout &layout() { return m_layout; }
    BusModules &modules() { return m_modules; }
    Peer &peer() { return *m_peer; }
    // The command station, or nullptr when another kind is simulated.
    StationPeer *station();
    size_t scriptEventsLeft() const { return m_script.size() - m_nextEvent; }

private:
    platform::Clock &m_clock;
    Layout m_layout;
    BusModules m_modules{m_layout};
    std::unique_ptr<Peer> m_peer;
    std::vector<ScriptEvent> m_script;
    size_t m_nextEvent = 0;
    int64_t m_startMs = 0;
    bool m_quit = false;
    bool m_muted = false;   // "mute on": nothing is answered or sent
    std::optional<MeasuringTrack> m_measuringTrack;
};

std::unique_ptr<Peer> makePeer(int kind, int frameSize, Layout &layout);

} // namespace simulator
