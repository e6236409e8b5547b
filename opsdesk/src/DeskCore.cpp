#include "opsdesk/DeskCore.h"

#include "common/SaveFailure.h"
#include "opsdesk/DeskObjects.h"
#include "opsdesk/LinkBusValues.h"

#include "buslink/LinkSettings.h"

#include "common/ProgramVersion.h"
#include "common/ReadProblem.h"
#include "locobase/LocoRecord.h"
#include "common/Val.h"
#include "diagram/DiagramState.h"
#include "diagram/TurntableLogic.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace opsdesk {

namespace {
std::string two(int v)
{
    return common::zeroPadded(v, 2);
}

// Status icons of the port states 1..4.
constexpr int kPortStateImage[5] = {0, 130, 132, 129, 128};
// A turntable button pressed while the turntable still turns (%1 turntable, %2 its address).
constexpr int kTurntableBusyText = 182;
constexpr int kStepFailedText = 1188; // "Err: %1"
} // namespace

// The desk's side of the layout's bus code: logs, trace, drawing and the state files' bus
// bytes, all on the worker thread.
class LayoutHosts final : public buslink::DeskServices,
                          public buslink::SwitchingHost,
                          public buslink::ObjectDrawer,
                          public BlockRequestHost,
                          public buslink::OperatingStateHost,
                          public buslink::RouteHost,
                          public LocoNameList {
public:
    explicit LayoutHosts(DeskCore &core) : m_core(core) {}

    // ---- DeskServices
    void writeOperationLog(const std::string &text) override { m_core.m_log.WriteOperationLog(text); }
    bool traceOn() const override { return m_core.m_log.traceOpen(); }
    void appendTrace(const std::string &line) override { m_core.m_log.writeTraceRaw(line); }
    std::string timeOfDay() const override { return m_core.m_log.timeText(); }
    void sendNetStateMessage(int type, int byte1, int byte2, int value1, int value2) override
    {
        m_core.m_netServer->SendNetStateMessage(type, byte1, byte2, value1, value2);
    }
    bool objectProtocolOn() const override { return m_core.m_monitors->objectProtocol().on(); }
    bool objectLogFollows(const std::string &kindWord, int number) const override
    {
        return m_core.m_monitors->objectProtocol().follows(kindWord, number);
    }
    void logObjectEvent(const buslink::TraceText &text) override { m_core.m_monitors->objectProtocol().logEvent(text); }
    void setMonitorCheckBox(int gadget, bool checked) override
    {
        m_core.m_monitors->sxMonitorCheckBox(gadget, checked);
    }
    void updateBlockListRow(int block, const std::string &loco, int mode, int value) override
    {
        if (!m_core.m_gui || (mode != kBlockListAdd && mode != kBlockListRemove))
            return;
        if (auto columns = BlockListRowTexts(*m_core.m_layout, block, loco, value))
            m_core.m_gui->blockListRow(block, *columns, mode);
    }

    // ---- SwitchingHost
    // The timetable action being executed: its writes carry its sequence and line.
    int timetableSequence() const override { return m_core.m_timetable->runner().executingSequence(); }
    int timetableLine() const override { return m_core.m_timetable->runner().executingLine(); }
    buslink::GateRequester timetableRequester() const override
    {
        return m_core.deskObjects().commands().sequenceRequester(timetableSequence());
    }
    int comPortOfLine(int line) const override
    {
        return line >= 0 && line <= 8 ? m_core.m_link.busLine(line).comPort : 0;
    }
    std::string uiText(int number) const override { return m_core.m_texts.uiText(number); }
    void drawTurnoutSwitching(int turnout) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawTurnoutSwitching(turnout);
    }

    // ---- ObjectDrawer: the surface's drawer, and the block request window follows blocks.
    void drawBlock(int block, int colour, int flag) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawBlock(block, colour, flag);
        m_core.reportBlockState(block);
    }
    void drawTurnout(int turnout) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawTurnout(turnout);
    }
    void drawSignal(int signal, int flag) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawSignal(signal, flag);
    }
    void drawButton(int button, int flag) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawButton(button, flag);
    }
    void updateLedImage(int led) override
    {
        if (auto *d = m_core.m_drawer)
            d->updateLedImage(led);
    }
    void drawTurntable(int turntable, int showValue, uint32_t colour) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawTurntable(turntable, showValue, colour);
    }
    void drawBlockLocoMarker(int block, int label, int locoByte) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawBlockLocoMarker(block, label, locoByte);
    }
    void refreshDiagram() override
    {
        // The redraw only reads: the records follow the bus through the evaluation.
        if (auto *d = m_core.m_drawer)
            d->refreshDiagram();
    }

    // ---- BlockRequestHost
    void drawBlock(int block, BlockColour colour) override
    {
        int index = int(colour);
        if (colour == BlockColour::ByState) {
            drawBlock(block, -1, 1);
            return;
        }
        drawBlock(block, index, 1);
    }
    void SendNetTextMessage(int number, int value, const std::string &text) override
    {
        m_core.m_netServer->SendNetTextMessage(number, value, text);
    }
    bool objectLogWatchesBlock(int block) const override
    {
        return m_core.m_monitors->objectProtocol().follows("Block", block);
    }
    void LogObjectEvent(const buslink::TraceText &text) override { m_core.m_monitors->objectProtocol().logEvent(text); }

    // ---- RouteHost (texts, log and time of day as above)
    void sendNetTextMessage(int block, int state, const std::string &text) override
    {
        m_core.m_netServer->SendNetTextMessage(block, state, text);
    }
    bool objectLogOn() const override { return m_core.m_monitors->objectProtocol().on(); }
    bool objectLogSelects(const std::string &kindWord, int number) const override
    {
        return m_core.m_monitors->objectProtocol().selects(kindWord, number);
    }
    bool objectLogSelectsLoco(const std::string &name) const override
    {
        return m_core.m_monitors->objectProtocol().selectsLoco(name);
    }
    bool deskTraceOn() const override { return m_core.m_log.traceOpen(); }
    void appendDeskTrace(const std::string &line) override { m_core.m_log.writeTraceRaw(line); }
    void handleTurntableInput(int button) override { m_core.turntableClicked(button, false); }
    buslink::RouteSound playRouteSound(const std::string &file) override
    {
        switch (playSoundFile(*m_core.m_sound, m_core.m_dataFolder, "Sound\\" + file, false)) {
        case SoundFileResult::Missing:
            return buslink::RouteSound::Missing;
        case SoundFileResult::NotLoaded:
            return buslink::RouteSound::NotLoaded;
        case SoundFileResult::Played:
            break;
        }
        return buslink::RouteSound::Played;
    }
    void drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour) override
    {
        if (auto *d = m_core.m_drawer)
            d->drawFittedText(x, y, text, textColour, boxColour);
    }
    // A route's loco element: the loco of the loco list and its speed ramp.
    bool findRouteLoco(const std::string &name, buslink::RouteLoco &loco) override
    {
        if (!m_core.m_locos.CheckLocoInList(name))
            return false;
        const auto &entries = m_core.m_locos.entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            const automation::LocoEntry &e = entries[i];
            if (e.name != name)
                continue;
            loco = {e.name, int(i), automation::locoBusAddress(e), e.ownDelay,
                    e.accelerationDelay, e.decoderFormat};
            return true;
        }
        return false;
    }
    void driveRouteLoco(const buslink::RouteLoco &loco, int step, int delay) override
    {
        if (automation::LocoEntry *e = m_core.m_locos.find(loco.name))
            e->targetStep = step;
        m_core.m_deskLocos->evaluationLocos().SetLocoSpeedTarget(loco.position, loco.address, step, delay);
    }
    int locoDelaySetting() const override { return m_core.m_general.lDelay; }

    // ---- LocoNameList: the loco list's names; an unknown name is logged.
    std::vector<std::string> locoNames() const override { return m_core.m_locos.names(); }
    bool CheckLocoInList(const std::string &name) const override { return m_core.m_locos.CheckLocoInList(name); }

    // ---- OperatingStateHost
    int sequenceCount() const override { return automation::kSequenceCount; }
    int sequenceLine(int sequence) const override { return m_core.m_timetable->savedSequenceLine(sequence); }
    void setSequenceLine(int sequence, int line) override { m_core.m_timetable->restoreSequenceLine(sequence, line); }
    bool lineEnabled(int line) const override
    {
        return line >= 0 && line <= 8 && m_core.m_link.busLine(line).enabled;
    }
    int imageValue(int line, int address) const override { return m_core.m_link.image().get(line, address); }
    void replayBusByte(int line, int address, int value) override
    {
        // A byte the layout reads as an input is its devices' to write: the saved value would
        // show trains and positions that are no longer there, and while it waited to be sent
        // it would stand for the reading that changed under it.
        if (m_core.m_index.holdsInput(line, address))
            return;
        // As the operator would write it: no turnout under a train or of a set route, no
        // signal to proceed over an occupied block; a refusal is logged and the byte stays.
        const buslink::GateAnswer answer = m_core.m_outputs->writeGatedByte(
            buslink::BusWrite{line, address, value, 0, 0, 0, 0}, buslink::operatorRequest());
        if (!answer.allowed() && answer.reason != buslink::GateReason::WriteRefused)
            m_core.m_log.WriteOperationLog(
                buslink::refusalText(answer, [this](int n) { return m_core.m_texts.uiText(n); }));
    }

