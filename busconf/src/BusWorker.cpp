#include "busconf/BusWorker.h"

namespace busconf {

void ManualRows::set(int row, bool following, int address)
{
    if (row < 1 || row > kRows)
        return;
    m_watched[size_t(row - 1)].store(following && address >= 0 && address <= 127 ? address : -1);
    m_generation.fetch_add(1);
}

int ManualRows::watched(int row) const
{
    return row >= 1 && row <= kRows ? m_watched[size_t(row - 1)].load() : -1;
}

BusWorker::BusWorker(BusconfLink &link, ModuleWriteQueue &writes, platform::Clock &clock, BusWorkerSink &sink)
    : m_link(link), m_writes(writes), m_clock(clock), m_sink(sink)
{
}

BusWorker::~BusWorker()
{
    stop();
}

void BusWorker::start()
{
    if (m_thread.joinable())
        return;
    resetShownValues();
    m_stop.store(false);
    m_thread = std::thread([this] { run(); });
    m_exitStop.arm([this] { stop(); });
}

void BusWorker::stop()
{
    if (!m_thread.joinable())
        return;
    m_stop.store(true);
    m_thread.join();
    m_exitStop.disarm();
}

void BusWorker::resetShownValues()
{
    m_nextPortUpdate = 0;
    m_shownMode = -1;
    m_shownPower = -1;
    m_queryPending.store(false);
    m_nextQuery = 0;
    m_rowsGeneration = -1;
}

void BusWorker::run()
{
    while (!m_stop.load()) {
        runCycle();
        // The pause of a cycle, cut short when a port has input.
        m_link.link().waitForPortInput(1);
    }
}

void BusWorker::runCycle()
{
    m_link.sendStep();
    m_link.pollStep();
    if (m_link.currentLineAnswers())
        m_lastAnsweredMs = m_clock.nowMs();
    mirrorManualRows();
    showPortStates();
    showProgrammingMode();
    showTrackPower();
    runSequence();
    if (!m_sequenceRunning.load())
        moveOneWrite();
    readTurntablePosition();
}

bool BusWorker::startSequence(ModuleSequence sequence)
{
    std::lock_guard<std::mutex> lock(m_sequenceMutex);
    if (m_sequenceRunning.load())
        return false;
    m_cancelRequested.store(false);
    m_nextSequence = std::move(sequence);
    m_sequenceRunning.store(true);
    return true;
}

void BusWorker::runSequence()
{
    if (!m_sequenceRunning.load())
        return;
    {
        std::lock_guard<std::mutex> lock(m_sequenceMutex);
        if (m_nextSequence) {
            m_steps = m_nextSequence->steps();
            m_job = m_nextSequence->job();
            m_nextSequence.reset();
            m_stepIndex = 0;
            m_pauseUntil = 0;
            m_register = 0;
            m_valueWritten = false;
            m_writeQueued = false;
            m_readWaiting = false;
        }
    }
    // Steps run until a pause holds, a write waits to go out or an answer is awaited: one write
    // of the sequence at a time is in the send list.
    while (m_stepIndex < m_steps.size()) {
        const SequenceStep &step = m_steps[m_stepIndex];
        if (!stationAnswers(step))
            return;   // held until the interface answers again, or ended
        switch (step.kind) {
        case SequenceStep::Write:
            if (!m_writeQueued) {
                if (step.address == 0)
                    m_register = step.value;
                m_link.appendWrite(step.address, step.value);
                m_writeQueued = true;
                return;
            }
            // The step ends when its write has gone out: the pause after it counts from
            // there, and the next write is not queued while this one waits (it would be merged
            // into it, and a register number would take the place of the one still waiting).
            if (m_link.writeWaiting(step.address))
                return;
            m_writeQueued = false;
            if (step.address != 0)
                m_valueWritten = true;
            ++m_stepIndex;
            break;
        case SequenceStep::Pause:
            if (m_pauseUntil == 0)
                m_pauseUntil = m_pauseClock->nowMs() + step.ms;
            if (m_pauseClock->nowMs() < m_pauseUntil)
                return;
            m_pauseUntil = 0;
            ++m_stepIndex;
            break;
        case SequenceStep::Read: {
            if (!answerIsFresh())
                return;
            SequenceAnswer answer;
            answer.tag = step.tag;
            for (int a = 0; a < 4; ++a)
                answer.d[size_t(a)] = m_link.currentValue(a);
            m_sink.sequenceAnswered(answer);
            ++m_stepIndex;
            break;
        }
        case SequenceStep::WaitForValue: {
            const int64_t now = m_clock.nowMs();
            if (m_pauseUntil == 0)
                m_pauseUntil = now + step.ms;
            const bool confirmed = m_link.currentValue(step.address) == step.value;
            if (!confirmed && now < m_pauseUntil && !m_cancelRequested.load())
                return;
            if (!confirmed && m_cancelRequested.load()) {
                endSequence(true);   // ended by the user: no result to show
                return;
            }
            SequenceAnswer answer;
            answer.tag = step.tag;
            answer.d[0] = confirmed ? 1 : 0;
            m_sink.sequenceAnswered(answer);
            // The result stays on show for a while: the pause that follows.
            m_steps[m_stepIndex] = {SequenceStep::Pause, 0, 0, confirmed ? step.afterConfirmMs : step.afterTimeoutMs, 0};
            m_pauseUntil = 0;
            break;
        }
        case SequenceStep::WaitUntil: {
            const int64_t now = m_clock.nowMs();
            if (m_pauseUntil == 0)
                m_pauseUntil = now + step.ms;
            if ((m_link.currentValue(step.address) & step.mask) == step.value) {
                m_pauseUntil = 0;
                ++m_stepIndex;
                break;
            }
            if (m_cancelRequested.load()) {
                endSequence(true);
                return;
            }
            if (step.ms > 0 && now >= m_pauseUntil) {
                SequenceAnswer answer;
                answer.tag = step.tag;
                m_sink.sequenceAnswered(answer);
                endSequence(false);
                return;
            }
            return;
        }
        case SequenceStep::Require: {
            const int v = m_link.currentValue(step.address);
            if (v < step.value || v > step.limit) {
                SequenceAnswer answer;
                answer.tag = step.tag;
                for (int a = 0; a < 4; ++a)
                    answer.d[size_t(a)] = m_link.currentValue(a);
                m_sink.sequenceAnswered(answer);
                endSequence(false);
                return;
            }
            ++m_stepIndex;
            break;
        }
        case SequenceStep::Mark: {
            const std::pair<MarkedField, int> mark{step.field, step.value};
            if (step.limit)
                m_marked.push_back(mark);
            else
                std::erase(m_marked, mark);
            m_sink.fieldMarked(step.field, step.value, step.limit != 0);
            ++m_stepIndex;
            break;
        }
        case SequenceStep::CancelPoint:
            if (m_cancelRequested.load()) {
                endSequence(true);
                return;
            }
            ++m_stepIndex;
            break;
        }
    }
    endSequence(false);
}

bool BusWorker::stationAnswers(const SequenceStep &step)
{
    // Pauses, marks and cancel points need nothing from the bus; every other step needs an
    // interface that still answers, or what it reads is stale and what it writes piles up.
    if (step.kind == SequenceStep::Pause || step.kind == SequenceStep::Mark || step.kind == SequenceStep::CancelPoint)
        return true;
    if (m_link.currentLineAnswers())
        return true;
    // Silent for a moment (one late frame and the reconnection): the step waits, so nothing
    // stale is read and no write piles up. Silent for longer: the sequence ends here.
    if (m_clock.nowMs() - m_lastAnsweredMs <= kSilenceLimitMs)
        return false;
    // The job decides what the stop is called: a read stopped while it writes a register number
    // is still a read, and nothing was programmed.
    SequenceStop stop;
    stop.job = m_job;
    stop.reg = step.kind == SequenceStep::Write && step.address == 0 ? step.value : m_register;
    // A value write of this step that went out just before the silence counts as written.
    const bool stepWentOut = step.kind == SequenceStep::Write && step.address != 0 && m_writeQueued
                             && !m_link.writeWaiting(step.address);
    stop.valueWritten = m_valueWritten || stepWentOut;
    m_link.dropQueuedWrites();
    m_sink.sequenceStopped(stop);
    endSequence(true);
    return false;
}

bool BusWorker::answerIsFresh()
{
    const std::optional<uint64_t> readings = m_link.currentLineReadings();
    if (!readings)
        return true;
    const uint64_t frames = *readings;
    if (!m_readWaiting) {
        m_readWaiting = true;
        m_readFromFrame = frames;
    }
    if (frames < m_readFromFrame + 2)
        return false;
    m_readWaiting = false;
    return true;
}

void BusWorker::endSequence(bool cancelled)
{
    // However the sequence ends, no field stays coloured.
    for (const auto &[field, index] : m_marked)
        m_sink.fieldMarked(field, index, false);
    m_marked.clear();
    m_steps.clear();
    m_stepIndex = 0;
    m_pauseUntil = 0;
    m_writeQueued = false;
    m_readWaiting = false;
    m_sequenceRunning.store(false);
    m_sink.sequenceFinished(cancelled);
}

void BusWorker::mirrorManualRows()
{
    const int generation = m_rows.generation();
    if (generation != m_rowsGeneration) {
        m_rowsGeneration = generation;
        m_shownRow.fill(-1);
    }
    for (int row = 1; row <= ManualRows::kRows; ++row) {
        const int address = m_rows.watched(row);
        if (address < 0)
            continue;
        const int value = m_link.currentValue(address);
        if (value != m_shownRow[size_t(row - 1)]) {
            m_shownRow[size_t(row - 1)] = value;
            m_sink.manualRowShown(row, value);
        }
    }
}

void BusWorker::showPortStates()
{
    const int64_t now = m_clock.nowMs();
    if (m_nextPortUpdate != 0 && now < m_nextPortUpdate)
        return;
    auto &link = m_link.link();
    for (int port = 1; port <= buslink::kComPorts; ++port) {
        const auto &st = link.portState(port);
        if (st.state == st.previousState)
            continue;
        const int8_t state = st.state;
        link.setPortPreviousState(port, state);
        if (state == buslink::PortClosed)
            continue;
        m_sink.portStateShown(port, state);
        // A port that answers again replaces the failure text of the mode field: the mode
        // is shown anew in this cycle, whatever address 106 holds.
        if (state == buslink::PortAnswering)
            m_shownMode = -1;
    }
    m_nextPortUpdate = now + kPortStateIntervalMs;
}

void BusWorker::showProgrammingMode()
{
    const int v = m_link.currentValue(kProgrammingModeAddress);
    if (v == m_shownMode)
        return;
    m_shownMode = v;
    const bool on = (v & 0x20) != 0;
    m_programmingMode.store(on);
    m_sink.programmingModeShown(on);
}

void BusWorker::showTrackPower()
{
    const int p = m_link.trackPowerValue();
    if (p == m_shownPower)
        return;
    m_shownPower = p;
    const bool on = (p & 0x80) != 0;
    m_trackPowerOn.store(on);
    m_sink.trackPowerShown(on);
}

void BusWorker::moveOneWrite()
{
    ModuleWriteRequest r;
    if (!m_writes.takeOldest(r))
        return;
    if (r.kind == ModuleWriteRegister || r.kind == ModuleWriteAddress)
        m_link.appendWrite(r.address, r.value);
}

void BusWorker::setTurntableReadout(bool on, int address)
{
    m_readoutAddress.store(address);
    m_readoutOn.store(on);
}

void BusWorker::readTurntablePosition()
{
    if (!m_readoutOn.load())
        return;
    const int address = m_readoutAddress.load();
    if (address < 1 || address > 111 || m_programmingMode.load())
        return;
    const int v = m_link.currentValue(address);
    if (m_queryPending.load()) {
        if (v & 0x80)
            return;   // the module is still answering
        m_queryPending.store(false);
        if (v & 0x40)
            m_sink.turntablePositionShown(v & 63);
    }
    const int64_t now = m_clock.nowMs();
    if (now < m_nextQuery)
        return;
    m_nextQuery = now + kPositionQueryIntervalMs;
    m_queryPending.store(true);
    m_writes.queue(ModuleWriteAddress, address, kPositionQueryValue);
}

} // namespace busconf
