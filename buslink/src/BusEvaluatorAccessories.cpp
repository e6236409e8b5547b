// Turnouts and their feedback, signals and partner signals, push buttons, multi buttons,
// LEDs and turntables as their bus bits change.
#include "buslink/BusEvaluator.h"

#include "diagram/SignalBits.h"
#include "diagram/TurntableLogic.h"

namespace buslink {

namespace {

bool bitOf(int value, int bit)
{
    return bit >= 0 && bit <= 7 && ((value >> bit) & 1);
}

int withBit(int value, int bit, bool on)
{
    if (bit < 0 || bit > 7)
        return value;
    return on ? value | (1 << bit) : value & ~(1 << bit);
}

std::string place(int line, int address, int bit)
{
    return "  (" + std::to_string(line) + ":" + threeDigits(address) + ":" + std::to_string(bit + 1);
}

} // namespace

// ---------------------------------------------------------------- turnouts

void BusEvaluator::evaluateTurnout(int number, int line, int address, int bit, int value)
{
    diagram::Turnout *t = at(m_layout.turnouts, number);
    if (!t)
        return;
    const bool set = bitOf(value, bit);
    auto head = [&] { return "Weiche " + threeDigits(number) + place(line, address, bit); };

    if (t->feedbackAddress > 0 && !m_settings.rmAus) {
        // The feedback bit decides the position; the switching bit is only logged.
        const bool wd = t->inverted != 0;
        const bool gwd = m_settings.drehen != 0;
        const bool diverging = set != (wd != gwd);
        objectLog("Weiche", number, [&] { return
                  head() + "),  wurde gestellt, phy. Bit " + (set ? "1" : "0") + (wd ? " (+wd, " : " (-wd, ")
                      + (gwd ? "+gwd)" : "-gwd)") + (diverging ? "  -> ab" : "  -> gerade"); });
        return;
    }

    const bool diverging = (set != (t->inverted != 0)) != (m_settings.drehen != 0);
    std::string state;
    if (diverging) {
        state = std::string(set ? "1" : "0") + (t->inverted ? ", +dreh" : ", -dreh")
            + (m_settings.drehen ? " +umdrehen" : " -umdrehen");
    }
    t->shownPosition = diverging ? 1 : 0;
    objectLog("Weiche", number, [&] { return head() + "), phy. bit " + state + (diverging ? " -> ab" : " -> gerade"); });

    if (t->coupledTurnout > 0 && !m_holdCoupled)
        followCoupledTurnout(number, line, address, value, t->shownPosition);

    diagram::Signal *s = at(m_layout.signals, t->signal);
    if (m_settings.autoSignals && s) {
        diagram::Block *b = at(m_layout.blocks, diverging ? s->secondBlock : s->block);
        SetAutoSignalFromBlock(t->signal, b && diagram::blockStateOccupied(b->state));
    }
    m_drawer->drawTurnout(number);
}

void BusEvaluator::followCoupledTurnout(int number, int line, int address, int value, int position)
{
    const diagram::Turnout &t = m_layout.turnouts[size_t(number)];
    diagram::Turnout *c = at(m_layout.turnouts, t.coupledTurnout);
    if (!c || t.coupledTurnout == number)
        return;
    const int target = ((t.inverted != 0) != (c->inverted != 0)) ? 1 - position : position;
    const int cBit = c->bit - 1;
    if (c->busLine == line && c->address == address && cBit == t.bit - 1) {
        c->shownPosition = int8_t(target);
        m_drawer->drawTurnout(t.coupledTurnout);
        return;
    }
    if (c->address < 1 || c->address > 111 || cBit < 0 || cBit > 7) {
        // Nothing to write: the coupled turnout only shows the position.
        c->shownPosition = int8_t(target);
        m_drawer->drawTurnout(t.coupledTurnout);
        return;
    }
    const int byte = (c->busLine == line && c->address == address) ? value : m_bus.imageValue(c->busLine, c->address);
    // The coupled turnout's bit is written the way its own evaluation reads it back.
    const bool wanted = (target != 0) != turnoutInverted(*c);
    if (bitOf(byte, cBit) == wanted)
        return;
    writeDependent(c->busLine, c->address, withBit(byte, cBit, wanted), 0, KindTurnout);
    c->shownPosition = int8_t(target);
    m_drawer->drawTurnout(t.coupledTurnout);
}

void BusEvaluator::evaluateTurnoutFeedback(int number, int line, int address, int bit, int value)
{
    diagram::Turnout *t = at(m_layout.turnouts, number);
    if (!t || t->feedbackAddress < 1 || m_settings.rmAus)
        return;
    const bool set = bitOf(value, bit);
    const bool inverted = turnoutInverted(*t);
    const bool diverging = set == inverted;
    std::string text = std::string(set ? "1" : "0") + (inverted ? " (+wd)" : " (-wd)")
        + (diverging ? "  -> ab" : "  -> gerade");
    t->shownPosition = diverging ? 1 : 0;
    objectLog("Weiche", number, [&] { return
              "Weiche " + threeDigits(number) + place(line, address, bit) + "),  Rückmeldung, phy. Bit " + text; });

    if (m_settings.feedbackChecking) {
        if (t->pendingCheck != 0) {
            m_switching->cancelTurnoutCheck(t->pendingCheck);
            t->pendingCheck = 0;
        } else {
            m_desk->writeOperationLog("Weiche " + threeDigits(number) + (t->name.empty() ? "" : "\\" + t->name)
                                      + "  - wurde von Extern gestellt -");
        }
    }
    if (t->couplingPending != 0)
        m_switching->SwitchTurnout(t->coupledTurnout, 2, kOriginCoupledTurnout);
    m_drawer->drawTurnout(number);
}

// ---------------------------------------------------------------- signals

int BusEvaluator::aspectFromByte(const diagram::Signal &s, int value) const
{
    return diagram::signalAspectFromByte(s, value);
}

void BusEvaluator::evaluateSignal(int number, int line, int address, int bit, int value)
{
    diagram::Signal *s = at(m_layout.signals, number);
    if (!s)
        return;
    const int first = s->bit - 1;

    // How the partner relates to the changed bit.
    int r = 0;
    diagram::Signal *p = at(m_layout.signals, s->partnerSignal);
    const int pFirst = p ? p->bit - 1 : 0;
    const bool twoBit = diagram::SignalUsesTwoBits(s->type);
    if (p) {
        const bool sameByte = p->busLine == line && p->address == address;
        if (p->address < 1 || p->address > 111)
            r = 7;
        else if (twoBit)
            r = sameByte && (bit == pFirst || bit == pFirst + 1) ? 5 : sameByte ? 6 : 4;
        else
            r = sameByte && bit == pFirst ? 2 : sameByte ? 3 : 1;
    }
    // Writes the partner's byte with its bits as given, when they differ; the partner then
    // shows what its bits say.
    auto setPartnerBits = [&](int byte, bool high, bool low, bool twoBits) {
        int w = withBit(byte, pFirst, low);
        if (twoBits)
            w = withBit(w, pFirst + 1, high);
        if (w == byte)
            return;
        writeDependent(p->busLine, p->address, w, 0, KindSignal);
        p->aspect = int8_t(aspectFromByte(*p, w));
        m_drawer->drawSignal(s->partnerSignal, 1);
    };
    auto partnerByte = [&] { return r == 6 || r == 3 ? value : m_bus.imageValue(p->busLine, p->address); };

    std::string text;
    if (twoBit) {
        const int pair = (bitOf(value, first + 1) ? 2 : 0) | (bitOf(value, first) ? 1 : 0);
        switch (pair) {
        case 0:
            s->aspect = 0;
            text = "00 - > HP0";
            if (r == 6 || r == 4)
                setPartnerBits(partnerByte(), false, false, true);
            else if (r == 5)
                p->aspect = 0;
            break;
        case 1:
            s->aspect = 1;
            text = "01 - > HP1";
            if (r == 6 || r == 4)
                setPartnerBits(partnerByte(), false, true, true);
            else if (r == 5)
                p->aspect = 1;
            break;
        case 3:
            if (s->type == 6) {
                s->aspect = 4;
                text = "11 - > VR2";
                if (r == 5)
                    p->aspect = 2;
            } else {
                s->aspect = 2;
                text = "11 - > HP2";
                if (r == 5)
                    p->aspect = 4;
            }
            if (r == 6 || r == 4)
                setPartnerBits(partnerByte(), true, false, true);
            break;
        default:
            s->aspect = 3;
            text = "10 - > SH1";
            break;
        }
        if (r == 7 && pair != 2) {
            // A partner without a bus address shows the aspect, as the switching code shows it.
            int a = s->aspect;
            if (p->type == 6 && a == 4)
                a = 2;
            else if ((p->type == 3 || p->type == 4) && a == 2)
                a = 4;
            p->aspect = int8_t(a);
            m_drawer->drawSignal(s->partnerSignal, 1);
        }
    } else {
        const bool set = bitOf(value, bit);
        s->aspect = set ? 1 : 0;
        text = set ? "1 - > HP1" : "0 - > HP0";
        if (r == 1 || r == 3) {
            const int byte = partnerByte();
            if (bitOf(byte, pFirst) != set)
                setPartnerBits(byte, false, set, false);
        } else if (r == 2) {
            p->aspect = s->aspect;
        } else if (r == 7) {
            p->aspect = s->aspect;
            m_drawer->drawSignal(s->partnerSignal, 1);
        }
    }
    objectLog("Signal", number, [&] { return
              "Signal " + threeDigits(number) + place(line, address, bit) + "),  wurde gestellt.  Bit(s) " + text; });
    m_drawer->drawSignal(number, 1);
    if (r == 2 || r == 5)
        m_drawer->drawSignal(s->partnerSignal, 1);
}

// ---------------------------------------------------------------- buttons and LEDs

void BusEvaluator::evaluateButton(int number, int line, int address, int bit, int value)
{
    if (number < 1 || number >= int(m_layout.buttons.size()))
        return;
    diagram::PushButton &b = m_layout.buttons[size_t(number)];
    std::string text;
    if (bitOf(value, bit)) {
        b.state = 1;
        text = "1  -> ein";
        if (b.resetTime > 0) {
            b.pendingReset = m_switching->scheduleMomentaryReset(number, m_clock.nowMs() + b.resetTime);
            text += ", Rückstellzeit " + std::to_string(b.resetTime);
        }
    } else {
        b.state = 0;
        text = "0  -> aus";
    }
    m_drawer->drawButton(number, 0);
    if (number <= diagram::LastPlainButton)
        objectLog("Taster", number, [&] { return
                  "Taster " + threeDigits(number) + place(line, address, bit) + "),  wurde gestellt.  Bit " + text; });
}

void BusEvaluator::evaluateMultiButtons(int line, int address, int oldValue, int value)
{
    int m = 0;
    for (int bit = 0; bit < 8 && m == 0; ++bit)
        for (const AddressAssignment &e : m_index.cell(line, address, bit))
            if (e.kind == KindMultiButton) {
                m = e.number;
                break;
            }
    if (m < 1 || m >= int(m_layout.buttons.size()))
        return;
    std::vector<int> members = m_index.buttonGroup(m_layout.buttons[size_t(m)].group);
    if (members.empty())
        members.push_back(m);

    int lowest = 0;
    while (lowest < 7 && !(((oldValue ^ value) >> lowest) & 1))
        ++lowest;
    for (int n : members) {
        if (n < 1 || n >= int(m_layout.buttons.size()))
            continue;
        diagram::PushButton &b = m_layout.buttons[size_t(n)];
        bool match = true;
        for (int pos = 0; pos < 8 && match; ++pos) {
            const int bit = 7 - pos;
            const char mask = pos < int(b.stateMask.size()) ? b.stateMask[size_t(pos)] : ' ';
            if (mask == 'X' || mask == 'x')
                continue;
            const char want = pos < int(b.onPattern.size()) ? b.onPattern[size_t(pos)] : ' ';
            if (want == '1')
                match = bitOf(value, bit);
            else if (want == '0')
                match = !bitOf(value, bit);
        }
        std::string text;
        if (match && b.state == 0) {
            b.state = 1;
            m_drawer->drawButton(n, 0);
            text = "-> ein";
        } else if (!match && b.state == 1) {
            b.state = 0;
            m_drawer->drawButton(n, 0);
            text = "-> aus";
        }
        objectLog("Taster", m, [&] { return
                  "Taster-Multi " + threeDigits(m) + place(line, address, lowest) + "),  wurde gestellt   " + text; });
    }
}

void BusEvaluator::evaluateLed(int number, int line, int address, int bit, int value)
{
    if (number < 0 || number >= int(m_layout.leds.size()))
        return;
    diagram::Led &led = m_layout.leds[size_t(number)];
    const bool set = bitOf(value, bit);
    led.state = set ? 1 : 0;
    m_drawer->updateLedImage(number);
    objectLog("LED", number, [&] { return
              "LED " + threeDigits(number) + place(line, address, bit) + "),  wurde gestellt.  Bit: "
                  + (set ? "1   -> ein" : "0   -> aus"); });
}

// ---------------------------------------------------------------- turntables

void BusEvaluator::evaluateTurntable(int number, int line, int address, int value)
{
    if (number < 1 || number >= diagram::TurntableEntries)
        return;
    // The query is the desk's own command. Read back before the controller has answered it is
    // no answer (it would read as "turning to 0" and reset the target position).
    if (value == kTurntableQuery)
        return;
    const diagram::TurntableUpdate u = diagram::UpdateTurntableFromBus(m_layout, number, value);
    if (u.showValue >= 0)
        m_drawer->drawTurntable(number, u.showValue, u.showColour);
    if (u.releasedButton > 0)
        m_drawer->drawButton(u.releasedButton, 0);
    if (u.sendQuery)
        writeDependent(line, address, kTurntableQuery, kOriginTurntable, KindTurntable);
}

} // namespace buslink