private:
    DeskCore &m_core;
};

buslink::BusLink::PortFactory DeskCore::defaultPortFactory()
{
    return [] { return std::make_unique<platform::PosixSerialPort>(); };
}

DeskCore::DeskCore(platform::Clock &clock, std::string dataFolder, buslink::BusLink::PortFactory portFactory)
    : m_clock(clock),
      m_dataFolder(std::move(dataFolder)),
      m_texts("opsdesk"),
      m_layout(std::make_unique<diagram::Layout>()),
      m_interlocking(*m_layout),
      m_link(clock, std::move(portFactory), [this](int port) { return comDevice(port); }),
      m_log(clock, [this](int n) { return m_texts.uiText(n); }),
      m_locos([this](int n) { return m_texts.uiText(n); }, m_logSink),
      m_worker(m_queue, *this, clock),
      m_netHost(std::make_unique<DeskNetwork>(*this)),
      m_netServer(std::make_unique<NetServer>(*m_netHost, clock)),
      m_network(m_netServer.get())
{
    m_timetable = std::make_unique<DeskTimetable>(*this);
    m_deskLocos = std::make_unique<DeskLocos>(*this);
    m_deskObjects = std::make_unique<DeskObjects>(*this);
    m_monitors = std::make_unique<DeskMonitors>(*this);
    m_link.setReporter(this);
    m_link.setSlotHost(m_deskLocos.get());
    m_link.setTimeOfDay([this] { return m_log.timeText(); });
    // While an interface starts up on the worker (new settings, a station time-out), the
    // clients' stops are still taken: they wait in the power lane for the port.
    m_link.setStartupWait([this](int ms) {
        const int64_t until = m_clock.nowMs() + ms;
        for (int64_t now = m_clock.nowMs(); now < until; now = m_clock.nowMs()) {
            if (m_worker.onWorkerThread())
                m_netServer->ServeStopMessages();
            m_clock.sleepMs(int(std::min<int64_t>(until - now, 5)));
        }
    });
    m_queue.setWakeUp([this] { m_worker.wake(); });

    m_access = std::make_unique<buslink::BusLinkAccess>(m_link);
    m_hosts = std::make_unique<LayoutHosts>(*this);
    m_evaluator = std::make_unique<buslink::BusEvaluator>(
        m_interlocking, m_index, clock, m_evalSettings,
        buslink::BusEvaluator::Hosts{m_access.get(), m_hosts.get(), m_hosts.get(), &m_deskLocos->evaluationLocos(), nullptr});
    m_switchBus = std::make_unique<buslink::EvaluatedSwitchBus>(*m_access, *m_evaluator);
    m_outputs = std::make_unique<buslink::LayoutOutputs>(buslink::SwitchingContext{
        m_interlocking, m_index, clock, m_switchSettings, *m_switchBus, *m_hosts, *m_hosts, *m_hosts});
    m_routes = std::make_unique<buslink::RouteRunner>(buslink::RouteContext{
        m_interlocking, clock, *m_access, *m_hosts, *m_outputs, *m_hosts, m_routeTrace});
    m_outputs->setRelease(m_routes.get());
    m_evaluator->setSwitching(m_outputs.get());
    m_link.setEvaluator(m_evaluator.get());
}

