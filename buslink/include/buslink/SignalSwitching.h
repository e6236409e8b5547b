#pragma once

#include "buslink/Switching.h"

#include "diagram/SignalBits.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Signal aspects written to the bus, the delayed aspects of the automatic signals, the batch
// that switches every signal and the click on a signal. Worker thread.
namespace buslink
{

struct DelayedAspect {
    int signal = 0;
    int aspect = 0; // the aspect when scheduled; when due the signal follows its block as it is then
    int64_t dueTick = 0;
};

// What a click on a signal asked for.
struct SignalClickResult {
    int aspect = 0; // the aspect the signal holds after the click
    std::string text; // " -> HP0" and the like; empty for the foot and types 6 and 7
    bool switched = false; // false when refused because a route holds the signal
};

class SignalSwitching
{
public:
    explicit SignalSwitching(SwitchingContext context)
        : m_ctx(context)
    {
    }

    // Switches the signal to the aspect stored in its record. An aspect that would let a
    // train pass into an occupied block is turned into HP0 first, whoever asked for it.
    // False when the bus refused the write (the signal then shows what its bits show).
    bool SetSignalAspect(int signal, int origin);
    bool WriteSignalBits(int signal, int address, int origin);
    // A route's element (or its stop) asks the interlocking for the aspect: route and its
    // requester ask (the write carries the route's number); route 0 only stops. The answer
    // is the interlocking's, or WriteRefused where the bus did not take the write.
    GateAnswer SetSignalAspectForRoute(int signal, int aspect, int route = 0, const std::string &requester = {});
    std::string signalLogLine(int signal) const;
    void LogSignalSwitch(int signal);

    // The operator's click: part 5 is the signal's foot, other parts its lamps (3 the second
    // lamp of type 1). ctrl and shift were captured when the click happened. The aspect is
    // set and written unless a route holds the signal and Shift was not held; then nothing
    // changes and the refusal is logged.
    SignalClickResult HandleSignalClick(int signal, int part, bool ctrl, bool shift);
    // The operator's command for the aspect already stored (refused like a click).
    void SetSignalAspectManually(int signal, int origin, bool shift);

    // The signal's hold ended (a route's release, a guard's hold, a block freed): unless it is
    // held again or a holding route names it, a proceed its holder left goes to stop
    // (stopProceed: the holder had cleared it), and the automatic signals, where on, give it
    // their aspect.
    void holdEnded(int signal, bool stopProceed);
    // The signal was taken for a holder (the timetable's SA): a proceed it shows stands only
    // where the holds let it lead (InterlockingGate::mayLeadInto), else it goes to stop.
    void holdBegan(int signal);

    // A block's reservation made or ended (by a route's release, the release behind the train,
    // the timetable, the block window, the network, a reset, a refused check): every signal at
    // proceed that leads into it is judged again (InterlockingGate::mayLeadInto) and goes to
    // stop where it may no longer lead there. So is, when a train enters a block, every signal
    // it has passed (guarding the block, or of a route whose last block it is). Runs once per
    // worker cycle; blocks whose reservation number and occupancy are unchanged since the last
    // run are passed over.
    void stopProceedsIntoChangedBlocks();

    // After the station's image was taken up (start, a reopen, a restored operating state):
    // every signal whose proceed nothing explains (InterlockingGate::proceedExplained) goes to
    // stop at once, on the bus.
    void stopUnexplainedProceeds();

    void UpdateAutomaticSignals(int announce);
    void ProcessDelayedSignalAspects();
    const std::deque<DelayedAspect> &delayedAspects() const { return m_delayed; }
    // A layout switch: the old layout's delayed aspects and a running batch are forgotten.
    void clearRunTimeLists()
    {
        m_delayed.clear();
        m_batch = {};
        m_seenReservation.clear();
    }

    // Mode 0 HP0, 1 HP1, 2 over.
    void startBatch(int mode);
    void SwitchAllSignalsStep();
    const SwitchBatch &batch() const { return m_batch; }

    void ClearSignalHolder(int block, const std::string &loco, int releasingRoute = 0);

private:
    // A proceed the holds no longer let lead goes to stop (the one rule of both callers).
    void stopWhereItMayNotLead(int signal);
    diagram::Signal *signalAt(int n);
    const diagram::Signal *signalAt(int n) const;
    // A held signal refuses the operator a proceed (aspect), never a stop.
    bool refusedByHolder(int signal, bool shift, int aspect);
    // Turns a proceed aspect of a signal over an occupied block into HP0 (with a log line).
    void holdOverOccupiedBlock(int signal);
    void logHeldAtStop(int signal);
    // The operator (a click, the batch, a key) asks the interlocking for the aspect; a refusal
    // or a hold at stop over the signal's occupied block is written to the operation log.
    GateAnswer askAsOperator(int signal, int aspect, bool shift);

    SwitchingContext m_ctx;
    int m_writingRoute = 0;   // the route whose signal element writes now, else 0
    std::vector<int> m_blocksWithSignals; // kept between cycles: no allocation each cycle
    std::vector<int> m_lastBlocks;         // the routes' last blocks, as of the last look
    std::deque<DelayedAspect> m_delayed;
    SwitchBatch m_batch;
    std::vector<uint32_t> m_seenReservation; // each block's reservation number at the last judging
    std::vector<uint8_t> m_seenOccupied;     // each block's occupancy at the last judging
};

} // namespace buslink
