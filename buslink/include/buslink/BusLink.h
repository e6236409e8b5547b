#pragma once

#include "buslink/BusTables.h"
#include "buslink/LinkHosts.h"
#include "buslink/LinkTypes.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace locobase {
class LocoLink;
}

namespace buslink {

// The serial link of a program: the bus image and queues, the COM ports with their interface
// kinds, the protocols of the PC interfaces and of the command station, its loco slots and the
// station power. Worker thread, except where a method says otherwise.
// The name of a station system format 0..15 (low four bits of address 110 on line 0);
// empty for codes without a name.
std::string stationSystemFormatName(int code);

class BusLink {
public:
    using PortFactory = std::function<std::unique_ptr<platform::SerialPort>()>;
    using DeviceMap = std::function<std::string(int comPort)>;

    BusLink(platform::Clock &clock, PortFactory factory, DeviceMap deviceMap = platform::defaultComDevice);
    ~BusLink();
    BusLink(const BusLink &) = delete;
    BusLink &operator=(const BusLink &) = delete;

    void setEvaluator(BusChangeEvaluator *evaluator) { m_evaluator = evaluator; }
    void setReporter(BusLinkReporter *reporter);
    void setSlotHost(LocoSlotHost *host);
    void setTimeOfDay(std::function<std::string()> timeOfDay) { m_timeOfDay = std::move(timeOfDay); }
    // How the link waits while an interface starts up (the station's start, the resets of the
    // MC2004 and SLX852): by default a sleep; a program that has other urgent work (a network
    // client's stop) does it meanwhile. wait(ms) must return after ms.
    void setStartupWait(std::function<void(int ms)> wait) { m_startupWait = std::move(wait); }

    // ---- tables
    // The bus image: anyone reads it; the link, its evaluation and the sending write it.
    const BusImage &image() const { return m_image; }
    // With the station answering, its track power as the loco line's address 127 shows it (bit
    // 7), unless a power write of ours is on its way.
    void mirrorStationPower();
    // Locks set when a write is queued, keyed by bus line.
    EchoLockTable &lineLocks() { return m_lineLocks; }
    // Locks set when a write is sent to a PC interface, keyed by COM port (kept apart from the
    // line locks so a write on line n never holds back readings of COM port n).
    EchoLockTable &portLocks() { return m_portLocks; }
    // The write queue: anyone reads it; only the link changes it (queueWrite, the sending and
    // the drops below), so every write on the bus went through queueWrite's judgement.
    const BusWriteQueue &writeQueue() const { return m_writes; }
    // The timetable was switched off: its lane's waiting writes go, but for its stops. Returns
    // how many went.
    size_t dropTimetableWrites() { return m_writes.dropLane(BusWriteQueue::Lane::Timetable); }
    // A newer value of the byte replaces its waiting writes: all of them, or with originTag >= 0
    // those of that producer (no timetable line's).
    void dropWritesTo(int line, int address, int originTag = -1);
    // A layout replaced: what waits for the old one goes, never a stop the station is owed.
    void dropWritesButStops() { m_writes.clearAllButStops(); }
    // The byte as its objects show it: the image, but on the bits a waiting write left to its
    // sending has still to evaluate, the byte that write replaced.
    int objectsShown(int line, int address) const { return m_writes.objectsShown(line, address, m_image.get(line, address)); }
    // The bus configuration tool's module writes: raw bytes of a line with no layout on it,
    // queued as they are; and its drop of every waiting write.
    void queueConfigurationWrite(const BusWrite &w) { m_writes.append(w); }
    void dropAllWrites() { m_writes.clear(); }
    BusChangeQueue &changeQueue() { return m_changes; }

    BusLineEntry &busLine(int line);            // line 0..8 (others: a dummy entry)
    ComPortInfo &comPortInfo(int port);         // port 1..8 (others: a dummy entry)
    const SerialPortState &portState(int port) const;
    void setPortPreviousState(int port, int8_t state);
    int cachedCts(int port) const;

