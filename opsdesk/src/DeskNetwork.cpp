#include "opsdesk/DeskNetwork.h"

#include "common/ReadProblem.h"
#include "buslink/InterlockingGate.h"
#include "buslink/StationAddresses.h"

#include "diagram/LayoutFiles.h"
#include "diagram/SignalBits.h"
#include "opsdesk/DeskCore.h"

#include <fstream>
#include <iterator>

namespace opsdesk {

std::string DeskNetwork::StartNetServer()
{
    auto &gp = m_core.generalPrefs();
    m_core.netServer().setGui(m_gui);
    if (gp.serverPort < 1 || gp.serverPort > 65535) {
        // The server is not started on a port outside 1..65535; the line names the range.
        writeLog(m_core.texts().uiText(kServerErrorText) + std::to_string(gp.serverPort) + " (1..65535)");
        m_serverState = ServerState::Failed;
        m_serverPort = gp.serverPort;
        return statusText();
    }
    NetServer &server = m_core.netServer();
    const std::string status = server.StartNetServer(gp.serverPort);
    m_serverPort = gp.serverPort;
    m_runningStatus = status;
    m_serverState = server.running()     ? ServerState::Running
                    : server.noNetwork() ? ServerState::NoNetwork
                                         : ServerState::Failed;
    return statusText();
}

std::string DeskNetwork::statusText() const
{
    switch (m_serverState) {
    case ServerState::NotStarted: return {};
    case ServerState::Running: return m_runningStatus;
    case ServerState::NoNetwork: return m_core.texts().uiText(kNoNetworkText);
    case ServerState::Failed: break;
    }
    return m_core.texts().uiText(kServerErrorText) + std::to_string(m_serverPort);
}

void DeskNetwork::writeLog(const std::string &line)
{
    m_core.log().WriteOperationLog(line);
}

std::string DeskNetwork::uiText(int n) const
{
    return m_core.texts().uiText(n);
}

const std::array<common::PermittedClient, common::kPermittedClientCount> &DeskNetwork::permittedClients() const
{
    // The settings change them only while the worker is stopped.
    return m_core.generalPrefs().permittedClients;
}

size_t DeskNetwork::waitingWrites(int client) const
{
    return m_core.link().writeQueue().waitingOf(client);
}

bool DeskNetwork::clientWritesFull() const
{
    return m_core.link().writeQueue().laneFull(buslink::BusWriteQueue::Lane::Network);
}

std::string DeskNetwork::busWrite(int line, int address, int value)
{
    // The client counts as the operator: no turnout of a route, a train or another's hold,
    // no signal to proceed over a block that is occupied or another's route holds.
    // Queued, evaluated at once, put in the image and echo-locked, as the desk's own switching
    // does: the objects on the byte follow in the moment the interlocking allowed the write,
    // so no train entering a block before the write goes out finds a signal the desk still
    // shows at stop. No client hears of it as a change.
    // The command station's own bytes are not a client's to write; reading them stays open.
    if (!buslink::throttleMayWrite(line, address, buslink::locoLineOnStation(m_core.generalPrefs())))
        return common::fillPlaceholders(m_core.texts().uiText(kStationAddressText), {std::to_string(address)});
    buslink::BusWrite write{line, address, value, buslink::OriginNetwork, 0, 0, 0};
    write.fromClient = true;
    const buslink::GateAnswer answer = m_core.outputs().writeGatedByte(write, buslink::operatorRequest());
    if (answer.allowed())
        return {};
    if (answer.reason == buslink::GateReason::WriteRefused)
        return m_core.texts().uiText(NetServer::kWriteQueueFullText);
    return buslink::refusalText(answer, [this](int n) { return m_core.texts().uiText(n); });
}

void DeskNetwork::switchTimetable(int mode, bool on)
{
    m_core.timetable().timetableButton(on);
    m_core.timetable().runner().SwitchTimetable(mode, on, false);
}

void DeskNetwork::logRefusal(const buslink::GateAnswer &answer)
{
    writeLog(common::fillPlaceholders(m_core.texts().uiText(NetServer::kNetworkLineText),
                                      {buslink::refusalText(answer, [this](int n) { return m_core.texts().uiText(n); })}));
}

bool DeskNetwork::setBlockState(int block, int state, const std::string &text)
{
    diagram::Layout &layout = m_core.layout();
    if (block < 1 || size_t(block) >= layout.blocks.size())
        return false;
    // Only the request part comes from the client, through the same reservation routines as a
    // request or release by hand; the occupancy stays what the bus says. A block a route holds
    // or another requester holds by hand does not change hands.
    buslink::GateAnswer answer;
    if (state < 2) {
        answer = ReleaseBlockManually(m_core.interlocking(), block, false, m_core.blockRequestHost());
    } else {
        answer = buslink::InterlockingGate(layout).mayBlockChangeHands(block, text, true);
        const diagram::Block &b = layout.blocks[size_t(block)];
        const bool held = b.state >= 2 && b.state <= 5 && b.requestLoco == text;
        if (answer.allowed() && !held)
            RequestBlockManually(m_core.interlocking(), block, text, false, true, m_core.blockRequestHost());
    }
    if (answer.allowed())
        return true;
    logRefusal(answer);
    return false;
}

void DeskNetwork::requestBlock(int block, const std::string &loco)
{
    if (m_core.locos().CheckLocoInList(loco))
        RequestBlockManually(m_core.interlocking(), block, loco, true, m_core.occupiedRequestAllowed.load(),
                             m_core.blockRequestHost());
}

bool DeskNetwork::releaseBlock(int block, const std::string & /*loco*/)
{
    if (size_t(block) >= m_core.layout().blocks.size())
        return false;
    // A release by hand, as at the desk's own block request window: whoever holds the block,
    // unless the interlocking keeps it (a route's block); its reason in the desk's language.
    const buslink::GateAnswer answer = ReleaseBlockManually(m_core.interlocking(), block, true, m_core.blockRequestHost());
    if (answer.allowed())
        return true;
    logRefusal(answer);
    return false;
}

void DeskNetwork::requestRoute(int route, bool activate)
{
    m_core.routes().executeRouteCommand(buslink::RouteCommand::Request, route, activate ? 1 : 0, 0, "", false);
}

void DeskNetwork::setAutomaticSignals(bool on)
{
    m_core.switchingSettings().autoSignals = on;
    m_core.evaluationSettings().autoSignals = on;
    if (m_gui)
        m_gui->netToolbarButton(18, on);
    m_core.outputs().signals.UpdateAutomaticSignals(0);
}

bool DeskNetwork::switchButton(int button, int command)
{
    return m_core.outputs().buttons.SwitchButtonOutput(button, command, buslink::OriginNetwork, 0);
}

void DeskNetwork::setStationPower(bool on)
{
    // What the client asks for, never a toggle against the station's last report.
    m_core.setPowerButton(on);
    m_core.link().SwitchStationPower(false, on ? buslink::BusLink::PowerRequest::On
                                               : buslink::BusLink::PowerRequest::Off);
}

std::string DeskNetwork::diagramPath() const
{
    return m_core.diagramPath;
}

std::optional<std::vector<uint8_t>> DeskNetwork::fileForRequest(int request) const
{
    if (m_core.diagramPath.empty())
        return std::nullopt;
    const std::string path = request == 4 ? diagram::routeFilePath(m_core.diagramPath) : m_core.diagramPath;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

uint8_t DeskNetwork::busValue(int line, int address) const
{
    return uint8_t(m_core.link().image().get(line, address) & 0xFF);
}

std::array<bool, 3> DeskNetwork::toolbarStates() const
{
    return {m_core.powerButtonPressed(), m_core.timetable().runner().running(),
            m_core.switchingSettings().autoSignals};
}

std::vector<net::BlockFields> DeskNetwork::busyBlocks() const
{
    std::vector<net::BlockFields> blocks;
    const auto &all = m_core.layout().blocks;
    for (size_t n = 0; n < all.size() && n <= size_t(diagram::BlockCount); ++n)
        if (all[n].state != 0)
            blocks.push_back({int(n), all[n].state, all[n].requestLoco});
    return blocks;
}

bool DeskNetwork::buttonOn(int button) const
{
    const auto &all = m_core.layout().buttons;
    return button >= 0 && size_t(button) < all.size() && all[size_t(button)].state != 0;
}

std::vector<std::pair<int, bool>> DeskNetwork::drawnButtons() const
{
    std::vector<std::pair<int, bool>> buttons;
    const auto &all = m_core.layout().buttons;
    for (size_t n = 0; n < all.size() && n <= 511; ++n)
        if (all[n].partCount > 0)
            buttons.emplace_back(int(n), all[n].state != 0);
    return buttons;
}

} // namespace opsdesk
