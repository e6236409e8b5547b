#pragma once

#include "busconf/ModuleTypes.h"

#include <array>
#include <string>

// Type 5, the function module: two addresses in registers 1 and 2 and eight channels in
// registers 3..10. A channel's byte holds its function in bits 0..3, the option of bit 4 and
// its parameter in bits 5..7.
namespace busconf::function_module {

constexpr int kChannels = 8;
// Item texts of the choices: functions 1..15 and parameters 0..7; a choice's code is the
// number its item text starts with.
constexpr int kFunctionTexts = 430;    // + code
constexpr int kParameterTexts = 450;   // + code

struct Channel {
    int function = 0;     // 0: none chosen
    int parameter = 0;
    bool bit4 = false;    // the pair's second option
};

struct Fields {
    std::string first, second;
    std::array<Channel, kChannels> channels{};
};

// Registers 1..10, 700 ms each, the answer under the register's number; a cancel ends the
// read after any register.
ModuleSequence readSequence();
void showAnswer(const SequenceAnswer &answer, Fields &fields);

// The code of a choice: the number its first digits characters give (0 for the empty item).
int codeOfItem(const std::string &itemText, int digits);
// The register byte of a channel.
int channelByte(const Channel &channel);
// Registers 1..10: the number, 400 ms, the value, 200 ms; a cancel ends after any register.
ModuleSequence programSequence(const Fields &fields);

} // namespace busconf::function_module
