/*
 * Checks what was typed for a push button and writes it into the layout. Every field is checked in
 * turn, and the first failure returns a refusal naming the field to focus. After that there are
 * four cases: same number, renumbering, a further box for an existing button, and a new button.
 * Where bus bits are to be stored, rebindPushButton must succeed before the button's record
 * changes. An outcome number of 0 means that nothing was applied.
 */
#include "trackdraw/PushButtonDialogApply.h"
#include "common/Cp1252.h"
#include "common/TextLines.h"
#include "diagram/DiagramLimits.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/PushButtonParts.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <cmath>

namespace trackdraw {

namespace {

using diagram::Layout;
using diagram::PushButton;

using common::trimSpaces;

PushButtonField pushButtonFieldOf(BindingField f)
{
    switch (f) {
    case BindingField::Number: return PushButtonField::Number;
    case BindingField::Line: return PushButtonField::Line;
    case BindingField::Address: return PushButtonField::Address;
    case BindingField::Bit: return PushButtonField::Bit;
    case BindingField::None: break;
    }
    return PushButtonField::None;
}

// What the dialog stores of a button, read and checked.
struct Checked {
    int number = 0;
    Binding bus;
    std::string text, on, off, state;
    int timeMs = 0;
    int group = 0;
};

void store(PushButton &b, const Checked &c)
{
    b.name = c.text;
    b.busLine = int8_t(c.bus.line);
    b.address = int16_t(c.bus.address);
    b.bit = int8_t(c.bus.bit);
    b.resetTime = int16_t(c.timeMs);
    b.onPattern = c.on;
    b.offPattern = c.off;
    b.stateMask = c.state;
    b.group = int16_t(c.group);
}

} // namespace

// Returns 0 for eight characters out of 0, 1, X and x, otherwise the message number for pattern k.
// "1010" with k 1 gives 452, and "1010101a" with k 2 gives 456. A k outside 1 to 3 is clamped to
// the nearest.
int CheckBitPattern(const std::string &text, int k)
{
    static constexpr int lengthText[] = {452, 453, 458};
    static constexpr int characterText[] = {455, 456, 457};
    const int i = std::clamp(k, 1, 3) - 1;
    if (text.size() != 8)
        return lengthText[i];
    for (char c : text)
        if (c != '0' && c != '1' && c != 'X' && c != 'x')
            return characterText[i];
    return 0;
}

// Reads seconds with an optional decimal point and returns milliseconds. Blank text means 0, while
// a sign, a second point, a point without digits or a time above the limit gives no value.
std::optional<int> buttonTimeMs(const std::string &text)
{
    const std::string t = trimSpaces(text);
    if (t.empty())
        return 0;
    double seconds = 0, scale = 1;
    bool point = false, digits = false;
    for (char c : t) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                // Each decimal weighs a tenth of the one before: "1.25" goes from 1 to 1.2 to 1.25
                // and returns 1250.
                scale /= 10;
                seconds += (c - '0') * scale;
            } else if (seconds < 1e6) {
                seconds = seconds * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    const long ms = std::lround(seconds * 1000);
    if (!digits || ms > kLongestButtonTime)
        return std::nullopt;
    return int(ms);
}

PushButtonDialogOutcome applyPushButtonDialog(PushButtonDialogContext &context, int opened,
                                              const PushButtonDialogValues &values)
{
    Layout &layout = context.layout;
    auto say = [&](int line) { return context.text ? context.text(line) : std::string(); };
    const bool barrier = opened >= diagram::FirstBarrierButton && opened <= diagram::LastBarrierButton;
    const std::string title = say(barrier ? kTextBarrierDialogTitle : kTextButtonDialogTitle);
    auto refuse = [&](int message, PushButtonField focus, const std::string &shown) {
        if (context.prompts.error)
            context.prompts.error(title, shown);
        return PushButtonDialogOutcome{0, message, focus, false, false};
    };

    std::optional<int> number = fieldValue(values.number);
    // A barrier button's number is typed relative to FirstBarrierButton; from here on the full
    // button number is used.
    if (number && barrier)
        *number += diagram::FirstBarrierButton;
    if (!number || *number == 0)
        return refuse(kTextButtonNumberZero, PushButtonField::Number, say(kTextButtonNumberZero) + "     ");
    // Numbers above the plain range pass only when a barrier button was opened, so a plain button
    // cannot be renumbered into the barrier range.
    if (*number > diagram::LastPlainButton && !(barrier && *number <= diagram::LastBarrierButton))
        return refuse(kTextButtonNumberRange, PushButtonField::Number, say(kTextButtonNumberRange) + "     ");

    const std::string patterns[3] = {values.onPattern, values.offPattern, values.statePattern};
    const bool anyPattern = !patterns[0].empty() || !patterns[1].empty() || !patterns[2].empty();
    const std::optional<int> bitValue = fieldValue(values.bit);
    static constexpr PushButtonField patternField[] = {PushButtonField::OnPattern, PushButtonField::OffPattern,
                                                       PushButtonField::StatePattern};
    // Patterns go only with bit 0. Each filled one is checked, and k + 1 selects its own message;
    // with any other bit, a filled pattern is refused at the bit field.
    if (bitValue && *bitValue == 0) {
        for (int k = 0; k < 3; ++k)
            if (!patterns[k].empty())
                if (const int bad = CheckBitPattern(patterns[k], k + 1))
                    return refuse(bad, patternField[k], say(bad));
    } else if (anyPattern) {
        return refuse(kTextBitWithPattern, PushButtonField::Bit, say(kTextBitWithPattern));
    }

    // A pattern button has no bit of its own: its number, line and address are checked as
    // those of a bit button would be.
    const bool patternButton = bitValue && *bitValue == 0 && anyPattern;
    const CheckedBinding binding = checkTypedBinding(
        {std::to_string(*number), values.line, values.address, patternButton ? std::string("1") : values.bit},
        diagram::LastBarrierButton);
    if (!binding.ok())
        return refuse(binding.text, pushButtonFieldOf(binding.field), say(binding.text));
    const std::optional<int> time = buttonTimeMs(values.time);
    if (!time)
        return refuse(kTextButtonTimeRange, PushButtonField::Time, say(kTextButtonTimeRange));
    const std::optional<int> group = fieldValue(values.group);
    if (!group || *group > kLastButtonGroup)
        return refuse(kTextButtonGroupRange, PushButtonField::Group, say(kTextButtonGroupRange));
    const std::string text = trimSpaces(values.text);
    if (text.find(',') != std::string::npos)
        return refuse(kTextCommaRefused, PushButtonField::Text, say(kTextCommaRefused));

    // All typed fields have passed by now, and the layout has not been touched yet.
    Checked c;
    c.number = *number;
    c.bus = binding.binding;
    if (patternButton)
        c.bus.bit = 0;
    c.text = text;
    // CheckBitPattern lets a small x through, so the stored patterns are brought to capitals here.
    c.on = common::upperCase(patterns[0]);
    c.off = common::upperCase(patterns[1]);
    c.state = common::upperCase(patterns[2]);
    c.timeMs = *time;
    c.group = *group;
    const int m = c.number;
    // The bits come from the binding and the on pattern; the off and state patterns are stored but
    // not passed on here.
    const std::vector<ButtonBit> bits = pushButtonBits(c.bus.line, c.bus.address, c.bus.bit, c.on);

    if (opened > 0 && m == opened) {
        PushButton &b = layout.buttons[size_t(m)];
        // The old bits are read from b, so this has to come before store overwrites it.
        if (!rebindPushButton(context.index, layout, context.text, context.prompts, m, pushButtonBits(b), m, bits))
            return {0, 0, PushButtonField::Address, false, false};
        store(b, c);
        // Without a current box the button is stored and no colours change.
        if (context.currentPart >= 0 && size_t(context.currentPart) < layout.buttonParts.size()) {
            diagram::ButtonPart &part = layout.buttonParts[size_t(context.currentPart)];
            part.offColour = context.offColour;
            part.onColour = context.onColour;
            // Renews the bar's link to the box, which placeBar and deleteBarrierBar later use to
            // find it by position.
            if (barrier && context.currentBar >= 0 && size_t(context.currentBar) < layout.crossingParts.size()) {
                layout.crossingParts[size_t(context.currentBar)].extra1 = part.x;
                layout.crossingParts[size_t(context.currentBar)].extra2 = part.y;
            }
        }
        RebuildPushButtonIndex(layout);
        return {m, 0, PushButtonField::None, false, false};
    }
    if (opened > 0) {
        // The target number must have no boxes, or two buttons' boxes would end up under one
        // number.
        if (PushButtonHasParts(layout, m))
            return refuse(kTextButtonNumberUsed, PushButtonField::Number, say(kTextButtonNumberUsed));
        PushButton &old = layout.buttons[size_t(opened)];
        PushButton moved = old;
        // Only the bus bit comes from the dialog; everything else goes with the boxes.
        moved.busLine = int8_t(c.bus.line);
        moved.address = int16_t(c.bus.address);
        moved.bit = int8_t(c.bus.bit);
        // The new bits are taken from moved and not from the typed values, because the old
        // patterns travel with the button.
        if (!rebindPushButton(context.index, layout, context.text, context.prompts, opened, pushButtonBits(old), m,
                              pushButtonBits(moved)))
            return {0, 0, PushButtonField::Address, false, false};
        for (diagram::ButtonPart &part : layout.buttonParts)
            if (part.button == opened)
                part.button = int16_t(m);
        // old refers into the same table as the target, so it is cleared only once its contents
        // stand under the new number. The boxes changed their button number as well, hence the
        // rebuild.
        layout.buttons[size_t(m)] = moved;
        old = PushButton{};
        RebuildPushButtonIndex(layout);
        return {m, 0, PushButtonField::None, false, true};
    }
    if (PushButtonHasParts(layout, m)) {
        const std::string question = fillTemplate(say(kTextAddBox), {std::to_string(m)});
        // A missing prompt counts as no. After a yes nothing typed is stored; the flag in the
        // outcome tells the caller that a further box is wanted.
        if (!(context.prompts.askYesNo && context.prompts.askYesNo(title, question)))
            return {0, kTextAddBox, PushButtonField::Number, false, false};
        return {m, 0, PushButtonField::None, true, false};
    }
    // A button without boxes counts as new, so the list of old bits is empty.
    if (!rebindPushButton(context.index, layout, context.text, context.prompts, m, {}, m, bits))
        return {0, 0, PushButtonField::Address, false, false};
    store(layout.buttons[size_t(m)], c);
    // Only a newly stored button updates the remembered line; edits and renumbering leave it.
    context.rememberedLine = c.bus.line;
    return {m, 0, PushButtonField::None, false, false};
}

} // namespace trackdraw
