#pragma once

#include "buslink/AddressIndex.h"
#include "buslink/BlockRelease.h"
#include "buslink/EvaluationHosts.h"
#include "buslink/Interlocking.h"
#include "buslink/InterlockingGate.h"
#include "buslink/LinkHosts.h"
#include "buslink/TractionSets.h"

#include "diagram/Layout.h"
#include "platform/Clock.h"

#include <functional>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The evaluation of every changed bus byte into the states of the layout's objects: block
// occupancy, detector modules, turnouts, signals, buttons, LEDs, turntables, monitor rows and
// loco bytes. Worker thread only; reactions may re-enter it through the switching code.
namespace buslink {

enum class LineByte;   // GatedByteWrite.h

// The settings and switches the evaluation reads. The desk keeps them current.
struct EvaluationSettings {
    int rmAus = 0;             // [Weiche] RMAus: feedback addresses ignored
    int drehen = 0;            // [Weiche] Drehen: every turnout bit read the other way
    int fTimer = 0;            // [TimerJustage] F-Timer: seconds before a freed block is released
    bool feedbackChecking = false;
    bool autoSignals = false;
    int blockSpeed = 90;       // [Autofahrt]
    int blockFs = 26;
    int anfahrDel = 10;
    uint32_t regMask = 0;      // [Regler]: throttles that follow the bus
    uint32_t regMask1 = 0;
    TractionSets traction;   // rows 1..8, shared with the desk's window
};

// The step of an automatic run in a block on the way that gives no km/h: [Autofahrt]
// "BlockFs", 26 when not above 0.
inline int autoRunBlockStep(int blockFs) { return blockFs >= 1 ? blockFs : 26; }

// A decoupler bit to clear once due.
struct DelayedInput {
    int64_t dueTick = 0;
    int address = 0;   // line 0
};

constexpr int kDecouplerResetMs = 8000;
// The turntable controller's query byte.
constexpr int kTurntableQuery = 0xF0;
// Origin tag of writes to a turntable.
constexpr int kOriginTurntable = 6;
// Origin tag of a coupled turnout changed over when its partner's feedback arrives.
constexpr int kOriginCoupledTurnout = 12;

class BusEvaluator final : public BusChangeEvaluator {
public:
    struct Hosts {
        BusAccess *bus = nullptr;
        ObjectDrawer *drawer = nullptr;
        DeskServices *desk = nullptr;
        LocoControl *locos = nullptr;
        SwitchingServices *switching = nullptr;
    };

    // bus must be given; missing neighbours are replaced by ones that do nothing.
    BusEvaluator(Interlocking &interlocking, AddressIndex &index, platform::Clock &clock,
                 const EvaluationSettings &settings, Hosts hosts);

    void setSwitching(SwitchingServices *switching);

    // Called by the serial link before it stores the byte; oldValue is the byte being replaced.
    void evaluateBusChange(int line, int address, int oldValue, int newValue) override;
    void evaluateClientWrite(int line, int address, int oldValue, int newValue) override;
    // The desk's own write of a loco byte on line 0 runs that loco's run clock.
    void ownWriteQueued(const BusWrite &write) override;
    // Every signal on the byte the write clears is asked of the interlocking gate again (a
    // write that stops a signal goes as it is); one it refuses now goes at stop.
    int valueToSend(const BusWrite &write, std::vector<GateAnswer> &refused) override;
    int refusedThrowBits(const BusWrite &write, int bits) const override;
    int refusedProceedBits(const BusWrite &write, int value, int bits) const override;
    int occupiedTurnoutBits(int line, int address) const override;
    int signalBitsSharing(int line, int address, int bits) const override;
    int turnoutBits(int line, int address) const override;
    int signalBitsAtStop(int line, int address, int value) const override;

    // A byte compared with the image as it is now (the caller stores it afterwards).
    void EvaluateBusChange(int line, int address, int value, int notify);
    // The same with the replaced byte given by the caller.
    void evaluate(int line, int address, int oldValue, int value, int notify);

    // A producer's own write: queued, announced to the SX monitor, evaluated against the image
    // as it was, then stored and echo-locked. False when the bus refused the write (nothing
    // changed, nothing evaluated).
    bool writeAndEvaluate(const BusWrite &write);