DeskCore::~DeskCore()
{
    m_worker.stop();
}

void DeskCore::setGui(DeskGui *gui)
{
    m_gui = gui;
    m_log.setDisplay(gui);
}

void DeskCore::setNetworkServer(NetworkServerHook *server)
{
    m_network = server ? server : m_netServer.get();
}

BlockRequestHost &DeskCore::blockRequestHost()
{
    return *m_hosts;
}

std::string DeskCore::comDevice(int comPort) const
{
    return common::comDevicePath(m_general, comPort, m_dataFolder);
}

std::vector<std::string> DeskCore::layoutLoaded()
{
    // What the worker had still to do names objects and bytes of the layout replaced: a
    // pending reset would switch a button of the new one. Queued writes, decoupler resets,
    // momentary resets, delayed aspects, switching checks and batches are forgotten; the stops
    // still go out.
    m_link.dropWritesButStops();
    m_evaluator->clearDelayedInputs();
    m_outputs->clearRunTimeLists();
    m_index.clear();
    m_index.RebuildLocoAddressIndex(*m_layout, m_locos.sxAddresses());
    applyLayoutSettings();
    // The stored sets name locos they cannot drive: the operator reads which ones.
    for (const TractionLeftOut &leftOut : applyTractionSets())
        m_log.WriteOperationLog(tractionLeftOutText(leftOut, [this](int n) { return m_texts.uiText(n); }));
    bindRouteTriggerLocos();
    m_deskLocos->throttles().rebindAfterLayoutSwitch();
    m_routes->layoutLoaded();
    m_deskLocos->autoDrives().stopAll();
    m_deskObjects->commands().clear();
    for (const std::string &line :
         automation::LocoBytesSharedWithInterlocking(m_locos, m_index, [this](int n) { return m_texts.uiText(n); }))
        m_log.WriteOperationLog(line);
    return automation::CheckLocoAddressConflicts(m_locos, m_index, [this](int n) { return m_texts.uiText(n); });
}

std::vector<std::string> DeskCore::takeLayout(const std::string &path, diagram::Layout &&layout,
                                              automation::LocoDatabasePrompts &prompts)
{
    m_routes->stopSignalsOfHoldingRoutes();
    diagramPath = path;
    *m_layout = std::move(layout);
    // Each turnout was commanded where its switching bit on the bus puts it, as the evaluation
    // takes it from every change of the bit: a route the operating state restores as set then
    // finds its turnouts where the station has them.
    for (diagram::Turnout &t : m_layout->turnouts)
        if (diagram::turnoutHasBusAddress(t) && t.bit >= 1 && t.bit <= 8 && t.busLine >= 0
            && t.busLine < diagram::BusLines && m_link.busLine(t.busLine).enabled)
            t.commandedPosition = int8_t(diagram::turnoutPositionFromBit(
                t, ((m_link.image().get(t.busLine, t.address) >> (t.bit - 1)) & 1) != 0, m_general.drehen));
    loadLocoDatabase(std::string(), prompts);
    std::vector<std::string> messages = layoutLoaded();
    takeStationImage();
    // With the automatic signals on, the new layout's free signals follow their blocks as soon
    // as the worker runs again (a stop went out already).
    if (m_switchSettings.autoSignals)
        post(WorkerCommand{cmd::AutomaticSignals, 1});
    return messages;
}

void DeskCore::bindRouteTriggerLocos()
{
    // A loco condition reads its loco's speed byte: the route file names the loco, the loco
    // list gives its address (a name not in the list is logged and never holds).
    for (auto *list : {&m_layout->activationTriggers, &m_layout->deactivationTriggers})
        for (diagram::RouteTrigger &t : *list) {
            if (t.kind != diagram::KindLoco)
                continue;
            const automation::LocoEntry *loco = m_locos.CheckLocoInList(t.text, 0, 0);
            t.locoAddress = int16_t(loco ? loco->sxAddress : 0);
        }
}

std::string DeskCore::locoDatabasePath() const
{
    return m_dataFolder + "/" + locobase::kLocoDatabaseFileName;
}

void DeskCore::loadLocoDatabase(const std::string &message, automation::LocoDatabasePrompts &prompts)
{
    std::vector<std::string> running;
    for (const automation::LocoEntry &loco : m_locos.entries())
        if (loco.runningSince > 0)
            running.push_back(loco.name);
    automation::UpdateLocoRunTimes(m_locos, m_clock.nowMs(), m_logSink);
    m_locos.LoadLocoDatabase(locoDatabasePath(), message, prompts);
    for (const std::string &name : running)
        if (automation::LocoEntry *loco = m_locos.find(name))
            loco->runningSince = m_clock.nowMs();
}

automation::RunTimeUpdate DeskCore::UpdateLocoRunTimes()
{
    return automation::UpdateLocoRunTimes(m_locos, m_clock.nowMs(), m_logSink);
}

