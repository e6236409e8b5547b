/*
 * Carries out the timetable commands that act on blocks, routes, signals, turnouts, turntables,
 * LEDs, crossings and displays. ExecuteObjectCommand picks a handler by command number; the
 * handler checks its numbers against the layout, asks the interlocking where one is involved, and
 * reports through the host. Handlers steer the sequence through the step: advance set means its
 * next line follows, while a cleared advance leaves it on its line unless programCounter is set to
 * the then- or else-line. State kept between calls is the list of markings, the running turnout
 * waits and the pending display entry.
 */
#include "automation/TimetableObjects.h"

#include "automation/LocoList.h"
#include "buslink/BlockRelease.h"
#include "buslink/InterlockingGate.h"
#include "buslink/RouteRunner.h"
#include "common/Val.h"
#include "buslink/Interlocking.h"
#include "diagram/Layout.h"
#include "diagram/SignalBits.h"
#include "diagram/TurntableLogic.h"
#include "common/ReadProblem.h"

#include <algorithm>
#include <cctype>

namespace automation {

namespace {

using common::ValInt;

bool inRange(int v, int low, int high) { return v >= low && v <= high; }

// The object tables count from 1 and place 0 is no object, so a table of size 5 accepts 1 to 4.
// Testing n >= 1 first keeps a negative number from turning into a huge size_t.
template <typename T>
bool exists(const std::vector<T> &table, int n)
{
    return n >= 1 && size_t(n) < table.size();
}

// Indexed by the block state 0 to 5; RequestBlockForLoco maps other values to 0 before using it.
const char *const kBlockStateNames[] = {"BlockZustandFrei",        "BlockZustandBelegt",
                                        "BlockZustandAngefordert", "BlockZustandAngefBelegt",
                                        "BlockZustandAnforderReq", "BlockZustandAnforderReqBelegt"};

constexpr int kColourFree = 1, kColourRequested = 2, kColourOccupied = 3;
namespace ow = buslink::object_word;
// The crossing number is added to this: crossing 1 switches output 534 and crossing 32 output 565.
constexpr int kFirstBarrierButton = 533;

} // namespace

TimetableObjects::TimetableObjects(TimetableModel &model, LocoList &locos, SpeedRamps &ramps, ObjectCommandHost &host,
                                   platform::Clock &clock)
    : m_model(model), m_locos(locos), m_ramps(ramps), m_host(host), m_clock(clock)
{
}

// Forgets the markings without giving anything back: the holds and requests behind them are not
// touched here. The wait table grows again with the next turnout command.
void TimetableObjects::clear()
{
    m_markings.clear();
    m_turnoutWait.clear();
    m_entrySequence = 0;
    m_answeredSequence = 0;
}

// Ends with a closing bracket only; callers such as releaseBlock write the opening one themselves.
std::string TimetableObjects::fp(const Step &step) const
{
    return "S: " + std::to_string(step.sequence) + ", A: " + std::to_string(step.programCounter) + ")";
}

buslink::TraceText TimetableObjects::word(const buslink::TraceWord &fixed) const
{
    return buslink::traceWord(fixed, [this](int n) { return m_host.uiText(n); });
}

buslink::TraceText TimetableObjects::phrase(const buslink::TraceWord &fixed, const std::vector<std::string> &values) const
{
    return buslink::filledWord(fixed, [this](int n) { return m_host.uiText(n); }, values);
}

// Common start of the log lines for numbered objects; the number is padded to three digits, so 7
// appears as 007.
buslink::TraceText TimetableObjects::timetableHead(const buslink::TraceWord &kind, int number, const Step &step) const
{
    return word(kind) + (" " + common::zeroPadded(number, 3) + ",  ") + word(ow::Timetable) + ("  " + fp(step));
}

// The filter sits here, so handlers build their text in any case and need not ask whether the
// object is being followed.
void TimetableObjects::objectLog(const char *kindWord, int number, const buslink::TraceText &text)
{
    if (m_host.objectLogFollows(kindWord, number))
        m_host.logObjectEvent(text);
}

// True means refused, and the refusal has then already been written to the operation log. Calling
// it twice for one answer would log it twice.
bool TimetableObjects::refusedByGate(const buslink::GateAnswer &answer)
{
    if (answer.allowed())
        return false;
    m_host.writeOperationLog(refusalLine(answer));
    return true;
}

bool TimetableObjects::refusedWrite(const buslink::GateAnswer &answer)
{
    // A write the bus did not take is logged by the link.
    if (answer.reason == buslink::GateReason::WriteRefused)
        return true;
    return refusedByGate(answer);
}

std::string TimetableObjects::refusalLine(const buslink::GateAnswer &answer) const
{
    return buslink::refusalText(answer, [this](int n) { return m_host.uiText(n); });
}

buslink::GateRequester TimetableObjects::sequenceRequester(int sequence, const std::string &loco) const
{
    std::vector<buslink::GateMark> marks;
    for (const Marking &m : m_markings)
        if (m.sequence == sequence)
            marks.push_back({m.kind, m.number});
    std::string name = loco;
    if (name.empty() && sequence >= 1 && sequence <= kSequenceCount)
        name = m_model.sequences[size_t(sequence)].locoName;
    if (name.empty())
        name = "SQ" + common::zeroPadded(sequence, 3);
    return buslink::timetableRequest(name, std::move(marks));
}

// Records something the sequence has just obtained, but only while its marking is switched on. The
// kinds are 1 for a block, 4 for a turnout and 7 for a signal, as markingCommand reads them. The
// holder is kept so that giving back can tell whether the object has changed hands since.
void TimetableObjects::mark(int sequence, int kind, int number, const std::string &holder)
{
    if (m_model.sequences[size_t(sequence)].marking)
        m_markings.push_back({sequence, kind, number, holder});
}

void TimetableObjects::ExecuteObjectCommand(Step &step)
{
    // The handlers index the sequence table with this number and do not test it again, so this
    // check has to stay in front of the switch.
    if (step.sequence < 1 || step.sequence > kSequenceCount)
        return;
    switch (step.action.commandId) {
    case 1: case 2: case 3: case 4:
        busBits(step);
        break;
    case 5: case 6: case 7: case 8: case 9: case 10:
        blockCommand(step);
        break;
    // Address 127 is beyond the 0 to 111 that busBits accepts, so these two commands write it
    // directly, with 0 for command 11 and 128 for command 12.
    case 11: case 12:
        m_host.timetableBusWrite(0, 127, step.action.commandId == 11 ? 0 : 128, step.sequence, step.programCounter,
                                 requester(step, {}));
        break;
    case 16: case 17: case 18: case 19: case 20: case 124: case 125:
        routeCommand(step);
        break;
    case 46: case 47: case 48:
        markingCommand(step);
        break;
    case 55:
        m_host.showDiagramPage(ValInt(step.action.p1Value));
        break;
    case 56: case 57:
        buttonCommand(step);
        break;
    case 58: case 59: case 60: case 61: case 62: case 63:
        signalCommand(step);
        break;
    case 85: case 87:
        displayCommand(step);
        break;
    case 86:
        displayEntryCommand(step);
        break;
    case 88: case 89: case 90: case 91: case 92:
        turnoutCommand(step);
        break;
    case 93: case 94: case 95: case 96: case 97:
        turntableCommand(step);
        break;
    case 98: case 99:
        ledCommand(step);
        break;
    case 128: case 129:
        crossingCommand(step);
        break;
    // Other numbers leave the step untouched, including its advance flag.
    default:
        break;
    }
}

// ---------------------------------------------------------------- bus bits

void TimetableObjects::busBits(Step &step)
{
    const TimetableAction &a = step.action;
    const int address = ValInt(a.p1Value);
    const int line = ValInt(a.p2Value);
    const int b = ValInt(a.p3Value);
    if (!inRange(line, 0, 8) || !inRange(address, 0, 111))
        return;
    // The bus takes whole bytes, so a single bit is changed in the value read now and the other
    // seven are written back as they were.
    const int v = m_host.busValue(line, address);
    int value = 0;
    if (a.commandId == 4) {
        if (!inRange(b, 0, 255))
            return;
        value = b;
    } else {
        if (!inRange(b, 1, 8))
            return;
        // Bits count from 1 to 8, so b = 8 is 128. With v = 5, command 1 on bit 1 gives 4, command
        // 2 on bit 2 gives 7 and command 3 on bit 3 gives 1.
        const int bit = 1 << (b - 1);
        value = a.commandId == 1 ? v & ~bit : a.commandId == 2 ? v | bit : v ^ bit;
    }
    // A bit of a turnout or signal changes only as the interlocking lets the sequence throw or
    // clear it. A write the bus did not take is logged by the link.
    refusedWrite(m_host.timetableBusWrite(line, address, value & 0xFF, step.sequence, step.programCounter,
                                          requester(step, {})));
}

// ---------------------------------------------------------------- locos before blocks and routes

int TimetableObjects::locoDelay(const LocoEntry &loco, int given) const
{
    // The delay given with the command wins, then the one a BL or BH command stored for the loco,
    // then the loco's own.
    if (given > 0)
        return given;
    return loco.blockDelay > 0 ? loco.blockDelay : loco.ownDelay;
}

// Takes a halted loco back to its targetStep, which haltLoco does not overwrite. Ramps still
// running for the address are removed first, so that an unfinished slowdown does not work against
// the new target.
void TimetableObjects::restartLoco(LocoEntry &loco, int sequence, int delay)
{
    // Format 0 is driven by its sxAddress and needs no slot; other formats use the decoder address
    // and the slot of the sequence.
    const bool sx1 = loco.decoderFormat == 0;
    const int address = sx1 ? loco.sxAddress : loco.decoderAddress;
    m_ramps.removeRampsOf(address);
    loco.halted = false;
    m_ramps.SetLocoSpeedTarget(address, loco.targetStep, delay, sx1 ? kNoSlot : m_model.sequences[size_t(sequence)].slot,
                               loco.decoderFormat);
}

// Ramps the loco to 0 and sets halted. The flag tells later passes that the loco has already been
// stopped and is to be restarted once the block or route is granted.
void TimetableObjects::haltLoco(LocoEntry &loco, int sequence, int delay)
{
    const bool sx1 = loco.decoderFormat == 0;
    loco.halted = true;
    m_ramps.SetLocoSpeedTarget(sx1 ? loco.sxAddress : loco.decoderAddress, 0, delay,
                               sx1 ? kNoSlot : m_model.sequences[size_t(sequence)].slot, loco.decoderFormat);
}

// ---------------------------------------------------------------- blocks

void TimetableObjects::blockCommand(Step &step)
{
    const TimetableAction &a = step.action;
    // Cleared before the checks, so a step with an unknown block, a bad target line or an unlisted
    // loco returns without advancing.
    step.advance = false;
    const int block = ValInt(a.p1Value);
    const std::string name = a.p2Value;
    if (!exists(m_host.layout().blocks, block) || !inRange(a.thenLine, 0, kLastLine) ||
        !inRange(a.elseLine, 0, kLastLine) || !m_locos.CheckLocoInList(name, step.sequence, step.programCounter))
        return;
    // Dereferenced without a test; this relies on CheckLocoInList having accepted the name just
    // above.
    LocoEntry &loco = *m_locos.find(name);
    switch (a.commandId) {
    case 5: // BA
        RequestBlockForLoco(step, block, loco, false, false);
        break;
    case 9: // BR
        RequestBlockForLoco(step, block, loco, true, false);
        break;
    case 7: // BL
        // Stored before the request because locoDelay reads it when the loco is halted or
        // restarted. A value of 0 makes it fall back to the loco's own delay.
        loco.blockDelay = ValInt(a.p3Value);
        RequestBlockForLoco(step, block, loco, false, true);
        break;
    case 8: // BH
        loco.blockDelay = ValInt(a.p3Value);
        RequestBlockForLoco(step, block, loco, true, true);
        break;
    case 6: // BF
        releaseBlock(step, block, name);
        break;
    case 10: // BN
        nameBlock(step, block, name);
        break;
    }
}

// One pass of a block request. Without stop, the sequence branches to the then-line when the block
// is obtained and to the else-line when it is not. With stop, it advances when the block is
// obtained; otherwise the loco is halted and the step stays on its line, so a later pass asks
// again. A block that is already the loco's advances in both cases.
void TimetableObjects::RequestBlockForLoco(Step &step, int blockNumber, LocoEntry &loco, bool withRelease,
                                           bool withStop)
{
    diagram::Block &b = m_host.layout().blocks[size_t(blockNumber)];
    const TimetableAction &a = step.action;
    int16_t &pc = m_model.sequences[size_t(step.sequence)].programCounter;
    // A state outside 0 to 5 is treated as free, which also keeps the index into kBlockStateNames
    // valid.
    const int state = inRange(b.state, 0, 5) ? b.state : 0;
    // Taken before the interlocking is asked, since a granted request may enter the loco in the
    // block and would then look like an older one.
    const bool mine = !b.requestLoco.empty() && b.requestLoco == loco.name;
    // A free block goes to the loco as to a request by hand: not while a signal held for
    // another requester shows proceed into it. The interlocking requests it now or refuses.
    bool free = false;
    // Only a block in state 0 is asked for. For the others free stays false and the log text below
    // is made from the state and the requesting loco.
    const buslink::GateAnswer gate = state == 0
        ? m_host.interlocking().requestBlockFor(blockNumber, loco.name, false, withRelease, false, &free)
        : buslink::GateAnswer{};
    buslink::TraceText text;
    if (free)
        text = word(ow::BlockWasFree);
    else if (state == 0)
        text = word(ow::NotFree) + (" - " + refusalLine(gate));
    else if (mine)
        text = word(ow::RequestedByThisLoco);
    else
        text = word(ow::NotFree) + (" - " + std::string(kBlockStateNames[state]))
            + (b.requestLoco.empty() ? buslink::TraceText() : phrase(ow::ByLocoInBrackets, { b.requestLoco }));
    objectLog("Block", blockNumber,
              word(ow::Block) + (" " + common::zeroPadded(blockNumber, 3) + " ")
                  + phrase(ow::TimetableBlockRequest,
                           { std::to_string(step.sequence), std::to_string(step.programCounter), loco.name })
                  + " -> " + text);

    if (mine && state != 0) {
        // Already this loco's: the sequence goes on with its next line, relying on a request
        // of its own from here on (should a route of the loco hold the block, its release is
        // logged as ending it).
        if (state == 2 || state == 3)
            m_host.interlocking().continueRequest(b);
        step.advance = true;
        return;
    }
    if (free) {
        // The loco was halted by an earlier pass of a request with stop, or by a route, and may
        // run again now that it has the block.
        if (withStop && loco.halted) {
            m_host.writeOperationLog(
                common::fillPlaceholders(m_host.uiText(1169), {std::to_string(blockNumber), loco.name}));
            restartLoco(loco, step.sequence, locoDelay(loco, 0));
        }
        b.autoStop = withStop ? 1 : 0;
        if (withStop)
            step.advance = true;
        else
            pc = a.thenLine;
        m_host.drawBlock(blockNumber, kColourRequested);
        // Marked only here, where the block was newly obtained; a block that was already the
        // loco's adds no second marking.
        mark(step.sequence, 1, blockNumber, loco.name);
        m_host.sendNetTextMessage(blockNumber, 2, loco.name);
        return;
    }
    if (!withStop) {
        pc = a.elseLine;
        return;
    }
    // Halting once is enough: on later passes halted is set, so neither the ramp nor the operation
    // log entry is repeated.
    if (!loco.halted) {
        m_host.writeOperationLog(m_host.uiText(202) + std::to_string(blockNumber) + m_host.uiText(490) + loco.name +
                                 m_host.uiText(491));
        haltLoco(loco, step.sequence, locoDelay(loco, 0));
    }
}

// Gives a block back for the loco that requested it. The step advances whatever the outcome, so a
// refused release shows up in the logs and does not stop the sequence.
void TimetableObjects::releaseBlock(Step &step, int blockNumber, const std::string &loco)
{
    diagram::Block &b = m_host.layout().blocks[size_t(blockNumber)];
    const buslink::TraceText head = word(ow::Block) + (" " + common::zeroPadded(blockNumber, 3) + " ")
        + word(ow::Release) + " (" + word(ow::Timetable) + (" " + fp(step));
    step.advance = true;
    if (refusedByGate(buslink::InterlockingGate(m_host.layout()).mayBlockChangeHands(blockNumber, {}))) {
        // A route holds the block: only the route's release frees it.
        objectLog("Block", blockNumber, head + "  -> " + word(ow::BelongsToRoute));
        return;
    }
    // Only the loco entered as requester can release the block; with any other name nothing
    // changes except the log.
    if (b.requestLoco != loco) {
        objectLog("Block", blockNumber, head + "  -> " + phrase(ow::FromRequestedBy, { loco, b.requestLoco }));
        return;
    }
    // Only a request changes the state: an occupied block is never shown free.
    const bool requested = b.state == 2 || b.state == 3;
    // The old state was read above because the release changes it. Whether a train is still on the
    // block comes from the release result and decides between the occupied and the free display.
    buslink::BlockRelease released;
    m_host.interlocking().releaseBlockByRequest(blockNumber, &released);
    if (requested && released.occupied) {
        m_host.drawBlock(blockNumber, kColourOccupied);
        m_host.sendNetTextMessage(blockNumber, 3, loco);
    } else if (requested) {
        m_host.drawBlock(blockNumber, kColourFree);
        m_host.sendNetTextMessage(blockNumber, 0, "");
    }
    objectLog("Block", blockNumber, head + "   -> " + word(b.state == 1 ? ow::StillOccupied : ow::IsFree));
}

// Enters a loco as the block's holder without a request by that loco. An earlier request of
// another loco ends with it, and the name of that loco comes back in ended.
void TimetableObjects::nameBlock(Step &step, int blockNumber, const std::string &loco)
{
    diagram::Block &b = m_host.layout().blocks[size_t(blockNumber)];
    step.advance = true;
    // States 1 and 3 are the occupied ones. Read before the naming, because colour, net message
    // and occupant below depend on the state the block had.
    const bool occupied = b.state == 1 || b.state == 3;
    // A block a route holds keeps its holder: naming another loco would hand the route's block
    // to it.
    std::string ended;
    if (refusedByGate(m_host.interlocking().nameBlock(blockNumber, loco, &ended))) {
        objectLog("Block", blockNumber,
                  word(ow::Block) + (" " + common::zeroPadded(blockNumber, 3) + " ") + word(ow::Name) + " ("
                      + word(ow::Timetable) + (" " + fp(step) + "  -> ") + word(ow::BelongsToRoute));
        return;
    }
    // Another loco's request ended here: the block is named for this one from now on.
    if (!ended.empty())
        m_host.writeOperationLog(buslink::requestEndedText([this](int n) { return m_host.uiText(n); }, blockNumber,
                                                           ended, buslink::RequestEnd::HandedOver, loco));
    // The occupant is replaced only where one was known; an occupied block without a known
    // occupant stays that way.
    if (occupied && !b.occupantLoco.empty())
        b.occupantLoco = loco;
    m_host.drawBlock(blockNumber, occupied ? kColourOccupied : kColourRequested);
    m_host.sendNetTextMessage(blockNumber, occupied ? 3 : 2, loco);
    objectLog("Block", blockNumber,
              word(ow::Block) + (" " + common::zeroPadded(blockNumber, 3) + " ") + word(ow::Name) + " ("
                  + word(ow::Timetable) + (" " + fp(step) + "  -> " + loco));
}

// ---------------------------------------------------------------- markings

void TimetableObjects::markingCommand(Step &step)
{
    TimetableSequence &seq = m_model.sequences[size_t(step.sequence)];
    const int id = step.action.commandId;
    // Command 47 switches marking on and 46 switches it off; both keep the list. Only 48 goes on
    // to give the marked objects back.
    if (id != 48) {
        seq.marking = id == 47 ? 1 : 0;
        return;
    }
    seq.marking = 0;
    diagram::Layout &layout = m_host.layout();
    // The test does the work as it goes: each marking of this sequence is given back if it still
    // can be, then dropped from the list even if that failed. Markings of other sequences stay.
    std::erase_if(m_markings, [&](const Marking &m) {
        if (m.sequence != step.sequence)
            return false;
        if (m.kind == 1 && exists(layout.blocks, m.number)) {
            diagram::Block &b = layout.blocks[size_t(m.number)];
            // An occupied block stays occupied; a block of a route stays the route's, and a block
            // requested since for another loco stays that loco's.
            buslink::BlockRelease released;
            // The holder is compared before the release is called, so a block that meanwhile went
            // to another loco is not released. An answer that is not allowed leads to the log line
            // below instead of a redraw.
            if ((b.state == 2 || b.state == 3) && b.requestLoco == m.holder &&
                m_host.interlocking().releaseBlockByRequest(m.number, &released).allowed()) {
                m_host.drawBlock(m.number, released.occupied ? kColourOccupied : kColourFree);
            } else if (b.state >= 2 && b.state <= 5) {
                objectLog("Block", m.number,
                          word(ow::Block) + (" " + common::zeroPadded(m.number, 3) + " ") + word(ow::MarkingBack)
                              + " (" + word(ow::Timetable) + (" " + fp(step) + "  -> ") + word(ow::BelongsToRoute));
            }
        } else if (m.kind == 4 && exists(layout.turnouts, m.number)) {
            // A turnout or signal a route has taken over stays the route's, one held since for
            // another loco that loco's.
            m_host.interlocking().giveBackHold(diagram::KindTurnout, m.number, 0, m.holder, false);
        } else if (m.kind == 7 && exists(layout.signals, m.number) &&
                   m_host.interlocking().giveBackHold(diagram::KindSignal, m.number, 0, m.holder, false)) {
            // Reached only when the hold was really given back, so a signal held by someone else
            // is not reported as ended.
            m_host.signalHoldEnded(m.number);
        }
        return true;
    });
}

// ---------------------------------------------------------------- routes

void TimetableObjects::routeCommand(Step &step)
{
    const TimetableAction &a = step.action;
    const int r = ValInt(a.p1Value);
    // The third parameter has two uses: 1 asks for release when free, and for commands 20 and 125
    // a value above 1 is the delay for the loco.
    const int arg = ValInt(a.p3Value);
    const std::string &loco = a.p2Value;
    auto &routes = m_host.layout().routes;
    if (!inRange(r, 1, 999) || !exists(routes, r) || !inRange(a.thenLine, 0, kLastLine) ||
        !inRange(a.elseLine, 0, kLastLine))
        return;
    // Set on every pass and for every route command, before the loco is checked; any value other
    // than 1 switches it off.
    m_host.interlocking().setReleaseWhenFree(routes[size_t(r)], arg == 1);
    const std::string number = common::zeroPadded(r, 4);
    // "Fahrstrasse 0012 anfordern,  Fahrplan  S: ": what the sequence does with the route.
    auto routeHead = [&](const buslink::TraceWord &what) {
        return word(ow::Route) + (" " + number + " ") + word(what) + ",  " + word(ow::Timetable) + "  S: ";
    };
    // Commands 17 and 19 name no loco. Both use this same name, such as SQ012, so that a direct
    // release matches the direct request of the same sequence.
    const std::string sequenceRequester = "SQ" + common::zeroPadded(step.sequence, 3);
    const int id = a.commandId;
    // These commands carry a loco name that must be in the list. The check below is also what
    // allows the unchecked find for commands 20 and 125.
    const bool forLoco = id == 16 || id == 18 || id == 20 || id == 124 || id == 125;
    if (forLoco && !m_locos.CheckLocoInList(loco, step.sequence, step.programCounter)) {
        objectLog("Fahrstrasse", r,
                  routeHead(id == 18 ? ow::Release : ow::Request) + (std::to_string(step.sequence) + ", A: "
                      + std::to_string(step.programCounter) + ")    ") + word(id == 18 ? ow::ByLoco : ow::ForLoco)
                      + (" " + loco + ", ") + word(ow::LocoNotFoundShort));
        return;
    }
    switch (id) {
    case 16:
        waitForRoute(step, r, loco, routeHead(ow::Request));
        break;
    case 124:
        waitForRoute(step, r, loco, routeHead(ow::RequestAndWait));
        break;
    case 17:
        waitForRoute(step, r, sequenceRequester, routeHead(ow::RequestDirectly));
        break;
    case 18:
    case 19: {
        const std::string requester = id == 18 ? loco : sequenceRequester;
        // The release is passed on and not waited for; the step's advance flag stays as it came
        // in.
        m_host.requestRoute(r, false, requester);
        objectLog("Fahrstrasse", r,
                  routeHead(id == 18 ? ow::Release : ow::ReleaseDirectly) + (std::to_string(step.sequence) + ", A: "
                      + std::to_string(step.programCounter) + (id == 18 ? ")    " : ")  "))
                      + word(id == 18 ? ow::ByLoco : ow::By) + (" " + requester));
        break;
    }
    case 20:
    case 125:
        routeWithStop(step, r, *m_locos.find(loco), arg);
        break;
    }
}

// One pass of a route request that does not touch the loco's speed. advance stays cleared
// throughout: the sequence leaves the line only through the then- or else-line, and otherwise a
// later pass looks at the route state again.
void TimetableObjects::waitForRoute(Step &step, int r, const std::string &requester, const buslink::TraceText &head)
{
    const TimetableAction &a = step.action;
    diagram::Route &route = m_host.layout().routes[size_t(r)];
    int16_t &pc = m_model.sequences[size_t(step.sequence)].programCounter;
    const bool waits = a.commandId == 124;
    step.advance = false;
    buslink::TraceText result;
    switch (route.state) {
    // The request is only placed here. Its outcome is read from the route state on a later pass,
    // so the program counter stays.
    case buslink::RouteIdle:
        m_host.requestRoute(r, true, requester);
        result = ", " + word(ow::IsInactive);
        break;
    // Command 124 waits until the route is completely set; 16 and 17 already accept one that is
    // being set and fall through to the requester check.
    case buslink::RouteActivatingTimetable:
        if (waits)
            return;
        [[fallthrough]];
    case buslink::RouteSetTimetable: {
        // A set route helps only if this requester obtained it. With loco A as requester and the
        // route set for loco B, the sequence goes to the else-line.
        const bool mine = route.requester == requester;
        pc = mine ? a.thenLine : a.elseLine;
        result = ", " + word(ow::IsRequestedBy) + (" " + route.requester + "  ->  ")
            + (mine ? buslink::TraceText("ok") : word(ow::NotOk));
        break;
    }
    case buslink::RouteRefused:
        // The refusal is acknowledged before branching, so that it has been dealt with and a later
        // request does not meet it again.
        m_host.interlocking().acknowledgeRefusal(route);
        pc = a.elseLine;
        result = ", " + word(ow::NotExecutable) + " -> " + word(ow::NotOk);
        break;
    case buslink::RouteUndefined:
        m_host.writeOperationLog(common::fillPlaceholders(m_host.uiText(1170), {std::to_string(r)}));
        m_host.interlocking().reportUndefined(route);
        result = ", " + word(ow::NoSuchRoute) + " -> " + word(ow::NotOk);
        break;
    case buslink::RouteSetManual:
        pc = a.elseLine;
        result = ", " + word(ow::SetByHand) + " -> " + word(ow::NotOk);
        break;
    // In the remaining states nothing is decided or logged; the step simply stays on its line.
    default:
        return;
    }
    const std::string where = std::to_string(step.sequence) + ", A: " + std::to_string(step.programCounter);
    objectLog("Fahrstrasse", r, head + (where + ")  ") + word(ow::For) + (" " + requester) + result);
    // Only command 16 also writes to the trace, with the time cut to its last eight digits.
    if (a.commandId == 16 && m_host.traceOn())
        m_host.appendTrace(common::zeroPadded(m_clock.nowMs() % 100000000, 8) + " - " + m_host.timeOfDay() +
                           "  Fahrplan  S: " + where + ", Fahrstrasse " + std::to_string(r) + " anfordern für Lok: " +
                           requester + result.filed);
}

// One pass of a route request that halts the loco until the route is granted and then restarts it.
// Command 20 accepts a route that is still being set and repeats a refused request; command 125
// wants the route completely set and leaves a refusal standing.
void TimetableObjects::routeWithStop(Step &step, int r, LocoEntry &loco, int delayArg)
{
    diagram::Route &route = m_host.layout().routes[size_t(r)];
    const bool el = step.action.commandId == 20;
    step.advance = false;
    bool requested = false;
    buslink::TraceText result;
    switch (route.state) {
    case buslink::RouteIdle:
        m_host.requestRoute(r, true, loco.name);
        // Keeps the loco running in the pass that places the request. If the route is not granted
        // by the next pass, the loco is halted then.
        requested = true;
        result = ", " + word(ow::Inactive) + " -> " + (el ? word(ow::Request) : buslink::TraceText("ok"));
        break;
    case buslink::RouteRefused:
        if (el) {
            m_host.interlocking().acknowledgeRefusal(route);
            m_host.requestRoute(r, true, loco.name);
            requested = true;
            result = ", " + word(ow::NotExecutable) + "  -> " + word(ow::NotOk);
        }
        break;
    case buslink::RouteUndefined:
        m_host.writeOperationLog(common::fillPlaceholders(m_host.uiText(1170), {std::to_string(r)}));
        m_host.interlocking().reportUndefined(route);
        result = ", " + word(ow::NoSuchRoute);
        break;
    default:
        break;
    }
    // Evaluated after the switch through the reference, so a request that takes effect at once is
    // granted in the same pass.
    const bool granted = route.requester == loco.name &&
                         (route.state == buslink::RouteSetTimetable ||
                          (el && route.state == buslink::RouteActivatingTimetable));
    // A third parameter of 1 is the release flag and no delay. With 5 the delay is 5; with 1 or 0
    // it is the loco's block delay or its own.
    const int delay = locoDelay(loco, delayArg > 1 ? delayArg : 0);
    const std::string speed = std::to_string(loco.targetStep);
    if (granted) {
        step.advance = true;
        if (loco.halted) {
            m_host.writeOperationLog(" " + m_host.uiText(303) + " " + std::to_string(r) + m_host.uiText(521) + loco.name +
                                     m_host.uiText(520) + speed);
            restartLoco(loco, step.sequence, delay);
            // Replaces the text from the switch above, so the log tells what was done with the
            // loco.
            result = (el ? buslink::TraceText(", ") : ", " + word(ow::Loco) + " ") + word(ow::AccelerateTo) + (" " + speed);
        }
    } else if (!requested && !loco.halted) {
        m_host.writeOperationLog(" " + m_host.uiText(303) + " " + std::to_string(r) + m_host.uiText(522) + loco.name +
                                 m_host.uiText(491) + speed);
        haltLoco(loco, step.sequence, delay);
        result = (el ? buslink::TraceText(", ") : ", " + word(ow::Loco) + " ") + word(ow::SlowDown);
    }
    // While the loco merely waits the text stays empty, so repeated passes do not fill the log.
    if (!result.empty())
        objectLog("Fahrstrasse", r,
                  word(ow::Route) + (" " + common::zeroPadded(r, 4) + " ") + word(ow::Request) + ",  "
                      + word(ow::Timetable) + ("  S: " + std::to_string(step.sequence) + ", A: "
                          + std::to_string(step.programCounter) + ")  ")
                      + word(ow::For) + ("  " + loco.name) + result);
}

// ---------------------------------------------------------------- buttons, signals, turnouts

void TimetableObjects::buttonCommand(Step &step)
{
    const int n = ValInt(step.action.p1Value);
    // The limit of 511 keeps timetable buttons clear of the barrier outputs, which start at 534.
    if (!inRange(n, 1, 511) || !exists(m_host.layout().buttons, n))
        return;
    const bool on = step.action.commandId == 57;
    m_host.switchButtonOutput(n, on);
    objectLog("Taster", n, timetableHead(ow::Button, n, step) + "   " + word(on ? ow::On : ow::Off));
}

void TimetableObjects::signalCommand(Step &step)
{
    const TimetableAction &a = step.action;
    const int n = ValInt(a.p1Value);
    const std::string &loco = a.p2Value;
    auto &signals = m_host.layout().signals;
    if (!exists(signals, n))
        return;
    diagram::Signal &sig = signals[size_t(n)];
    int16_t &pc = m_model.sequences[size_t(step.sequence)].programCounter;
    buslink::TraceText text;
    switch (a.commandId) {
    case 58: case 59: case 60: case 61: {
        // Commands 58 to 61 pick these in order, and the same difference goes to signalAspectFor:
        // 59 gives 1, which is HP1.
        static const char *const kAspects[] = {"HP0", "HP1", "HP2", "SH1"};
        // The aspect that makes this signal, with its type and inversion, show what is asked.
        const int aspect = diagram::signalAspectFor(sig.type, sig.inverted != 0, a.commandId - 58);
        // Logged as switched only when the signal shows it now: a type that cannot show it,
        // a proceed the interlocking refuses, or a signal held at stop over its occupied
        // block, says so.
        const std::string wanted = kAspects[a.commandId - 58];
        text = "    " + word(ow::NotSwitched) + (" -> " + wanted);
        if (aspect < 0)
            break; // a signal of this type cannot show it: it stays as it is
        // Proceed only over blocks no route of another holds; an occupied block holds it at stop.
        if (const buslink::GateAnswer answer = m_host.interlocking().switchSignal(n, aspect, requester(step, loco));
            !answer.heldAtStopByItsBlock() && refusedByGate(answer)) {
            text += "  -> " + refusalLine(answer);
            break;
        }
        // A write that fails here has no gate answer yet, so one is made to bring the failure into
        // the operation log.
        if (!m_host.setSignalAspect(n))
            refusedByGate(buslink::writeRefused(diagram::KindSignal, n));
        if (sig.aspect == aspect)
            text = "    " + word(ow::Switch) + (" -> " + wanted);
        break;
    }
    case 62:
        step.advance = false;
        if (!inRange(a.thenLine, 0, kLastLine) || !inRange(a.elseLine, 0, kLastLine))
            return;
        // A new hold is marked and announced. If the loco already has the signal, the branch below
        // also takes the then-line but adds neither a marking nor an announcement.
        if (m_host.interlocking().takeHold(diagram::KindSignal, n, loco).allowed()) {
            m_host.signalHoldBegan(n);
            mark(step.sequence, 7, n, loco);
            pc = a.thenLine;
            text = "   " + word(ow::RequestByLocoColon) + (" " + loco + "   -> ok");
        } else if (sig.requestLoco == loco) {
            pc = a.thenLine;
            text = "  " + word(ow::Request) + " -> " + phrase(ow::AlreadyRequestedByLoco, { loco }) + "  -> OK";
        } else {
            pc = a.elseLine;
            text = "   " + word(ow::RequestByLocoColon) + (" " + loco + "  ") + word(ow::NotOkCapitals)
                + ("  (" + sig.requestLoco + ")");
        }
        break;
    case 63:
        // Succeeds only for the loco that has the hold; otherwise the log names the one entered at
        // the signal.
        if (m_host.interlocking().giveBackHold(diagram::KindSignal, n, 0, loco, false)) {
            m_host.signalHoldEnded(n);
            text = "    " + word(ow::ReleaseByLocoColon) + (" " + loco + "   -> OK");
        } else {
            text = "    " + word(ow::ReleaseByLocoColon) + (" " + loco + "   ") + word(ow::NotOkCapitals)
                + ("  (" + sig.requestLoco + ")");
        }
        break;
    }
    objectLog("Signal", n, timetableHead(ow::Signal, n, step) + "  " + text);
}

void TimetableObjects::turnoutCommand(Step &step)
{
    const TimetableAction &a = step.action;
    const int n = ValInt(a.p1Value);
    auto &turnouts = m_host.layout().turnouts;
    if (!exists(turnouts, n))
        return;
    // One wait time per turnout, with the same index as the layout table; 0 means no wait is
    // running. It only grows, so running waits are kept.
    if (m_turnoutWait.size() < turnouts.size())
        m_turnoutWait.resize(turnouts.size());
    diagram::Turnout &t = turnouts[size_t(n)];
    int16_t &pc = m_model.sequences[size_t(step.sequence)].programCounter;
    const int64_t now = m_clock.nowMs();
    buslink::TraceText text;
    const int id = a.commandId;
    if (id == 88 || id == 89) {
        const std::string &loco = a.p2Value;
        if (id == 88) {
            step.advance = false;
            if (!inRange(a.thenLine, 0, kLastLine) || !inRange(a.elseLine, 0, kLastLine))
                return;
            // As with signals, a hold obtained now is marked, and one the loco already has leads
            // to the then-line without a second marking.
            if (m_host.interlocking().takeHold(diagram::KindTurnout, n, loco).allowed()) {
                mark(step.sequence, 4, n, loco);
                pc = a.thenLine;
                text = "-> " + word(ow::RequestByLoco) + ("  " + loco + "   OK");
            } else if (t.requestLoco == loco) {
                pc = a.thenLine;
                text = "-> " + word(ow::IsRequestedByLoco) + ("  " + loco + "   OK");
            } else {
                pc = a.elseLine;
                text = "-> " + word(ow::NotRequestBy) + (" " + loco + "  (" + t.requestLoco + ")");
            }
        } else if (m_host.interlocking().giveBackHold(diagram::KindTurnout, n, 0, loco, false)) {
            text = "-> " + word(ow::ReleaseByLoco) + (" " + loco + "   OK");
        } else {
            text = "-> " + word(ow::NotReleaseBy) + (" " + loco + "  (" + t.requestLoco + ")");
        }
    } else {
        // Only the first letter counts, in either case: W waits for a fixed time, T watches the
        // position until a time limit. The cast is needed because toupper is undefined for
        // negative char values.
        const char w = a.p2Value.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(a.p2Value[0])));
        int64_t &wait = m_turnoutWait[size_t(n)];
        // A running wait means the turnout was switched on an earlier pass. The line then only
        // checks the time or the position and returns without switching again.
        if (wait != 0) {
            if (w == 'W') {
                step.advance = now >= wait;
                if (step.advance)
                    wait = 0;
            } else if (w == 'T') {
                step.advance = false;
                // The time limit is tested before the position, so a turnout that arrives in the
                // same pass as the limit still takes the else-line.
                if (now >= wait) {
                    pc = a.elseLine;
                    wait = 0;
                } else if (t.shownPosition == t.commandedPosition) {
                    pc = a.thenLine;
                    wait = 0;
                }
            } else {
                wait = 0;
            }
            return;
        }
        // Command 90 gives 0, 91 gives 1 and 92 gives 2.
        const int mode = id - 90;   // 0 straight, 1 diverging, 2 the other way
        text = "-> " + word(mode == 0 ? ow::Straight : mode == 1 ? ow::Diverging : ow::Toggle);
        // Asked as the sequence's loco with its marks: never under a route, a hold of another
        // loco or a train that is not its own; a refused switch (by the gate or the bus) goes
        // on with the next line, without a wait.
        const buslink::GateRequester who = requester(step, {});
        // Asked separately from the switching, because only here can a waiting answer be told from
        // a refusal and keep the step on its line without any log entry.
        buslink::GateAnswer answer = buslink::InterlockingGate(m_host.layout()).mayThrowTurnout(n, who);
        // Its own route still holds the turnout while being released: the line waits for it.
        if (answer.waits()) {
            step.advance = false;
            return;
        }
        if (answer.allowed())
            answer = m_host.switchTurnout(n, mode, who);
        if (refusedByGate(answer)) {
            text += "  -> " + refusalLine(answer);
            objectLog("Weiche", n, timetableHead(ow::Turnout, n, step) + "   " + text);
            return;
        }
        if (w == 'W' || w == 'T') {
            if (w == 'T' && (!inRange(a.thenLine, 0, kLastLine) || !inRange(a.elseLine, 0, kLastLine)))
                return;
            // The third parameter counts tenths of a second: 25 at clock 10000 gives 12500.
            // Negative values count as 0, so the wait ends on the next pass.
            wait = now + int64_t(std::max(0, ValInt(a.p3Value))) * 100;
            step.advance = false;
            text += ". " + word(ow::TimerAt) + (" " + std::to_string(wait));
        }
    }
    objectLog("Weiche", n, timetableHead(ow::Turnout, n, step) + "   " + text);
}

