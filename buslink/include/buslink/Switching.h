#pragma once

#include "buslink/AddressIndex.h"
#include "buslink/BusTables.h"
#include "buslink/EvaluationHosts.h"
#include "buslink/Interlocking.h"
#include "buslink/InterlockingGate.h"

#include "common/Val.h"
#include "diagram/Layout.h"
#include "platform/Clock.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Switching of the layout's outputs: turnouts, signals, push buttons, LEDs and level
// crossings. Everything here runs in the worker thread; the switching code writes the
// object's bits into the bus image, queues the write and evaluates the new byte at once,
// so the objects on that byte follow the desk's own write exactly as they follow the bus.
namespace buslink
{

// The bus as the switching code sees it.
class SwitchBus
{
public:
    virtual ~SwitchBus() = default;
    virtual int imageValue(int line, int address) const = 0;
    // A producer's own write: appended to the write queue, announced to the SX monitor,
    // evaluated against the image as it is now, then stored in the image and echo-locked
    // for 200 ms. Writes the evaluation queues in turn come after this one. False when the
    // bus refused the write: nothing changed.
    virtual bool writeAndEvaluate(const BusWrite &write) = 0;
    // What the bus will hold at the byte before a write queued now: the value of the write
    // waiting for it, else the image.
    virtual int valueToBe(int line, int address) const { return imageValue(line, address); }
    // A write that is evaluated when it is sent (write.evaluateWhenSent): appended to the
    // write queue, stored in the image and echo-locked. False when the bus refused it.
    virtual bool queueWrite(const BusWrite &write) = 0;
    // The SX monitor is told of a byte queued without evaluation.
    virtual void announce(int line, int address, int value) = 0;
    // A loco byte of line 0 (origin 11), with the throttle display and running time.
    virtual void writeLocoByte(int address, int value) = 0;
};

// What the switching code needs of the desk besides the drawer and the desk services.
class SwitchingHost
{
public:
    virtual ~SwitchingHost() = default;
    // The timetable sequence and line being executed at this moment (0 when none); copied
    // into the writes of turnouts, signals and LEDs.
    virtual int timetableSequence() const { return 0; }
    virtual int timetableLine() const { return 0; }
    // Who the sequence being executed asks the interlocking as (its loco and its marks).
    virtual GateRequester timetableRequester() const
    {
        return timetableRequest("SQ" + common::zeroPadded(timetableSequence(), 3));
    }
    // The COM port of a bus line (0 when none), shown in the log lines.
    virtual int comPortOfLine(int line) const { return 0; }
    virtual std::string uiText(int number) const { return {}; }
    // Redraws a turnout in the switching colour at its old shown position (not settled yet).
    virtual void drawTurnoutSwitching(int turnout) { }
};

// Settings of the general preferences and the desk switches read by the switching code.
struct SwitchingSettings {
    int zeitSpule = 1; // [Weiche] seconds a coil turnout may take
    int zeitMotor = 3; // [Weiche] seconds a motor turnout may take
    int rmAus = 0; // [Weiche] 1 = ignore all turnout feedback
    int drehen = 0; // [Weiche] 1 = every turnout's command bit inverted
    int sigSchalten = 0; // [Signale] 1 = automatic signals may switch
    double sigZeit = 0.0; // [Signale] seconds between two automatic switches
    bool feedbackChecking = false; // toolbar button 77
    bool autoSignals = false; // toolbar button 18
};

// Everything the switching classes share. The referenced objects outlive them.
struct SwitchingContext {
    Interlocking &interlocking; // the owner of the layout's protected state
    diagram::Layout &layout() const { return interlocking.layout(); }
    const AddressIndex &index;
    platform::Clock &clock;
    const SwitchingSettings &settings;
    SwitchBus &bus;
    ObjectDrawer &drawer;
    DeskServices &desk;
    SwitchingHost &host;
};

// Origin tags of the switching code's writes.
enum SwitchOrigin : int {
    OriginNetwork = 0,
    OriginClick = 6,
    OriginDelayedSignal = 9,
    OriginMomentaryReset = 10,
    OriginCoupledTurnout = 12,
    OriginSignalBatchHp0 = 14,
    OriginSignalBatchHp1 = 15,
    OriginTurnoutBatchStraight = 16,
    OriginTurnoutBatchDiverging = 17,
    OriginAutoSignalNoAddress = 123,
};

// A number right-aligned in three characters padded with "0" (longer numbers stay whole).
inline std::string pad3(int number) { return common::zeroPadded(number, 3); }
// The low byte as eight binary digits.
std::string binary8(int value);

// A batch that switches every drawn object in turn.
struct SwitchBatch {
    bool active = false;
    int mode = 0;
    int next = 0;
    int64_t dueTick = 0;
};

// A switching-failure check armed by a turnout switch.
struct TurnoutCheck {
    int32_t id = 0; // the reference kept in the turnout's pendingCheck
    int turnout = 0;
    int64_t dueTick = 0;
};

class TurnoutSwitching
{
public:
    explicit TurnoutSwitching(SwitchingContext context)
        : m_ctx(context)
    {
    }

