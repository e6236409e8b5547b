/*
 * Ties the layout, one desk-facing peer, the bus modules and an optional measuring track to a
 * single clock. feed hands incoming bytes to the peer and returns its answers. tick runs the due
 * script events, advances the layout, measuring track and modules, and lets the peer speak last.
 * Script events and control lines both change the state through apply.
 */
#include "simulator/Simulator.h"

#include "simulator/StationPeer.h"

namespace simulator {

std::unique_ptr<Peer> makePeer(int kind, int frameSize, Layout &layout)
{
    // An unknown kind gets the same PollPeer as kinds 1 and 4. frameSize matters only for kind 5.
    switch (kind) {
    case 2: return std::make_unique<Mc2004Peer>(layout);
    case 3: return std::make_unique<Slx852Peer>(layout);
    case 5: return std::make_unique<StationPeer>(layout, frameSize);
    default: return std::make_unique<PollPeer>(layout);
    }
}

namespace {
// The system format the station starts with: SX1, SX2, DCC and Motorola.
constexpr uint8_t kAllFormats = 11;
} // namespace

Simulator::Simulator(const Options &options, platform::Clock &clock)
    : m_clock(clock), m_startMs(clock.nowMs())
{
    m_layout.setFeedbackRules(options.feedback);
    // The hook holds this, so the Simulator must not move to another address while m_layout can
    // still call it.
    m_layout.setDeskWriteHook([this](int bus, int address, uint8_t value, int64_t nowMs) {
        m_modules.deskWrite(bus, address, value, nowMs);
    });
    m_layout.setFeedbackEnabled(options.feedbackEnabled);
    // The station checks log-ons against this register; 11 lets in every slot format that
    // systemFormatAllows knows.
    if (options.kind == 5)
        m_layout.deskWrite(0, kSystemFormatAddress, kAllFormats, m_startMs);
    m_peer = makePeer(options.kind, options.frameSize, m_layout);
    if (options.bootLoader && station())
        station()->bootLoader().enter();
    if (options.measuringTrack)
        m_measuringTrack.emplace(*options.measuringTrack);
}

StationPeer *Simulator::station()
{
    // Null unless the peer is a StationPeer, so test the result before dereferencing it.
    return dynamic_cast<StationPeer *>(m_peer.get());
}

void Simulator::setScript(std::vector<ScriptEvent> events)
{
    m_script = std::move(events);
    m_nextEvent = 0;
    // Event times count from here: an event with atMs 500 falls due 500 ms after the script is
    // set, not after construction.
    m_startMs = m_clock.nowMs();
}

std::vector<uint8_t> Simulator::feed(const uint8_t *data, size_t count)
{
    std::vector<uint8_t> out;
    if (m_muted)
        return out;   // a station that went dead: what is sent to it is lost
    m_peer->feed(data, count, m_clock.nowMs(), out);
    return out;
}

std::vector<uint8_t> Simulator::tick()
{
    int64_t now = m_clock.nowMs();
    // Events run in list order and an event that is not yet due holds back those behind it, so the
    // list needs to be sorted by atMs. All events already due run in the same tick.
    while (m_nextEvent < m_script.size() && m_startMs + m_script[m_nextEvent].atMs <= now)
        apply(m_script[m_nextEvent++].action);
    m_layout.advance(now);
    if (m_measuringTrack)
        runMeasuringTrack(*m_measuringTrack, m_layout, station(), now);
    m_modules.advance(now);
    std::vector<uint8_t> out;
    m_peer->tick(now, out);
    // A muted peer still ticks and its output is thrown away, so answers from the silent time are
    // not sent later.
    if (m_muted)
        out.clear();
    return out;
}

void Simulator::apply(const Action &a)
{
    switch (a.kind) {
    case Action::Kind::SetBit: m_layout.setBit(a.bus, a.address, a.bit, a.value != 0); break;
    case Action::Kind::Write:
        // A write to the power address becomes a power switch. The second argument is false here,
        // while the peers pass true for a write from the desk.
        if (a.bus == 0 && a.address == kPowerAddress)
            m_layout.setPower(a.value != 0, false);
        else
            m_layout.set(a.bus, a.address, uint8_t(a.value));
        break;
    case Action::Kind::Power: m_layout.setPower(a.value != 0, false); break;
    case Action::Kind::Feedback: m_layout.setFeedbackEnabled(a.value != 0); break;
    case Action::Kind::Quit: m_quit = true; break;
    case Action::Kind::Mute: m_muted = a.value != 0; break;
    case Action::Kind::BootLoader:
        if (station())
            station()->bootLoader().enter();
        break;
    case Action::Kind::UpdateDevice:
        if (station())
            station()->relay().setDeviceReady(a.value != 0);
        break;
    // These change nothing; control builds their text after apply returns.
    case Action::Kind::Get:
    case Action::Kind::ShowPower:
    case Action::Kind::Help: break;
    }
}

std::string Simulator::control(std::string_view line)
{
    // The modules get the line first; only one they give no reply to reaches the general parser.
    if (auto reply = m_modules.control(line))
        return *reply;
    ParsedAction p = parseControlLine(line);
    if (!p.ok)
        return "error: " + p.error;
    const Action &a = p.action;
    // Applied before the reply is built, so the reply shows the state afterwards. Station-only
    // actions do nothing on other kinds, and the switch below turns that into an error text.
    apply(a);
    switch (a.kind) {
    case Action::Kind::Get:
        return "bus " + std::to_string(a.bus) + " address " + std::to_string(a.address) + " value " +
               std::to_string(m_layout.value(a.bus, a.address));
    case Action::Kind::ShowPower: return m_layout.power() ? "power on" : "power off";
    case Action::Kind::Help: {
        std::string text = controlHelpText() + BusModules::helpText();
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    case Action::Kind::Quit: return "bye";
    case Action::Kind::BootLoader:
    case Action::Kind::UpdateDevice:
        return station() ? "ok" : "error: only the command station (--kind 5) has this";
    default: return "ok";
    }
}

} // namespace simulator