void DeskCore::applyLayoutSettings()
{
    m_evalSettings.rmAus = m_general.rmAus;
    m_evalSettings.drehen = m_general.drehen;
    m_evalSettings.fTimer = m_general.fTimer;
    m_evalSettings.regMask = uint32_t(m_desk.regMask);
    m_evalSettings.regMask1 = uint32_t(m_desk.regMask1);
    // [Autofahrt] holds signed bytes.
    m_evalSettings.blockSpeed = int8_t(m_desk.autoDrive.blockSpeed);
    m_evalSettings.blockFs = int8_t(m_desk.autoDrive.blockRoute);
    m_evalSettings.anfahrDel = int8_t(m_desk.autoDrive.startDelay);
    m_switchSettings.zeitSpule = m_general.zeitSpule;
    m_switchSettings.zeitMotor = m_general.zeitMotor;
    m_switchSettings.rmAus = m_general.rmAus;
    m_switchSettings.drehen = m_general.drehen;
    m_switchSettings.sigSchalten = m_general.sigSchalten;
    m_switchSettings.sigZeit = m_general.sigZeit;
    applyTractionSets();
}

std::vector<TractionLeftOut> DeskCore::applyTractionSets()
{
    // The records stay as the operator chose them; the bus evaluation gets the sets without
    // the locos they cannot drive.
    TractionRecords drivable = m_desk.traction;
    std::vector<TractionLeftOut> leftOut = leaveOutLocosWithoutSxByte(drivable, m_locos);
    m_evalSettings.traction.replace(evaluatedTractionSets(drivable));
    return leftOut;
}

void DeskCore::setTractionSets(const TractionRecords &records)
{
    m_desk.traction = records;
    applyTractionSets();
}

buslink::StateSwitches DeskCore::endStateSwitches() const
{
    using buslink::StateGroup;
    buslink::StateSwitches s;
    const auto &e = m_desk.end;
    s[StateGroup::Blocks] = e.block;
    s.blockOccupiedOnly = e.blockOccupiedOnly;
    s[StateGroup::Turnouts] = e.turnout;
    s[StateGroup::Signals] = e.signal;
    s[StateGroup::Buttons] = e.button;
    s[StateGroup::Routes] = e.route;
    s[StateGroup::Timetable] = e.timetable;
    s[StateGroup::Bus] = e.bus;
    return s;
}

buslink::StateSwitches DeskCore::autoloadStateSwitches() const
{
    using buslink::StateGroup;
    buslink::StateSwitches s;
    const auto &a = m_desk.autoload;
    s[StateGroup::Blocks] = a.block;
    s[StateGroup::Turnouts] = a.turnout;
    s[StateGroup::Signals] = a.signal;
    s[StateGroup::Buttons] = a.button;
    s[StateGroup::Routes] = a.route;
    s[StateGroup::Timetable] = a.timetable;
    s[StateGroup::Bus] = a.bus;
    return s;
}

std::vector<std::string> DeskCore::writeOperatingState()
{
    std::vector<std::string> failures;
    if (diagramPath.empty())
        return failures;
    for (const auto &r : buslink::WriteOperatingState(diagramPath, *m_layout, *m_hosts, endStateSwitches()))
        if (!r.result.ok)
            failures.push_back(common::saveFailureText(r.result, m_texts, common::kSaveTextBaseDesk, r.path));
    return failures;
}

std::vector<std::string> DeskCore::readOperatingState()
{
    if (diagramPath.empty())
        return {};
    auto snapshot = buslink::ReadOperatingState(diagramPath, autoloadStateSwitches());
    common::CollectingLog log;
    buslink::applyOperatingState(snapshot, m_interlocking, *m_hosts, log);
    m_routes->layoutLoaded();
    // A route set for a loco came back without the run that was to release it: said once
    // the windows are back (resumedRunLines).
    for (std::string &line : m_deskLocos->autoDrives().resumeRestoredRoutes())
        m_resumedRunLines.push_back(std::move(line));
    for (const auto &line : log.lines())
        m_log.WriteOperationLog(line);
    // The restored records against what the station shows.
    takeStationImage();
    return snapshot.messages;
}

void DeskCore::reportBlockState(int block)
{
    if (!m_gui)
        return;
    if (auto st = blockRequestState(*m_layout, block))
        m_gui->showBlockState(block, st->state, st->requestLoco, st->route);
}

void DeskCore::takeStationImage()
{
    // A write still waiting evaluates what it changes at its sending, from the byte it
    // replaced: the records take the bytes as their objects show them, not the image, which
    // holds the waiting writes already.
    const ObjectsShownValues bus(m_link);
    const diagram::ShownStateRules rules{m_evalSettings.rmAus, m_evalSettings.drehen, true, true};
    const diagram::ShownStates shown = diagram::shownStatesFromBus(*m_layout, bus, rules);
    m_interlocking.takeStationImage(shown);
    // A turntable is asked for its position once: the query is queued, put in the image and
    // echo-locked.
    for (int t : shown.turntableQueries) {
        const diagram::Turntable &tt = m_layout->turntables[size_t(t)];
        writeTurntableCommand(tt.busLine, tt.address, 0xF0);
    }
    // What the station shows is judged at once: a proceed over an occupied block (a turnout
    // the image shows moved makes a signal guard another block) or one nothing explains goes
    // to stop now, not when the worker runs again.
    m_outputs->signals.stopUnexplainedProceeds();
}

void DeskCore::applyLinkSettings()
{
    buslink::applyLinkSettings(m_link, m_general);
    // A bus line the link cannot serve as the file sets it is named; the file keeps it.
    for (const std::string &line : buslink::busLineClashTexts(
             m_general, [this](int n) { return m_texts.uiText(n); }, buslink::kClashTextBaseDesk))
        m_log.WriteOperationLog(line);
}

void DeskCore::PostLogText(const std::string &text)
{
    WorkerCommand c;
    c.code = cmd::WriteLog;
    c.s2 = text;
    m_queue.post(std::move(c));
}

std::string DeskCore::statusText() const
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_statusText;
}

std::string DeskCore::statusTextFor(const std::tm &tm)
{
    return "  " + two(tm.tm_mday) + "." + two(tm.tm_mon + 1) + "." + two(tm.tm_year % 100) + "  " +
           two(tm.tm_hour) + ":" + two(tm.tm_min) + ":" + two(tm.tm_sec);
}