// ---------------------------------------------------------------- turntables, LEDs, crossings

void TimetableObjects::turntableCommand(Step &step)
{
    const TimetableAction &a = step.action;
    const int t = ValInt(a.p1Value);
    const int pos = ValInt(a.p3Value);
    auto &tables = m_host.layout().turntables;
    // The position is checked only for command 97, the one that uses it. With 0 to 47 the value
    // written later lies between 192 and 239.
    if (!diagram::turntableUsable(m_host.layout(), t) || (a.commandId == 97 && !inRange(pos, 0, 47)))
        return;
    const diagram::Turntable &table = tables[size_t(t)];
    if (table.address > 111)
        return;
    // While the top bit of the table's bus value is set, no command is written; the operator gets
    // a message and advance is not changed, so the command is not held back for another try.
    if (m_host.busValue(table.busLine, table.address) & 0x80) {
        m_host.writeOperationLog(common::fillPlaceholders(m_host.uiText(1171), {std::to_string(t)}));
        return;
    }
    int value = 0;
    buslink::TraceText text;
    switch (a.commandId) {
    case 93: value = 4, text = " -> " + word(ow::TurnHalfCircle); break;
    case 94: value = 8, text = " -> " + word(ow::TurnHalfCircle); break;
    case 95: value = 0, text = " -> " + word(ow::Stop); break;
    case 96: value = 191, text = " -> sync."; break;
    default: value = pos + 192, text = " -> " + word(ow::ToPosition) + (" " + std::to_string(pos)); break;
    }
    // The object log line below is written only for a command the bus took; a refusal has already
    // been logged on the way.
    if (refusedWrite(m_host.timetableBusWrite(table.busLine, table.address, value, step.sequence, step.programCounter,
                                              requester(step, {}))))
        return;
    objectLog("Drehscheibe", t, timetableHead(ow::Turntable, t, step) + "   " + text);
}

