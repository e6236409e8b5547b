#pragma once

#include "busconf/ModuleSequence.h"

#include <string>

// The module types as the type panel orders its pages, and the read and program sequences
// of each type built so far.
namespace busconf {

enum ModuleType : int {
    ChannelModule = 0,
    SliderModule = 1,
    TurntableModule = 2,
    RangeModule = 3,
    TimerModule = 4,
    FunctionModule = 5,
    AddressModule = 6,
    FourRegisterModule = 7,
    BitPatternModule = 8,
};

// An SX address field's value as the modules take it: the leading number of the text, or 0.
int numberOfField(const std::string &text);

// Type 6, the address module: reading asks no register, the module's address is what SX
// address 0 holds; programming writes the address twice to SX address 0.
namespace address_module {
constexpr int kAnswerTag = 1;
ModuleSequence readSequence();
// The address field after the answer: D0 in three digits.
std::string shownAddress(const SequenceAnswer &answer);
ModuleSequence programSequence(const std::string &addressField);
} // namespace address_module

} // namespace busconf
