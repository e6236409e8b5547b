#pragma once

#include "buslink/BusTables.h"

#include <string>
#include <vector>

// What the bus link calls in its neighbours. Each program implements the parts it has;
// the defaults do nothing, so a program or a test overrides only what it needs.
namespace buslink {

struct GateAnswer;

// The evaluation of a changed byte into object states. Called before the image takes the
// new value, so image.get(line, address) still holds oldValue.
class BusChangeEvaluator {
public:
    virtual ~BusChangeEvaluator() = default;
    virtual void evaluateBusChange(int line, int address, int oldValue, int newValue) = 0;
    // The same for a network client's own write at its sending: the objects follow, but the
    // change goes out to no network client.
    virtual void evaluateClientWrite(int line, int address, int oldValue, int newValue)
    {
        evaluateBusChange(line, address, oldValue, newValue);
    }
    // A byte the program itself queued for the bus, stored in the image at once: what keeps
    // time by a byte (a loco's run clock) sees it as it sees a byte read from the bus. The
    // editors keep no such time. The write as queued, with who asked for it.
    virtual void ownWriteQueued(const BusWrite &write) {}
    // A queued write about to go out: the value to send. A write decided earlier may have
    // become unsafe while it waited (a train entered a block a signal it clears guards); the
    // program puts such a signal's bits at stop and adds the reason to refused.
    virtual int valueToSend(const BusWrite &write, std::vector<GateAnswer> &refused) { return write.value; }
    // Of `bits`, those whose turnout the write could not throw now for whoever decided the bit,
    // as valueToSend judges them; nothing changes.
    virtual int refusedThrowBits(const BusWrite &write, int bits) const { return 0; }
    // Of `bits`, those of the byte's signals that `value` shows at proceed and that could not
    // leave stop now, as valueToSend judges them; nothing changes.
    virtual int refusedProceedBits(const BusWrite &write, int value, int bits) const { return 0; }
    // A write being queued: the bits of the byte whose turnout lies in an occupied block now.
    virtual int occupiedTurnoutBits(int line, int address) const { return 0; }
    // The bits of the byte's signals that use any of `bits` (a signal's aspect reads all of them).
    virtual int signalBitsSharing(int line, int address, int bits) const { return 0; }
    // The switching bits of the byte's turnouts.
    virtual int turnoutBits(int line, int address) const { return 0; }
    // The bits of the byte's signals that `value` shows at no proceed.
    virtual int signalBitsAtStop(int line, int address, int value) const { return 0; }
};

// The shell's side: window messages, the power button, logs, monitors, network, trace.
class BusLinkReporter {
public:
    virtual ~BusLinkReporter() = default;
    // Window message 1166 (wParam, lParam) to the main window. Codes 14 and 15 release and
    // press the power button: powerButtonPressed answers so from then on.
    virtual void postDeskMessage(int wParam, int lParam) {}
    // Toolbar button 5: pressed shows the power-on image, released the power-off image.
    virtual void setPowerButton(bool pressed) {}
    virtual bool powerButtonPressed() const { return false; }
    // A traffic line of the bus log window; direction 1 written, 0 read.
    virtual void appendBusLogLine(int port, int line, int address, int value, int direction) {}
    // The single-address monitor: whether it is open and watches this port and address,
    // and its update (mode 0 a value read, mode 1 the write being sent, which tells where
    // it came from; null for a value read).
    virtual bool addressMonitorWatches(int port, int address) const { return false; }
    virtual void updateAddressMonitor(int mode, int value, const BusWrite *write) {}
    virtual void writeOperationLog(const std::string &text) {}
    virtual void sendNetStateMessage(int type, int byte1, int byte2, int value1, int value2) {}
    // UI text by number from the program's language file.
    virtual std::string uiText(int number) const { return {}; }
    // The trace file: on flag and one line appended.
    virtual bool traceOn() const { return false; }
    virtual void appendTrace(const std::string &line) {}
};

// The throttles and timetable sequences as the command-station slots see them.
class LocoSlotHost {
public:
    virtual ~LocoSlotHost() = default;
    virtual bool throttleWindowExists(int throttle) const { return false; }
    virtual bool throttleActive(int throttle) const { return false; }
    virtual int throttleSlot(int throttle) const { return 255; }
    // A log-on answered with a slot: slot, active := 1, loco name.
    virtual void assignThrottleSlot(int throttle, int slot, const std::string &locoName) {}
    // Only the slot (the speed ramp of a sequence took over the throttle's slot).
    virtual void setThrottleSlot(int throttle, int slot) {}
    // A refused log-on: slot 255, not active, no loco name.
    virtual void clearThrottleSlot(int throttle) {}
    // A slot value for throttle t: code 1 speed (emergencyHalt for a halt report),
    // 2 flags, 3 direction, 4 and 5 function bytes, 6 slot number in the title.
    virtual void showSlotValue(int throttle, int slot, int code, int value, bool emergencyHalt) {}
    virtual void showLocoPicture(int throttle) {}
    virtual void refreshThrottles() {}
    // Running-time accounting of the loco current in the loco list after a speed change.
    virtual void accountRunningTime(int speed) {}
    // A loco byte written by the evaluation (throttle display and running time).
    virtual void locoByteWritten(int address, int value) {}
    virtual bool sequenceLogOnPending(int sequence) const { return false; }
    virtual void sequenceLoggedOn(int sequence, int slot) {}
    // The command station refused a sequence's log-on (format or a full slot table).
    virtual void sequenceLogOnRefused(int sequence) {}
    // The first throttle that is active while the speed-ramp list is not empty and whose slot
    // equals the slot of the ramp list's current element; 0 when none.
    virtual int throttleOfCurrentRamp() const { return 0; }
    // A frame changed the station's slot tables (currentSlotTable holds the new ones).
    virtual void slotTablesChanged() {}
    // The station answered a log-on queued with this owner: a slot 0..31, or 32 and up refused.
    virtual void logOnAnswered(int owner, int answer) {}
};

} // namespace buslink