    // ---- ports
    void LoadInterfaceTypes();
    void ProbeComPorts();
    void OpenAllSerialPorts();
    void CloseSerialPorts(int port);   // 1..8 that port, 0 all
    // The baud rate a COM port opens with, from its interface row and baud choice; 0 when invalid.
    int baudFor(int port) const;

    // ---- the worker's steps
    void SendQueuedBusWrite();
    void PollSerialPorts();
    // Waits until a port has input or maxMs (at most 2) has passed.
    bool waitForPortInput(int maxMs = 2);
    // The pollable descriptors of the open ports, so a worker can wait for port input together
    // with its own wake-up events. Ports without a descriptor are left out.
    std::vector<int> portDescriptors() const;
    // The tick by which the worker must look at the ports again (INT64_MAX: never): now
    // while a write waits or a PC interface is polled; for the command station when the
    // rest of a partial answer can have arrived at the port's baud rate, or when its
    // time-out is due; when a vanished port is to be opened again. Port input that makes
    // an answer readable ends the worker's wait earlier (portDescriptors).
    int64_t exchangeDueMs(int64_t now) const;
    // Whether a write sent waits for the bus to show it (its loss not yet logged): until then
    // the bus may still show the byte from before it.
    bool writesUnshown() const;
    // The byte as the bus is to show it once the writes sent are shown, given what it shows:
    // the bits a write sent waits for as sent.
    int shownValue(int line, int address, int busValue) const;

    // ---- producers (any thread for SwitchStationPower)
    // Whether writes of a bus line can reach the bus: not when the line is mapped to the
    // command station's port and is not one of its two buses (lines 0 and 1).
    bool lineCarried(int line) const;
    void PushBusChange(int line, int address, int value);
    void WriteLocoByte(int address, int value);

    // ---- PC-interface messages
    void ResetMc2004Interface(int port);
    void StartMc2004Bus(int bus, int port);
    void ResetSlx852Interface(int port);
    void StartSlx852Bus(int bus, int port);
    void SwitchMc2004PowerAll(bool on);

    // ---- command station
    bool stationPresent() const { return m_stationPresent; }
    int stationPort() const { return m_stationPort; }
    int frameSize() const { return m_frameSize; }
    // The station's loco slots: 16 with the small frame, 32 with the large one, 0 unknown.
    int slotCount() const { return m_frameSize == kSmallFrame ? 16 : m_frameSize == kLargeFrame ? 32 : 0; }
    int expectedAnswerLength() const { return m_expectedLength; }
    bool stationPowerFlag() const { return m_stationPowerFlag; }
    void setStationPowerFlag(bool on) { m_stationPowerFlag = on; }
    const std::string &firmwareVersion() const { return m_firmwareVersion; }
    // The station's frames taken into the image so far. Frames come only on request, so the
    // second frame taken after a moment was asked for after it and shows the bus as it was then.
    uint64_t stationFramesTaken() const { return m_stationFramesTaken.load(); }
    // Answers to the poll of the first page (SX addresses 0..7) a page-polling interface on
    // this port gave so far. Each answers a request sent after the one before it, so the
    // second taken after a moment shows the bus as it was then.
    uint64_t firstPagesTaken(int port) const
    {
        return isValidComPort(port) ? m_firstPagesTaken[size_t(port)].load() : 0;
    }
    void setStationTimeout(int ms) { m_stationTimeoutMs = ms; }
    // Answers of the page-polling interfaces (kinds 1 and 4) update only this bus line of
    // their port (a program that works on one line at a time); -1, the default, every line.
    void setPolledLineFilter(int line) { m_polledLineFilter = line; }
    int systemFormat() const { return m_image.get(0, kSystemFormatAddress) & 0x0F; }
    // The station's identity was read when the ports were opened (it has a version text).
    bool stationIdentified() const { return !m_firmwareVersion.empty(); }