void DeskCore::housekeeping(int64_t now)
{
    m_monitors->clockStep();
    if (now >= m_nextStatusTick)
        statusTick(now);
    if (now > m_nextPortIconTick)
        portIcons(now);
}

void DeskCore::statusTick(int64_t now)
{
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_statusText = statusTextFor(systemLocalTime());
    }
    m_nextStatusTick = now + 500;
    if (!m_worker.stopped())
        m_netServer->SendHeartbeat();
    routeStartPending.store(m_mouse.startPending(now));
    const bool pending = routeStartPending.load();
    const int first = pending ? 127 : 131;
    const int second = pending ? 128 : 130;
    if (m_worker.stopped() || !m_gui)
        return;
    if (m_blinkPhase == 0) {
        m_gui->postDeskMessage(0, 11);
        m_gui->postDeskMessage(first, 12);
    } else {
        m_gui->postDeskMessage(second, 13);
    }
    m_blinkPhase ^= 1;
}

void DeskCore::portIcons(int64_t now)
{
    m_nextPortIconTick = now + 200;
    if (m_portStateAgain.exchange(false) && m_lastShownPort > 0)
        m_shownPortState[size_t(m_lastShownPort)] = -1;
    for (int port = 1; port <= 8; ++port) {
        const int state = m_link.portState(port).state;
        if (state == m_shownPortState[size_t(port)])
            continue;
        m_shownPortState[size_t(port)] = int8_t(state);
        m_link.setPortPreviousState(port, int8_t(state));
        if (state < 1 || state > 4 || !m_gui)
            return;
        std::string text = state == 4 ? m_texts.uiText(533)
                                      : "Com" + std::to_string(port) + " " + m_texts.uiText(529 + state);
        m_gui->showPortStatus(kPortStateImage[state], text);
        m_lastShownPort = port;
        return;
    }
}

bool DeskCore::portStateUnshown() const
{
    for (int port = 1; port <= 8; ++port)
        if (m_link.portState(port).state != m_shownPortState[size_t(port)])
            return true;
    return false;
}

void DeskCore::layoutSteps(int64_t, const std::atomic<bool> &stopped)
{
    m_link.SendQueuedBusWrite();
    if (stopped.load())
        return;
    m_link.PollSerialPorts();
    if (m_gui && !m_changesAnnounced.load() && m_link.changeQueue().size() > 0 && !m_changesAnnounced.exchange(true))
        m_gui->busChangesWaiting();
    if (stopped.load())
        return;
    {
        // The timetable's writes wait in its own lane of the write queue.
        const buslink::WriteSourceScope source(buslink::kWriteSourceTimetable);
        m_timetable->runner().RunTimetableStep();
    }
    m_deskLocos->ramps().RunSpeedRamps();
    m_netServer->ServeNetwork();
    m_netServer->SendNetRelays();
    m_routes->RunRouteStepQueue();
    m_routes->EvaluateRouteTriggers();
    m_routes->ProcessTimedBlockReleases();
    m_outputs->signals.stopProceedsIntoChangedBlocks();
    m_outputs->buttons.ResetMomentaryButtons();
    m_outputs->signals.ProcessDelayedSignalAspects();
    m_deskLocos->autoDrives().RunAutoDrives();
    m_outputs->turnouts.CheckTurnoutSwitchFailure();
    m_deskLocos->timetableLocos().RunSlotTimeouts();
    m_deskLocos->throttles().serveSlotStops();
    reportLocosMoving();
}

void DeskCore::reportLocosMoving()
{
    if (!m_watchLocosMoving || !m_gui)
        return;
    const int moving = m_deskLocos->anyLocoMoving() ? 1 : 0;
    if (moving == m_reportedLocosMoving)
        return;
    m_reportedLocosMoving = moving;
    m_gui->locosMovingChanged(moving != 0);
}

void DeskCore::batchSteps(int64_t)
{
    if (m_outputs->signals.batch().active)
        m_outputs->signals.SwitchAllSignalsStep();
    if (m_outputs->turnouts.batch().active)
        m_outputs->turnouts.SwitchAllTurnoutsStep();
    if (m_layout->crossingsPresent)
        m_outputs->buttons.RunLevelCrossingAutomation();
}

