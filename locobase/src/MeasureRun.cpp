#include "locobase/MeasureRun.h"

#include "buslink/BusTables.h"
#include "locobase/DecoderFormats.h"
#include "locobase/LocoLink.h"
#include "locobase/LocoRecord.h"

#include <cstdio>

namespace locobase {

namespace {

constexpr uint8_t kRegister = 1, kRelease = 2, kSpeed = 3;
constexpr int kAttempts = 4;
constexpr int kUsableSlots = 16;
constexpr int64_t kAnswerWaitMs = 400, kRetryPauseMs = 100, kSettleMs = 1000, kSlowDownMs = 200;
constexpr int kPowerOn = 128;

// Sensor waits: 1 bit 2 set, 2 bit 2 clear, 3 bit 1 set, 4 bit 1 clear.
constexpr int kBit2Set = 1, kBit2Clear = 2, kBit1Set = 3, kBit1Clear = 4;
// The last status lines: done, the pause between laps, the unit of seconds.
constexpr int kDoneText = 410, kPauseText = 411, kSecondsText = 174;

// The pause after a lap at internal step k; none when not positive.
int64_t lapPauseMs(int k)
{
    // Higher steps get a shorter pause: k = 1 gives 31 * 120 + 800 = 4520 ms, k = 38 gives 80 ms,
    // and from 39 on the result is negative.
    return int64_t(32 - k) * 120 + 800;
}

std::string secondsText(int64_t ms)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", double(ms) / 1000.0);
    return buffer;
}

} // namespace

int MeasureRun::mapStep(int index) const
{
    const DecoderFormat *f = decoderFormat(m_plan.format);
    return f && index >= 0 && index <= kSpeedSteps ? f->stepMap[size_t(index)] : 0;
}

std::optional<FormProblem> MeasureRun::refusal(const std::string &address, int format) const
{
    return driveProblem(address, format, m_bus.stationIsOrba(), m_texts);
}

// A refused plan leaves the data of the last run as it was, because the check comes before any
// field is set. The two later failures return with the new plan stored and track power possibly
// switched on, but m_phase unchanged. Both sensor bits must be 1 to 8, as checkMeasureSettings
// demands, since they are used as shift counts less one.
MeasureRun::StartResult MeasureRun::start(const Plan &plan)
{
    if (refusal(std::to_string(plan.address), plan.format))
        return StartResult::Refused;
    m_plan = plan;
    m_rows.clear();
    m_status.clear();
    m_aborted = m_windowClosed = false;
    m_lastSent = -1;
    m_slot = kNoSlot;
    m_bySlot = measuredBySlot(plan.format);
    m_factor = scaleFactor(plan.settings.scale);
    m_warmUp = warmUpStep(plan.format);
    if (m_plan.settings.warmUpTime <= 0)
        m_plan.settings.warmUpTime = 1;

    // Track power is on line 0, whatever line the sensors report on.
    if ((m_bus.busValue(0, buslink::kStationPowerAddress) & 0x80) == 0)
        m_bus.writeLineZero(buslink::kStationPowerAddress, kPowerOn, true);
    const MeasureSettings &s = m_plan.settings;
    const int sensors = m_bus.busValue(s.bus, s.feedbackAddress);
    // Both sensors must be clear before the loco moves, since the lap times come from their
    // changes. Bit 3, for example, is tested with 1 << 2 = 4.
    if ((sensors & (1 << (s.bit1 - 1))) || (sensors & (1 << (s.bit2 - 1))))
        return StartResult::SensorOccupied;

    // Without a slot there is nothing to register: the ramp begins here, and its first speed is
    // sent within this call.
    if (!m_bySlot) {
        beginWarmUpRamp();
        return StartResult::Started;
    }
    const Registration r = RegisterOrbaLoco(plan.address, plan.format, m_bus.slotTables());
    if (!r.ok)
        return StartResult::RegistrationRefused;
    m_attempt = 0;
    queueRegistration();
    return StartResult::Started;
}