void TimetableObjects::ledCommand(Step &step)
{
    const int n = ValInt(step.action.p1Value);
    auto &leds = m_host.layout().leds;
    if (!inRange(n, 1, 511) || !exists(leds, n))
        return;
    const bool on = step.action.commandId == 99;
    // The state is stored first, since drawLed is handed only the number.
    leds[size_t(n)].state = on ? 1 : 0;
    m_host.switchLed(n, on);
    m_host.drawLed(n);
    objectLog("LED", n, timetableHead(ow::Led, n, step) + "   -> " + word(on ? ow::On : ow::Off));
}

void TimetableObjects::crossingCommand(Step &step)
{
    const int c = ValInt(step.action.p1Value);
    auto &crossings = m_host.layout().crossings;
    // A crossing without parts is ignored, so its counter does not move either.
    if (!inRange(c, 1, 32) || !exists(crossings, c) || crossings[size_t(c)].partCount <= 0)
        return;
    // Counts how many closings are still open, so that several sequences can share a crossing. Two
    // closings make 2; the first opening leaves 1 and the barriers down, and the second reaches 0
    // and raises them.
    int32_t &counter = crossings[size_t(c)].closeCounter;
    buslink::TraceText text;
    if (step.action.commandId == 129) {
        ++counter;
        text = word(ow::BarriersClosed) + ". " + word(ow::Counter) + (" = " + std::to_string(counter));
        // Only the step from 0 to 1 switches the output; further closings just raise the counter.
        if (counter == 1) {
            m_host.switchButtonOutput(kFirstBarrierButton + c, true);
            text += " -> " + word(ow::BarriersClosed) + " ";
        } else {
            text += " -> " + word(ow::AlreadyClosed);
        }
    } else {
        // Never below 0, so a surplus opening cannot cancel a later closing. It still switches the
        // output off again.
        if (counter > 0)
            --counter;
        text = word(ow::BarriersOpen) + ".  " + word(ow::Counter) + (" = " + std::to_string(counter));
        if (counter == 0) {
            m_host.switchButtonOutput(kFirstBarrierButton + c, false);
            text += " -> " + word(ow::BarriersOpen);
        } else {
            text += " -> " + word(ow::StaysClosed);
        }
    }
    objectLog("Schranke", c, timetableHead(ow::Crossing, c, step) + "   " + text);
}