    void SetAutoSignalFromBlock(int signal);

    // Decoupler resets that are due: bit 7 of the address cleared (origin 19).
    void ServeDelayedInputs();
    // A byte of the loco line the evaluation writes (a follower's, a decoupler's reset):
    // writeLineByte as the operator; a refusal of the gate is logged.
    void writeLocoLineByte(const BusWrite &write, LineByte how);
    const std::vector<DelayedInput> &delayedInputs() const { return m_delayedInputs; }
    // A layout switch: the old layout's decoupler resets are forgotten.
    void clearDelayedInputs() { m_delayedInputs.clear(); }

    // Whether throttle n follows the bus ([Regler] RegMask / RegMask1).
    bool throttleFollowsBus(int throttle) const;

    // The object text of an entry in the evaluation's trace lines.
    std::string objectText(const AddressAssignment &e, int line, int address, int value) const;

private:
    // Throwing a turnout of the write's byte at its sending, judged for whoever decided the bit:
    // the gate's answer, the route that asked, and the route that relies on the throw.
    struct ThrowJudgement {
        GateAnswer answer;
        int route = 0;
        int relying = 0;
    };
    ThrowJudgement judgeThrow(const InterlockingGate &gate, const BusWrite &write, int mask, int turnout, int value) const;
    enum class Flow {
        Continue,         // next entry
        LastBit,          // finish this bit's entries, then stop the walk (network message sent)
        Stop,             // stop at once, network message sent
        StopSilently,     // stop at once, no network message
    };

    Flow react(const AddressAssignment &e, int line, int address, int bit, int oldValue, int value);
    void traceEntry(const AddressAssignment &e, int line, int address, int bit, int value);
    std::string stamp() const;

    // Blocks and detector modules.
    void evaluateBlock(int block, int line, int address, int bit, bool occupied);
    void startAutoRuns(int block);
    void releaseFreedBlock(int block);
    // Logs that the decoder address a detector reported on entry (1470) or exit (1471) is no loco.
    void unknownDecoderLine(int block, int entryOrExit, int address);
    // Whether the block's holder is a loco (not a route set by hand).
    bool requestedForLoco(const diagram::Block &b) const;
    void autoSignalForBlock(int block, bool occupied);
    Flow evaluateDetectorFirst(int line, int address, int value);
    void evaluateDetectorSecond(int line, int address, int value);

    // Accessories.
    void evaluateTurnout(int turnout, int line, int address, int bit, int value);
    void followCoupledTurnout(int turnout, int line, int address, int value, int position);
    // The position a coupled turnout was made to follow, shown unless its feedback decides.
    void showFollowedPosition(int turnout, int position);
    void evaluateTurnoutFeedback(int turnout, int line, int address, int bit, int value);
    // A feedback bit the byte's change leaves as it was, whose turnout shows otherwise: the
    // desk did not know the byte before (a pushing interface reports changes only, so a byte
    // it never reported is known first by a later change or by the desk's own write of it),
    // and the turnout takes the bit as a change.
    void feedbackAsShown(int line, int address, int bit, int value);
    void evaluateSignal(int signal, int line, int address, int bit, int oldValue, int value);
    // After a turnout moved: the signals that read it now read the block in the new direction.
    void signalsAfterTurnoutMoved(int turnout);
    // Stores the aspect and writes the signal's bits (a signal without bus address is shown
    // through the switching code).
    void showSignal(int signal, int aspect);
    void evaluateButton(int button, int line, int address, int bit, int value);
    void evaluateMultiButtons(int line, int address, int oldValue, int value);
    void evaluateLed(int led, int line, int address, int bit, int value);
    void evaluateTurntable(int turntable, int line, int address, int value);

