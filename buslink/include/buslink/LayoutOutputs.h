#pragma once

#include "buslink/BusEvaluator.h"
#include "buslink/ButtonSwitching.h"
#include "buslink/GatedByteWrite.h"
#include "buslink/InterlockingGate.h"
#include "buslink/SignalSwitching.h"
#include "buslink/Switching.h"

// All switching of one layout behind the interface the evaluation of bus changes calls.
// Worker thread.
namespace buslink
{

// The switching code's bus: the image of the bus access and the evaluator's own-write path.
class EvaluatedSwitchBus final : public SwitchBus
{
public:
    EvaluatedSwitchBus(BusAccess &bus, BusEvaluator &evaluator)
        : m_bus(bus)
        , m_evaluator(evaluator)
    {
    }
    int imageValue(int line, int address) const override { return m_bus.imageValue(line, address); }
    bool writeAndEvaluate(const BusWrite &write) override { return m_evaluator.writeAndEvaluate(write); }
    int valueToBe(int line, int address) const override { return m_bus.valueToBe(line, address); }
    bool queueWrite(const BusWrite &write) override { return m_bus.queueWrite(write); }
    void announce(int line, int address, int value) override { m_bus.pushBusChange(line, address, value); }
    void writeLocoByte(int address, int value) override { m_bus.writeLocoByte(address, value); }

private:
    BusAccess &m_bus;
    BusEvaluator &m_evaluator;
};

class LayoutOutputs final : public SwitchingServices
{
public:
    // release receives the timed block releases the evaluation asks for (the route code
    // owns them); null drops them.
    explicit LayoutOutputs(SwitchingContext context, SwitchingServices *release = nullptr)
        : turnouts(context)
        , signals(context)
        , buttons(context)
        , m_release(release)
        , m_layout(context.layout())
        , m_index(context.index)
        , m_bus(context.bus)
    {
    }

    // Where the timed block releases go, when it is made after the switching.
    void setRelease(SwitchingServices *release) { m_release = release; }

    TurnoutSwitching turnouts;
    SignalSwitching signals;
    ButtonSwitching buttons;

    // A layout switch: every run-time list that names objects of the old layout is emptied
    // (momentary resets, delayed aspects, switching-failure checks, running batches).
    void clearRunTimeLists()
    {
        turnouts.clearRunTimeLists();
        signals.clearRunTimeLists();
        buttons.clearMomentaryResets();
    }

    // A whole byte written as the interlocking gate lets who write it (writeGatedByte).
    GateAnswer writeGatedByte(const BusWrite &write, const GateRequester &who)
    {
        return buslink::writeGatedByte(m_layout, m_index, m_bus, write, who);
    }
    // A loco's, a decoupler's or the worker's byte (writeLineByte).
    GateAnswer writeLineByte(const BusWrite &write, const GateRequester &who, LineByte how)
    {
        return buslink::writeLineByte(m_layout, m_index, m_bus, write, who, how);
    }
    // A turntable's command (writeTurntableByte).
    GateAnswer writeTurntableByte(const BusWrite &write)
    {
        return buslink::writeTurntableByte(m_layout, m_index, m_bus, write);
    }

    void SwitchTurnout(int turnout, int mode, int origin) override { turnouts.SwitchTurnout(turnout, mode, origin); }
    bool coupledMayFollow(int leader, bool pending, FollowAsker *asker = nullptr) override
    {
        return turnouts.coupledMayFollow(leader, pending, asker);
    }
    void followCoupled(int turnout, int origin, const FollowAsker &asker) override
    {
        turnouts.followCoupled(turnout, origin, asker);
    }
    void SetSignalAspect(int signal, int origin) override { signals.SetSignalAspect(signal, origin); }
    void ClearTurnoutHolders(int block, const std::string &loco, int releasingRoute = 0) override
    {
        turnouts.ClearTurnoutHolders(block, loco, releasingRoute);
    }
    void ClearSignalHolder(int block, const std::string &loco, int releasingRoute = 0) override
    {
        signals.ClearSignalHolder(block, loco, releasingRoute);
    }
    void cancelTurnoutCheck(int check) override { turnouts.cancelTurnoutCheck(check); }
    int scheduleMomentaryReset(int button, int64_t dueTick) override
    {
        return buttons.scheduleMomentaryReset(button, dueTick);
    }
    void appendTimedBlockRelease(const TimedBlockRelease &release) override
    {
        if (m_release)
            m_release->appendTimedBlockRelease(release);
    }
    void blockLetGoBehindTrain(int block, int route) override
    {
        if (m_release)
            m_release->blockLetGoBehindTrain(block, route);
    }
    void routeWriteRefused(int route, const GateAnswer &answer) override
    {
        if (m_release)
            m_release->routeWriteRefused(route, answer);
    }

private:
    SwitchingServices *m_release;
    const diagram::Layout &m_layout;
    const AddressIndex &m_index;
    SwitchBus &m_bus;
};

} // namespace buslink
