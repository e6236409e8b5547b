/*
 * Executes the timetable commands that drive a sequence's loco and those that give a sequence
 * another loco. An SX1 loco is controlled by rewriting its byte on the bus, while a loco of
 * another format needs a slot first and then receives slot commands. Both kinds of command run
 * step by step: a step with advance set to false stays on its line and is executed again on a
 * later turn. What must outlast a turn, such as slot, pending log-on, refused loco and rename
 * progress, is kept in the sequence's entry in the model.
 */
#include "automation/TimetableLocos.h"

#include "automation/TimetableLogLines.h"

#include "automation/DecoderFormats.h"
#include "automation/LocoList.h"
#include "common/TextLines.h"
#include "common/Val.h"
#include "diagram/Layout.h"
#include "common/ReadProblem.h"

#include <algorithm>

namespace automation {

namespace {

// The emergency stop treats this decoder format apart from the other slot formats.
constexpr int kSx2Format = 1;
namespace ow = buslink::object_word;
// The same offset that ResolveObjectName adds, so values from here upwards are speeds in km/h and
// smaller ones are speed steps.
constexpr int kKmhBase = 1024;

// The loco-name commands' lines: how the name was found, and where it came from.
constexpr int kNameFromBlockText = 1182;  // "LoknameBlock >%1<,  Block %2,  %3,  Status = 0, wird 10"
constexpr int kNameDirectText = 1183;     // "LoknameDirekt >%1<"
constexpr int kNameByDetectionText = 1184;
constexpr int kNameByRequestText = 1185;
constexpr int kNameByOccupantText = 1186;
constexpr int kNameEmptyText = 1187;

using common::ValInt;

} // namespace

TimetableLocos::TimetableLocos(Parts p)
    : m_model(p.model), m_locos(p.locos), m_bus(p.bus), m_throttles(p.throttles), m_ramps(p.ramps),
      m_autoDrives(p.autoDrives), m_services(p.services), m_clock(p.clock)
{
}

std::string TimetableLocos::lineTag(int s, int pc) const
{
    return sequenceActionHead(texts(), s, pc);
}

// ---------------------------------------------------------------- log-on of a sequence's loco

int TimetableLocos::RegisterSequenceLoco(int s, int decoderAddress, const std::string &name)
{
    // Returns the slot, 0 to 31, once the loco is logged on, and kNoSlot while that is still to
    // come or has failed. The caller keeps its line and asks again on the next turn.
    if (!validSequence(s))
        return kNoSlot;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    // While an answer is outstanding nothing is asked again; sequenceLoggedOn or
    // sequenceLogOnRefused ends this state.
    if (seq.registrationPending)
        return kNoSlot;
    // A name that is not in the loco list gives a null entry. The slot the sequence still
    // remembers is then dropped below, and no log-on is sent.
    const LocoEntry *loco = m_locos.find(name);
    // A slot counts only while the desk's slot table has this very loco on it: a slot a
    // throttle gave up may have gone to another loco, and driving it would drive that one.
    const int held = loco ? m_bus.registeredSlot(decoderAddress, loco->decoderFormat) : kNoSlot;
    if (seq.slot <= 31 && seq.slot != held)
        seq.slot = kNoSlot;
    if (held <= 31) {
        seq.slot = uint8_t(held);
        m_bus.setSlotSequence(held, s);
        return held;
    }
    // A refused log-on is not asked for again on every turn.
    if (!seq.refusedLoco.empty() && seq.refusedLoco == name)
        return kNoSlot;
    if (!loco)
        return kNoSlot;
    // Pending only once the log-on is queued: a station that does not answer yet is asked
    // again on the next turn instead of leaving the sequence waiting for an answer that never comes.
    if (m_bus.registerLoco(decoderAddress, loco->decoderFormat, name, s) && seq.refusedLoco != name)
        seq.registrationPending = 1;
    // The slot is picked up on a later turn, even when the log-on was queued just now. The second
    // half of the condition above covers a refusal that arrives while registerLoco is still
    // running: refusedLoco then already holds this name, and setting the pending mark would leave
    // the sequence waiting for an answer it has had.
    return kNoSlot;
}

bool TimetableLocos::sequenceOnSlot(int slot) const
{
    for (int s = 1; s <= kSequenceCount; ++s)
        if (m_model.sequences[size_t(s)].slot == slot)
            return true;
    return false;
}

void TimetableLocos::timetableLoaded()
{
    // The sequence that waited for the operator's loco name may not exist any more: left set,
    // the marker would keep every other sequence from asking for good.
    m_keyboardSequence = 0;
}

// Clearing the pending mark lets the next RegisterSequenceLoco go past its first checks. It still
// compares this slot with the desk's slot table before using it.
void TimetableLocos::sequenceLoggedOn(int s, int slot)
{
    if (!validSequence(s) || slot < 0 || slot > 31)
        return;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    seq.slot = uint8_t(slot);
    seq.registrationPending = 0;
}

void TimetableLocos::sequenceLogOnRefused(int s)
{
    if (!validSequence(s))
        return;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    seq.registrationPending = 0;
    // The loco the sequence stands on: the Lok parameter of its current line.
    const TimetableAction *a = m_model.at(s, seq.programCounter);
    // Remembering the name keeps RegisterSequenceLoco from repeating the request. It has to be the
    // name the command passed in, which is the line's second parameter; the sequence's own loco
    // name serves only when the current line holds no action.
    seq.refusedLoco = a ? a->p2Value : seq.locoName;
    m_services.writeOperationLog(
        common::fillPlaceholders(m_services.uiText(1164), {std::to_string(s), seq.refusedLoco}));
}

bool TimetableLocos::logOnPending(int s) const
{
    return validSequence(s) && m_model.sequences[size_t(s)].registrationPending != 0;
}

// Checks neither the sequence number nor the slot, so the caller must make sure that both are
// valid, as releaseCommand does. The command is queued first because it needs the slot number that
// is then forgotten.
void TimetableLocos::ReleaseSequenceSlot(int s)
{
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    m_bus.queueSlotCommand(SlotRelease, seq.slot, 0, 0);
    seq.slot = kNoSlot;
}

int TimetableLocos::FindThrottleOnSequenceSlot(int s) const
{
    return m_throttles.throttleOnSlot(m_model.sequences[size_t(s)].slot, false);
}

// Completes the delayed emergency stop. A stopTime of 0 means nothing is due; a stop ordered at
// 10000 ms is due at 12000 and is carried out by the first call from then on. If the sequence has
// lost its slot meanwhile, only the timer is cleared.
void TimetableLocos::RunSlotTimeouts()
{
    const int64_t now = m_clock.nowMs();
    for (int s = 1; s <= kSequenceCount; ++s) {
        TimetableSequence &seq = m_model.sequences[size_t(s)];
        if (seq.stopTime == 0 || seq.stopTime > now)
            continue;
        if (seq.slot <= 31)
            m_bus.queueSlotCommand(SlotSpeed, seq.slot, 0, 0);
        seq.stopTime = 0;
    }
}

// ---------------------------------------------------------------- loco commands

int TimetableLocos::speedDelay(const LocoEntry &loco, int given, int least) const
{
    // The delay in the command counts from the given minimum upwards, then the loco's acceleration
    // delay as set by LB, and last its own delay plus the desk setting. LF passes a minimum of 2
    // and LG and LT pass 1, so a written delay of 1 is used by LG and LT but not by LF.
    if (given >= least)
        return given;
    if (loco.accelerationDelay > 0)
        return loco.accelerationDelay;
    return loco.ownDelay + m_services.locoDelaySetting();
}

buslink::TraceText TimetableLocos::word(const buslink::TraceWord &fixed) const
{
    return buslink::traceWord(fixed, texts());
}

void TimetableLocos::objectLog(const std::string &name, int s, int pc, const buslink::TraceText &text)
{
    // A command that leaves its text empty therefore makes no entry here, whatever the log is set
    // to follow.
    if (text.empty() || !m_services.objectLogFollowsLoco(name))
        return;
    m_services.logObjectEvent(word(ow::Loco) + (" " + name + ",    ") + word(ow::Timetable)
                              + ("  S: " + std::to_string(s) + ", A: " + std::to_string(pc) + "    ") + text);
}

void TimetableLocos::releaseCommand(Step &step, const std::string &name)
{
    // LQ names no loco: it releases the slot of its own sequence.
    const int s = step.sequence;
    if (m_model.sequences[size_t(s)].slot > 31)
        return;
    buslink::TraceText text;
    // A throttle still on this slot blocks the release: the sequence keeps the slot, and the
    // throttle's number goes to the operation log. Zero means that no throttle was found.
    if (const int n = FindThrottleOnSequenceSlot(s)) {
        text = buslink::filledWord(ow::LocoSx2LogOffFailed, texts(), {std::to_string(n)});
        m_services.writeOperationLog(lineTag(s, step.programCounter)
                                     + common::fillPlaceholders(m_services.uiText(1178), {std::to_string(n)}));
    } else {
        ReleaseSequenceSlot(s);
        text = word(ow::LocoSx2LogOff);
    }
    objectLog(name, s, step.programCounter, text);
}

void TimetableLocos::ExecuteLocoCommand(Step &step)
{
    TimetableAction &a = step.action;
    const int s = step.sequence;
    const int pc = step.programCounter;
    const int id = a.commandId;
    const std::string name = a.p2Value;
    if (!validSequence(s))
        return;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    // Handled before the loco lookup, because a release works on the sequence's slot alone and
    // must not wait for a valid loco name.
    if (id == 138) {
        releaseCommand(step, name);
        return;
    }

    // An unknown loco holds the sequence on this line. The check also has to come first because
    // the result of find is dereferenced right after it.
    if (!m_locos.CheckLocoInList(name, s, pc)) {
        step.advance = false;
        return;
    }
    LocoEntry &loco = *m_locos.find(name);
    const bool sx1 = loco.decoderFormat == 0;
    int address = 0, current = 0;
    // An SX1 loco needs no slot, so one left from an earlier loco is forgotten here. For slot
    // locos current stays 0, and the bytes computed from it below are not sent.
    if (sx1) {
        seq.slot = kNoSlot;
        address = loco.sxAddress;
        current = m_bus.busValue(0, address);
    } else {
        address = loco.decoderAddress;
        // No slot yet, whether pending, refused or unanswered: the line is repeated until the
        // log-on succeeds.
        if (RegisterSequenceLoco(s, address, name) == kNoSlot) {
            step.advance = false;
            return;
        }
        step.advance = true;
    }
    seq.registrationPending = 0;
    const int slot = seq.slot;
    if (address <= 0)
        return;

    const SlotValues sv = sx1 ? SlotValues{} : m_bus.slotValues(slot);
    // As the commands below use it, the SX1 byte holds the speed step in its low five bits,
    // backward in 0x20, light in 0x40 and horn in 0x80. 0x4C thus means light on, forward, step
    // 12.
    const bool standing = (current & 0x1F) == 0;
    // Each case may fill in both forms of its command, the SX1 byte and the slot command; the end
    // of the method sends the one that fits the loco. Left at -1 and 0, neither is sent.
    int newByte = -1;
    int code = 0, value = 0;
    buslink::TraceText text;
    switch (id) {
    case 32: // LA
        newByte = current & ~0x40;
        code = SlotLight, value = 0;
        text = word(ow::LocoLightOff);
        break;
    case 33: // LB
        // Sends nothing to the loco. The stored delay takes effect through speedDelay at the next
        // speed command that gives no usable delay of its own.
        loco.accelerationDelay = ValInt(a.p3Value) + m_services.locoDelaySetting();
        text = word(ow::LocoDropAcceleration) + ("  " + std::to_string(loco.accelerationDelay));
        break;
    case 34: // LE
        newByte = current | 0x80;
        code = SlotFunctions, value = sv.functions | 1;
        text = word(ow::LocoHornOn);
        break;
    case 35: { // LF
        // Up to 1023 the value is a step; 1024 is a speed of zero and becomes step 0 without the
        // table; 1104 is 80 km/h and is converted with the loco's speed table.
        const int fs = ValInt(a.p1Value);
        int target = fs;
        if (fs == kKmhBase)
            target = 0;
        else if (fs > kKmhBase)
            target = speedToStep(fs - kKmhBase, loco.speedTable);
        const DecoderFormat *format = decoderFormat(loco.decoderFormat);
        const int top = format ? format->topStep : 31;
        // A step beyond the decoder's range is logged and holds the sequence on this line; 31 is
        // the limit when the format is unknown.
        if (target < 0 || target > top) {
            m_services.writeOperationLog(lineTag(s, pc) + common::fillPlaceholders(m_services.uiText(1165),
                                                                                  {std::to_string(target),
                                                                                   format ? format->name : ""}));
            step.advance = false;
            return;
        }
        loco.targetStep = target;
        m_ramps.SetLocoSpeedTarget(address, target, speedDelay(loco, ValInt(a.p3Value), 2), slot, loco.decoderFormat);
        // A throttle that has the same loco gets the new target too, otherwise its own target
        // would differ from the one the ramp is heading for.
        if (const int t = m_throttles.throttleWithLoco(loco.name))
            m_throttles.setThrottleTarget(t, target);
        text = word(ow::RunAtStep) + (" " + std::to_string(target));
        break;
    }
    case 36: { // LG
        const diagram::Layout *layout = m_services.layout();
        const int block = ValInt(a.p1Value);
        // Without a layout or with a number outside the block table, nothing is sent or logged.
        // Block 0 is not a valid number.
        if (!layout || block < 1 || size_t(block) >= layout->blocks.size())
            return;
        // The block's value goes through this loco's speed table, so different locos can get
        // different steps in the same block.
        const int target = speedToStep(layout->blocks[size_t(block)].speedStep, loco.speedTable);
        loco.targetStep = target;
        m_ramps.SetLocoSpeedTarget(address, target, speedDelay(loco, ValInt(a.p3Value), 1), slot, loco.decoderFormat);
        text = word(ow::LocoRunAtBlockStep) + (" " + std::to_string(target) + ", ") + word(ow::Block) + (" " + a.p1Value);
        break;
    }
    case 123: { // LT
        const int target = speedToStep(loco.topSpeed, loco.speedTable);
        loco.targetStep = target;
        m_ramps.SetLocoSpeedTarget(address, target, speedDelay(loco, ValInt(a.p3Value), 1), slot, loco.decoderFormat);
        text = word(ow::LocoRunAtMaxStep) + (" " + std::to_string(target));
        break;
    }
    case 37: // LH
        text = word(ow::LocoEmergencyStop);
        if (sx1) {
            // Keeps direction, light and horn and sets the step to zero: 0x6C becomes 0x60. The
            // target is cleared as well, so it agrees with the stopped loco.
            newByte = current & 0xE0;
            loco.targetStep = 0;
        } else if (loco.decoderFormat == kSx2Format) {
            code = SlotSpeed, value = 0;
        } else {
            // For the remaining formats the stop has two stages. If a throttle is on the slot,
            // speed value 1 goes out at once and the throttle's keys are held for 100 ms. With or
            // without a throttle, stopTime makes RunSlotTimeouts send speed 0 two seconds later.
            if (const int t = m_throttles.throttleOnSlot(slot, true)) {
                code = SlotSpeed, value = 1;
                m_throttles.holdThrottleKeys(t, m_clock.nowMs() + 100);
            }
            seq.stopTime = m_clock.nowMs() + 2000;
        }
        break;
    case 38: // LL
        newByte = current | 0x40;
        code = SlotLight, value = 2;
        text = word(ow::LocoLightOn);
        break;
    case 39: // LM
        if (sx1) {
            // An SX1 loco changes direction only at standstill. While it moves, the text stays
            // empty and newByte stays -1, so the command neither writes nor logs.
            if (!standing)
                break;
            newByte = current ^ 0x20;
            text = word((newByte & 0x20) ? ow::LocoTurnToBackward : ow::LocoTurnToForward);
        } else {
            // The top bit of the slot's speed value holds the direction, and the command sends the
            // opposite one: 128 for backward, 0 for forward.
            code = SlotDirection, value = (sv.speed & 0x80) ? 0 : 128;
            text = word(value == 0 ? ow::LocoTurnToForward : ow::LocoTurnToBackward);
        }
        break;
    case 40: // LO
        newByte = current & ~0x80;
        code = SlotFunctions, value = sv.functions & 0xFE;
        text = word(ow::LocoHornOff);
        break;
    case 41: // LP
        // The whistle is played by the desk itself, so nothing goes to the bus. A loco without a
        // sound of its own plays none.
        if (!m_services.soundAvailable()) {
            m_services.writeOperationLog(m_services.uiText(1166));
            text = word(ow::LocoWhistleNoSound);
        } else {
            if (!loco.hornSound.empty())
                m_services.playWhistle(loco.hornSound);
            text = word(ow::LocoWhistle) + ("  " + loco.hornSound + "  ") + word(ow::LocoWhistleActivate);
        }
        break;
    case 42: // LR
        // A moving SX1 loco keeps its byte, since newByte stays at -1. Slot locos are sent the
        // direction whether they move or not.
        if (standing)
            newByte = current | 0x20;
        code = SlotDirection, value = 128;
        text = word(ow::LocoBackward);
        break;
    case 43: // LS
        newByte = current ^ 0x80;
        code = SlotFunctions, value = sv.functions ^ 1;
        text = word(ow::LocoHornToggle);
        break;
    case 44: // LU
        newByte = current ^ 0x40;
        code = SlotLight, value = (sv.lightGroup & 2) ? 0 : 2;
        // For an SX1 loco the slot values are only defaults, so the new state has to be read from
        // the new byte instead of from value.
        text = word((sx1 ? (newByte & 0x40) == 0 : value == 0) ? ow::LocoLightToOff : ow::LocoLightToOn);
        break;
    case 45: // LV
        if (standing)
            newByte = current & ~0x20;
        code = SlotDirection, value = 0;
        text = word(ow::LocoForward);
        break;
    case 126: { // LZ
        const int fn = ValInt(a.p1Value);
        const int state = ValInt(a.p3Value);
        if (fn < 1 || fn > 8)
            return;
        // Functions 1 to 8 map to bits 0 to 7, so function 3 is the value 4. The other seven
        // functions keep their state.
        const int bit = 1 << (fn - 1);
        if (sx1) {
            // The function byte lies on the next address, which must be a loco address too.
            if (address + 1 > 111 || (state != 0 && state != 1))
                return;
            const int functions = m_bus.busValue(0, address + 1);
            // Written directly because this byte lies on a different address. newByte stays at -1,
            // so the common write at the end leaves the loco's main byte alone.
            m_bus.writeTimetableByte(address + 1, state ? functions | bit : functions & ~bit, s, pc);
            text = word(ow::LocoSusiFunction) + (" " + std::to_string(fn) + " ") + word(state ? ow::On : ow::Off);
        } else {
            code = SlotFunctions, value = state ? sv.functions | bit : sv.functions & ~bit;
        }
        break;
    }
    case 130: // LK
        if (!sx1) {
            // The decoupling run rewrites an SX1 byte; a slot loco has none.
            m_services.writeOperationLog(lineTag(s, pc) + common::fillPlaceholders(m_services.uiText(1167), {name}));
            return;
        }
        // The sequence waits on this line for the whole run. The first turn starts it and later
        // turns only look at it; once the final state is reached and its time has come, the run is
        // removed and the line is done. Removing it lets a later LK for the same loco start a new
        // run.
        step.advance = false;
        if (const DecouplingRun *run = m_ramps.decouplingRun(name)) {
            if (run->state >= SpeedRamps::kFinalDecouplingState && run->dueTick <= m_clock.nowMs()) {
                m_ramps.removeDecouplingRun(name);
                step.advance = true;
                text = word(ow::LocoUncouplingDone);
            }
        } else {
            m_ramps.startDecouplingRun(name, address, current, true);
            text = word(ow::LocoUncouple);
        }
        break;
    case 137: // LD
        // The auto-drive command decides itself whether the line is finished. Returning here skips
        // the common sending and logging below.
        m_autoDrives.ExecuteAutoDriveCommand(m_model, a, s, pc, step.advance);
        return;
    default: // LN: nothing beyond the log-on
        return;
    }

    // The format picks the channel: an SX1 loco ignores code and value, and a slot loco ignores
    // newByte.
    if (sx1 && newByte >= 0)
        m_bus.writeTimetableByte(address, newByte & 0xFF, s, pc);
    else if (!sx1 && code != 0)
        m_bus.queueSlotCommand(code, slot, value & 0xFF, 0);
    objectLog(name, s, pc, text);
}

// ---------------------------------------------------------------- loco-name commands

void TimetableLocos::ExecuteLocoNameCommand(Step &step)
{
    // Changes the sequence's loco over several turns, one state per call: 0 obtains the new name,
    // 10 checks it against the loco list and 20 rewrites the lines.
    const TimetableAction &a = step.action;
    const int s = step.sequence;
    const int pc = step.programCounter;
    if (!validSequence(s))
        return;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    const int n = ValInt(a.p1Value);
    // The line counts as done only when renameStep has finished, so all the other states hold the
    // sequence here.
    step.advance = false;
    const std::string head = locoNameHead(texts(), s, pc);
    switch (seq.nameState) {
    case 0:
        switch (a.commandId) {
        case 51: {
            const diagram::Layout *layout = m_services.layout();
            std::string name;
            int from = kNameEmptyText;
            if (layout && n >= 1 && size_t(n) < layout->blocks.size()) {
                const diagram::Block &b = layout->blocks[size_t(n)];
                // A detected loco takes precedence over a requested one, and that over the
                // occupant. If the block has none of them, the name stays empty and is left to the
                // check in state 10.
                if (!b.detectedLoco.empty())
                    name = b.detectedLoco, from = kNameByDetectionText;
                else if (!b.requestLoco.empty())
                    name = b.requestLoco, from = kNameByRequestText;
                else if (!b.occupantLoco.empty())
                    name = b.occupantLoco, from = kNameByOccupantText;
            }
            seq.newLocoName = name;
            m_services.writeOperationLog(" " + head + " " + common::fillPlaceholders(m_services.uiText(kNameFromBlockText),
                                         {name, std::to_string(n), m_services.uiText(from)}));
            seq.nameState = 10;
            break;
        }
        case 52:
            seq.newLocoName = a.p2Value;
            seq.nameState = 10;
            m_services.writeOperationLog(" " + head + " " +
                                         common::fillPlaceholders(m_services.uiText(kNameDirectText), {a.p2Value}));
            break;
        case 53:
            // Only one sequence at a time may ask the operator. Others stay in state 0 and try
            // again each turn until the marker is free, which happens when the rename completes or
            // a timetable is loaded.
            if (m_keyboardSequence == 0) {
                seq.newLocoName.clear();
                seq.nameState = 1;
                m_keyboardSequence = s;
                m_services.openLocoNameWindow(s);
            }
            break;
        case 54: {
            const diagram::Layout *layout = m_services.layout();
            // With no text on the display the state stays 0, so the command waits and looks again
            // on each turn until a name appears.
            if (layout && n >= 1 && size_t(n) < layout->displays.size() &&
                !layout->displays[size_t(n)].text2.empty()) {
                seq.newLocoName = layout->displays[size_t(n)].text2;
                seq.nameState = 10;
            }
            break;
        }
        }
        break;
    case 10:
        if (m_locos.CheckLocoInList(seq.newLocoName)) {
            seq.renameCursor = 1;
            seq.nameState = 20;
        } else {
            m_services.writeOperationLog(head + " " + m_services.uiText(498) + " >" + seq.newLocoName + "<  " +
                                         m_services.uiText(497) + "! ");
            seq.nameState = 30;
        }
        break;
    case 20:
        renameStep(step);
        break;
    default: // 1 waits for the operator, 30 failed for good
        break;
    }
}

// Handles at most 20 existing lines per call, so that a long sequence does not hold up a single
// turn; gaps are not counted. A sequence with 45 lines behind its header takes three calls of 20,
// 20 and 5, with renameCursor keeping the place in between.
void TimetableLocos::renameStep(Step &step)
{
    const int s = step.sequence;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    int done = 0;
    int line = seq.renameCursor;
    for (; line <= kLastLine && done < 20; ++line) {
        TimetableAction *a = m_model.at(s, line);
        if (!a)
            continue;
        // Without an old name there is nothing to replace: an empty one would match the lines that
        // have no loco and write the new name into them.
        if (common::trim(seq.locoName).empty()) {
            m_services.writeOperationLog(common::fillPlaceholders(
                m_services.uiText(1168), {common::zeroPadded(step.programCounter, 4), std::to_string(s)}));
            seq.nameState = 30;
            return;
        }
        // Only lines that name the sequence's own loco are changed; commands for other locos keep
        // theirs.
        if (a->p2Value == seq.locoName)
            a->p2Value = seq.newLocoName;
        ++done;
    }
    seq.renameCursor = int16_t(line);
    if (line <= kLastLine)
        return;
    // Reached only when the last line has been passed. The sequence's loco name must not change
    // earlier, because each call compares the lines with the old name.
    step.advance = true;
    seq.nameState = 0;
    if (m_keyboardSequence == s)
        m_keyboardSequence = 0;
    seq.locoName = seq.newLocoName;
    // The header line carries the sequence's loco name into the saved file.
    if (TimetableAction *header = m_model.at(s, 0))
        header->groupName = seq.newLocoName;
    // The new loco gets a fresh chance to log on, even if it was refused before.
    seq.refusedLoco.clear();
}

// Takes the operator's answer only while the sequence is waiting for it in state 1. An empty or
// blank name is ignored and the wait goes on; any other is checked against the loco list on the
// next turn.
void TimetableLocos::locoNameEntered(int s, const std::string &name)
{
    if (!validSequence(s))
        return;
    TimetableSequence &seq = m_model.sequences[size_t(s)];
    const std::string trimmed = common::trim(name);
    if (seq.nameState != 1 || trimmed.empty())
        return;
    seq.newLocoName = trimmed;
    seq.nameState = 10;
}

} // namespace automation