void DeskCore::execute(const WorkerCommand &c)
{
    switch (c.code) {
    case cmd::WriteLog:
        m_log.WriteOperationLog(c.s2);
        break;
    case cmd::QueueBusWrite:
        // Every number is checked before it reaches the bus.
        if (c.a1 < 0 || c.a1 > 8 || c.a2 < 0 || c.a2 > 127 || c.a3 < 0 || c.a3 > 255)
            break;
    {
        buslink::BusWrite write{c.a1, c.a2, c.a3, c.a4, 0, 0, 0};
        write.evaluateWhenSent = true;   // the objects on the byte follow when it is sent
        // A byte with a turnout, a feedback or a signal on it is the interlocking's: the gate
        // judges it as any raw write (a loco's stop on it is never refused); others go out.
        m_deskLocos->writeLocoLineByte(write, buslink::operatorRequest(), buslink::LineByte::Queued);
        break;
    }
    case cmd::StationPower:
        // a1 1: power on whatever the station reported last (the start-up's switch); a1 2:
        // power off whatever it reported (the emergency stop); else a toggle.
        m_link.SwitchStationPower(true, c.a1 == 1   ? buslink::BusLink::PowerRequest::On
                                        : c.a1 == 2 ? buslink::BusLink::PowerRequest::Off
                                                    : buslink::BusLink::PowerRequest::Toggle);
        break;
    case cmd::StationPowerQueued:
        m_link.reportStationPower(c.a1, true);
        break;
    case cmd::ReopenPorts:
        // In one step: no write goes out between the old set-up and the new ports. A stop
        // meanwhile is in the power lane and goes out after the station's first frame.
        m_link.CloseSerialPorts(0);
        applyLinkSettings();
        m_link.ProbeComPorts();
        m_link.OpenAllSerialPorts();
        // The station menu follows the station found on the new ports at once.
        postDeskMessage(m_link.stationIdentified() ? 1 : 0, 16);
        break;
    case cmd::SwitchButton:
        m_outputs->buttons.SwitchButtonOutput(c.a1, c.a2, c.a3, 1);
        break;
    case cmd::ButtonClicked:
        m_outputs->buttons.TogglePushButton(c.a1);
        break;
    case cmd::ClickTurnout:
        if (m_outputs->turnouts.SwitchTurnoutManually(c.a1, c.a2, c.a3, c.shift, c.ctrl))
            logManualSwitch("Weiche", c.a1,
                "),  " + word(buslink::object_word::ByDiagramClick) + std::string(18, ' ')
                    + word(buslink::object_word::Manual) + "   -> " + word(buslink::object_word::Toggle));
        break;
    case cmd::SignalClicked: {
        const auto r = m_outputs->signals.HandleSignalClick(c.a1, c.a2, c.ctrl, c.shift);
        if (r.switched)
            logManualSwitch("Signal", c.a1,
                "),  " + word(buslink::object_word::ByDiagramClick) + " " + word(buslink::object_word::Manual)
                    + ("   " + r.text));
        break;
    }
    case cmd::ToggleLed:
        m_outputs->buttons.ToggleLed(c.a1, c.a3);
        break;
    case cmd::TurnoutInfo:
        m_outputs->turnouts.ShowTurnoutInfo(c.a1, {});
        break;
    case cmd::SignalInfo:
        m_outputs->signals.LogSignalSwitch(c.a1);
        break;
    case cmd::AutomaticSignals:
        m_switchSettings.autoSignals = c.a1 != 0;
        m_evalSettings.autoSignals = c.a1 != 0;
        m_outputs->signals.UpdateAutomaticSignals(1);
        break;
    case cmd::AutomaticSignalSwitch:
        m_switchSettings.autoSignals = c.a1 != 0;
        m_evalSettings.autoSignals = c.a1 != 0;
        break;
    case cmd::FeedbackChecking:
        m_switchSettings.feedbackChecking = c.a1 != 0;
        m_evalSettings.feedbackChecking = c.a1 != 0;
        break;
    case cmd::AllTurnoutsStraight:
    case cmd::AllTurnoutsDiverging:
    case cmd::AllTurnoutsOver:
        m_outputs->turnouts.startBatch(c.code - cmd::AllTurnoutsStraight);
        break;
    case cmd::AllSignalsStop:
    case cmd::AllSignalsProceed:
    case cmd::AllSignalsOver:
        m_outputs->signals.startBatch(c.code - cmd::AllSignalsStop);
        break;
    case cmd::ResetRoutes:
        m_routes->executeRouteCommand(buslink::RouteCommand::ResetAll, c.a1, c.a2, c.a4, c.s1, c.ctrl);
        ResetBlockRequests(m_interlocking, *m_hosts, [this](int n) { return texts().uiText(n); });
        break;
    case cmd::ReleaseRoute:
        m_routes->executeRouteCommand(buslink::RouteCommand::Release, c.a1, c.a2, c.a4, c.s1, c.ctrl);
        break;
    case cmd::SetRoute:
        m_routes->executeRouteCommand(buslink::RouteCommand::Set, c.a1, c.a2, c.a4, c.s1, c.ctrl);
        break;
    case cmd::RequestRoute:
        m_routes->executeRouteCommand(buslink::RouteCommand::Request, c.a1, c.a2, c.a4, c.s1, c.ctrl);
        break;
    case cmd::AssignRouteLoco:
        // The loco travels in s2.
        m_routes->executeRouteCommand(buslink::RouteCommand::RequestForAutoRun, c.a1, c.a2, c.a4, c.s2, c.ctrl);
        break;
    case cmd::AddAddressAssignment:
        m_index.AddAddressAssignment(c.a1, c.a2, c.a3, c.a4, c.a5);
        break;
    case cmd::RemoveAddressAssignment:
        m_index.RemoveAddressAssignment(c.a1, c.a2, c.a3, c.a4, c.a5);
        break;
    case cmd::FillAddressUsage:
        // A throttle's loco field exists while its window is open.
        if (m_gui)
            m_gui->addressUsageRows(m_index.FillAddressUsageList(
                c.a2, *m_layout,
                {[this](int n) { return m_texts.uiText(n); },
                 [this](int n) -> std::optional<std::string> {
                     const Throttle &t = m_deskLocos->throttles().record(n);
                     if (!t.open)
                         return std::nullopt;
                     return t.locoName;
                 }}));
        break;
    case cmd::ShowBlockInfo: {
        std::string line = BlockInfoLine(*m_layout, c.a1, m_texts, m_general);
        if (!line.empty())
            m_log.WriteOperationLog(line);
        reportBlockState(c.a1);
        break;
    }
    case cmd::BlockRequestButton: {
        BlockRequestInput input{c.a2, c.s1, c.s2, c.a3 != 0};
        auto result = HandleBlockRequestWindow(m_interlocking, c.a1, input, *m_hosts, m_texts, *m_hosts);
        if (result.refused && m_gui)
            m_gui->blockRequestRefused(result.title, result.text, result.focusGadget);
        else if (result.block > 0)
            reportBlockState(result.block);
        break;
    }
    case cmd::BlockStateWanted:
        reportBlockState(c.a1);
        break;
    case cmd::FillLocoList:
        if (m_gui)
            m_gui->locoListRows(automation::LocoListRows(m_locos, [this](int n) { return m_texts.uiText(n); }));
        break;
    case cmd::WatchLocosMoving:
        m_watchLocosMoving = c.a1 != 0;
        m_reportedLocosMoving = -1;
        reportLocosMoving();
        break;
    case cmd::FillBlockList:
        if (m_gui)
            for (const auto &entry : FillBlockList(*m_layout))
                m_gui->blockListRow(entry.section, entry.columns, kBlockListAdd);
        break;
    case cmd::TurntableClicked:
        turntableClicked(c.a1, c.ctrl);
        break;
    case cmd::MouseBlockClick: {
        const int64_t now = m_clock.nowMs();
        auto outcome = m_mouse.blockClicked(*m_layout, m_texts, c.a1, now, m_general.fsMausZeit);
        for (const auto &line : outcome.logLines)
            m_log.WriteOperationLog(line);
        for (WorkerCommand command : outcome.commands) {
            command.ctrl = c.ctrl;
            command.shift = c.shift;
            execute(command);
        }
        routeStartPending.store(m_mouse.startPending(now));
        break;
    }
    case cmd::MouseBlockChooseLoco: {
        std::string line = m_mouse.chooseLocoOfBlock(*m_layout, m_texts, c.a1, m_clock.nowMs(), m_general.fsMausZeit);
        if (!line.empty())
            m_log.WriteOperationLog(line);
        break;
    }
    case cmd::ThrottleChooseLoco: {
        std::string line = m_mouse.chooseLoco(m_texts, c.s2, m_clock.nowMs(), m_general.fsMausZeit);
        if (!line.empty())
            m_log.WriteOperationLog(line);
        break;
    }
    case cmd::RouteFieldEnter:
        routeFieldEntered(c.a1, c.ctrl);
        break;
    case cmd::PowerAllOn:
        m_link.SwitchMc2004PowerAll(true);
        break;
    case cmd::PowerAllOff:
        m_link.SwitchMc2004PowerAll(false);
        break;
    case cmd::OpenTrace:
    case cmd::CloseTrace:
        if (c.code == cmd::OpenTrace)
            m_log.openTrace(m_dataFolder, traceHeader());
        else
            m_log.closeTrace(m_dataFolder);
        // A file that could not be created leaves the trace closed: the menu shows what is.
        if (m_gui)
            m_gui->traceStateChanged(m_log.traceOpen());
        break;
    case cmd::RegisterHandshake:
        m_link.RunStationRegisterHandshake();
        break;
    case cmd::SetNetClientActive:
        m_network->SetNetClientActive(c.s2, c.a1 != 0);
        break;
    default:
        if (m_monitors->execute(c))
            break;
        if (!m_deskLocos->execute(c))
            m_timetable->execute(c);
        break;
    }
}