// Starts one attempt and returns at once; step looks for the slot when the wait is over. Clearing
// the current slot has to come before the command is queued, or an older slot could pass for the
// answer.
void MeasureRun::queueRegistration()
{
    const Registration r = RegisterOrbaLoco(m_plan.address, m_plan.format, m_bus.slotTables());
    buslink::OrbaCommandEntry e;
    e.locoAddress = m_plan.address;
    e.addressHigh = r.addressHigh;
    e.addressLow = r.addressLow;
    e.slotFormat = MapDecoderFormatToSlotFormat(m_plan.format);
    e.decoderFormat = uint8_t(m_plan.format);
    e.code = kRegister;
    e.owner = uint8_t(LocoLink::kThrottleOwner);
    // The answer of this registration is the next slot the station reports.
    m_bus.setCurrentSlot(kNoSlot);
    m_bus.editStationCommands([&e](auto &queue) { queue.push_back(e); });
    ++m_attempt;
    m_retryPause = false;
    m_due = m_clock.nowMs() + kAnswerWaitMs;
    m_phase = Phase::Registering;
}

// Counts only while the question is open. Yes grants four new attempts; no ends the run as
// aborted, with no slot held that would need a release.
void MeasureRun::answerSlotRetry(bool again)
{
    if (m_phase != Phase::AskSlotRetry)
        return;
    if (!again) {
        m_aborted = true;
        finish();
        return;
    }
    m_attempt = 0;
    queueRegistration();
}

int MeasureRun::presentStep() const
{
    if (!m_bySlot)
        return m_bus.lineZeroValue(m_plan.address) & 0x1F;
    return SlotTables::row(m_bus.slotTables().current, m_slot, 3) & 0x7F;
}

void MeasureRun::sendStep(int step)
{
    // Kept so that a slow-down can start from the speed last ordered, whatever the bus shows by
    // then.
    m_lastSent = step;
    if (!m_bySlot) {
        m_bus.writeLineZero(m_plan.address, step & 0x1F, false);
        return;
    }
    buslink::OrbaCommandEntry e;
    e.code = kSpeed;
    e.slot = uint8_t(m_slot);
    e.value = uint8_t(step);
    m_bus.editStationCommands([&e](auto &queue) { queue.push_back(e); });
}

// Both ends are sent. From 3 to 5 the list is built as 5, 4, 3 and goes out as 3, 4, 5; with equal
// ends that one step is still sent. The direction decides which of the two intervals applies.
void MeasureRun::beginRamp(int from, int to, int64_t upMs, int64_t downMs, Phase phase)
{
    m_ramp.clear();
    if (to >= from) {
        for (int s = to; s >= from; --s)
            m_ramp.push_back(s);
        m_rampInterval = upMs;
    } else {
        for (int s = to; s <= from; ++s)
            m_ramp.push_back(s);
        m_rampInterval = downMs;
    }
    // m_ramp is sent from its back: the first step goes at once.
    m_due = m_clock.nowMs();
    m_phase = phase;
    stepRamp();
}

// Sends the ramp's next step when it is due; true once the ramp is done.
bool MeasureRun::stepRamp()
{
    const int64_t now = m_clock.nowMs();
    // The last step also gets its full interval before the caller moves on.
    if (m_ramp.empty())
        return now >= m_due;
    if (now < m_due)
        return false;
    sendStep(m_ramp.back());
    m_ramp.pop_back();
    // Counting on from the due time instead of from now keeps a late call from stretching the
    // ramp; the following calls catch up by one step each.
    m_due += m_rampInterval;
    return false;
}

void MeasureRun::beginWarmUpRamp()
{
    beginRamp(presentStep(), m_warmUp, m_bySlot ? 100 : 200, m_bySlot ? 80 : 200, Phase::RampToWarmUp);
}

void MeasureRun::beginWait(int64_t ms, Phase phase)
{
    m_due = m_clock.nowMs() + ms;
    m_phase = phase;
}

// The approach lap waits for four changes, which take the loco past both sensors and leave the
// clock started at bit 1. A measured lap waits for bit 2 alone at first; step adds the other waits
// once the time is taken. m_phase must be set before sensorStatus, which words its text by the
// phase.
void MeasureRun::beginSensorWaits(Phase phase)
{
    m_waits = {kBit2Set, kBit1Clear, kBit1Set, kBit2Clear};
    if (phase == Phase::Lap)
        m_waits = {kBit2Set};
    m_phase = phase;
    sensorStatus();
}

bool MeasureRun::sensorReached(int kind) const
{
    const MeasureSettings &s = m_plan.settings;
    const int value = m_bus.busValue(s.bus, s.feedbackAddress);
    const bool bit1 = (value & (1 << (s.bit1 - 1))) != 0;
    const bool bit2 = (value & (1 << (s.bit2 - 1))) != 0;
    switch (kind) {
    case kBit2Set: return bit2;
    case kBit2Clear: return !bit2;
    case kBit1Set: return bit1;
    default: return !bit1;
    }
}