    // Loco bytes.
    void evaluateThrottleLoco(const AddressAssignment &e, int line, int address, int oldValue, int value);
    void evaluateThrottleFunction(int throttle, int line, int address, int value);
    void evaluateLocoEntry(int position, int bit, int oldValue, int value);
    void decouplerBit(int address, bool on);
    // A lead loco's byte was written, by the bus or by the desk itself: the followers of
    // every active set it leads follow it. A follower's own write does not drive further sets.
    void runMultipleTraction(int leader, int value);
    // A follower that cannot follow (no SX1 loco byte, or not in the loco list) is told in the
    // operation log, once per leader and follower.
    void tellFollowerLeftOut(const std::string &leader, const std::string &follower, bool known);
    void hornRule(int position, int oldValue, int value);
    void runningTime(int position, int value);
    int locoByName(const std::string &name) const;
    int locoByAddress(int address) const;

    // A dependent byte written by a reaction: queued, stored, locked and announced to the
    // network clients; it is not evaluated again. False when the bus refused it (a line the
    // station cannot carry): the object it was for keeps showing what its bits show.
    // stopBits: the bits of a signal the write puts to stop, which a full lane never refuses
    // and which the older writes of the byte still waiting take on too.
    // asker: who a coupled turnout's follow-up was allowed to, carried by the write.
    bool writeDependent(int line, int address, int value, int origin = 0, int kind = 0, int stopBits = 0,
                        const FollowAsker *asker = nullptr);
    // The switching bits of the byte's turnouts for which `is` holds.
    int turnoutBitsWhere(int line, int address, const std::function<bool(const diagram::Turnout &)> &is) const;
    // The signal's aspect as its own bits in the byte give it.
    int aspectFromByte(const diagram::Signal &s, int value) const;
    // One object-log line: text() builds it, and is called only when the object protocol is
    // on and follows the object; while the protocol is off nothing is asked or built.
    template <typename Text>
    void objectLog(const char *kindWord, int number, Text &&text)
    {
        if (m_objectProtocolOn && m_desk->objectLogFollows(kindWord, number))
            m_desk->logObjectEvent(text());
    }
    // A fixed word of an object-log line: the desk's language for the window, German for the file.
    TraceText word(const TraceWord &fixed) const
    {
        return traceWord(fixed, [this](int n) { return m_desk->uiText(n); });
    }
    bool turnoutInverted(const diagram::Turnout &t) const;
    // valueToSend's judgement of the signals the value clears: the value with those the gate
    // would not let leave stop now at stop; each refusal of a decided proceed to refused.
    int signalsAtSending(const BusWrite &write, int value, std::vector<GateAnswer> *refused) const;

    template <typename T>
    static T *at(std::vector<T> &table, int n)
    {
        return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
    }

    Interlocking &m_interlocking;
    diagram::Layout &m_layout;
    AddressIndex &m_index;
    platform::Clock &m_clock;
    const EvaluationSettings &m_settings;
    BusAccess &m_bus;
    ObjectDrawer *m_drawer;
    DeskServices *m_desk;
    LocoControl *m_locos;
    SwitchingServices *m_switching;
    std::vector<DelayedInput> m_delayedInputs;
    bool m_followingLead = false;     // inside runMultipleTraction
    std::set<std::string> m_toldFollowers; // leader + '\n' + follower, told left out
    // The loco byte of line 0 that writeAndEvaluate evaluates (-1 none): its followers
    // followed as it was queued.
    int m_ownLocoWrite = -1;
    // The bytes whose evaluation is under way (reactions may evaluate further bytes), with the
    // value evaluated and the bits a reaction's write of the same byte set otherwise.
    struct Evaluating {
        int line = 0;
        int address = 0;
        int value = 0;
        int rewritten = 0;
        int latest = 0;   // the byte as the writes queued under the evaluation leave it
    };
    std::vector<Evaluating> m_evaluating;
    // A write of a byte queued: marks the bits it sets otherwise in an evaluation of the byte
    // under way; true when there is one.
    bool writtenUnderEvaluation(int line, int address, int value);
    // Set while a write made with Ctrl held is evaluated.
    bool m_holdCoupled = false;
    // Whether the object protocol and the trace file are on, as the desk answered at the start
    // of the evaluation of the byte (the latest one when reactions evaluate further bytes).
    bool m_objectProtocolOn = false;
    bool m_traceOn = false;
};

// A number right-aligned to three digits padded with "0" (longer numbers stay whole).
std::string threeDigits(int number);

} // namespace buslink
