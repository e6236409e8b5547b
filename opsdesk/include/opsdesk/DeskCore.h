#pragma once

#include "automation/LocoList.h"
#include "automation/LocoListServices.h"
#include "buslink/AddressIndex.h"
#include "buslink/BusEvaluator.h"
#include "buslink/BusLink.h"
#include "buslink/Interlocking.h"
#include "buslink/LayoutOutputs.h"
#include "buslink/OperatingState.h"
#include "buslink/RouteRunner.h"
#include "buslink/RouteTrace.h"
#include "common/GeneralPreferences.h"
#include "common/LanguageTexts.h"
#include "diagram/Layout.h"
#include "opsdesk/CommandQueue.h"
#include "opsdesk/BlockInfo.h"
#include "opsdesk/DeskPreferences.h"
#include "opsdesk/DeskNetwork.h"
#include "opsdesk/NetServer.h"
#include "opsdesk/NetworkServerHook.h"
#include "opsdesk/DeskLocos.h"
#include "opsdesk/DeskMonitors.h"
#include "opsdesk/DeskObjects.h"
#include "opsdesk/DeskTimetable.h"
#include "opsdesk/DeskTraction.h"
#include "opsdesk/OperationLog.h"
#include "opsdesk/RouteByMouse.h"
#include "opsdesk/RuntimeError.h"
#include "opsdesk/SoundOutput.h"
#include "opsdesk/Worker.h"

#include <atomic>
#include <utility>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace opsdesk {

// What the worker reports to the GUI. The desk's window implements it with queued
// signals, so nothing here ever touches a widget.
class DeskGui : public LogDisplay {
public:
    // Window message 1166: value and code (the codes of the status tick, the station link).
    virtual void postDeskMessage(int value, int code) = 0;
    // Status field 3: the port state of one COM port (image number and text).
    virtual void showPortStatus(int image, const std::string &text) = 0;
    // Toolbar button 5 shows the station power.
    virtual void setPowerButton(bool pressed) = 0;
    // The diagram surface changed and should be repainted.
    virtual void diagramChanged() = 0;
    // The block request window's view of a block (state -1: nothing to show).
    virtual void showBlockState(int block, int state, const std::string &requestLoco, int route) = 0;
    // A request or release the window asked for was refused.
    virtual void blockRequestRefused(const std::string &title, const std::string &text, int gadget) = 0;
    // A row of the block list window: add (1) or remove (2).
    virtual void blockListRow(int block, const BlockListColumns &columns, int mode) = 0;
    // A worker step failed; the GUI shows the runtime-error message.
    virtual void runtimeError(const RuntimeError &error) = 0;
    // The rows of the loco list window.
    virtual void locoListRows(const std::vector<automation::LocoListRow> &rows) = 0;
    // The rows of the address-usage list window.
    virtual void addressUsageRows(const std::vector<buslink::AddressUsageRow> &rows) = 0;
    // Changed bus bytes wait in the link's change queue for the event loop to take them
    // (said once until busChangesTaken).
    virtual void busChangesWaiting() = 0;
    // The diagram scrolls to page n when the current zoom level has it.
    virtual void showDiagramPage(int page) = 0;
    // Whether the trace file is open, after each try to open or close it.
    virtual void traceStateChanged(bool open) = 0;
    // Whether a loco of the loco list moves (while WatchLocosMoving asks for it).
    virtual void locosMovingChanged(bool moving) = 0;
};

// Draws on the diagram surface for the worker: single objects (deferred when the surface
// is busy) and the deferred drawings. The desk's UI implements it.
class DeferredDrawer : public buslink::ObjectDrawer {
public:
    // Draws one waiting drawing; false when none was waiting.
    virtual bool drawOneDeferred() = 0;
    // Whether drawings wait (any thread).
    virtual bool deferredWaiting() = 0;
    // A turnout in the switching colour at its old position.
    virtual void drawTurnoutSwitching(int turnout) = 0;
    // A text fitted into one box of a text display (a route's text-display element).
    virtual void drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour) = 0;
};

class LayoutHosts;

// The operating desk's layout state and its worker cycle: the layout, the bus link, the
// operation log and the command execution. The worker thread owns all of it while it
// runs; the GUI hands in WorkerCommands and reads only what is published for it.
class DeskCore : public WorkerSteps, public buslink::BusLinkReporter {
public:
    DeskCore(platform::Clock &clock, std::string dataFolder,
             buslink::BusLink::PortFactory portFactory = defaultPortFactory());
    ~DeskCore() override;

    static buslink::BusLink::PortFactory defaultPortFactory();