// ---------------------------------------------------------------- text displays

void TimetableObjects::displayCommand(Step &step)
{
    const TimetableAction &a = step.action;
    const int d = ValInt(a.p1Value);
    diagram::Layout &layout = m_host.layout();
    if (!inRange(d, 1, 127) || !exists(layout.displays, d))
        return;
    std::string text = a.p2Value;
    if (a.commandId == 85) {
        // The loco found on the block by its address, else the block's loco name.
        const int blk = ValInt(a.p3Value);
        // A block number outside the table leaves the display as it is, whereas a block with no
        // loco at all writes an empty text and so clears it.
        if (!exists(layout.blocks, blk))
            return;
        const diagram::Block &b = layout.blocks[size_t(blk)];
        text = b.detectedLoco.empty() ? b.requestLoco : b.detectedLoco;
    }
    showDisplayText(d, text);
}

// Shows a text at each place the display has on the diagram. It indexes the table without a check,
// so callers must have tested the number.
void TimetableObjects::showDisplayText(int display, const std::string &text)
{
    diagram::Layout &layout = m_host.layout();
    // Kept as the display's text, so a repaint of the diagram shows it too.
    layout.displays[size_t(display)].text2 = text;
    for (const diagram::DisplayPart &p : diagram::displayPlaces(layout, display))
        m_host.drawFittedText(p.x, p.y, text, p.textColour, p.boxColour);
}