    // ---- loco slots
    int RegisterOrbaLoco(int address, int decoderFormat, int owner, const std::string &name, int sequence);
    // Appends a command for the station under the command-station write mutex (any thread).
    // A value command for a slot with one of its kind waiting replaces it; false, logged once
    // for each run of refusals, when kCommandCapacity commands wait.
    static constexpr size_t kCommandCapacity = 256;
    bool queueOrbaCommand(const OrbaCommandEntry &entry);
    std::vector<OrbaCommandEntry> orbaCommands() const;
    const std::deque<OrbaPendingAnswer> &pendingAnswers() const { return m_pending; }
    OrbaSlot &orbaSlot(int slot);             // 0..31 (others: a dummy entry)
    void setSlotHoldOff(int slot, int64_t tick);
    const SlotTable &currentSlotTable(int table) const { return m_slotCurrent[table & 1]; }
    // Takes the failures collected for the GUI (message 1166 code 3).
    std::vector<LogOnFailure> takeLogOnFailures();
    // Exit: 0x79 0x02 slot 0 0 for every slot ever logged on, each after the answer to what
    // was sent before (the answer awaited up to the station's time-out).
    void ReleaseOrbaSlots();
    // Changes the waiting station commands in place under the command-station write mutex
    // (a newer command replacing older ones of its kind; any thread).
    void editOrbaCommands(const std::function<void(std::deque<OrbaCommandEntry> &)> &edit);
    // A main-track write of a decoder's address: its six bytes leave after the next frame, on
    // their own. The slot the station answers with is released 500 ms later (any thread).
    using AddressChange = std::array<uint8_t, 6>;
    void queueAddressChange(const AddressChange &bytes);
    int stationTimeout() const { return m_stationTimeoutMs; }

    // ---- station power and registers
    // Toggle asks for the opposite of the power the station last reported (without a station:
    // the power button's state); On always writes power on.
    enum class PowerRequest { Toggle, On, Off };
    void SwitchStationPower(bool notify, PowerRequest request = PowerRequest::Toggle);
    // The power byte a request writes: 128 on, 0 off.
    int powerByteFor(PowerRequest request) const;
    // Queues the power byte at once, any thread: the stop goes into the queue's power lane
    // (sent after the station's next frame, before everything else waiting), whatever the
    // worker is doing; power on waits in the lane of the thread's source behind what that
    // source queued before. Returns the byte queued (128 on, 0 off); reportStationPower tells
    // the rest of the desk on the worker.
    int queueStationPower(PowerRequest request);
    // Worker: the power button, the log line, the trace and (notify) the clients' "Z" for a
    // power byte queued by queueStationPower.
    void reportStationPower(int value, bool notify);
    // The writes to the station's registers 104..106 with their waits, run only when bus line 0
    // is on the command station's port. A wait that runs out, or a stop request (tested at every
    // wait), queues 0 for all three registers and posts the system-format message.
    enum class HandshakeResult { NotOnStation, Done, GaveUp };
    HandshakeResult RunStationRegisterHandshake(const std::function<bool()> &stopRequested = {});

    // A byte read from the bus: the objects on it follow `value` from the image, and the image
    // takes the byte as the bus will hold it: the value, or the write the evaluation queued for
    // the byte (a partner's stop), which goes out after it.
    void evaluateAndStore(int line, int address, int value);
    // A reading of the bus (old: what the image held): evaluated, and stored over any write of
    // the byte still waiting.
    void evaluateReading(int line, int address, int old, int value);

private:
    // The tests put writes into the queue directly, past queueWrite.
    friend struct BusLinkTestAccess;
    // The evaluation takes what the bus reported into the image, and queues the writes the
    // switching and the gate decided (a desk's only way onto the bus).
    friend class BusLinkAccess;
    // The loco base's link has no layout: its loco bytes go out as they are.
    friend class ::locobase::LocoLink;

    // Appends a write (merged into a waiting write to the same byte), sets the image and the
    // line's echo lock. False, with nothing changed, for a bad line or address, for a line that
    // its port cannot carry (lines 2..8 on the command station's port; the first such write of
    // each line is logged) and when the write's lane of the queue is full (logged once for
    // each run of refusals). Any thread.
    bool queueWrite(const BusWrite &write);
    struct PortRuntime;