    // Mode 0 straight, 1 diverging, 2 over; any other mode rewrites the byte unchanged.
    // holdCoupled: the coupled turnout does not follow (Ctrl held at the click). False when the
    // bus refused the write (nothing changed); a turnout without a complete command bit is
    // not switched and counts as taken.
    bool SwitchTurnout(int turnout, int mode, int origin, bool holdCoupled = false);
    // Switches when the interlocking gate allows it for who. Its coupled turnout follows only
    // where the gate allows that for who as well; otherwise it stays (said in the operation log),
    // and when it shares the turnout's bit or who is a route that names it, the turnout is
    // refused too. Returns the refusal of the gate or the bus, not logged; allowed when switched.
    GateAnswer throwTurnout(int turnout, int mode, int origin, const GateRequester &who, bool holdCoupled = false);
    // throwTurnout with its refusal written to the operation log. False when refused.
    bool gatedSwitch(int turnout, int mode, int origin, const GateRequester &who, bool holdCoupled = false);
    // Asked by the evaluation before the coupled turnout of leader follows it: pending for the
    // follow-up a feedback starts (asked as whoever threw the leader then), else for the one
    // the leader's own switching bit starts (asked as whoever throws it now, or the operator
    // for a change from outside). A refusal is logged; a pending follow-up ends with it.
    // asker, when given, gets who the follow-up was allowed to: its write carries it.
    bool coupledMayFollow(int leader, bool pending, FollowAsker *asker = nullptr);
    // The follow-up a feedback starts: the coupled turnout goes over, its write asked as asker.
    void followCoupled(int turnout, int origin, const FollowAsker &asker);
    // A click or the operator's command: refused with a log line while the turnout's block is
    // not free or another holds the turnout, unless Shift was held when the command was made;
    // a route's turnout is refused whatever. With Ctrl held its coupled turnout stays where it
    // is. False when refused.
    bool SwitchTurnoutManually(int turnout, int mode, int origin, bool shift, bool ctrl = false);

    // 1 when exactly one of the turnout's own flag and [Weiche] Drehen is set.
    int IsTurnoutInverted(int turnout, int inverted) const;
    // The position (0 straight, 1 diverging) the turnout's command bit in `byte` gives; -1
    // for a number outside the table or a bit outside 1..8.
    int positionInByte(int turnout, int byte) const;
    // Milliseconds the turnout may take to move: [Weiche] ZeitMotor for a motor drive, else
    // ZeitSpule.
    int64_t movingTimeMs(int turnout) const;
    // Whether the turnout reports its position by watched feedback and that feedback does not
    // yet show the position it was commanded to (it is still moving, or failed to).
    bool awaitsFeedback(int turnout) const;
    // The status line; an empty text names the commanded position.
    std::string turnoutInfoLine(int turnout, const std::string &text) const;
    void ShowTurnoutInfo(int turnout, const std::string &text);

    void CheckTurnoutSwitchFailure();
    // Deletes the check with this reference and clears the turnout's field that names it.
    void cancelTurnoutCheck(int32_t id);
    const std::vector<TurnoutCheck> &checks() const { return m_checks; }
    // A layout switch: the old layout's checks and a running batch are forgotten.
    void clearRunTimeLists()
    {
        m_checks.clear();
        m_batch = {};
        m_pendingFollowAs.clear();
    }

    // Mode 0 straight, 1 diverging, 2 over.
    void startBatch(int mode);
    void SwitchAllTurnoutsStep();
    const SwitchBatch &batch() const { return m_batch; }

    // Empties the holder loco of the block's turnouts, except where another route than
    // releasingRoute still holds the turnout.
    void ClearTurnoutHolders(int block, const std::string &loco, int releasingRoute = 0);

private:
    diagram::Turnout *turnoutAt(int n);
    void armCheck(int turnout, diagram::Turnout &t);
    // The operation log's line for a refused switch.
    std::string clickRefusalText(const GateAnswer &answer) const;

    // The refusal of a coupled turnout's follow-up, logged.
    void logFollowRefused(int leader, const GateAnswer &answer);

    SwitchingContext m_ctx;
    // Who throws a turnout through the gate at this moment (null for any other switch).
    const GateRequester *m_thrower = nullptr;
    // Who threw a turnout whose coupled turnout follows when its feedback arrives.
    std::map<int, GateRequester> m_pendingFollowAs;
    std::vector<TurnoutCheck> m_checks;
    int32_t m_nextCheckId = 1;
    SwitchBatch m_batch;
};

} // namespace buslink
