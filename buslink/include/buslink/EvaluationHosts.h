#pragma once

#include "buslink/BusTables.h"
#include "buslink/ObjectWords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the evaluation of bus changes needs from its neighbours: the bus itself, the diagram
// surface, the desk shell, the loco control and the switching code. Every method has a
// harmless default so a program or a test implements only what it has.
namespace buslink {

class BusLink;
struct GateAnswer;
struct TimedBlockRelease;

// The bus image and the write queue as the evaluation sees them.
class BusAccess {
public:
    virtual ~BusAccess() = default;
    virtual int imageValue(int line, int address) const = 0;
    // What the bus will hold at the byte before a write queued now: the value of the write
    // waiting for it, else the image.
    virtual int valueToBe(int line, int address) const { return imageValue(line, address); }
    // Whether a write of the route's elements (origin route, with its number) still waits;
    // with bits, one of the byte (line, address) in which the route set those bits itself.
    virtual bool routeWriteWaiting(int route, int line = 0, int address = 0, int bits = 0) const { return false; }
    // Whether a write of the byte still waits: what the image holds is not at the station yet.
    virtual bool writeWaiting(int line, int address) const { return false; }
    virtual void setImageValue(int line, int address, int value) = 0;
    // Appends the write, stores its value in the image and locks the byte for 200 ms.
    // False when the write was refused (its line cannot be written): nothing changed.
    virtual bool queueWrite(const BusWrite &write) = 0;
    virtual void pushBusChange(int line, int address, int value) = 0;
    // A loco byte of line 0 (origin 11), with the throttle display and running time.
    virtual void writeLocoByte(int address, int value) = 0;
};

// The bus link's own tables.
class BusLinkAccess final : public BusAccess {
public:
    explicit BusLinkAccess(BusLink &link) : m_link(link) {}
    int imageValue(int line, int address) const override;
    int valueToBe(int line, int address) const override;
    bool routeWriteWaiting(int route, int line = 0, int address = 0, int bits = 0) const override;
    bool writeWaiting(int line, int address) const override;
    void setImageValue(int line, int address, int value) override;
    bool queueWrite(const BusWrite &write) override;
    void pushBusChange(int line, int address, int value) override;
    void writeLocoByte(int address, int value) override;

private:
    BusLink &m_link;
};

// Colour indexes of the block colours in the diagram colour table.
enum BlockColour : int { BlockFrei = 1, BlockAngef = 2, BlockBel = 3 };

// Single-object redraws. The desk implements them on its surface, deferring a drawing when
// the surface is busy.
class ObjectDrawer {
public:
    virtual ~ObjectDrawer() = default;
    virtual void drawBlock(int block, int colour, int flag) {}
    virtual void drawTurnout(int turnout) {}
    virtual void drawSignal(int signal, int flag) {}
    virtual void drawButton(int button, int flag) {}
    virtual void updateLedImage(int led) {}
    // The turntable's position box: a position 0..47 or one of the box's special values.
    virtual void drawTurntable(int turntable, int showValue, uint32_t colour) {}
    virtual void drawBlockLocoMarker(int block, int label, int locoByte) {}
    virtual void refreshDiagram() {}
};

// The shell's services: logs, the object log, the trace file, the network, the key state,
// the monitor windows.
class DeskServices {
public:
    virtual ~DeskServices() = default;
    virtual void writeOperationLog(const std::string &text) {}
    // Whether the object protocol is on (it follows some object). Asked once per evaluated byte:
    // while it is off, the evaluation neither asks objectLogFollows nor builds any line.
    virtual bool objectProtocolOn() const { return false; }
    // Whether the object log follows this object ("Block", "Weiche", "Signal", "Taster", "LED").
    virtual bool objectLogFollows(const std::string &kindWord, int number) const { return false; }
    virtual void logObjectEvent(const TraceText &text) {}
    virtual bool traceOn() const { return false; }
    virtual void appendTrace(const std::string &line) {}
    virtual std::string timeOfDay() const { return localTimeOfDay(); }
    virtual void sendNetStateMessage(int type, int byte1, int byte2, int value1, int value2) {}
    // A check box of the SX monitor window; ignored when the gadget does not exist.
    virtual void setMonitorCheckBox(int gadget, bool checked) {}
    virtual void updateBlockListRow(int block, const std::string &loco, int mode, int value) {}
    // The desk's text of that number in the current language (the log lines' pieces).
    virtual std::string uiText(int number) const { return {}; }
};

// One automatic run as the evaluation reads it.
struct AutoDriveView {
    int route = 0;
    int targetBlock = 0;
    std::string locoName;
};

// The fields of a loco of the loco list that the evaluation reads and writes.
struct LocoView {
    std::string name;
    int sxAddress = 0;
    int ownDelay = 0;
    std::array<double, 32> speedTable{};   // km/h per step 0..31
    int topSpeed = 0;                      // km/h, the loco database's top speed
    int targetStep = 0;
    bool hasHorn = false;                  // the loco's horn-sound flag
    std::string hornSound;                 // the horn's sound file; empty: none
    bool electricCoupling = false;
    int64_t runningSince = 0;              // 0 = not running
    int64_t runTime1 = 0;                  // seconds
    int64_t runTime2 = 0;
};

// Whether a row of km/h per step gives any step 1..31 a speed.
bool anySpeed(const std::array<double, 32> &speeds);
// The km/h per step by which an automatic run turns speeds into steps: the loco's speed
// table or, for a loco without one, a straight rise to its top speed at step 31; no speed
// at all (every step 0.0) when it has neither.
std::array<double, 32> drivingSpeeds(const LocoView &loco);
// The km/h a loco runs at on a step, by its driving speeds (rounded; 0 outside 1..31).
int speedOfStep(const std::array<double, 32> &speeds, int step);
// A speed as the logs write it: the number and the unit of the desk's language ("50 km/h").
inline constexpr int kSpeedUnitText = 1496;
std::string speedText(int kmh, const std::function<std::string(int)> &uiText);

// The loco control: loco list, throttles, automatic runs and sound.
class LocoControl {
public:
    virtual ~LocoControl() = default;
    virtual int locoCount() const { return 0; }
    // The loco at a list position from 0; null outside the list.
    virtual LocoView *loco(int position) { return nullptr; }
    // The name of the first loco with this SX1 address, else "Dec " and the address.
    virtual std::string LocoNameByAddress(int address) const { return "Dec " + std::to_string(address); }
    // The loco's ramp towards a step; the desk adds the slot and decoder format it keeps.
    virtual void SetLocoSpeedTarget(int position, int address, int step, int delay) {}
    // The address the loco at a list position is driven on (its decoder address when it is
    // not an SX1 loco); -1 outside the list.
    virtual int locoAddress(int position) const { return -1; }
    // The first step whose km/h in the table exceeds the speed, minus one, at least 1
    // (31 when no step exceeds it).
    virtual int SpeedToStep(double kmh, const std::array<double, 32> &table) const
    {
        for (int step = 0; step < 32; ++step)
            if (table[size_t(step)] > kmh)
                return step - 1 >= 1 ? step - 1 : 1;
        return 31;
    }
    virtual std::vector<AutoDriveView> autoDrives() const { return {}; }

