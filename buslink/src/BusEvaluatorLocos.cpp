// Loco bytes on line 0: throttles that follow the bus, loco entries of the loco list,
// multiple traction, horn, running time and the delayed reset of decouplers.
#include "buslink/BusEvaluator.h"
#include "buslink/LayoutOutputs.h"
#include "buslink/LinkTypes.h"

#include <algorithm>

namespace buslink {

bool anySpeed(const std::array<double, 32> &speeds)
{
    return std::any_of(speeds.begin() + 1, speeds.end(), [](double v) { return v > 0; });
}

std::array<double, 32> drivingSpeeds(const LocoView &loco)
{
    if (anySpeed(loco.speedTable) || loco.topSpeed < 1)
        return loco.speedTable;
    std::array<double, 32> straight{};
    for (int step = 1; step < 32; ++step)
        straight[size_t(step)] = double(loco.topSpeed) * step / 31.0;
    return straight;
}

int speedOfStep(const std::array<double, 32> &speeds, int step)
{
    return step >= 1 && step < 32 ? int(speeds[size_t(step)] + 0.5) : 0;
}

std::string speedText(int kmh, const std::function<std::string(int)> &uiText)
{
    return std::to_string(kmh) + " " + uiText(kSpeedUnitText);
}

void BusEvaluator::evaluateThrottleLoco(const AddressAssignment &e, int line, int address, int oldValue, int value)
{
    const int n = e.number;
    const bool follow = throttleFollowsBus(n);
    // The decoupler is watched whenever bit 7 changed, also when a lower bit changed with it
    // (the walk meets this entry on the lowest changed bit): a decoupler switched on together
    // with a speed change is switched off again like any other.
    if ((oldValue ^ value) & 0x80) {
        const AddressIndex::Cell &top = m_index.cell(line, address, 7);
        if (!top.empty() && top.front().kind == KindThrottleLoco && top.front().decoupler)
            decouplerBit(address, (value & 0x80) != 0);
    }

    const int position = m_locos->throttleLoco(n);
    if (follow && m_locos->throttleInUse(n)) {
        if (m_bus.imageValue(line, address) == value)
            return;
        m_bus.setImageValue(line, address, value);
        m_locos->setThrottleChangedByBus(n);
        m_locos->ShowThrottleSpeed(n, address, 0, 0);
        if (position >= 0) {
            hornRule(position, oldValue, value);
            runMultipleTraction(position, value);
        }
    }

    if (e.bit == 5) {
        // A direction change: the marker of the detected loco shows the new direction.
        for (size_t b = 1; b < m_layout.blocks.size(); ++b) {
            const diagram::Block &block = m_layout.blocks[b];
            if (block.detectedLoco.empty() || block.detectedAddress != address)
                continue;
            if (block.labelCount > 0) {
                for (int k = 0; k < block.labelCount; ++k)
                    m_drawer->drawBlockLocoMarker(int(b), k, value);
                m_drawer->refreshDiagram();
            }
            break;
        }
    }
    if (position >= 0)
        runningTime(position, value);
}

void BusEvaluator::evaluateThrottleFunction(int n, int line, int address, int value)
{
    if (!throttleFollowsBus(n) || !m_locos->throttleInUse(n))
        return;
    m_bus.setImageValue(line, address, value);
    m_locos->ShowLocoFunctionIndicators(n);
}

void BusEvaluator::evaluateLocoEntry(int position, int bit, int oldValue, int value)
{
    if (!m_locos->loco(position))
        return;
    runMultipleTraction(position, value);
    if (bit == 7)
        hornRule(position, oldValue, value);
    runningTime(position, value);
}

void BusEvaluator::decouplerBit(int address, bool on)
{
    if (on) {
        m_delayedInputs.push_back({m_clock.nowMs() + kDecouplerResetMs, address});
    } else {
        m_delayedInputs.erase(std::remove_if(m_delayedInputs.begin(), m_delayedInputs.end(),
                                             [&](const DelayedInput &d) { return d.address == address; }),
                              m_delayedInputs.end());
    }
}

void BusEvaluator::ServeDelayedInputs()
{
    const int64_t now = m_clock.nowMs();
    for (size_t i = 0; i < m_delayedInputs.size();) {
        if (m_delayedInputs[i].dueTick > now) {
            ++i;
            continue;
        }
        const int address = m_delayedInputs[i].address;
        m_delayedInputs.erase(m_delayedInputs.begin() + long(i));
        BusWrite w;
        w.line = 0;
        w.address = address;
        w.value = m_bus.valueToBe(0, address) & 0x7F;
        w.originTag = OriginDecouplerReset;
        w.evaluateWhenSent = true;
        writeLocoLineByte(w, LineByte::Queued);
    }
}

void BusEvaluator::writeLocoLineByte(const BusWrite &write, LineByte how)
{
    EvaluatedSwitchBus bus(m_bus, *this);
    const GateAnswer answer = writeLineByte(m_layout, m_index, bus, write, operatorRequest(), how);
    if (!answer.allowed() && answer.reason != GateReason::WriteRefused && m_desk)
        m_desk->writeOperationLog(refusalText(answer, [this](int n) { return m_desk->uiText(n); }));
}

void BusEvaluator::runMultipleTraction(int leader, int value)
{
    const LocoView *lead = m_locos->loco(leader);
    if (!lead || m_followingLead || (m_ownLocoWrite >= 0 && lead->sxAddress == m_ownLocoWrite))
        return;
    struct Following {
        bool &flag;
        explicit Following(bool &f) : flag(f) { flag = true; }
        ~Following() { flag = false; }
    } following(m_followingLead);
    const std::string leaderName = lead->name;
    const int leaderStep = value & 0x1F;
    const double leaderSpeed = lead->speedTable[size_t(leaderStep)];
    // A copy of the sets: the follower writes below may re-enter the evaluation.
    for (const TractionGroup &g : m_settings.traction.ledBy(leaderName)) {
        for (const TractionGroup::Follower &f : g.followers) {
            if (!f.active || f.name.empty())
                continue;
            const int position = locoByName(f.name);
            const LocoView *follower = position >= 0 ? m_locos->loco(position) : nullptr;
            // A follower is driven through its own SX1 byte only: a loco without one (an SX2,
            // DCC or Motorola loco) has no byte that could take the leader's.
            if (!follower || !sxLocoAddressInRange(follower->sxAddress)) {
                tellFollowerLeftOut(leaderName, f.name, follower != nullptr);
                continue;
            }
            int step = leaderStep;
            if (g.speed && leaderStep > 0 && leaderSpeed > 0) {
                const int s = m_locos->SpeedToStep(leaderSpeed, follower->speedTable);
                if (s >= 1)
                    step = s;
            }
            int w = (m_bus.imageValue(0, follower->sxAddress) & 0xE0) | (step & 0x1F);
            const bool reverse = ((value & 0x20) != 0) != f.reversed;
            w = reverse ? w | 0x20 : w & ~0x20;
            if (g.light)
                w = (value & 0x40) ? w | 0x40 : w & ~0x40;
            const int address = follower->sxAddress;
            writeLocoLineByte(BusWrite{0, address, w, OriginLocoByte}, LineByte::LocoByte);
        }
    }
}

void BusEvaluator::tellFollowerLeftOut(const std::string &leader, const std::string &follower, bool known)
{
    // Once per leader and follower: the leader's every step would repeat it.
    if (!m_desk || !m_toldFollowers.insert(leader + '\n' + follower).second)
        return;
    std::string line = m_desk->uiText(known ? 1103 : 1104);
    for (const auto &[mark, value] : {std::pair<std::string, std::string>{"%1", leader}, {"%2", follower}})
        if (const size_t at = line.find(mark); at != std::string::npos)
            line.replace(at, mark.size(), value);
    m_desk->writeOperationLog(line);
}

void BusEvaluator::hornRule(int position, int oldValue, int value)
{
    const LocoView *loco = m_locos->loco(position);
    if (!loco || !((oldValue ^ value) & 0x80) || !(value & 0x80))
        return;
    if (loco->hasHorn && m_locos->soundAvailable() && !loco->hornSound.empty())
        m_locos->playSound(loco->hornSound);
}

void BusEvaluator::ownWriteQueued(const BusWrite &write)
{
    const int line = write.line, address = write.address, value = write.value & 0xFF;
    // Loco bytes written by the desk come back from the bus unchanged and are never evaluated
    // as a change: the run clock and the multiple tractions take them here, whichever part of
    // the desk wrote them (throttles, ramps, timetable, network). Address 0 is no loco's.
    if (line != 0 || !sxLocoAddressInRange(address))
        return;
    if (const int position = locoByAddress(address); position >= 0) {
        runningTime(position, value);
        // A write evaluated at its sending drives the followers there.
        if (!write.evaluateWhenSent)
            runMultipleTraction(position, value);
    }
}

void BusEvaluator::runningTime(int position, int value)
{
    LocoView *loco = m_locos->loco(position);
    if (!loco)
        return;
    const int64_t now = m_clock.nowMs();
    if (value == 0 && loco->runningSince > 0) {
        const int64_t seconds = (now - loco->runningSince) / 1000;
        loco->runTime1 += seconds;
        loco->runTime2 += seconds;
        loco->runningSince = 0;
    } else if (value != 0 && (value & 0x1F) > 0 && loco->runningSince == 0) {
        loco->runningSince = now;
    }
}

int BusEvaluator::locoByName(const std::string &name) const
{
    for (int i = 0; i < m_locos->locoCount(); ++i)
        if (const LocoView *l = m_locos->loco(i); l && l->name == name)
            return i;
    return -1;
}

int BusEvaluator::locoByAddress(int address) const
{
    for (int i = 0; i < m_locos->locoCount(); ++i)
        if (const LocoView *l = m_locos->loco(i); l && l->sxAddress == address)
            return i;
    return -1;
}

} // namespace buslink