    void startupWait(int ms);
    void trace(const char *direction, int port, int line, int address, int value, const std::string &suffix = {});
    void traceText(const std::string &text);
    std::string traceStamp() const;
    void evaluate(int line, int address, int value);
    // Stores an evaluated byte; `waited`: a write of it waited before the evaluation.
    void storeEvaluated(int line, int address, int value, bool waited);
    // A write sent whose producer asked for its evaluation: the byte it replaced to its value
    // (on the bits `held`, to the stop it sent).
    void evaluateSentWrite(const BusWrite &write, bool newerWaits, int held);
    // A stop sent again in place of a proceed of the write's own (stopsNotYetShown): the own
    // value is the newer waiting write's, judged at its own sending. The bits of the signals the
    // gate would not let leave stop now keep the stop in their records, and the newer writes
    // evaluate those bits from it at their sending, as after a reading; returns those bits.
    // Otherwise the records would show a proceed the station is never sent.
    int keepSentStops(const BusWrite &write);
    // The objects on a byte and its image follow a write the station or an interface took.
    void followSentWrite(const BusWrite &write);
    InterfaceKind configuredKind(int port) const;
    // A write taken from the queue for sending: its echo lock starts now, a stop of the byte's
    // last write that the bus did not show and that it takes back goes out again in it (its own
    // value for those bits follows), a signal it clears that the interlocking now refuses is set
    // to stop in it, and its byte's readings are held against it until the bus shows it
    // (awaitShown).
    void writeSent(BusWrite &write);
    void judgeAtSending(BusWrite &write);