void MeasureRun::sensorStatus()
{
    if (m_waits.empty())
        return;
    const MeasureSettings &s = m_plan.settings;
    const bool lap = m_phase == Phase::Lap;
    const std::string prefix = lap ? "  " + t(201) + std::to_string(mapStep(m_index)) + " - " : "  " + t(200);
    const std::string address = std::to_string(s.feedbackAddress);
    const std::string bit1 = std::to_string(s.bit1), bit2 = std::to_string(s.bit2);
    switch (m_waits.front()) {
    case kBit2Set: m_status = prefix + t(195) + address + t(196) + bit2 + ")"; break;
    case kBit1Clear:
        m_status = prefix + (lap ? t(181) + " - " : "") + t(197) + address + t(196) + bit1 + ")";
        break;
    case kBit1Set: m_status = prefix + t(198) + address + t(196) + bit1 + ")"; break;
    default: m_status = prefix + t(180) + " - " + t(199) + address + t(196) + bit2 + ")"; break;
    }
}

void MeasureRun::beginSlowDown()
{
    m_status = "  " + t(kDoneText);
    const int from = m_lastSent >= 0 ? m_lastSent : presentStep();
    beginRamp(from, 0, kSlowDownMs, kSlowDownMs, Phase::SlowDown);
}

void MeasureRun::release()
{
    if (m_slot == kNoSlot)
        return;
    buslink::OrbaCommandEntry e;
    e.locoAddress = m_plan.address;
    e.slotFormat = MapDecoderFormatToSlotFormat(m_plan.format);
    e.decoderFormat = uint8_t(m_plan.format);
    e.code = kRelease;
    e.slot = uint8_t(m_slot);
    m_bus.editStationCommands([&e](auto &queue) { queue.push_back(e); });
    m_bus.setCurrentSlot(kNoSlot);
    m_slot = kNoSlot;
}

void MeasureRun::finish()
{
    release();
    m_phase = Phase::Finished;
}

void MeasureRun::cancel()
{
    // A slow-down already under way goes on to zero, and this call does not mark it as aborted.
    if (!active() || m_phase == Phase::SlowDown)
        return;
    m_aborted = true;
    if (m_phase == Phase::Registering || m_phase == Phase::AskSlotRetry) {
        // The registration may still be answered: the answer so far decides what is released.
        const int slot = m_bus.currentSlot();
        if (m_phase == Phase::Registering && slot >= 0 && slot < kUsableSlots)
            m_slot = slot;
        m_status.clear();
        finish();
        return;
    }
    // The slot is kept until the ramp has reached zero, so step must still be called after a
    // cancel.
    beginSlowDown();
}

void MeasureRun::stopNow()
{
    if (!active())
        return;
    m_aborted = true;
    // Zero has to go out before finish, which releases the slot that sendStep needs.
    if (m_lastSent > 0)
        sendStep(0);
    // A slot the station has already reported, but step has not yet taken over, is adopted here so
    // that finish releases it.
    if (m_phase == Phase::Registering && m_slot == kNoSlot) {
        const int slot = m_bus.currentSlot();
        if (slot >= 0 && slot < kUsableSlots)
            m_slot = slot;
    }
    finish();
}

void MeasureRun::windowClosed()
{
    m_windowClosed = true;
    cancel();
}