    // ---- owned parts
    platform::Clock &clock() { return m_clock; }
    const std::string &dataFolder() const { return m_dataFolder; }
    common::GeneralPreferences &generalPrefs() { return m_general; }
    DeskPreferences &deskPrefs() { return m_desk; }
    common::LanguageTexts &texts() { return m_texts; }
    // After a language switch: the port state's text is shown again in the new language at
    // the next port-icon tick (any thread).
    void showPortStateAgain() { m_portStateAgain.store(true); }
    diagram::Layout &layout() { return *m_layout; }
    // The one interlocking of the layout: every change of a route, block, hold or signal asks it.
    buslink::Interlocking &interlocking() { return m_interlocking; }
    buslink::BusLink &link() { return m_link; }
    OperationLog &log() { return m_log; }
    CommandQueue &queue() { return m_queue; }
    Worker &worker() { return m_worker; }
    buslink::AddressIndex &addressIndex() { return m_index; }
    buslink::BusEvaluator &evaluator() { return *m_evaluator; }
    buslink::LayoutOutputs &outputs() { return *m_outputs; }
    buslink::EvaluationSettings &evaluationSettings() { return m_evalSettings; }
    buslink::SwitchingSettings &switchingSettings() { return m_switchSettings; }
    buslink::RouteRunner &routes() { return *m_routes; }
    buslink::RouteTrace &routeTrace() { return m_routeTrace; }

    // After a layout was read (GUI thread, worker stopped): the run-time lists of the old
    // layout emptied, the address index anew with
    // the locos' bytes, the settings of the general preferences taken over, and the
    // decouplers of the locos bound. Returns the messages of couplings whose bit the
    // layout already uses.
    std::vector<std::string> layoutLoaded();
    // The desk's File > Open (GUI thread, worker stopped): the layout read from path replaces
    // the loaded one. What the routes of the replaced layout cleared goes to stop first (they
    // end with it), then the loco database is read anew and the new layout set up
    // (layoutLoaded); its turnouts take their commanded positions from the bus, and with the
    // automatic signals on its signals follow their blocks once the worker runs again. Returns
    // the coupling messages.
    std::vector<std::string> takeLayout(const std::string &path, diagram::Layout &&layout,
                                        automation::LocoDatabasePrompts &prompts);

    // ---- The loco list (read by the worker; loaded while the worker is stopped)
    automation::LocoList &locos() { return m_locos; }
    // The timetable (the worker runs it; loaded at start before the worker runs).
    DeskTimetable &timetable() { return *m_timetable; }
    // The loco control: ramps, automatic runs, the timetable's loco commands (worker-owned).
    DeskLocos &deskLocos() { return *m_deskLocos; }
    // The timetable's object commands (worker-owned).
    DeskObjects &deskObjects() { return *m_deskObjects; }
    // The monitor windows' worker side and the object protocol.
    DeskMonitors &monitors() { return *m_monitors; }
    std::string locoDatabasePath() const;
    // Reads the loco database anew; message is shown when there is none. Run times counted
    // so far are written back first, and the locos that were running go on counting.
    void loadLocoDatabase(const std::string &message, automation::LocoDatabasePrompts &prompts);
    // At exit, with the worker stopped: the run times into the database; the locos whose
    // maintenance is due.
    automation::RunTimeUpdate UpdateLocoRunTimes();
    // Takes the switching and evaluation settings of the general preferences.
    void applyLayoutSettings();
    // The multiple-traction window's records: kept for the preferences and handed to the bus
    // evaluation, which applies them from the next loco change (GUI thread, worker running).
    void setTractionSets(const TractionRecords &records);
    // Hands the records to the bus evaluation without the locos the sets cannot drive (no
    // SX1 address); returns those.
    std::vector<TractionLeftOut> applyTractionSets();
    // The operating-state switches of the desk preferences: written at the end, read at start.
    buslink::StateSwitches endStateSwitches() const;
    buslink::StateSwitches autoloadStateSwitches() const;
    // Writes the operating state of the layout (worker stopped); the failed files' messages.
    std::vector<std::string> writeOperatingState();
    // Reads the operating state and applies it (worker stopped); the messages to show.
    std::vector<std::string> readOperatingState();
    // The log lines of the routes the last reading of the operating state gave back to their
    // locos' runs, taken once (the caller writes them when the log window is back).
    std::vector<std::string> takeResumedRunLines() { return std::exchange(m_resumedRunLines, {}); }