// VT waits on its line until the operator answers the display-entry window. One entry is
// pending at a time: a VT of another sequence waits until the window is free again.
void TimetableObjects::displayEntryCommand(Step &step)
{
    const int d = ValInt(step.action.p1Value);
    if (!inRange(d, 0, 127))
        return;
    // The answer for this sequence has arrived: it is used up here, and the step returns without
    // clearing advance, so the line is finished. This must come before the window is asked for, or
    // the same line would open it again.
    if (m_answeredSequence == step.sequence) {
        m_answeredSequence = 0;
        return;
    }
    step.advance = false;
    if (m_entrySequence != 0)
        return;
    // Noted before the window opens, because displayEntryAnswered uses it to find the sequence.
    // For sequence 3, the entry is 3 until the answer moves it to m_answeredSequence, and the next
    // pass of sequence 3 clears that.
    m_entrySequence = step.sequence;
    m_host.openDisplayEntryWindow();
}

// Takes the result of the entry window. A cancelled entry writes nothing but still lets the
// waiting sequence go on, and so does one that matches no display. With pendingAnswer false the
// text is shown and the waiting sequence is left alone.
void TimetableObjects::displayEntryAnswered(bool ok, bool pendingAnswer, int number, const std::string &name,
                                            const std::string &value)
{
    if (ok)
        ReadDisplayEntry(number, name, value);
    if (pendingAnswer && m_entrySequence != 0) {
        m_answeredSequence = m_entrySequence;
        m_entrySequence = 0;
    }
}

// Finds the display by number, or by name if the number is out of range or has no place on the
// diagram, and shows the value there. Returns false when neither fits.
bool TimetableObjects::ReadDisplayEntry(int number, const std::string &name, const std::string &value)
{
    const diagram::Layout &layout = m_host.layout();
    // The size is converted to int before 1 is taken off, so an empty table gives -1 and the range
    // test and the loop both find nothing.
    const int last = std::min<int>(127, int(layout.displays.size()) - 1);
    int target = 0;
    if (inRange(number, 1, last) && !diagram::displayPlaces(layout, number).empty()) {
        target = number;
    } else if (!name.empty()) {
        // Stops at the first display with this name; further ones with the same name are not
        // changed.
        for (int d = 1; d <= last && !target; ++d)
            if (layout.displays[size_t(d)].text1 == name)
                target = d;
    }
    if (!target)
        return false;
    showDisplayText(target, value);
    return true;
}

} // namespace automation