MeasureRun::Phase MeasureRun::step()
{
    const int64_t now = m_clock.nowMs();
    const MeasureSettings &s = m_plan.settings;
    switch (m_phase) {
    case Phase::Idle:
    case Phase::Finished:
    case Phase::AskSlotRetry: break;
    case Phase::Registering:
        // The answer is read only when the wait is over, even if it came earlier. Four attempts of
        // 400 ms and three pauses of 100 ms make about 1.9 s before the user is asked.
        if (now < m_due)
            break;
        if (m_retryPause) {
            queueRegistration();
            break;
        }
        if (const int slot = m_bus.currentSlot(); slot >= 0 && slot < kUsableSlots) {
            m_slot = slot;
            beginWarmUpRamp();
        } else if (m_attempt < kAttempts) {
            m_retryPause = true;
            m_due = now + kRetryPauseMs;
        } else {
            m_phase = Phase::AskSlotRetry;
        }
        break;
    case Phase::RampToWarmUp:
        // Must come before stepRamp, which takes the step shown here off the list.
        if (!m_ramp.empty() && now >= m_due)
            m_status = "  " + t(189) + std::to_string(m_plan.address) + t(190) + std::to_string(m_warmUp) + ". " +
                       t(208) + std::to_string(m_ramp.back());
        if (stepRamp()) {
            m_warmUpEnd = now + int64_t(s.warmUpTime) * 1000;
            // No real count of seconds left is -1 at this point, so the first warm-up call writes
            // its status.
            m_shownSeconds = -1;
            m_phase = Phase::WarmUp;
        }
        break;
    case Phase::WarmUp: {
        // Rounds up, so that 1 ms left still shows 1 second and 0 ms shows 0.
        const int64_t left = (m_warmUpEnd - now + 999) / 1000;
        if (left != m_shownSeconds) {
            m_shownSeconds = left;
            m_status = "  " + t(191) + std::to_string(m_plan.address) + t(192) + std::to_string(left > 0 ? left : 0) +
                       " " + t(174);
        }
        if (now < m_warmUpEnd)
            break;
        m_status = "  " + t(193) + std::to_string(m_plan.address) + t(194) + std::to_string(m_plan.range.endStep);
        // The warm-up step is already running, so a downward approach starts one below it: from 25
        // to 20 it sends 24 down to 20. Otherwise the ramp begins with the warm-up step itself,
        // which also covers an end step equal to it.
        m_downwardApproach = m_plan.range.endStep < m_warmUp;
        if (m_downwardApproach)
            beginRamp(m_warmUp - 1, m_plan.range.endStep, m_bySlot ? 60 : 100, m_bySlot ? 60 : 100, Phase::Approach);
        else
            beginRamp(m_warmUp, m_plan.range.endStep, m_bySlot ? 60 : 100, m_bySlot ? 60 : 100, Phase::Approach);
        break;
    }
    case Phase::Approach:
        if (stepRamp())
            beginWait(kSettleMs, Phase::Settle);
        break;
    case Phase::Settle:
        if (now >= m_due)
            beginSensorWaits(Phase::ApproachLap);
        break;
    case Phase::ApproachLap:
    case Phase::Lap:
        // At most one wait is ticked off per call, strictly in list order.
        if (!sensorReached(m_waits.front()))
            break;
        // This single wait for bit 2 ends the timed stretch that began at bit 1. With 12500 ms
        // between them the row is made from 12.5 seconds.
        if (m_phase == Phase::Lap && m_waits.front() == kBit2Set && m_waits.size() == 1) {
            const float seconds = float(now - m_lapStart) / 1000.0f;
            m_rows.push_back({mapStep(m_index), m_index, lapTimeText(seconds),
                              speedText(scaleSpeed(s.trackLength, m_factor, seconds))});
            // The next lower step is ordered as soon as the time is taken, so the speed changes
            // before bit 1 starts the clock again. At index 1 this asks for entry 0 of the map.
            sendStep(mapStep(m_index - 1));
            m_waits = {kBit1Clear, kBit1Set, kBit2Clear};
            sensorStatus();
            break;
        }
        if (m_waits.front() == kBit1Set)
            m_lapStart = now;
        m_waits.erase(m_waits.begin());
        if (!m_waits.empty()) {
            sensorStatus();
            break;
        }
        {
            int k = m_index;
            Phase next = Phase::LapPause;
            if (m_phase == Phase::ApproachLap) {
                // Here the pause goes by a decoder step, not an index. End step 20 reached from
                // below gives k = 21 and 11 * 120 + 800 = 2120 ms; reached from above it gives k =
                // 19 and 2360 ms.
                k = m_downwardApproach ? m_plan.range.endStep - 1 : m_plan.range.endStep + 1;
                next = Phase::ApproachPause;
            }
            const int64_t pause = lapPauseMs(k);
            m_status = "  " + t(kPauseText) + secondsText(pause > 0 ? pause : 0) + " " + t(kSecondsText);
            beginWait(pause > 0 ? pause : 0, next);
        }
        break;
    case Phase::ApproachPause:
        if (now < m_due)
            break;
        m_index = m_plan.range.endIndex;
        beginSensorWaits(Phase::Lap);
        break;
    case Phase::LapPause:
        if (now < m_due)
            break;
        // Laps run downward: with endIndex 10 and startIndex 8 there are rows for 10, 9 and 8, and
        // then the loco is brought to a stop.
        if (--m_index < m_plan.range.startIndex)
            beginSlowDown();
        else
            beginSensorWaits(Phase::Lap);
        break;
    case Phase::SlowDown:
        if (stepRamp())
            finish();
        break;
    }
    return m_phase;
}

} // namespace locobase