    void setGui(DeskGui *gui);
    // The network server the worker tells the clients' activity (GUI thread, worker
    // stopped); nullptr sets the desk's own server.
    void setNetworkServer(NetworkServerHook *server);
    // The desk's network server and its side of the layout (served by the worker).
    NetServer &netServer() { return *m_netServer; }
    DeskNetwork &network() { return *m_netHost; }
    // Manual block requests and releases report through it (worker thread).
    BlockRequestHost &blockRequestHost();
    void setDeferredDrawer(DeferredDrawer *drawer) { m_drawer = drawer; }
    // The sound output the timetable and the routes play through (GUI thread, worker
    // stopped); nullptr sets the stand-in without a device.
    void setSoundOutput(SoundOutput *sound) { m_sound = sound ? sound : &m_noSound; }
    SoundOutput &sound() const { return *m_sound; }
    DeferredDrawer *drawer() const { return m_drawer; }
    DeskGui *gui() const { return m_gui; }

    // Whether the block request window lets an occupied block be requested (its box).
    std::atomic<bool> occupiedRequestAllowed{false};

    // The current diagram and timetable paths (GUI thread while the worker is stopped).
    std::string diagramPath;
    std::string timetablePath;

    // The station's image taken up by the interlocking's owner when a layout is taken or its
    // operating state read: turnout positions, aspects, button states and occupied blocks from
    // the bus, every turntable not asked yet asked for its position, and every proceed nothing
    // explains (over an occupied block, no holder) put to stop on the bus at once. The redraw
    // only reads. Worker thread, or the GUI thread while the worker is paused or not running.
    void takeStationImage();

    // Takes the bus-line and COM-port set-up of the general preferences into the link.
    void applyLinkSettings();
    // The device path of COM n: the preferences' key, relative paths taken in the data folder.
    std::string comDevice(int comPort) const;

    // Posts a command by the posting rule (any thread but the worker's own steps).
    void post(const WorkerCommand &command) { m_queue.post(command); }
    // The station power from the GUI (the stop, the power button, the exit), any thread: a
    // stop is in the write queue's power lane when this returns, whether the worker runs, is
    // paused or is busy; the worker then logs it and tells the clients. Power on goes to the
    // worker as a command, behind the desk's commands posted before it (a throttle's stop), and
    // waits in the desk's lane behind their writes.
    void switchStationPowerNow(buslink::BusLink::PowerRequest request);
    // The operation log's line for the GUI thread's own operations goes through the worker.
    void PostLogText(const std::string &text);

    // The event loop took the changed bus bytes: the next ones are announced again.
    void busChangesTaken() { m_changesAnnounced.store(false); }

    // The stored status text of the last status tick (GUI thread after message 11).
    std::string statusText() const;

    // ---- WorkerSteps
    void housekeeping(int64_t nowMs) override;
    void layoutSteps(int64_t nowMs, const std::atomic<bool> &stopped) override;
    void execute(const WorkerCommand &command) override;
    void batchSteps(int64_t nowMs) override;
    bool drawOneDeferred() override;
    std::vector<int> waitDescriptors() const override;
    int pauseMs(int64_t nowMs) const override;
    void stepFailed(std::exception_ptr error, const std::string &step) override;

    // ---- BusLinkReporter
    void postDeskMessage(int wParam, int lParam) override;
    void setPowerButton(bool pressed) override;
    bool powerButtonPressed() const override { return m_powerButton.load(); }
    void writeOperationLog(const std::string &text) override { m_log.WriteOperationLog(text); }
    std::string uiText(int number) const override { return m_texts.uiText(number); }
    bool traceOn() const override { return m_log.traceOpen(); }
    void appendTrace(const std::string &line) override { m_log.writeTraceRaw(line); }
    void sendNetStateMessage(int type, int byte1, int byte2, int value1, int value2) override
    {
        m_netServer->SendNetStateMessage(type, byte1, byte2, value1, value2);
    }
    void appendBusLogLine(int port, int line, int address, int value, int direction) override
    {
        m_monitors->appendBusLogLine(port, line, address, value, direction != 0);
    }
    bool addressMonitorWatches(int port, int address) const override
    {
        return m_monitors->addressMonitor().watches(port, address);
    }
    void updateAddressMonitor(int mode, int value, const buslink::BusWrite *write) override
    {
        m_monitors->updateAddressMonitor(mode, value, write);
    }

    // The trace header of the current set-up.
    TraceHeader traceHeader() const;
    // Station power as toolbar button 5 now shows (the GUI presses or releases it first).
    void setPowerButtonState(bool pressed) { m_powerButton.store(pressed); }