    // A write is done when the bus shows it. The bits of a write sent that the readings of its
    // byte must show: its signals' stops (with those the sending put to stop), the aspects it
    // takes its other signals to, and its turnouts' throws. A reading that shows them otherwise
    // once the echo lock is over finds the write lost (or still held by the far side): it is
    // sent again, up to kResendTries times, and meanwhile the reading is taken with those bits
    // as sent, so no signal the desk put to stop takes the bus's proceed, and no signal the desk
    // cleared takes the old stop while the far side may still put the proceed on the bus (the
    // record would show stop over a proceed that comes unseen, which nothing stops when a train
    // passes it). After the last try the loss is logged; a turnout and a cleared signal then
    // take the bus's byte, a signal stays at stop until the bus shows its stop or the desk
    // writes its bits again. A later write of the desk decides the bits it sends for itself;
    // the bits an earlier one is still to show that it sends alike stay to be shown. A stop it
    // takes back is done only once the bus shows it: the later write waits for a reading that
    // shows the stop, or the first after the stop's echo lock (waitsForShown); where that one
    // does not show it, the stop goes out again in the later write's place and the later
    // write's own value follows in a write of its own, which waits in turn (stopsShownLost).
    struct ShownCheck {
        int expected = 0;      // the byte as sent
        int stopBits = 0;
        int aspectBits = 0;    // the signals it takes to an aspect other than stop
        int turnoutBits = 0;
        int read = 0;          // the last reading that did not show it
        int tries = 0;         // times sent again
        bool lossLogged = false;
        bool reported = false; // its port reports changes only: no reading confirms it
        int64_t sentMs = 0;    // when the latest write of the byte was sent
        int lastRead = -1;     // the latest reading of the byte (-1: none since that write)
        int64_t lastReadMs = 0;
        BusWrite asked;        // whom a write sent again is for: the latest write's asker
        // Who decided which of the bits, with the turnouts occupied at their queueing.
        std::vector<BusWrite::EarlierDecision> deciders;
    };
    // How a reading meets its byte's check: the bus as the station's frame or a polled page
    // shows it (Read: within the echo lock it is the old byte, after it the write was lost),
    // or a pushing interface's report of a change, which comes only when the bus changed and
    // never echoes the desk's own write (Report: one against the write within its lock
    // crossed it or undid it, so the write goes again; one after the lock is another
    // controller's change).
    enum class Reading { Read, Report };
    void awaitShown(const BusWrite &write, int decided);
    // A write goes out over the throws of an earlier write of its byte that the bus, read
    // after their echo lock, does not show (lost, or not yet noticed as lost while this write
    // waited): those bits are judged at its sending for whoever decided them, from the byte
    // the bus shows.
    void judgeCarriedThrows(BusWrite &write) const;
    // Whether the write waits for the reading that tells whether the station took the byte's
    // last write: its throws, where until then either value of such a bit could move its
    // turnout under a train that entered since and the gate would refuse that throw now; its
    // stops, where this write takes a signal back from the stop (from proceed, the station
    // would never show the stop), until a reading asked for since that write shows them. A
    // write that stops a signal or a loco never waits. The wait ends with the first reading
    // after that write's echo lock, at most kThrowShownWaitMs after the lock; a line nobody
    // reads since that write was sent has nothing to wait for.
    bool waitsForShown(const BusWrite &write) const;
    // Whether a reading may still tell whether the station took the byte's last write: its
    // port answers readings, the loss is not logged, and neither a reading after its echo lock
    // came nor kThrowShownWaitMs passed since the lock (on a line read since the sending).
    bool shownStillOpen(const ShownCheck &check, int line) const;
    // The stops of the byte's last write that the write takes back and no reading since the
    // sending showed.
    static int unshownStopsTakenBack(const ShownCheck &check, const BusWrite &write);
    // For a write that stops a signal or a loco, which never waits: the stops of the byte's
    // last write it takes back that no reading showed yet.
    int stopsNotYetShown(const BusWrite &write) const;
    // The stops of the byte's last write that the bus, read after its echo lock, does not show
    // (lost, or still held by the far side) and that the write going out takes back: they go
    // out again in its place, up to kResendTries times.
    int stopsShownLost(const BusWrite &write) const;
    // Whether a reading of the byte asked for at askedMs shows the bus from before a write of
    // it could show there: one waits, or the last was sent less than the echo lock before. The
    // reading is then the old byte, to be neither evaluated nor taken as the write lost,
    // however late the worker takes it.
    bool readingBeforeWriteShows(int line, int address, int64_t askedMs) const;
    // The reading as it is taken: the bits its byte's check still waits for as sent. askedMs:
    // when the frame or page read was asked for (the bus as it was then; -1: now). An answer
    // taken late (a worker held up) shows the bus from before the echo lock's end, not after.
    int takeShown(int line, int address, int value, Reading reading, int64_t askedMs = -1);
    // Queues the writes the readings found lost; forgets the checks of a pushing interface's
    // writes whose lock is over without a report against them.
    void queueResends();

    // Byte I/O with failure detection; a failing port is closed and marked failed.
    bool send(int port, const std::vector<uint8_t> &bytes);
    int waiting(int port);
    int readInto(int port, uint8_t *buffer, int count);
    void dropInput(int port);
    bool ctsOf(int port);
    void portVanished(int port);
    // Whether the worker's pause may wait on a port's descriptor.
    enum class PortWait { Ready, Poll, Skip };
    PortWait portWait(int port) const;
    void retryVanishedPorts();
    void dropHungUpPorts();
    void noteStationPort();

    bool openPortForLine(int line, bool *newlyOpened);
    void startPortKind(int port, int line);
    void startSecondLine(int port, int line);
    // Whether two lines on one port are the same bus (their images may be copied).
    bool linesShareOneBus(int port, int firstLine, int line) const;
    void noteLineOpened(int port, int line);
    void closeOne(int port);
    bool lineUsesPort(int line, int port) const;
    int firstLineOfPort(int port) const;

    bool pollPcPort(int port);        // false: end the pass
    bool pollSxTwoByte(int port);
    void pollMc2004(int port);
    void pollSlx852(int port);
    bool framedMessageReady(int port, int length);
    void takeInterfaceByte(int port, int line, int address, int value);
    void showInterfacePower(int port, int address, int value, bool setImage);

