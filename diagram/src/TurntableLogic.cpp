/*
 * Decodes the status byte of a turntable, carries it into the layout, and turns presses of the
 * turntable buttons into command values. Nothing is sent or drawn here: the returned structs tell
 * the caller what to show, send or release. The two halves meet in the layout, where a press that
 * yields a command marks its button as pressed and a later standing report releases it.
 */
#include "diagram/TurntableLogic.h"

namespace diagram {

namespace {
// Positions run from 0 to 47, but six bits reach 63; 48 to 63 are taken as 0.
int positionOf(int value)
{
    const int p = value & 0x3F;
    return p > 47 ? 0 : p;
}
} // namespace

TurntableByte decodeTurntableByte(int v)
{
    v &= 0xFF;
    // This test must come first, because with 0x40 set the low bits are a position and not manual
    // flags: 0xC5 is turning with position 5, 0x45 standing at 5. Of the rest, the manual bits win
    // over 0x80, so 0x83 is Manual and only 0x80 without them is Busy.
    if (v & 0x40)
        return {(v & 0x80) ? TurntableReport::Turning : TurntableReport::Standing, positionOf(v)};
    if (v & 0x03)
        return {TurntableReport::Manual, 0};
    if (v & 0x0C)
        return {TurntableReport::Manual180, 0};
    if (v & 0x80)
        return {TurntableReport::Busy, 0};
    if (v == 0)
        return {TurntableReport::NoAnswer, 0};
    return {TurntableReport::Unknown, 0};
}

bool turntableUsable(const Layout &layout, int t)
{
    if (t < 1 || t >= TurntableEntries || size_t(t) >= layout.turntables.size())
        return false;
    const Turntable &tt = layout.turntables[size_t(t)];
    return tt.x > 0 && turntableAddressUsable(tt.busLine, tt.address);
}

TurntableUpdate UpdateTurntableFromBus(Layout &layout, int t, int value)
{
    TurntableUpdate u;
    if (t < 1 || t >= TurntableEntries)
        return u;
    Turntable &tt = layout.turntables[size_t(t)];
    const TurntableByte b = decodeTurntableByte(value);
    switch (b.report) {
    case TurntableReport::Turning:
        // Only the target follows while the table turns; the position keeps its last value until a
        // standing report.
        tt.targetPosition = int16_t(b.position);
        u.showValue = b.position;
        u.showColour = TurntableRed;
        break;
    case TurntableReport::Standing:
        tt.position = int16_t(b.position);
        tt.targetPosition = int16_t(b.position);
        u.showValue = b.position;
        u.showColour = TurntableBlack;
        if (tt.pressedButton >= 1 && tt.pressedButton < ButtonEntries) {
            layout.buttons[size_t(tt.pressedButton)].state = 0;
            u.releasedButton = tt.pressedButton;
        }
        break;
    case TurntableReport::Manual:
        u.showValue = TurntableShowManual;
        u.showColour = TurntableRed;
        break;
    case TurntableReport::Manual180:
        u.showValue = TurntableShowManual180;
        u.showColour = TurntableRed;
        break;
    case TurntableReport::Busy:
        u.showValue = 0;
        u.showColour = TurntableRed;
        break;
    case TurntableReport::NoAnswer:
        // A zero byte changes nothing in the layout and shows nothing; it only asks the caller to
        // query the turntable.
        u.sendQuery = true;
        break;
    case TurntableReport::Unknown:
        break;
    }
    return u;
}

TurntablePress HandleTurntableInput(Layout &layout, int button, int busValue, bool ctrlHeld)
{
    TurntablePress r;
    if (button < FirstTurntableButton || button >= FirstTurntableButton + 5 * (TurntableEntries - 1))
        return r;
    // Each turntable owns five consecutive buttons: offset 7 from the first gives turntable 2,
    // function 2.
    const int t = (button - FirstTurntableButton) / 5 + 1;
    const int i = (button - FirstTurntableButton) % 5;
    if (!turntableUsable(layout, t))
        return r;
    Turntable &tt = layout.turntables[size_t(t)];
    r.turntable = t;
    // Bit 0x80 is set in both turning and busy reports. It blocks all five functions, the target
    // steps included, unless Ctrl is held.
    if ((busValue & 0x80) && !ctrlHeld) {
        r.refused = true;
        r.address = tt.address;
        return r;
    }
    switch (i) {
    case 0:
        r.command = TurntableQuery;
        break;
    case 1: {
        // A target outside 0..47 would make a byte that is not a turn command.
        const int target = (tt.targetPosition >= 0 && tt.targetPosition <= 47) ? tt.targetPosition : 0;
        r.command = TurntableTurnTo + target;
        break;
    }
    case 2: {
        // Half of the 48 positions is added with wrap-around: 10 gives 34, and 30 gives 54 - 48 =
        // 6.
        int p = (tt.position >= 0 && tt.position <= 47) ? tt.position : 0;
        p += 24;
        if (p > 47)
            p -= 48;
        r.command = TurntableTurnTo + p;
        break;
    }
    case 3:
        // The two step buttons only move the target, wrapping between 47 and 0, for function 1 to
        // use later. They return early, so no command is set and no button is marked as pressed.
        tt.targetPosition = int16_t(tt.targetPosition >= 47 ? 0 : tt.targetPosition + 1);
        r.showValue = tt.targetPosition;
        r.showColour = TurntableBlue;
        return r;
    default:
        tt.targetPosition = int16_t(tt.targetPosition <= 0 ? 47 : tt.targetPosition - 1);
        r.showValue = tt.targetPosition;
        r.showColour = TurntableBlue;
        return r;
    }
    // Reached only with a command set. UpdateTurntableFromBus uses this number to find the button
    // to release.
    tt.pressedButton = int16_t(button);
    layout.buttons[size_t(button)].state = 1;
    r.pressedButton = button;
    return r;
}

} // namespace diagram