// The object protocol's line for a turnout or signal switched by a click on the diagram,
// when the protocol follows it: "Weiche 005  (1:012:3),  Gleisbild ...".
buslink::TraceText DeskCore::word(const buslink::TraceWord &fixed) const
{
    return buslink::traceWord(fixed, [this](int n) { return m_texts.uiText(n); });
}

void DeskCore::logManualSwitch(const char *kindWord, int number, const buslink::TraceText &rest)
{
    ObjectProtocol &protocol = m_monitors->objectProtocol();
    if (!protocol.follows(kindWord, number))
        return;
    const auto &layout = *m_layout;
    int line = 0, address = 0, bit = 0;
    if (std::string(kindWord) == "Weiche" && number >= 1 && size_t(number) < layout.turnouts.size()) {
        const auto &t = layout.turnouts[size_t(number)];
        line = t.busLine, address = t.address, bit = t.bit;
    } else if (number >= 1 && size_t(number) < layout.signals.size()) {
        const auto &s = layout.signals[size_t(number)];
        line = s.busLine, address = s.address, bit = s.bit;
    }
    protocol.logEvent(buslink::objectKind(kindWord, [this](int n) { return m_texts.uiText(n); })
                      + (" " + common::zeroPadded(number, 3) + "  (" + std::to_string(line) + ":"
                          + common::zeroPadded(address, 3) + ":" + std::to_string(bit))
                      + rest);
}

void DeskCore::routeFieldEntered(int route, bool ctrl)
{
    // An idle route is set, a set one released; one in passage only with Ctrl.
    if (route < 1 || size_t(route) >= m_layout->routes.size())
        return;
    const int state = m_layout->routes[size_t(route)].state;
    WorkerCommand request{cmd::RequestRoute, route, state == 0 ? 1 : 0};
    request.ctrl = ctrl;
    if (state != 0 && state != 5 && state != 6 && !ctrl)
        return;
    execute(request);
}

void DeskCore::turntableClicked(int button, bool ctrl)
{
    if (button < diagram::FirstTurntableButton || button >= diagram::FirstTurntableButton + 5 * (diagram::TurntableEntries - 1))
        return;
    const int t = (button - diagram::FirstTurntableButton) / 5 + 1;
    if (size_t(t) >= m_layout->turntables.size())
        return;
    const diagram::Turntable &table = m_layout->turntables[size_t(t)];
    const int value = m_link.image().get(table.busLine, table.address);
    diagram::TurntablePress press = diagram::HandleTurntableInput(*m_layout, button, value, ctrl);
    if (press.refused)
        m_log.WriteOperationLog(common::fillPlaceholders(
            m_texts.uiText(kTurntableBusyText), {std::to_string(press.turntable), std::to_string(press.address)}));
    // The command is queued, put in the image and echo-locked; it is not evaluated, since
    // the turntable's byte read back is the controller's answer, not the desk's command.
    if (press.command >= 0)
        writeTurntableCommand(table.busLine, table.address, press.command);
    if (press.showValue >= 0)
        m_hosts->drawTurntable(t, press.showValue, press.showColour);
    if (press.pressedButton > 0)
        m_hosts->drawButton(press.pressedButton, 1);
}

void DeskCore::writeTurntableCommand(int line, int address, int command)
{
    const buslink::GateAnswer answer = m_outputs->writeTurntableByte(
        buslink::BusWrite{line, address, command, buslink::kOriginTurntable, 0, 0, buslink::KindTurntable});
    if (!answer.allowed() && answer.reason != buslink::GateReason::WriteRefused)
        m_log.WriteOperationLog(buslink::refusalText(answer, [this](int n) { return m_texts.uiText(n); }));
}

