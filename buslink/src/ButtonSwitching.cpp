/*
 * Switches the push buttons, LEDs and level crossing barriers of a track diagram and writes the
 * bus bytes behind them. A new byte starts from the bus image, so the other outputs on it keep
 * their bits, and goes through writeOutputByte to the interlocking gate. SwitchButtonOutput is the
 * common path for clicks and for the crossing automation; it may also queue a timed switch-off.
 * ResetMomentaryButtons and RunLevelCrossingAutomation each make one pass per call and wait for
 * nothing, so they must be called again and again.
 */
#include "buslink/ButtonSwitching.h"
#include "buslink/GatedByteWrite.h"

#include "common/Bits.h"
#include "common/TextLines.h"

#include <cstdio>

namespace buslink
{

namespace
{

constexpr int kLastButton = diagram::LastBarrierButton; // 566

// Bits in the layout count from 1 to 8, those of the bit helpers from 0 to 7, hence the "- 1"
// wherever a bit is set, cleared or tested.
bool validOutputBit(int bit)
{
    return bit >= 1 && bit <= 8;
}

} // namespace

// The first character stands for bit 7. '1' sets the bit, '0' clears it, and other characters,
// like the places missing from a short pattern, leave it as it was. Value 0x2F with "1x0" sets bit
// 7, keeps bit 6 and clears bit 5, which gives 0x8F.
int applyButtonPattern(int value, const std::string &pattern)
{
    for (size_t i = 0; i < 8 && i < pattern.size(); ++i) {
        const int bit = 7 - int(i);
        if (pattern[i] == '1')
            value = common::SetBit(value, bit);
        else if (pattern[i] == '0')
            value = common::ClearBit(value, bit);
    }
    return value & 0xFF;
}

// Numbers start at 1. Returns null outside the range or beyond the end of a shorter table, so
// callers check the pointer before use.
diagram::PushButton *ButtonSwitching::buttonAt(int n)
{
    auto &table = m_ctx.layout().buttons;
    return n >= 1 && n <= kLastButton && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

bool ButtonSwitching::writeButtonByte(const diagram::PushButton &b, int value, int origin)
{
    BusWrite w;
    w.line = b.busLine;
    w.address = b.address;
    w.value = value & 0xFF;
    w.originTag = origin;
    return writeOutputByte(w);
}

bool ButtonSwitching::writeOutputByte(const BusWrite &write)
{
    // Only the timetable's origin is judged as the timetable; any other origin goes to the gate as
    // the operator.
    const GateRequester who = write.originTag == OriginTimetable ? m_ctx.host.timetableRequester() : operatorRequest();
    const GateAnswer answer = writeGatedByte(m_ctx.layout(), m_ctx.index, m_ctx.bus, write, who);
    // A write the bus did not take is logged by the link.
    if (!answer.allowed() && answer.reason != GateReason::WriteRefused)
        m_ctx.desk.writeOperationLog(refusalText(answer, [this](int n) { return m_ctx.host.uiText(n); }));
    return answer.allowed();
}

// Queues a switch-off without looking for an earlier one of the same button, so a button can have
// several entries. The returned id lets the button tell its newest entry from older ones; 0 means
// nothing was queued.
int32_t ButtonSwitching::scheduleMomentaryReset(int button, int64_t dueTick)
{
    if (button < 1 || button > kLastButton)
        return 0;
    MomentaryReset r;
    r.id = m_nextResetId++;
    if (m_nextResetId <= 0)
        m_nextResetId = 1;
    r.button = button;
    r.dueTick = dueTick;
    m_resets.push_back(r);
    return r.id;
}

bool ButtonSwitching::SwitchButtonOutput(int button, int mode, int origin, int announce)
{
    diagram::PushButton *bp = buttonAt(button);
    if (!bp)
        return false;
    diagram::PushButton &b = *bp;
    // Kept for the way back: the state and the reset entry are changed before the write, and a
    // refused write must undo both.
    const int8_t stateBefore = b.state;
    const size_t resetsBefore = m_resets.size();
    const int32_t pendingBefore = b.pendingReset;
    if (mode == ButtonOn)
        b.state = 1;
    else if (mode == ButtonOff)
        b.state = 0;
    else if (mode == ButtonOver)
        b.state = b.state ? 0 : 1;

    // A reset time of 500 at tick 1000 is due at 1500. Switching on a button that is already on
    // queues a further entry and makes that one the pending one.
    if (b.state == 1 && b.resetTime > 0)
        b.pendingReset = scheduleMomentaryReset(button, m_ctx.clock.nowMs() + b.resetTime);
    if (b.state == 0 && button >= diagram::FirstBarrierButton) {
        const int crossing = button - diagram::FirstBarrierButton;
        if (crossing >= 1 && size_t(crossing) < m_ctx.layout().crossings.size())
            m_ctx.layout().crossings[size_t(crossing)].closeCounter = 0;
    }

    if (b.address >= 1) {
        // A button whose line, address or bit is out of range skips the write, but still changes
        // state, is redrawn and returns true. A bit below 1 is valid and means that the button
        // works with patterns.
        if (isValidLine(b.busLine) && b.address <= 127 && (b.bit < 1 || validOutputBit(b.bit))) {
            int value = m_ctx.bus.imageValue(b.busLine, b.address);
            if (b.bit >= 1)
                value = b.state ? common::SetBit(value, b.bit - 1) : common::ClearBit(value, b.bit - 1);
            else
                value = applyButtonPattern(value, b.state ? b.onPattern : b.offPattern);
            if (!writeButtonByte(b, value, origin)) {
                // The bus cannot take it (logged there): the button keeps showing its state.
                b.state = stateBefore;
                // The entry queued by this call is the last one, so taking off the back removes it
                // and leaves earlier resets alone. Without this the button would later be switched
                // off for a press that never took effect.
                if (m_resets.size() > resetsBefore) {
                    m_resets.pop_back();
                    b.pendingReset = pendingBefore;
                }
                return false;
            }
        }
    } else if (b.group > 0) {
        // Address-less buttons of one group work as radio buttons.
        for (int member : m_ctx.index.buttonGroup(b.group)) {
            // The search stops at the first other member that is on, so it relies on a group never
            // having two buttons on at once. The bus is not involved.
            if (member == button)
                continue;
            diagram::PushButton *m = buttonAt(member);
            if (m && m->state == 1) {
                m->state = 0;
                m_ctx.drawer.drawButton(member, 1);
                break;
            }
        }
    }
    m_ctx.drawer.drawButton(button, 1);
    if (announce)
        m_ctx.desk.sendNetStateMessage('T', mode, 0, button, 0);
    return true;
}

// Describes the click before it is carried out: a button that is off gets the text for on. The
// caller must therefore build it before the state changes.
std::string ButtonSwitching::buttonClickText(int button) const
{
    const auto &table = m_ctx.layout().buttons;
    if (button < 1 || button > kLastButton || size_t(button) >= table.size())
        return {};
    const diagram::PushButton &b = table[size_t(button)];
    const auto &ui = m_ctx.host;
    std::string t;
    if (button <= diagram::FirstBarrierButton) {
        // Button 7 without a name appears as a padded number, with the name "Yard" as "7/Yard".
        const std::string name = common::trim(b.name);
        t = ui.uiText(206) + " " + (name.empty() ? pad3(button) : std::to_string(button) + "/" + b.name) + " -> "
            + ui.uiText(b.state ? 221 : 220);
    } else {
        t = ui.uiText(225) + std::to_string(button - diagram::FirstBarrierButton) + ui.uiText(b.state ? 283 : 284);
    }
    if (b.busLine >= 0 && b.address >= 1) {
        t += ", " + ui.uiText(219) + " " + std::to_string(b.busLine) + " (Com "
            + std::to_string(ui.comPortOfLine(b.busLine)) + "), " + ui.uiText(211) + " " + pad3(b.address);
        if (b.bit < 1)
            t += ", " + ui.uiText(222) + " " + b.onPattern + ", " + ui.uiText(223) + " " + b.offPattern;
        else
            t += ", " + ui.uiText(212) + " " + std::to_string(b.bit);
        if (b.group > 0)
            t += ", " + ui.uiText(224) + ": " + std::to_string(b.group);
    }
    if (b.resetTime > 0) {
        char seconds[32];
        // The reset time is in milliseconds and shown in seconds with one decimal: 1500 becomes
        // 1.5.
        std::snprintf(seconds, sizeof seconds, "%.1f", b.resetTime / 1000.0);
        t += "," + ui.uiText(285) + seconds;
    }
    return t;
}

void ButtonSwitching::TogglePushButton(int button)
{
    if (!buttonAt(button))
        return;
    // Built first because SwitchButtonOutput flips the state the text is derived from. It is
    // logged whether or not the write was accepted.
    const std::string text = buttonClickText(button);
    SwitchButtonOutput(button, ButtonOver, OriginClick, 1);
    m_ctx.desk.writeOperationLog(text);
}

// Carries out at most one due reset per call, the first in the queue; others that are due wait for
// the next calls.
void ButtonSwitching::ResetMomentaryButtons()
{
    const int64_t now = m_ctx.clock.nowMs();
    int taken = 0;
    for (size_t i = 0; i < m_resets.size(); ++i) {
        const MomentaryReset r = m_resets[i];
        if (r.button > kLastButton)
            return;
        // The comparison is strict: an entry due at 1500 is taken from tick 1501 on. A due tick of
        // 0 or less never fires.
        if (r.dueTick > 0 && r.dueTick < now && r.button <= diagram::LastPlainButton) {
            taken = r.button;
            // Erasing shifts the later entries down, which does not disturb the loop because it is
            // left right afterwards. The entry was copied into r, so its id can still be read.
            m_resets.erase(m_resets.begin() + std::ptrdiff_t(i));
            diagram::PushButton *b = buttonAt(taken);
            if (!b)
                return;
            b->state = 0;
            // If the button has been switched on again meanwhile, it names a newer entry, and that
            // id must stay.
            if (b->pendingReset == r.id)
                b->pendingReset = 0;
            break;
        }
    }
    if (taken == 0)
        return;
    diagram::PushButton &b = m_ctx.layout().buttons[size_t(taken)];
    m_ctx.drawer.drawButton(taken, 1);
    if (b.address >= 1 && isValidLine(b.busLine) && b.address <= 127 && (b.bit < 1 || validOutputBit(b.bit))) {
        int value = m_ctx.bus.imageValue(b.busLine, b.address);
        // A pattern button goes off the way it is switched off: with its off pattern.
        value = b.bit >= 1 ? common::ClearBit(value, b.bit - 1) : applyButtonPattern(value, b.offPattern);
        writeButtonByte(b, value, OriginMomentaryReset);
    }
}

// Writes the LED's bit and logs it, but leaves the LED's stored state to the caller. An LED
// without a usable address or bit is only logged and counts as switched; a refused write returns
// before the log line.
bool ButtonSwitching::SwitchLed(int led, int mode, int origin)
{
    auto &leds = m_ctx.layout().leds;
    if (led < 0 || size_t(led) >= leds.size())
        return false;
    const diagram::Led &l = leds[size_t(led)];
    const auto &ui = m_ctx.host;
    std::string text = "LED " + pad3(led);
    if (!l.name.empty())
        text += "/" + l.name;
    if (mode == LedOn || mode == LedOff) {
        text += " ->" + ui.uiText(mode == LedOn ? 220 : 221);
        if (l.busLine < 0 || l.busLine > 8 || l.address > 111)
            return false;
        if (l.address >= 1 && validOutputBit(l.bit)) {
            text += ", " + ui.uiText(219) + " " + std::to_string(l.busLine) + " (Com "
                + std::to_string(ui.comPortOfLine(l.busLine)) + "), " + ui.uiText(211) + " " + pad3(l.address) + ", "
                + ui.uiText(212) + " " + std::to_string(l.bit);
            int value = m_ctx.bus.imageValue(l.busLine, l.address) & 0xFF;
            value = mode == LedOn ? common::SetBit(value, l.bit - 1) : common::ClearBit(value, l.bit - 1);
            BusWrite w;
            w.line = l.busLine;
            w.address = l.address;
            w.value = value & 0xFF;
            w.originTag = origin;
            w.timetableSequence = ui.timetableSequence();
            w.timetableLine = ui.timetableLine();
            w.objectKind = KindLed;
            if (!writeOutputByte(w))
                return false;
        }
    }
    m_ctx.desk.writeOperationLog(text);
    return true;
}

void ButtonSwitching::ToggleLed(int led, int origin)
{
    auto &leds = m_ctx.layout().leds;
    if (led < 0 || size_t(led) >= leds.size())
        return;
    // The state is changed only after SwitchLed succeeds, so the next toggle starts from what was
    // really sent.
    const int wanted = leds[size_t(led)].state ? 0 : 1;
    // A write the bus refused leaves the LED showing what its bit shows.
    if (!SwitchLed(led, wanted ? LedOn : LedOff, origin))
        return;
    leds[size_t(led)].state = int8_t(wanted);
    m_ctx.drawer.updateLedImage(led);
}

// Closes and opens the barriers of the enabled crossings. The flag per crossing remembers that a
// train was seen while the barrier was closed, which tells a barrier whose train has passed from
// one that still waits for its train.
void ButtonSwitching::RunLevelCrossingAutomation()
{
    auto &layout = m_ctx.layout();
    for (int n = 1; n < int(layout.crossings.size()); ++n) {
        const diagram::LevelCrossing &c = layout.crossings[size_t(n)];
        if (!c.enabled)
            continue;
        bool occupied = false;
        // A crossing without parts counts as free, and block numbers outside the table are
        // skipped. One occupied block is enough, so the rest are not read.
        if (c.partCount > 0) {
            for (int16_t block : c.blocks) {
                if (occupied)
                    break;
                if (block < 1 || size_t(block) >= layout.blocks.size())
                    continue;
                const diagram::Block &b = layout.blocks[size_t(block)];
                // The detector bit itself, not the block state: a requested block is not occupied.
                if (b.address >= 1 && validOutputBit(b.bit))
                    occupied = common::TestBit(m_ctx.bus.imageValue(b.busLine, b.address), b.bit - 1) != 0;
            }
        }
        const int barrier = diagram::barrierButton(n);
        diagram::PushButton *button = buttonAt(barrier);
        if (!button || n >= int(m_trainOnSections.size()))
            continue;
        int8_t &trainOnSections = m_trainOnSections[size_t(n)];
        // Closed while a section is occupied. Opened when they are all free again, once a
        // train has been on them: a barrier closed ahead of the train (timetable, click,
        // route) waits for it, and is opened earlier only by whoever closed it.
        if (occupied) {
            if (button->state == 0)
                SwitchButtonOutput(barrier, ButtonOn, 2, 1);
            // Read after the attempt to close: a refused write has put the state back to 0, so the
            // flag stays 0 and the next pass tries again.
            trainOnSections = button->state != 0 ? 1 : 0;
        } else if (button->state == 0) {
            trainOnSections = 0;
        } else if (trainOnSections) {
            // If opening is refused, the flag stays set and the next pass repeats the attempt.
            // Clearing it regardless would leave the barrier closed, as if it still waited for a
            // train.
            if (SwitchButtonOutput(barrier, ButtonOff, 2, 1))
                trainOnSections = 0;
        }
    }
}

} // namespace buslink