    void stationStart(int port);
    bool pollStation(int port);
    void sendAfterFrame(int port);
    // Sends the next queued write if it is for the station (only a stop when stopOnly).
    bool sendStationWrite(int port, bool stopOnly);
    // Whether the next write is a power on with a loco command queued before it still waiting.
    bool powerOnWaitsForCommand() const;
    bool compareFrameBus(int port, int bus, int address, const uint8_t *sx, int64_t askedMs);
    void reportFramePower(bool on);
    void handleAnswer(uint8_t answer);
    void reportSlotTables(const SlotTable &t1, const SlotTable *t2);
    void reportSlotChanges(int table);
    void ShowSlotInThrottle(int slot, int code, int value);
    void requestFrame(int port);
    void releaseAddressChangeSlot(int port, uint8_t slot);

    platform::Clock &m_clock;
    PortFactory m_factory;
    DeviceMap m_deviceMap;
    BusChangeEvaluator *m_evaluator = nullptr;
    BusLinkReporter *m_reporter;
    LocoSlotHost *m_slotHost;
    std::function<std::string()> m_timeOfDay;
    std::function<void(int)> m_startupWait;

    BusImage m_image;
    EchoLockTable m_lineLocks;
    std::map<int, ShownCheck> m_shownChecks;   // by line * kAddressSlots + address
    std::vector<int> m_resendsDue;
    // When each bus line's bytes were last read: a write waits for a reading only on a line
    // that is being read.
    std::array<int64_t, kBusLines> m_lineReadMs {};
    EchoLockTable m_portLocks;
    BusWriteQueue m_writes;
    std::atomic<uint64_t> m_refusedWrites{0};
    BusChangeQueue m_changes;
    // Lines whose refused write was logged (once per line until the ports are opened again).
    std::array<std::atomic<bool>, kBusLines> m_uncarriedLogged{};

    std::array<BusLineEntry, kBusLines> m_lines{};
    // The port, interface kind and SX bus each line was last opened through.
    struct LineBinding {
        int port = 0;
        InterfaceKind kind = InterfaceKind::None;
        bool sxBus1 = false;
        bool operator==(const LineBinding &) const = default;
    };
    std::array<LineBinding, kBusLines> m_lineOpenedOn{};
    std::array<ComPortInfo, kComPorts + 1> m_comInfo{};
    std::array<SerialPortState, kComPorts + 1> m_portState{};
    std::vector<std::unique_ptr<PortRuntime>> m_runtime;   // index 1..8
    std::array<int8_t, kComPorts + 1> m_ctsMemory{};
    int64_t m_slx852StartDue = 0;
    BusLineEntry m_dummyLine;
    ComPortInfo m_dummyInfo;
    SerialPortState m_dummyState;

    std::atomic<bool> m_stationPresent{false};
    std::atomic<uint64_t> m_stationFramesTaken{0};
    std::array<std::atomic<uint64_t>, kComPorts + 1> m_firstPagesTaken{};
    int m_stationPort = 0;
    int m_frameSize = 0;
    int m_expectedLength = 0;
    std::atomic<int> m_stationTimeoutMs{350};
    std::atomic<int> m_polledLineFilter{-1};
    std::atomic<bool> m_stationPowerFlag{false};
    std::string m_firmwareVersion;

    mutable std::mutex m_commandMutex;   // the command-station write mutex
    std::deque<OrbaCommandEntry> m_commands;
    uint64_t m_refusedCommands = 0;   // under the command-station write mutex
    bool m_commandSentLast = false;   // the last thing sent after a frame was a loco command
    std::deque<OrbaPendingAnswer> m_pending;
    std::deque<AddressChange> m_addressChanges;
    bool m_addressChangePending = false;
    std::array<OrbaSlot, 32> m_slots{};
    OrbaSlot m_dummySlot;
    std::array<int64_t, 32> m_slotHoldOff{};
    std::array<SlotTable, 2> m_slotCurrent{};
    std::array<SlotTable, 2> m_slotPrevious{};
    std::mutex m_failureMutex;
    std::vector<LogOnFailure> m_logOnFailures;
};

} // namespace buslink
