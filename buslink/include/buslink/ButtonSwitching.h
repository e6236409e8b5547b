#pragma once

#include "buslink/Switching.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The simple outputs: push buttons (single bit or bit pattern, momentary, radio groups),
// the barrier outputs of level crossings with their automation, and LEDs. Worker thread.
namespace buslink
{

enum ButtonMode : int { ButtonOn = 1, ButtonOff = 2, ButtonOver = 3 };
enum LedMode : int { LedOff = 98, LedOn = 99 };

struct MomentaryReset {
    int32_t id = 0; // the reference kept in the button's pendingReset
    int button = 0;
    int64_t dueTick = 0;
};

// Applies an 8-character pattern to a byte: the first character acts on bit 7, the last on
// bit 0; "1" sets, "0" clears, anything else (or a missing character) leaves the bit.
int applyButtonPattern(int value, const std::string &pattern);

class ButtonSwitching
{
public:
    explicit ButtonSwitching(SwitchingContext context)
        : m_ctx(context)
    {
    }

    // Mode 1 on, 2 off, 3 over; any other mode keeps the state. announce sends the "T"
    // network message. False when there is no such button or the bus refused its write
    // (logged there): the button then keeps its state.
    bool SwitchButtonOutput(int button, int mode, int origin, int announce);
    // The operator's click on a button or barrier: toggled, then the click's log line
    // (with the state the button had before the click).
    void TogglePushButton(int button);
    std::string buttonClickText(int button) const;

    void ResetMomentaryButtons();
    // Appends a reset due at dueTick and returns its reference (0 for a button outside 1..566).
    int32_t scheduleMomentaryReset(int button, int64_t dueTick);
    const std::vector<MomentaryReset> &momentaryResets() const { return m_resets; }
    // A layout switch: the resets of the old layout's buttons are forgotten.
    void clearMomentaryResets() { m_resets.clear(); }

    // Mode 99 on, 98 off; the caller has set the LED's state and redrawn it.
    // False when the LED's write was refused (or the LED cannot be switched).
    bool SwitchLed(int led, int mode, int origin);
    // The operator's command: the state is flipped, the LED redrawn and switched.
    void ToggleLed(int led, int origin);

    // Closes a crossing's barriers while one of its sections is occupied and opens them when
    // the sections are free again after a train; a barrier closed before the train came
    // (timetable, click, route) stays closed until it has passed or is opened the same way.
    void RunLevelCrossingAutomation();

private:
    diagram::PushButton *buttonAt(int n);
    // False when the interlocking gate (logged here) or the bus refused the write.
    bool writeButtonByte(const diagram::PushButton &b, int value, int origin);
    // A button's or LED's byte, written as the interlocking gate lets the one who switches it
    // (the timetable's sequence for its origin, else the operator) change the turnouts and
    // signals that share the byte. False when refused.
    bool writeOutputByte(const BusWrite &write);

    SwitchingContext m_ctx;
    std::vector<MomentaryReset> m_resets;
    // Per level crossing: a train has been on its sections while the barrier was closed, so
    // the barrier opens once they are all free.
    std::array<int8_t, diagram::LevelCrossingEntries> m_trainOnSections {};
    int32_t m_nextResetId = 1;
};

} // namespace buslink
