/*
 * Applies the values typed in a signal dialog to the layout and the address index, for a new
 * signal (n below 1) or an existing one. The input is checked first, and each refusal returns
 * before the layout is written. Four outcomes follow: a part joining a signal in use, a new
 * record, an edit in place, or a move to an unused number. Except for the joining part, the
 * address is claimed through rebindSignal before the record changes, so a refused address leaves
 * the layout as it was. The result carries the signal number, or 0 with the field to focus.
 */
#include "trackdraw/SignalDialogApply.h"
#include "common/Cp1252.h"
#include "diagram/DiagramLimits.h"

#include "trackdraw/BlockDialogApply.h"

namespace trackdraw {

namespace {

using diagram::Layout;
using diagram::Signal;

SignalDialogField fieldOf(BindingField f)
{
    switch (f) {
    case BindingField::Number: return SignalDialogField::Number;
    case BindingField::Line: return SignalDialogField::Line;
    case BindingField::Address: return SignalDialogField::Address;
    case BindingField::Bit: return SignalDialogField::Bit;
    case BindingField::None: break;
    }
    return SignalDialogField::None;
}

// Section 1, turnout, section 2 and the partners as numbers.
struct Links {
    // Zero means no link. The partners stay 0 unless the partner checks run and accept a number.
    int section1 = 0, turnout = 0, section2 = 0, partner1 = 0, partner2 = 0;
};

void storeFields(Layout &layout, int n, int type, const Binding &bus, const SignalDialogValues &v, const Links &l)
{
    Signal &s = layout.signals[size_t(n)];
    s.busLine = int8_t(bus.line);
    s.address = int8_t(bus.address);
    s.bit = int8_t(bus.bit);
    s.inverted = v.inverted ? 0x80 : 0;
    s.name = v.name;
    s.block = int16_t(l.section1);
    s.secondBlock = int16_t(l.section2);
    // Distant signals carry their turnout in the field the file keeps for them.
    s.turnout = type > 5 ? 0 : int16_t(l.turnout);
    // Just one of the two fields holds the number: turnout 12 goes to turnoutField for type 6 and
    // to turnout for type 4, and the other is set to 0. Only the second case gets a link back from
    // the turnout below.
    s.turnoutField = type > 5 ? int16_t(l.turnout) : 0;
    // The sections and the turnout name the signal back, as the diagram reader links them.
    for (int b : {l.section1, l.section2})
        if (b >= 1)
            layout.blocks[size_t(b)].signal = int16_t(n);
    if (type <= 5 && l.turnout >= 1)
        layout.turnouts[size_t(l.turnout)].signal = int16_t(n);
}

// Partner 1 or 2 of n becomes p (0: none); an unchanged partner stays as it is.
void setPartner(Layout &layout, int n, int p, bool second)
{
    if (partnerOf(layout.signals[size_t(n)], second) == p)
        return;
    // The old partner has to be released even when p is 0, or it would go on naming n. With p
    // above 0, linkPartners also frees whatever p was coupled to in this slot.
    unlinkPartner(layout, n, second);
    if (p > 0)
        linkPartners(layout, n, p, second);
}

} // namespace

// The answer depends on which kind of code comes in. A new signal is tested by its dialog code, so
// 8 and 9 pass although they are stored as types 1 and 2; an existing signal is tested by its
// stored type.
bool signalTakesPartners(int typeCode)
{
    return typeCode > 5;
}

SignalDialogOutcome applySignalDialog(SignalDialogContext &context, int n, int typeCode,
                                      const SignalDialogValues &values)
{
    Layout &layout = context.layout;
    auto say = [&](int line) { return context.text ? context.text(line) : std::string(); };
    const std::string title = say(kTextSignalDialogTitle);
    // The error prompt is optional; message and focus are returned either way, so a caller without
    // prompts still learns the reason.
    auto refuse = [&](int message, SignalDialogField focus) {
        if (context.prompts.error)
            context.prompts.error(title, say(message));
        return SignalDialogOutcome{0, message, focus};
    };
    auto ask = [&](int message, int number) {
        const std::string question = fillTemplate(say(message), {std::to_string(number)});
        // A missing askYesNo counts as No, so nothing that needs consent happens without it.
        return context.prompts.askYesNo && context.prompts.askYesNo(title, question);
    };

    // Bit 0 marks an address without a bit, which is asked about below; the range check
    // sees it as bit 1.
    TypedBinding typed = values.typed;
    // A bit that can't be read gives no value, which is not 0, so it goes to the range check
    // unchanged.
    const bool noBit = fieldValue(typed.bit) == 0;
    if (noBit)
        typed.bit = "1";
    // Entry 0 is not a signal, so the highest number is one less than the size.
    const int lastNumber = int(layout.signals.size()) - 1;
    const CheckedBinding checked = checkTypedBinding(typed, lastNumber);
    if (!checked.ok()) {
        // The shared check words its number errors generally; these two are exchanged for the
        // signal texts, and other messages pass through.
        const int message = checked.text == kTextNumberZero      ? kTextSignalNumberZero
                            : checked.text == kTextNumberTooHigh ? kTextSignalNumberTooHigh
                                                                 : checked.text;
        return refuse(message, fieldOf(checked.field));
    }
    const int N = checked.number;
    Binding bus = checked.binding;
    if (noBit)
        bus.bit = 0;
    if (values.name.find(',') != std::string::npos)
        return refuse(kTextCommaRefused, SignalDialogField::Name);

    // An existing signal keeps its stored type whatever typeCode says. For a new one the code is
    // mapped, for example 10 to 7.
    const int type = n >= 1 ? layout.signals[size_t(n)].type : storedSignalType(typeCode);
    // The second bit is the one after the first on the same address: bit 7 takes 7 and 8, while
    // bit 8 would need a ninth.
    if (diagram::SignalUsesTwoBits(type) && bus.bit > 7)
        return refuse(kTextSecondBitBeyond8, SignalDialogField::Bit);

    Links links;
    struct LinkField {
        const std::string &text;
        int &value;
        SignalDialogField field;
    };
    // These numbers are checked in all cases, even where a joining part or a move to another
    // number later leaves them unused.
    for (const LinkField &f : {LinkField{values.section1, links.section1, SignalDialogField::Section1},
                               LinkField{values.turnout, links.turnout, SignalDialogField::Turnout},
                               LinkField{values.section2, links.section2, SignalDialogField::Section2}}) {
        const auto v = fieldValue(f.text);
        if (!v || *v > diagram::BlockCount)
            return refuse(kTextSectionOutOfRange, f.field);
        f.value = *v;
    }

    Signal &target = layout.signals[size_t(N)];
    const bool used = signalHasParts(layout, N);
    // This comes before the partner and address steps because a joining part changes neither. The
    // fourth value of the result is set only here, and the layout itself is left untouched.
    if (n < 1 && used) {
        // The new part joins signal N; nothing else is taken from the dialog.
        if (!ask(kTextSignalAddPart, N))
            return {0, kTextSignalAddPart, SignalDialogField::Number};
        return {N, 0, SignalDialogField::None, true};
    }

    // Partners apply to a new signal and to an edit in place of the kinds that have them.
    const bool partners = signalTakesPartners(n >= 1 ? type : typeCode) && (n < 1 || N == n);
    if (partners) {
        struct PartnerField {
            const std::string &text;
            int &value;
            SignalDialogField field;
        };
        for (const PartnerField &f : {PartnerField{values.partner1, links.partner1, SignalDialogField::Partner1},
                                      PartnerField{values.partner2, links.partner2, SignalDialogField::Partner2}}) {
            const auto v = fieldValue(f.text);
            if (!v || *v > diagram::SignalCount)
                return refuse(kTextPartnerOutOfRange, f.field);
            // Zero means no partner, so the link stays 0 and setPartner later dissolves an
            // existing couple.
            if (*v == 0)
                continue;
            if (*v == N)
                return refuse(kTextPartnerItself, f.field);
            if (!signalHasParts(layout, *v))
                return refuse(kTextPartnerWithoutParts, f.field);
            if (diagram::SignalUsesTwoBits(layout.signals[size_t(*v)].type) != diagram::SignalUsesTwoBits(type))
                return refuse(kTextPartnerBitUsage, f.field);
            f.value = *v;
        }
    }

    if (n < 1) {
        if (!bus.bound() && !ask(kTextSignalNoAddress, N))
            return {0, kTextSignalNoAddress, SignalDialogField::Address};
        // The empty binding says that nothing was held before. On failure the message is 0, since
        // this function has shown no text of its own.
        if (!rebindSignal(context.index, layout, context.text, context.prompts, N, {}, type, N, bus, type, 0))
            return {0, 0, SignalDialogField::Address};
        target.type = int8_t(type);
        storeFields(layout, N, type, bus, values, links);
        if (partners) {
            setPartner(layout, N, links.partner1, false);
            setPartner(layout, N, links.partner2, true);
        }
        return {N, 0, SignalDialogField::None};
    }

    Signal &old = layout.signals[size_t(n)];
    const Binding stored{old.busLine, old.address, old.bit};
    if (N == n) {
        // The question is asked only if the address changed, so a signal stored without one can be
        // edited repeatedly without being asked again.
        if (!bus.bound() && !(bus == stored) && !ask(kTextSignalNoAddress, N))
            return {0, kTextSignalNoAddress, SignalDialogField::Address};
        // Only a changed bit is checked; the signal's own bits stay its own.
        if (!rebindSignal(context.index, layout, context.text, context.prompts, n, stored, type, N, bus, type, 0))
            return {0, 0, SignalDialogField::Address};
        storeFields(layout, N, type, bus, values, links);
        if (partners) {
            setPartner(layout, N, links.partner1, false);
            setPartner(layout, N, links.partner2, true);
        }
        return {N, 0, SignalDialogField::None};
    }

    if (used)
        return refuse(kTextSignalNumberUsed, SignalDialogField::Number);
    if (!rebindSignal(context.index, layout, context.text, context.prompts, n, stored, type, N, bus, type, 0))
        return {0, 0, SignalDialogField::Address};
    // The record moves whole: sections, turnout, polarity and partners stay what they were.
    for (diagram::SignalPart &p : layout.signalParts)
        if (p.signal == n)
            p.signal = int16_t(N);
    // The copy also brings the old part index along, which the rebuild at the end recalculates. It
    // must come before old is cleared.
    target = old;
    target.busLine = int8_t(bus.line);
    target.address = int8_t(bus.address);
    target.bit = int8_t(bus.bit);
    target.name = values.name;
    old = Signal{};
    // The partner still names the old number. If signal 3, coupled with 7, becomes 12, the link in
    // 7 has to change from 3 to 12.
    if (target.partnerSignal > 0)
        layout.signals[size_t(target.partnerSignal)].partnerSignal = int16_t(N);
    if (target.partnerSignal2 > 0)
        layout.signals[size_t(target.partnerSignal2)].partnerSignal2 = int16_t(N);
    // The whole table is searched by number instead of following the record's own sections, so
    // every block naming n is carried over.
    for (diagram::Block &b : layout.blocks)
        if (b.signal == n)
            b.signal = int16_t(N);
    for (diagram::Turnout &t : layout.turnouts)
        if (t.signal == n)
            t.signal = int16_t(N);
    // Renumbered parts may now be out of order, and the index relies on the parts of a signal
    // standing together.
    RebuildSignalPartIndex(layout);
    return {N, 0, SignalDialogField::None};
}

} // namespace trackdraw