    virtual bool throttleInUse(int throttle) const { return false; }
    virtual int throttleLoco(int throttle) const { return -1; }   // list position, -1 none
    virtual void setThrottleChangedByBus(int throttle) {}
    virtual void ShowThrottleSpeed(int throttle, int address, int value, int flag) {}
    virtual void ShowLocoFunctionIndicators(int throttle) {}

    virtual bool soundAvailable() const { return false; }
    virtual void playSound(const std::string &file) {}
};

// Who a coupled turnout's follow-up is asked as: the requester and route its write carries.
struct FollowAsker {
    std::string requester;
    int route = 0;
};

// The switching code of turnouts, signals, buttons and the route release.
class SwitchingServices {
public:
    virtual ~SwitchingServices() = default;
    virtual void SwitchTurnout(int turnout, int mode, int origin) {}
    // Whether the coupled turnout of leader may follow it now (pending: the follow-up its
    // feedback starts); a refusal is logged by the switching. asker: who it was allowed to.
    virtual bool coupledMayFollow(int leader, bool pending, FollowAsker *asker = nullptr) { return true; }
    // The coupled turnout follows its leader's feedback (over), its write asked as asker.
    virtual void followCoupled(int turnout, int origin, const FollowAsker &asker) { SwitchTurnout(turnout, 2, origin); }
    virtual void SetSignalAspect(int signal, int origin) {}
    // The holders loco has in the block, except those another route than releasingRoute still
    // holds (a route of the same loco naming them).
    virtual void ClearTurnoutHolders(int block, const std::string &loco, int releasingRoute = 0) {}
    virtual void ClearSignalHolder(int block, const std::string &loco, int releasingRoute = 0) {}
    // Deletes the pending switching-failure check with this reference.
    virtual void cancelTurnoutCheck(int check) {}
    // Schedules the reset of a momentary button; returns the reference kept in pendingReset.
    virtual int scheduleMomentaryReset(int button, int64_t dueTick) { return 0; }
    virtual void appendTimedBlockRelease(const TimedBlockRelease &release) {}
    // A block of route given back behind its train.
    virtual void blockLetGoBehindTrain(int block, int route) {}
    // A turnout a route's element asked for was not sent (a train entered its block while the
    // write waited): the route is taken back.
    virtual void routeWriteRefused(int route, const GateAnswer &answer) {}
};

} // namespace buslink
