#pragma once

#include "opsdesk/NetServer.h"

namespace buslink {
struct GateAnswer;
}

namespace opsdesk {

class DeskCore;

// The desk's side of the network server: what a client switches goes to the layout the
// worker owns, what it reads comes from there. Worker thread only.
class DeskNetwork final : public NetServerHost {
public:
    explicit DeskNetwork(DeskCore &core) : m_core(core) {}
    void setGui(NetGui *gui) { m_gui = gui; }

    // Starts the server on the general preferences' port (at start-up, worker not yet
    // running). Without a group Server the port is the server's default, which the
    // preferences then keep; a port outside 1..65535 is refused with a log line and the
    // desk runs without the server. Returns the text for status field 1 (statusText).
    std::string StartNetServer();
    // Status field 1: "S: " + host name, or in the desk's current language that there is no
    // network or that the server failed on its port; empty before the start.
    std::string statusText() const;

    void writeLog(const std::string &line) override;
    std::string uiText(int n) const override;
    const std::array<common::PermittedClient, common::kPermittedClientCount> &permittedClients() const override;
    size_t waitingWrites(int client) const override;
    bool clientWritesFull() const override;
    std::string busWrite(int line, int address, int value) override;
    void switchTimetable(int mode, bool on) override;
    bool setBlockState(int block, int state, const std::string &text) override;
    void requestBlock(int block, const std::string &loco) override;
    bool releaseBlock(int block, const std::string &loco) override;
    void requestRoute(int route, bool activate) override;
    void setAutomaticSignals(bool on) override;
    bool switchButton(int button, int command) override;
    void setStationPower(bool on) override;
    std::string diagramPath() const override;
    std::optional<std::vector<uint8_t>> fileForRequest(int request) const override;
    uint8_t busValue(int line, int address) const override;
    std::array<bool, 3> toolbarStates() const override;
    std::vector<net::BlockFields> busyBlocks() const override;
    bool buttonOn(int button) const override;
    std::vector<std::pair<int, bool>> drawnButtons() const override;

    // A write of a client or a monitor to a byte the command station keeps (%1 the address).
    static constexpr int kStationAddressText = 1223;

private:
    // Status texts of a server that did not start.
    static constexpr int kServerErrorText = 760;   // + the port
    static constexpr int kNoNetworkText = 761;
    enum class ServerState { NotStarted, Running, NoNetwork, Failed };
    ServerState m_serverState = ServerState::NotStarted;
    int m_serverPort = 0;
    std::string m_runningStatus;

    // The interlocking's refusal of a client's block change, in the log in the desk's language.
    void logRefusal(const buslink::GateAnswer &answer);

    DeskCore &m_core;
    NetGui *m_gui = nullptr;
};

} // namespace opsdesk
