/*
 * Checks the values typed for an LED and, once they pass, writes them into the layout. Number,
 * line, address and bit go through checkTypedBinding, then the name is checked, and only then is a
 * case chosen: further circle, new LED, renumbering, or same number. Wherever the typed binding is
 * to be stored, the rebind has to succeed first. An outcome number of 0 means nothing was stored;
 * its message and field say what stopped it.
 */
#include "trackdraw/LedDialogApply.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "diagram/DiagramLimits.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/LedCircles.h"

namespace trackdraw {

namespace {

LedDialogField fieldOf(BindingField f)
{
    switch (f) {
    case BindingField::Number: return LedDialogField::Number;
    case BindingField::Line: return LedDialogField::Line;
    case BindingField::Address: return LedDialogField::Address;
    case BindingField::Bit: return LedDialogField::Bit;
    case BindingField::None: break;
    }
    return LedDialogField::None;
}

using common::trimSpaces;

void store(diagram::Led &led, const Binding &bus, const std::string &name)
{
    led.busLine = int16_t(bus.line);
    led.address = int16_t(bus.address);
    led.bit = int16_t(bus.bit);
    led.name = name;
}

} // namespace

LedDialogOutcome applyLedDialog(LedDialogContext &context, int opened, int circle, const LedDialogValues &values)
{
    diagram::Layout &layout = context.layout;
    auto say = [&](int line) { return context.text ? context.text(line) : std::string(); };
    const std::string title = say(kTextLedDialogTitle);
    // Builds the same refusal whether or not an error prompt is set; the prompt only decides
    // whether the user sees the message.
    auto refuse = [&](int message, LedDialogField focus) {
        if (context.prompts.error)
            context.prompts.error(title, say(message));
        return LedDialogOutcome{0, message, focus};
    };

    CheckedBinding checked = checkTypedBinding(values.typed, kLastLed);
    if (!checked.ok()) {
        // The number refusals have the LED's own wording.
        int message = checked.text;
        if (message == kTextNumberZero)
            message = kTextLedNumberZero;
        else if (message == kTextNumberTooHigh)
            message = kTextLedNumberTooHigh;
        return refuse(message, fieldOf(checked.field));
    }
    const std::string name = trimSpaces(values.name);
    if (name.find(',') != std::string::npos)
        return refuse(kTextLedCommaRefused, LedDialogField::Name);

    const int m = checked.number;
    const Binding bus = checked.binding;
    diagram::Led &target = layout.leds[size_t(m)];
    auto rebind = [&](int from, const Binding &stored) {
        return rebindElement(context.index, layout, context.text, context.prompts, kLedKind, from, stored, m, bus, 0);
    };

    if (opened == 0) {
        if (ledHasCircles(layout, m)) {
            // A further circle for the LED as it is.
            const std::string question = fillTemplate(say(kTextLedAddCircle), {std::to_string(m)});
            // Without an askYesNo prompt the answer counts as no. A yes only sets the outcome's
            // flag: the typed name and binding are dropped and the LED's record stays as it was.
            if (!context.prompts.askYesNo || !context.prompts.askYesNo(title, question))
                return {0, kTextLedAddCircle, LedDialogField::Number};
            return {m, 0, LedDialogField::None, true};
        }
        // The LED is treated as having no earlier binding, so an empty one is passed as the old
        // binding.
        if (!rebind(m, {}))
            return {0, 0, LedDialogField::Address};
        store(target, bus, name);
        context.rememberedLine = bus.line;
        return {m, 0, LedDialogField::None};
    }

    diagram::Led &old = layout.leds[size_t(opened)];
    const Binding stored{old.busLine, old.address, old.bit};
    if (m != opened) {
        // Moving onto an LED that has circles would merge two LEDs under one number.
        if (ledHasCircles(layout, m))
            return refuse(kTextLedNumberInUse, LedDialogField::Number);
        if (!rebind(opened, stored))
            return {0, 0, LedDialogField::Address};
        // The circles keep their colours; the grid rebuild that follows re-enters them.
        for (diagram::LedPart &p : layout.ledParts)
            if (p.led == opened)
                p.led = int16_t(m);
        // The copy carries over any field that store does not set, so it comes before store. old
        // refers into the same table and may be cleared only after the copy.
        target = old;
        store(target, bus, name);
        old = diagram::Led{};
        RebuildLedIndex(layout);
        return {m, 0, LedDialogField::None, false, true};
    }
    if (!rebind(opened, stored))
        return {0, 0, LedDialogField::Address};
    store(target, bus, name);
    // A negative index, one past the end, or one that belongs to another LED changes no colour.
    // Otherwise just this circle is recoloured, not the LED's other circles.
    if (circle >= 0 && circle < int(layout.ledParts.size()) && layout.ledParts[size_t(circle)].led == m) {
        layout.ledParts[size_t(circle)].offColour = values.offColour;
        layout.ledParts[size_t(circle)].onColour = values.onColour;
    }
    return {m, 0, LedDialogField::None};
}

} // namespace trackdraw
