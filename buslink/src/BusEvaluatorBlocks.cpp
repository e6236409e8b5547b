// Block occupancy, automatic runs, release of freed blocks, automatic signals and the
// loco identification of detector modules.
#include "buslink/Interlocking.h"
#include "buslink/BusEvaluator.h"
#include "buslink/InterlockingGate.h"

#include "diagram/SignalBits.h"

namespace buslink {

namespace {

struct Transition {
    int to;
    const TraceWord &text; // German in the trace file and the object protocol's file
    int colour;
};

// Index: the state before (0..5).
const Transition kOccupied[6] = {
    {1, kBlockOccupiedWords[0], BlockBel},
    {1, kBlockOccupiedWords[1], BlockBel},
    {3, kBlockOccupiedWords[2], BlockBel},
    {3, kBlockOccupiedWords[3], BlockBel},
    {5, kBlockOccupiedWords[4], BlockBel},
    {5, kBlockOccupiedWords[5], BlockBel},
};
const Transition kFree[6] = {
    {0, kBlockFreedWords[0], BlockFrei},
    {0, kBlockFreedWords[1], BlockFrei},
    {2, kBlockFreedWords[2], BlockAngef},
    {2, kBlockFreedWords[3], BlockAngef},
    {4, kBlockFreedWords[4], BlockFrei},
    {4, kBlockFreedWords[5], BlockFrei},
};

} // namespace

bool BusEvaluator::requestedForLoco(const diagram::Block &b) const
{
    // By hand and by the timetable blocks are requested for a loco; a route is set for a loco
    // when it was requested for one (its even states), else its holder names the route.
    if (b.route <= 0)
        return true;
    const diagram::Route *r = b.route < int(m_layout.routes.size()) ? &m_layout.routes[size_t(b.route)] : nullptr;
    return r && r->state >= 2 && r->state <= 11 && r->state % 2 == 0 && r->requester == b.requestLoco;
}

void BusEvaluator::evaluateBlock(int number, int line, int address, int bit, bool occupied)
{
    diagram::Block *b = at(m_layout.blocks, number);
    if (!b)
        return;
    // A state outside 0..5 (a damaged operating-state file) counts as free.
    const int before = b->state >= 0 && b->state <= 5 ? b->state : 0;
    const Transition &t = occupied ? kOccupied[before] : kFree[before];
    m_interlocking.blockDetected(*b, t.to);
    m_drawer->drawBlock(number, t.colour, 1);

    auto where = [&] {
        return threeDigits(number) + "  (" + std::to_string(line) + ":" + threeDigits(address) + ":"
            + std::to_string(bit + 1);
    };
    objectLog("Block", number, [&] { return
              word(object_word::Block) + (" " + where() + "),  ") + word(object_word::PhysicalBitLower) + " = "
                  + word(occupied ? object_word::Occupied : object_word::Free) + (occupied ? " -> " : "      -> ")
                  + word(t.text); });
    if (m_traceOn)
        m_desk->appendTrace(stamp() + " -  Auswertung für Block:  " + where()
                            + (occupied ? "),  phy. bit = belegt -> " : "),  phy. bit = frei -> ") + t.text.german);

    if (occupied) {
        // The train is seen in the block for its present reservation (it may be released
        // behind the train from now on).
        m_interlocking.trainSeenIn(*b);
        // The loco a block was requested for is the one that has arrived in it.
        if (before == 2 && !b->requestLoco.empty() && requestedForLoco(*b))
            b->occupantLoco = b->requestLoco;
        startAutoRuns(number);
    } else {
        // Whatever enters next is not the train that stood here.
        m_interlocking.trainStanding(*b, {});
        if (b->releaseWhenFree && b->state == 2)
            releaseFreedBlock(number);
        b->autoRunSpeedFlag = 0;
    }
    autoSignalForBlock(number, occupied);
}

void BusEvaluator::startAutoRuns(int number)
{
    diagram::Block &b = m_layout.blocks[size_t(number)];
    if (b.route <= 0 || !b.autoRunSpeedFlag)
        return;
    for (const AutoDriveView &run : m_locos->autoDrives()) {
        if (run.route != b.route || run.targetBlock == number)
            continue;
        const int position = locoByName(run.locoName);
        LocoView *loco = position >= 0 ? m_locos->loco(position) : nullptr;
        if (!loco)
            continue;
        // A loco without a speed table runs by its top speed; with neither, the block's km/h
        // cannot be turned into a step and the block step ("BlockFs") is taken.
        const std::array<double, 32> speeds = drivingSpeeds(*loco);
        const bool bySpeed = anySpeed(speeds);
        // The km/h the step is taken for: the block's, else the setting's; without either the
        // block step. The log names the km/h the loco itself runs at on that step (unknown
        // without any speeds): a loco slower than the block's km/h gets its top step.
        const int wanted = !bySpeed ? 0 : b.speedStep != 0 ? b.speedStep : m_settings.blockSpeed;
        const int step = wanted != 0 ? m_locos->SpeedToStep(wanted, speeds) : autoRunBlockStep(m_settings.blockFs);
        const int kmh = bySpeed ? speedOfStep(speeds, step) : 0;
        const int delay = m_settings.anfahrDel >= 1 ? m_settings.anfahrDel : loco->ownDelay;
        const int listed = m_locos->locoAddress(position);
        const int address = listed >= 0 ? listed : loco->sxAddress;
        loco->targetStep = step;
        m_locos->SetLocoSpeedTarget(position, address, step, delay);
        // Texts 686 "Lok-Autofahrt", 698 "). Lok fahren auf Fahrstufe: ", 757 " über Block ",
        // 606 " mit Verz. "; the km/h in brackets after the step where known.
        const auto uiText = [this](int n) { return m_desk->uiText(n); };
        m_desk->writeOperationLog(m_desk->uiText(686) + ": " + loco->name + "(" + std::to_string(address)
                                  + m_desk->uiText(698) + std::to_string(step)
                                  + (kmh != 0 ? "(" + speedText(kmh, uiText) + ")" : std::string())
                                  + m_desk->uiText(757) + threeDigits(number) + m_desk->uiText(606) + std::to_string(delay));
    }
}

void BusEvaluator::releaseFreedBlock(int number)
{
    const diagram::Block &b = m_layout.blocks[size_t(number)];
    // The release belongs to the reservation the train has left: should the block be released
    // or reserved anew before it is due, it does nothing.
    const TimedBlockRelease release{m_clock.nowMs() + int64_t(m_settings.fTimer) * 1000, number, b.reservation};
    if (m_settings.fTimer < 1)
        buslink::releaseFreedBlock(m_interlocking, number, release.reservation, *m_drawer, *m_switching,
                                   [this](int n) { return m_desk->uiText(n); },
                                   [this](const std::string &line) { m_desk->writeOperationLog(line); });
    else
        m_switching->appendTimedBlockRelease(release);
}

void BusEvaluator::autoSignalForBlock(int number, bool)
{
    if (!m_settings.autoSignals)
        return;
    // Every signal that guards the block follows it (a signal guards the block in its
    // turnout's direction, or both of its blocks): it shows stop while any block it guards is
    // occupied, whichever one changed.
    for (int s : diagram::signalsGuardingBlock(m_layout, number))
        SetAutoSignalFromBlock(s);
}

void BusEvaluator::SetAutoSignalFromBlock(int signal)
{
    const diagram::Signal *s = at(m_layout.signals, signal);
    // Never into a block a route holds that does not name the signal, nor where the operator
    // could not clear it.
    const int aspect = InterlockingGate(m_layout).automaticAspect(signal);
    if (!s || aspect < 0 || s->aspect == aspect)
        return;
    showSignal(signal, aspect);
}

void BusEvaluator::showSignal(int signal, int aspect)
{
    diagram::Signal &s = m_layout.signals[size_t(signal)];
    if (diagram::signalHasBusAddress(s)) {
        const int value = diagram::withSignalBits(m_bus.imageValue(s.busLine, s.address), s, aspect);
        // A refused write leaves the signal showing what its bits show.
        const bool stop = diagram::signalShown(s.type, s.inverted != 0, aspect) == diagram::ShownHp0;
        if (!writeDependent(s.busLine, s.address, value, 0, KindSignal, stop ? diagram::signalBitMask(s) : 0))
            return;
        m_interlocking.showAutomaticAspect(signal, aspect);
        m_drawer->drawSignal(signal, 1);
    } else if (m_interlocking.showAutomaticAspect(signal, aspect)) {
        m_switching->SetSignalAspect(signal, 123);
    }
}

// ---------------------------------------------------------------- detector modules

BusEvaluator::Flow BusEvaluator::evaluateDetectorFirst(int line, int address, int value)
{
    const int base = address - 1;
    const int detector = value & 7;
    const AddressIndex::Cell &cell = m_index.cell(line, base, detector);
    if (cell.empty() || cell.front().kind != KindBlock)
        return Flow::LastBit;
    diagram::Block *b = at(m_layout.blocks, cell.front().number);
    if (!b)
        return Flow::LastBit;
    // The first report of a module is answered by writing 128 to its first data address.
    uint8_t &initialised = m_layout.drmFlags[size_t(line)][size_t(address)][1];
    if (!initialised) {
        writeDependent(line, address, 128);
        initialised = 1;
        return Flow::StopSilently;
    }
    if (b->locoDetection) {
        // The next decoder address then always counts as a change.
        m_bus.setImageValue(line, base + 2, -1);
        const bool over = value & 0x08;
        if (b->detectionPhase == 0 && over) {
            b->detectionPhase = 1;
            b->detectedDirection = int8_t((value >> 4) & 1);
        } else if (b->detectionPhase != 0 && !over) {
            b->detectionPhase = 3;
        }
    }
    return Flow::LastBit;
}

void BusEvaluator::unknownDecoderLine(int block, int entryOrExit, int address)
{
    // Texts 202 "Block", 1470 "Einfahrt.  Lokdecoder" / 1471 "Ausfahrt.  Lokdecoder",
    // 1472 "ist nicht in der locobase vorhanden.".
    m_desk->writeOperationLog(m_desk->uiText(202) + " " + threeDigits(block) + " " + m_desk->uiText(entryOrExit) + " "
                              + threeDigits(address) + " " + m_desk->uiText(1472));
}

void BusEvaluator::evaluateDetectorSecond(int line, int address, int value)
{
    if (value >= 128)
        return;
    const int base = address - 2;
    const int detector = m_bus.imageValue(line, base + 1) & 7;
    const AddressIndex::Cell &cell = m_index.cell(line, base, detector);
    if (cell.empty() || cell.front().kind != KindBlock)
        return;
    const int number = cell.front().number;
    diagram::Block *b = at(m_layout.blocks, number);
    if (!b)
        return;
    const int position = locoByAddress(value);
    const LocoView *loco = position >= 0 ? m_locos->loco(position) : nullptr;
    const std::string name = loco ? loco->name : std::string();
    switch (b->detectionPhase) {
    case 1:
        if (name.empty()) {
            unknownDecoderLine(number, 1470, value);
            b->detectionPhase = 0;
        } else {
            b->detectedAddress = int16_t(value);
            b->detectedLoco = name;
            b->detectionPhase = 2;
            m_drawer->drawBlock(number, BlockBel, 1);
        }
        m_desk->updateBlockListRow(number, name, 1, value);
        break;
    case 3:
        if (!name.empty() && name == b->detectedLoco) {
            b->detectedLoco.clear();
            b->detectionPhase = 0;
            int colour = BlockFrei;
            if (b->bit >= 1 && b->bit <= 8 && ((m_bus.imageValue(line, base) >> (b->bit - 1)) & 1))
                colour = BlockBel;
            else if (b->state == 2)
                colour = BlockAngef;
            m_drawer->drawBlock(number, colour, 1);
        } else {
            unknownDecoderLine(number, 1471, value);
        }
        m_desk->updateBlockListRow(number, name, 2, 0);
        break;
    case 0:
        m_desk->updateBlockListRow(number, std::string(), 3, 0);
        break;
    default:
        break;
    }
}

} // namespace buslink