    // Status tick: the text "  dd.mm.yy  hh:ii:ss" for the given local time.
    static std::string statusTextFor(const std::tm &tm);
    // Whether a route start chosen with the mouse is pending (the status icons blink).
    std::atomic<bool> routeStartPending{false};
    const RouteByMouse &routeByMouse() const { return m_mouse; }

private:
    // The loco address of every loco condition of the routes, looked up by name.
    void bindRouteTriggerLocos();
    friend class LayoutHosts;
    void statusTick(int64_t now);
    void reportBlockState(int block);
    void turntableClicked(int button, bool ctrl);
    // A turntable's command goes out; on a byte that also holds a turnout or signal the gate
    // judges it, and its refusal is logged.
    void writeTurntableCommand(int line, int address, int command);
    void routeFieldEntered(int route, bool ctrl);
    void logManualSwitch(const char *kindWord, int number, const buslink::TraceText &rest);
    // A fixed word of an object protocol line: the desk's language shown, German filed.
    buslink::TraceText word(const buslink::TraceWord &fixed) const;
    void portIcons(int64_t now);
    // While the quit box watches: a loco started or the last one stopped is reported.
    void reportLocosMoving();
    // Whether a port's state differs from the one its icon shows.
    bool portStateUnshown() const;
    // Whether a layout step waits for the next cycle.
    bool stepsPending() const;
    // The tick at which the next timed step has work: a ramp or decoupling step, a delayed
    // input, a timed block release, a momentary button's reset, a delayed signal aspect or
    // a turnout's feedback check (INT64_MAX: none).
    int64_t nextTimedStep() const;

    platform::Clock &m_clock;
    std::string m_dataFolder;
    common::GeneralPreferences m_general;
    DeskPreferences m_desk;
    common::LanguageTexts m_texts;
    std::unique_ptr<diagram::Layout> m_layout;
    // A reopen reads into the same layout object, so its interlocking stays the one.
    buslink::Interlocking m_interlocking;
    buslink::BusLink m_link;
    OperationLog m_log;
    // The operation log for the code that reports to a log sink.
    class LogToOperationLog final : public common::LogSink {
    public:
        explicit LogToOperationLog(OperationLog &log) : m_log(log) {}
        void log(const std::string &line) override { m_log.WriteOperationLog(line); }

    private:
        OperationLog &m_log;
    } m_logSink{m_log};
    automation::LocoList m_locos;
    std::unique_ptr<DeskTimetable> m_timetable;
    std::unique_ptr<DeskLocos> m_deskLocos;
    std::unique_ptr<DeskObjects> m_deskObjects;
    std::unique_ptr<DeskMonitors> m_monitors;
    CommandQueue m_queue;
    Worker m_worker;
    DeskGui *m_gui = nullptr;
    DeferredDrawer *m_drawer = nullptr;
    std::unique_ptr<DeskNetwork> m_netHost;
    std::unique_ptr<NetServer> m_netServer;
    NoSoundOutput m_noSound;
    SoundOutput *m_sound = &m_noSound;
    NetworkServerHook *m_network = nullptr;

    // The layout's bus side: address index, evaluation and switching (worker-owned).
    buslink::AddressIndex m_index;
    buslink::EvaluationSettings m_evalSettings;
    buslink::SwitchingSettings m_switchSettings;
    std::unique_ptr<buslink::BusLinkAccess> m_access;
    std::unique_ptr<LayoutHosts> m_hosts;
    std::unique_ptr<buslink::BusEvaluator> m_evaluator;
    std::unique_ptr<buslink::EvaluatedSwitchBus> m_switchBus;
    std::unique_ptr<buslink::LayoutOutputs> m_outputs;
    buslink::RouteTrace m_routeTrace;
    std::unique_ptr<buslink::RouteRunner> m_routes;
    RouteByMouse m_mouse;

    std::atomic<bool> m_powerButton{false};
    std::vector<std::string> m_resumedRunLines;
    std::atomic<bool> m_changesAnnounced{false};
    mutable std::mutex m_statusMutex;
    std::string m_statusText;
    int64_t m_nextStatusTick = 0;
    int m_blinkPhase = 0;
    int64_t m_nextPortIconTick = 0;
    std::array<int8_t, 9> m_shownPortState{};
    int m_lastShownPort = 0;
    std::atomic<bool> m_portStateAgain{false};
    // WatchLocosMoving: whether the GUI wants to know when a loco starts or stops, and what
    // it was told last (-1 nothing yet). Worker only.
    bool m_watchLocosMoving = false;
    int m_reportedLocosMoving = -1;
};

} // namespace opsdesk
