// Block occupancy, automatic runs, release of freed blocks, automatic signals and the
// loco identification of detector modules.
#include "buslink/BusEvaluator.h"

#include "diagram/SignalBits.h"

namespace buslink {

namespace {

struct Transition {
    int to;
    const char *text;
    int colour;
};

// Index: the state before (0..5).
const Transition kOccupied[6] = {
    {1, "Block: frei      -> belegt", BlockBel},
    {1, "Block: belegt -> belegt", BlockBel},
    {3, "Block: angefordert -> belegt + angefordert", BlockBel},
    {3, "Block: belegt + angefordert -> belegt + angefordert", BlockBel},
    {5, "Block: anfordert-req -> anfordert-req-belegt", BlockBel},
    {5, "Block: anfordert-req-belegt -> anfordert-req-belegt", BlockBel},
};
const Transition kFree[6] = {
    {0, "Block: frei -> frei", BlockFrei},
    {0, "Block: belegt -> frei", BlockFrei},
    {2, "Block: angefordert -> angefordert", BlockAngef},
    {2, "Block: angef + belegt -> angefordert", BlockAngef},
    {4, "Block: angefordert-req -> anforder-req", BlockFrei},
    {4, "Block: anforder-req-belegt -> anforder-req", BlockFrei},
};

} // namespace

void BusEvaluator::evaluateBlock(int number, int line, int address, int bit, bool occupied)
{
    diagram::Block *b = at(m_layout.blocks, number);
    if (!b)
        return;
    // A state outside 0..5 (a damaged operating-state file) counts as free.
    const int before = b->state >= 0 && b->state <= 5 ? b->state : 0;
    const Transition &t = occupied ? kOccupied[before] : kFree[before];
    b->state = int8_t(t.to);
    m_drawer->drawBlock(number, t.colour, 1);

    auto where = [&] {
        return threeDigits(number) + "  (" + std::to_string(line) + ":" + threeDigits(address) + ":"
            + std::to_string(bit + 1);
    };
    objectLog("Block", number, [&] { return
              "Block " + where() + (occupied ? "),  phy. bit = belegt -> " : "),  phy. bit = frei      -> ") + t.text; });
    if (m_desk->traceOn())
        m_desk->appendTrace(stamp() + " -  Auswertung für Block:  " + where()
                            + (occupied ? "),  phy. bit = belegt -> " : "),  phy. bit = frei -> ") + t.text);

    if (occupied) {
        startAutoRuns(number);
    } else {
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
        int step;
        if (b.speedStep != 0)
            step = m_locos->SpeedToStep(b.speedStep, loco->speedTable);
        else if (m_settings.blockSpeed != 0)
            step = m_locos->SpeedToStep(m_settings.blockSpeed, loco->speedTable);
        else
            step = m_settings.blockFs >= 1 ? m_settings.blockFs : 26;
        const int delay = m_settings.anfahrDel >= 1 ? m_settings.anfahrDel : loco->ownDelay;
        loco->targetStep = step;
        m_locos->SetLocoSpeedTarget(position, loco->sxAddress, step, delay);
        m_desk->writeOperationLog("Lok-Autofahrt: " + loco->name + "(" + std::to_string(loco->sxAddress)
                                  + "). Lok fahren auf Fahrstufe: " + std::to_string(step) + "("
                                  + std::to_string(b.speedStep) + " KmH) über Block " + threeDigits(number)
                                  + " mit Verz. " + std::to_string(delay));
    }
}

void BusEvaluator::releaseFreedBlock(int number)
{
    diagram::Block &b = m_layout.blocks[size_t(number)];
    if (m_settings.fTimer < 1) {
        const std::string loco = b.requestLoco;
        b.requestLoco.clear();
        b.occupantLoco.clear();
        b.state = 0;
        b.route = 0; // released: no route holds it any more
        m_switching->ClearTurnoutHolders(number, loco);
        m_switching->ClearSignalHolder(number, loco);
        m_drawer->drawBlock(number, BlockFrei, 1);
    } else {
        m_switching->appendTimedBlockRelease(number, m_clock.nowMs() + int64_t(m_settings.fTimer) * 1000);
    }
}

void BusEvaluator::autoSignalForBlock(int number, bool occupied)
{
    const int s = m_layout.blocks[size_t(number)].signal;
    diagram::Signal *sig = at(m_layout.signals, s);
    if (!m_settings.autoSignals || !sig)
        return;
    const int t = sig->turnout;
    diagram::Turnout *turnout = at(m_layout.turnouts, t);
    if (t < 1 || !turnout) {
        SetAutoSignalFromBlock(s, occupied);
        return;
    }
    // The signal reads the block in the direction its turnout lies.
    const int read = turnout->shownPosition == 0 ? sig->block : sig->secondBlock;
    if (read == number)
        SetAutoSignalFromBlock(s, occupied);
}

void BusEvaluator::SetAutoSignalFromBlock(int signal, bool occupied)
{
    diagram::Signal *s = at(m_layout.signals, signal);
    if (!s)
        return;
    // The one rule of what a signal shows: an inverted signal holds the aspect whose bits,
    // reversed, show HP0 or HP1.
    const int aspect = diagram::signalAspectFor(s->type, s->inverted != 0, occupied ? diagram::ShownHp0 : diagram::ShownHp1);
    if (aspect < 0 || s->aspect == aspect)
        return;
    s->aspect = int8_t(aspect);
    if (s->address >= 1 && s->address <= 110) {
        const int value = diagram::withSignalBits(m_bus.imageValue(s->busLine, s->address), *s, aspect);
        writeDependent(s->busLine, s->address, value, 0, KindSignal);
        m_drawer->drawSignal(signal, 1);
    } else {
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
            m_desk->writeOperationLog("Block " + threeDigits(number) + " Einfahrt.  Lokdecoder " + threeDigits(value)
                                      + " ist nicht in der locobase vorhanden.");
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
            m_desk->writeOperationLog("Block " + threeDigits(number) + " Ausfahrt.  Lokdecoder " + threeDigits(value)
                                      + " ist nicht in der locobase vorhanden.");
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
