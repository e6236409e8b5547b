#include "buslink/SignalSwitching.h"

#include "common/Bits.h"
#include "common/TextLines.h"

#include <cmath>

namespace buslink
{

namespace
{

bool hasBusAddress(const diagram::Signal &s)
{
    return s.address >= 1 && s.address <= 111;
}

} // namespace

int signalAspectPattern(int aspect)
{
    switch (aspect) {
    case AspectHp1:
        return 0b01;
    case AspectHp2:
        return 0b11;
    case AspectSh1:
        return 0b10;
    case AspectPartnerHp2:
        return 0b11;
    default:
        return 0b00;
    }
}

diagram::Signal *SignalSwitching::signalAt(int n)
{
    auto &table = m_ctx.layout.signals;
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

const diagram::Signal *SignalSwitching::signalAt(int n) const
{
    const auto &table = m_ctx.layout.signals;
    return n >= 1 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

void SignalSwitching::SetSignalAspect(int signal, int origin)
{
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return;
    LogSignalSwitch(signal);
    if (hasBusAddress(*s)) {
        WriteSignalBits(signal, s->address, origin);
        return;
    }
    // Without a bus address the signal is only shown, and its partner repeats it.
    m_ctx.drawer.drawSignal(signal, 1);
    diagram::Signal *p = signalAt(s->partnerSignal);
    if (!p)
        return;
    if (hasBusAddress(*p)) {
        p->aspect = s->aspect;
        WriteSignalBits(s->partnerSignal, p->address, origin);
        return;
    }
    int aspect = s->aspect;
    if (diagram::SignalUsesTwoBits(s->type)) {
        if (s->type == 6 && aspect == AspectPartnerHp2)
            aspect = AspectHp2;
        else if ((s->type == 3 || s->type == 4) && aspect == AspectHp2)
            aspect = AspectPartnerHp2;
    }
    p->aspect = int8_t(aspect);
    m_ctx.drawer.drawSignal(s->partnerSignal, 1);
}

void SignalSwitching::WriteSignalBits(int signal, int address, int origin)
{
    const diagram::Signal *s = signalAt(signal);
    if (!s || !isValidLine(s->busLine) || address < 1 || address > 127 || s->bit < 1 || s->bit > 8)
        return;
    const int pattern = signalAspectPattern(s->aspect);
    int value = m_ctx.bus.imageValue(s->busLine, address);
    const int first = s->bit - 1;
    value = (pattern & 1) ? common::SetBit(value, first) : common::ClearBit(value, first);
    // A two-bit signal on bit 8 has no second bit within the byte.
    if (diagram::SignalUsesTwoBits(s->type) && first + 1 < 8)
        value = (pattern & 2) ? common::SetBit(value, first + 1) : common::ClearBit(value, first + 1);

    BusWrite w;
    w.line = s->busLine;
    w.address = address;
    w.value = value & 0xFF;
    w.originTag = origin;
    w.timetableSequence = m_ctx.host.timetableSequence();
    w.timetableLine = m_ctx.host.timetableLine();
    w.objectKind = KindSignal;
    m_ctx.bus.writeAndEvaluate(w);
}

void SignalSwitching::SetSignalAspectForRoute(int signal, int aspect)
{
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return;
    s->aspect = int8_t(aspect);
    SetSignalAspect(signal, 3);
    m_ctx.drawer.drawSignal(signal, 1);
}

std::string SignalSwitching::signalLogLine(int signal) const
{
    const diagram::Signal *s = signalAt(signal);
    if (!s)
        return {};
    const auto &ui = m_ctx.host;
    std::string n = pad3(signal);
    if (!common::trim(s->name).empty())
        n += "/" + s->name;
    std::string line = ui.uiText(380) + n + ", " + ui.uiText(219) + " " + std::to_string(s->busLine) + " (Com "
        + std::to_string(ui.comPortOfLine(s->busLine)) + "), " + ui.uiText(211) + " " + pad3(s->address) + ", "
        + ui.uiText(212) + " " + std::to_string(s->bit);
    const bool inverted = s->inverted != 0;
    std::string aspect;
    switch (s->aspect) {
    case AspectHp0:
        aspect = " -> " + ui.uiText(inverted ? 339 : 338);
        break;
    case AspectHp1:
        aspect = " -> " + ui.uiText(inverted ? 338 : 339);
        break;
    case AspectHp2:
        aspect = " -> " + ui.uiText(340);
        break;
    case AspectSh1:
        aspect = " -> " + ui.uiText(381);
        break;
    default:
        break;
    }
    if (!s->requestLoco.empty())
        aspect += "  (" + s->requestLoco + ")";
    return line + aspect;
}

void SignalSwitching::LogSignalSwitch(int signal)
{
    std::string line = signalLogLine(signal);
    if (!line.empty())
        m_ctx.desk.writeOperationLog(line);
}

bool SignalSwitching::refusedByHolder(int signal, bool shift)
{
    const diagram::Signal *s = signalAt(signal);
    if (!s || shift || s->requestLoco.empty())
        return false;
    m_ctx.desk.writeOperationLog(
        "Signal " + std::to_string(signal) + " ist angefordert von:  " + s->requestLoco + "   (Umschalt-Taste)");
    return true;
}

void SignalSwitching::SetSignalAspectManually(int signal, int origin, bool shift)
{
    if (!signalAt(signal) || refusedByHolder(signal, shift))
        return;
    SetSignalAspect(signal, origin);
}

SignalClickResult SignalSwitching::HandleSignalClick(int signal, int part, bool ctrl, bool shift)
{
    SignalClickResult r;
    diagram::Signal *s = signalAt(signal);
    if (!s)
        return r;
    const int type = s->type;
    const int old = s->aspect;
    const bool inv = s->inverted != 0;
    int aspect = old;
    std::string text;
    if (part == 5) {
        // The foot steps through the aspects the type can show.
        switch (type) {
        case 1:
            aspect = old == 0 ? 1 : 0;
            break;
        case 2:
        case 5:
            aspect = old == 1 ? 0 : 1;
            break;
        case 3:
            aspect = old == 0 ? 1 : old == 1 ? 2 : old == 2 ? 0 : old;
            break;
        case 4:
            aspect = old == 0 ? 1 : old == 1 ? 2 : old == 2 ? 3 : old == 3 ? 0 : old;
            break;
        case 7:
            aspect = old == 2 ? 0 : 2;
            break;
        default:
            break;
        }
    } else if (type == 1) {
        text = part == 0 ? " -> HP0" : " -> HP1";
        aspect = (part == 0) != inv ? 0 : 1;
    } else if (type >= 2 && type <= 5) {
        if (part == 0) {
            aspect = inv ? 1 : 0;
            text = " -> HP0";
        } else if (part == 1) {
            aspect = inv ? 0 : 1;
            text = " -> HP1";
        } else if (part == 2 && ctrl && type == 4) {
            aspect = inv ? 2 : 3;
            text = " -> Sh1";
        } else if (part == 2) {
            aspect = inv ? 3 : 2;
            text = " -> HP2";
        }
    } else if (type == 6 || type == 7) {
        if (part == 1)
            aspect = inv ? 2 : 1;
        else if (part == 2 && ctrl && type == 6)
            aspect = inv ? 0 : 4;
        else if (part == 2)
            aspect = inv ? 4 : 0;
    }
    r.aspect = aspect;
    r.text = text;
    // A held signal keeps its aspect: the record must keep showing what the bus shows.
    if (refusedByHolder(signal, shift))
        return r;
    s->aspect = int8_t(aspect);
    SetSignalAspect(signal, OriginClick);
    r.switched = true;
    return r;
}

void SignalSwitching::UpdateAutomaticSignals(int announce)
{
    if (!m_ctx.settings.autoSignals) {
        if (announce)
            m_ctx.desk.sendNetStateMessage('S', 0, 0, 0, 0);
        return;
    }
    if (m_ctx.settings.sigSchalten == 1) {
        const int64_t step = std::llround(m_ctx.settings.sigZeit * 1000.0);
        int64_t due = m_ctx.clock.nowMs();
        const auto &blocks = m_ctx.layout.blocks;
        const int count = int(m_ctx.layout.signals.size()) - 1;
        for (int n = 1; n <= count; ++n) {
            const diagram::Signal &s = m_ctx.layout.signals[size_t(n)];
            if (s.type <= 0 || s.block <= 0 || size_t(s.block) >= blocks.size())
                continue;
            const int state = blocks[size_t(s.block)].state;
            const bool occupied = state == 1 || state == 3;
            int target = -1;
            if (occupied && s.aspect != 0)
                target = 0;
            else if (!occupied && s.aspect != 1)
                target = 1;
            if (target < 0)
                continue;
            due += step;
            m_delayed.push_back(DelayedAspect { n, target, due });
        }
    }
    if (announce)
        m_ctx.desk.sendNetStateMessage('S', 1, 1, 0, 0);
}

void SignalSwitching::ProcessDelayedSignalAspects()
{
    if (!m_ctx.settings.autoSignals) {
        m_delayed.clear();
        return;
    }
    if (m_delayed.empty())
        return;
    const DelayedAspect d = m_delayed.front();
    if (d.dueTick > m_ctx.clock.nowMs())
        return;
    m_delayed.pop_front();
    if (diagram::Signal *s = signalAt(d.signal)) {
        s->aspect = int8_t(d.aspect);
        SetSignalAspect(d.signal, OriginDelayedSignal);
    }
}

void SignalSwitching::startBatch(int mode)
{
    m_batch = SwitchBatch { true, mode, 0, 0 };
}

void SignalSwitching::SwitchAllSignalsStep()
{
    if (!m_batch.active)
        return;
    const int64_t now = m_ctx.clock.nowMs();
    if (m_batch.dueTick >= now)
        return;
    const int count = int(m_ctx.layout.signals.size()) - 1;
    int n = m_batch.next < 1 ? 1 : m_batch.next;
    while (n <= count && m_ctx.layout.signals[size_t(n)].firstPart <= 0)
        ++n;
    if (n > count) {
        m_batch.active = false;
        m_ctx.desk.writeOperationLog(m_batch.mode == 0 ? "Das Schalten aller Signale nach HP0 wurde beendet."
                                                       : "Das Schalten aller Signale nach HP1 wurde beendet.");
        return;
    }
    diagram::Signal &s = m_ctx.layout.signals[size_t(n)];
    bool switched = false;
    if ((m_batch.mode == 0 || m_batch.mode == 2) && s.aspect != 0) {
        s.aspect = 0;
        SetSignalAspect(n, OriginSignalBatchHp0);
        switched = true;
    } else if ((m_batch.mode == 1 && s.aspect != 1) || (m_batch.mode == 2 && s.aspect == 0)) {
        s.aspect = 1;
        SetSignalAspect(n, OriginSignalBatchHp1);
        switched = true;
    }
    if (switched)
        m_batch.dueTick = now + 250;
    m_batch.next = n + 1;
}

void SignalSwitching::ClearSignalHolder(int block, const std::string &loco)
{
    const auto &blocks = m_ctx.layout.blocks;
    if (block < 1 || size_t(block) >= blocks.size())
        return;
    if (diagram::Signal *s = signalAt(blocks[size_t(block)].signal))
        if (s->requestLoco == loco)
            s->requestLoco.clear();
}

} // namespace buslink