bool DeskCore::drawOneDeferred()
{
    if (!m_drawer)
        return false;
    bool drew = m_drawer->drawOneDeferred();
    if (drew && m_gui)
        m_gui->diagramChanged();
    return drew;
}

void DeskCore::stepFailed(std::exception_ptr error, const std::string &step)
{
    RuntimeError e = runtimeErrorOf(error, step);
    m_log.WriteOperationLog(common::fillPlaceholders(m_texts.uiText(kStepFailedText), {e.description}));
    if (m_gui)
        m_gui->runtimeError(e);
}

std::vector<int> DeskCore::waitDescriptors() const
{
    // Bytes arriving on a port or from a network client end the pause at once.
    std::vector<int> fds = m_link.portDescriptors();
    for (int fd : m_netServer->descriptors())
        fds.push_back(fd);
    return fds;
}

bool DeskCore::stepsPending() const
{
    // Steps that look at the layout in every cycle: the timetable, the automatic routes, the
    // network's output, automatic runs, the sequences' and throttles' slot stop times.
    if (m_timetable->runner().running() || m_routes->autoRouteSwitch() || m_netServer->busy())
        return true;
    if (!m_deskLocos->autoDrives().runs().empty())
        return true;
    for (const auto &seq : m_timetable->runner().model().sequences)
        if (seq.stopTime != 0)
            return true;
    if (m_deskLocos->throttles().slotStopsPending())
        return true;
    if (m_outputs->signals.batch().active || m_outputs->turnouts.batch().active)
        return true;
    // Drawings that found the surface busy are drawn one a cycle.
    if (m_drawer && m_drawer->deferredWaiting())
        return true;
    // A route being checked, set, taken back or released takes one step a cycle.
    for (size_t r = 1; r < m_layout->routes.size(); ++r) {
        const int state = m_layout->routes[r].state;
        if (state >= buslink::RouteRequestedManual && state <= buslink::RouteReleaseTimetable &&
            state != buslink::RouteSetManual && state != buslink::RouteSetTimetable)
            return true;
    }
    return false;
}

int64_t DeskCore::nextTimedStep() const
{
    // Each list's step acts on an entry once the clock has reached the tick computed here
    // (some compare with "<", some with "<="; the later of the two is taken).
    int64_t due = INT64_MAX;
    for (const auto &ramp : m_deskLocos->ramps().ramps())
        due = std::min(due, ramp.dueTick);   // 0: at once
    for (const auto &run : m_deskLocos->ramps().decouplingRuns())
        if (!(run.state >= automation::SpeedRamps::kFinalDecouplingState && run.byTimetable))   // those wait for the timetable
            due = std::min(due, run.dueTick);
    for (const auto &input : m_evaluator->delayedInputs())
        due = std::min(due, input.dueTick);
    for (const auto &release : m_routes->timedReleases())
        due = std::min(due, release.dueTick);
    for (const auto &reset : m_outputs->buttons.momentaryResets())
        if (reset.dueTick > 0)
            due = std::min(due, reset.dueTick + 1);
    if (!m_outputs->signals.delayedAspects().empty())
        due = std::min(due, m_outputs->signals.delayedAspects().front().dueTick);
    for (const auto &check : m_outputs->turnouts.checks())
        due = std::min(due, check.dueTick + 1);
    return due;
}

int DeskCore::pauseMs(int64_t now) const
{
    // The next status tick; the next look at the port icons only when a port's state differs
    // from the one shown (a look that finds none changed shows nothing).
    int64_t due = m_nextStatusTick;
    if (portStateUnshown())
        due = std::min(due, m_nextPortIconTick + 1);
    if (!m_worker.stopped()) {
        if (stepsPending())
            return Worker::kMaxPauseMs;
        due = std::min({due, nextTimedStep(), m_link.exchangeDueMs(now)});
    }
    return int(std::clamp<int64_t>(due - now, Worker::kMaxPauseMs, Worker::kMaxIdlePauseMs));
}

void DeskCore::postDeskMessage(int wParam, int lParam)
{
    // The station's power reports set toolbar button 5; the worker knows it at once.
    if (lParam == buslink::DeskMsgPowerOff || lParam == buslink::DeskMsgPowerOn)
        m_powerButton.store(lParam == buslink::DeskMsgPowerOn);
    if (m_gui)
        m_gui->postDeskMessage(wParam, lParam);
}

void DeskCore::switchStationPowerNow(buslink::BusLink::PowerRequest request)
{
    if (m_link.powerByteFor(request) != 0) {
        post(WorkerCommand{cmd::StationPower, 1});
        return;
    }
    post(WorkerCommand{cmd::StationPowerQueued, m_link.queueStationPower(buslink::BusLink::PowerRequest::Off)});
}

void DeskCore::setPowerButton(bool pressed)
{
    m_powerButton.store(pressed);
    if (m_gui)
        m_gui->setPowerButton(pressed);
}

TraceHeader DeskCore::traceHeader() const
{
    TraceHeader h;
    h.versionText = common::versionNumberText();
    h.diagramPath = diagramPath;
    h.timetablePath = timetablePath;
    auto &link = const_cast<buslink::BusLink &>(m_link);
    for (int line = 0; line <= 8; ++line) {
        const auto &entry = link.busLine(line);
        if (!entry.enabled)
            continue;
        TracePortSection sec;
        sec.busLine = line;
        sec.comPort = entry.comPort;
        const auto &state = m_link.portState(entry.comPort);
        sec.interfaceKind = int(state.kind);
        sec.setupText = link.comPortInfo(entry.comPort).portString;
        sec.portState = state.state;
        for (int a = 0; a < 112; ++a)
            sec.image[size_t(a)] = m_link.image().get(line, a);
        h.sections.push_back(std::move(sec));
    }
    return h;
}

} // namespace opsdesk
