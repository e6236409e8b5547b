/*
 * Checks the values typed in the turnout dialog and, when they hold, writes them to the layout and
 * moves the turnout's entries in the address index. Values are checked first, the index is changed
 * next and the turnout's fields come last, so a refusal on the way leaves those fields as they
 * were. Old number 0 stands for a new turnout or a further part of an existing one; another number
 * edits or renumbers that turnout. The outcome carries the resulting number, or 0 when nothing was
 * accepted, with the message and the field to focus.
 */
#include "trackdraw/TurnoutDialogApply.h"
#include "common/Cp1252.h"
#include "diagram/DiagramLimits.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/TurnoutParts.h"

namespace trackdraw {

namespace {

using diagram::Turnout;

TurnoutDialogField fieldOf(BindingField f)
{
    switch (f) {
    case BindingField::Number: return TurnoutDialogField::Number;
    case BindingField::Line: return TurnoutDialogField::Line;
    case BindingField::Address: return TurnoutDialogField::Address;
    case BindingField::Bit: return TurnoutDialogField::Bit;
    case BindingField::None: break;
    }
    return TurnoutDialogField::None;
}

// Overwrites just what the dialog edits. Block, coupling and part counts stay, so a turnout that
// was copied to a new number keeps them.
void takeFields(Turnout &t, const TurnoutDialogValues &v, const Binding &bus, int feedback)
{
    t.busLine = int8_t(bus.line);
    t.address = int16_t(bus.address);
    t.bit = int8_t(bus.bit);
    t.feedbackAddress = int16_t(feedback);
    t.driveKind = v.motor ? 1 : 0;
    t.inverted = v.inverted ? 1 : 0;
    t.name = v.name;
}

// The feedback entry shares line and bit, and exists only beside a bound address (as the
// diagram reader enters it).
Binding feedbackOf(const Binding &bus, int feedback)
{
    // An empty binding stands for no entry, so adding or dropping the feedback address goes
    // through the same rebinding as a change of it.
    return bus.bound() && feedback > 0 ? Binding{bus.line, feedback, bus.bit} : Binding{};
}

} // namespace

TurnoutDialogOutcome applyTurnoutDialog(TurnoutDialogContext &context, int oldNumber, const TurnoutDialogValues &values)
{
    diagram::Layout &layout = context.layout;
    auto say = [&](int line) { return context.text ? context.text(line) : std::string(); };
    const std::string title = say(kTextTurnoutTitle);
    auto refuse = [&](int message, TurnoutDialogField focus, const std::string &shown) {
        if (context.prompts.error)
            context.prompts.error(title, shown);
        return TurnoutDialogOutcome{0, message, focus};
    };

    // Entry 0 of the turnouts is not a turnout, so the highest number is the size less one.
    const CheckedBinding checked = checkTypedBinding(values.typed, int(layout.turnouts.size()) - 1);
    if (!checked.ok()) {
        // The two number messages are replaced by the turnout's own wording; other messages of the
        // check are shown as they come.
        int message = checked.text;
        std::string shown = say(message);
        if (checked.text == kTextNumberZero || checked.text == kTextNumberTooHigh) {
            message = checked.text == kTextNumberZero ? kTextTurnoutNumberZero : kTextTurnoutNumberTooHigh;
            shown = say(message) + "     ";
        }
        return refuse(message, fieldOf(checked.field), shown);
    }
    const std::optional<int> feedback = fieldValue(values.feedback);
    if (!feedback || *feedback > 111)
        return refuse(kTextTurnoutBadFeedback, TurnoutDialogField::Feedback, say(kTextTurnoutBadFeedback));
    if (values.name.find(',') != std::string::npos)
        return refuse(kTextCommaRefused, TurnoutDialogField::Name, say(kTextCommaRefused));

    const int n = checked.number;
    const Binding bus = checked.binding;
    Turnout &target = layout.turnouts[size_t(n)];
    // Read before anything is renumbered: a turnout with at least one part is in use.
    const bool used = target.partCount > 0;

    // Moves the entries of kinds 4 and 6 from (o, its bits) to (n, the new bits); the first
    // move is undone when the second is refused.
    auto rebind = [&](int o, const Binding &fromBus, int fromFeedback) {
        const Binding fromBack = feedbackOf(fromBus, fromFeedback);
        const Binding toBack = feedbackOf(bus, *feedback);
        if (!rebindElement(context.index, layout, context.text, context.prompts, buslink::KindTurnout, o, fromBus, n,
                           bus, 0))
            return false;
        if (!rebindElement(context.index, layout, context.text, context.prompts, buslink::KindTurnoutFeedback, o,
                           fromBack, n, toBack, 0)) {
            // Bits count from 1 in the dialog and the layout but from 0 in the index, so bit 3 is
            // passed as 2. The new entry goes first, then the old one is put back; an unbound side
            // has no entry to undo.
            if (bus.bound())
                context.index.RemoveAddressAssignment(buslink::KindTurnout, n, bus.line, bus.address, bus.bit - 1);
            if (fromBus.bound())
                context.index.AddElementAssignment(buslink::KindTurnout, o, fromBus.line, fromBus.address,
                                                   fromBus.bit - 1);
            return false;
        }
        return true;
    };

    // The part itself is not stored here; a number above 0 in the outcome tells which turnout it
    // belongs to.
    if (oldNumber == 0) {
        if (used) {
            // A turnout may gain parts only on the section that was clicked, since it holds one
            // section number for all its parts.
            if (target.block != context.clickedBlock) {
                const std::string shown = say(kTextTurnoutUsedElsewhere1) + std::to_string(n) +
                                          say(kTextTurnoutUsedElsewhere2) + "\n" + say(kTextTurnoutUsedElsewhere3);
                return refuse(kTextTurnoutUsedElsewhere1, TurnoutDialogField::Number, shown);
            }
            // The new part joins the turnout, which keeps its own fields.
            const std::string question = fillTemplate(say(kTextTurnoutJoinPart), {std::to_string(n)});
            // Without a question callback the answer counts as no.
            if (context.prompts.askYesNo && context.prompts.askYesNo(title, question))
                return {n, 0, TurnoutDialogField::None};
            return {0, kTextTurnoutJoinPart, TurnoutDialogField::Number};
        }
        // There is no old binding to release, hence the empty one.
        if (!rebind(n, {}, 0))
            return {0, 0, TurnoutDialogField::Address};
        takeFields(target, values, bus, *feedback);
        // Only a new turnout changes the defaults; editing an existing one leaves them alone.
        context.defaults = {bus.line, values.motor, values.inverted};
        return {n, 0, TurnoutDialogField::None};
    }

    Turnout &old = layout.turnouts[size_t(oldNumber)];
    // Taking a number in use would merge two turnouts, so the new number must have no parts.
    if (n != oldNumber && used)
        return refuse(kTextTurnoutRenumberUsed, TurnoutDialogField::Number, say(kTextTurnoutRenumberUsed));
    // The stored binding is passed before takeFields overwrites it, since it names the index
    // entries to release.
    if (!rebind(oldNumber, {old.busLine, old.address, old.bit}, old.feedbackAddress))
        return {0, 0, TurnoutDialogField::Address};
    if (n != oldNumber) {
        for (auto &part : layout.turnoutParts)
            if (part.turnout == oldNumber)
                part.turnout = int16_t(n);
        // The partner follows the new number.
        const int partner = old.coupledTurnout;
        if (partner >= 1 && size_t(partner) < layout.turnouts.size() &&
            layout.turnouts[size_t(partner)].coupledTurnout == oldNumber)
            layout.turnouts[size_t(partner)].coupledTurnout = int16_t(n);
        // Copy first, then clear: the old entry still holds the coupling and block. The rebuild
        // afterwards sorts the parts by their new number and recounts them for both entries.
        target = old;
        old = Turnout{};
        RebuildTurnoutIndex(layout);
    }
    // After the copy above, which would otherwise overwrite the typed values with the old ones.
    takeFields(target, values, bus, *feedback);
    return {n, 0, TurnoutDialogField::None};
}

} // namespace trackdraw
