#pragma once

#include "diagram/Layout.h"

#include <cstdint>

// The limits of the track diagram's file: the numbers each element and binding may have,
// and the longest text each text field holds, in characters (one byte each in the file,
// which is code page 1252). The reader keeps what these allow, and the editor's dialogs
// accept no more.
namespace diagram {

enum class NumberField {
    Block, Turnout, Signal, Button, BarrierButton, Led, TextDisplay, Turntable, LevelCrossing,
    BusLine, Address, Bit, FeedbackAddress,
};

struct NumberLimit {
    NumberField field;
    const char *name;
    int64_t lowest, highest;
};

inline constexpr NumberLimit NumberLimits[] = {
    {NumberField::Block, "block", 1, BlockCount},
    {NumberField::Turnout, "turnout", 1, TurnoutCount},
    {NumberField::Signal, "signal", 1, SignalCount},
    {NumberField::Button, "push button", 1, LastPlainButton},
    {NumberField::BarrierButton, "barrier button", FirstBarrierButton, LastBarrierButton},
    {NumberField::Led, "LED", 1, LedEntries - 1},
    {NumberField::TextDisplay, "text display", 1, TextDisplayEntries - 1},
    {NumberField::Turntable, "turntable", 1, TurntableEntries - 1},
    {NumberField::LevelCrossing, "level crossing", 1, LevelCrossingEntries - 1},
    {NumberField::BusLine, "bus line", 0, BusLines - 1},
    {NumberField::Address, "address", 0, SxAddresses - 1},
    {NumberField::Bit, "bit", 0, 8},
    {NumberField::FeedbackAddress, "feedback address", 0, SxAddresses - 1},
};

constexpr NumberLimit numberLimit(NumberField field)
{
    for (const NumberLimit &limit : NumberLimits)
        if (limit.field == field)
            return limit;
    return {field, "", 0, 0};
}

enum class TextField {
    BlockShortName,   // record 1244
    BlockDescription,
    TurnoutName,
    SignalName,
    ButtonName,
    ButtonPattern,    // each of the on, off and state patterns
    LedName,
    DisplayName,
    DisplayText,
};

struct TextLimit {
    TextField field;
    const char *name;
    int maxCharacters;
};

inline constexpr TextLimit TextLimits[] = {
    {TextField::BlockShortName, "block short name", 3},
    {TextField::BlockDescription, "block description", 30},
    {TextField::TurnoutName, "turnout name", 6},
    {TextField::SignalName, "signal name", 6},
    {TextField::ButtonName, "push-button name", 6},
    {TextField::ButtonPattern, "push-button pattern", 8},
    {TextField::LedName, "LED name", 6},
    {TextField::DisplayName, "text display name", 6},
    {TextField::DisplayText, "text display text", 10},
};

constexpr int maxCharacters(TextField field)
{
    for (const TextLimit &limit : TextLimits)
        if (limit.field == field)
            return limit.maxCharacters;
    return 0;
}

} // namespace diagram
