#pragma once

#include "busconf/ModuleSequence.h"

#include <array>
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
// The byte of eight bits, bit 0 first.
int packBits(const std::array<bool, 8> &bits);
// A value with two decimals, as the decimal fields show it.
std::string twoDecimals(double v);
// A decimal field as typed, "," read as ".".
double decimalOfField(const std::string &text);

// Type 6, the address module: reading asks no register, the module's address is what SX
// address 0 holds; programming writes the address twice to SX address 0.
namespace address_module {
constexpr int kAnswerTag = 1;
ModuleSequence readSequence();
// The address field after the answer: D0 in three digits.
std::string shownAddress(const SequenceAnswer &answer);
ModuleSequence programSequence(const std::string &addressField);
} // namespace address_module

// Type 7, four registers: SX addresses 0..3 hold the address, eight option bits, a value
// and a value shown in steps of 0.8. No register is asked.
namespace four_register {
constexpr int kAnswerTag = 1;
struct Fields {
    std::string address;               // SX address 0, three digits
    std::string value;                 // SX address 2, three digits
    std::string scaled;                // SX address 3 x 0.8, three digits
    std::array<bool, 8> second{};      // pair i: its second option chosen = bit i of SX address 1 set
};
ModuleSequence readSequence();
Fields fromAnswer(const SequenceAnswer &answer);
// The scaled field back to the byte: number / 0.8, rounded, held to 0..255.
int scaledToByte(const std::string &scaled);
ModuleSequence programSequence(const Fields &fields);
} // namespace four_register

// Type 8, bit pattern: the pattern goes to the module's own address, which confirms it by
// turning to 255 within 3 s.
namespace bit_pattern {
constexpr int kConfirmTag = 2;
constexpr int64_t kConfirmTimeoutMs = 3000;
inline constexpr const char *kNoAddress = "FEHLER: Es muss zumindest eine Adresse eingetragen sein!  ";
inline constexpr const char *kNoBit = "FEHLER: Es muss zumindest ein Bit aktviert sein!  ";
inline constexpr const char *kWaiting = "Warten auf Bestätigung";
inline constexpr const char *kConfirmed = "Bestätigung ist OK!";
inline constexpr const char *kNotConfirmed = "Bestätigung ist NICHT OK!!!";
// The refusal of the fields (empty: they may be written).
std::string check(const std::string &addressField, const std::array<bool, 8> &bits);
ModuleSequence programSequence(const std::string &addressField, const std::array<bool, 8> &bits);
} // namespace bit_pattern

// Type 3, range module: an address, a value in steps of 0.35 or 0.08 (after the hardware
// kind), a small value, option bits and two firmware versions; all pauses 800 ms, the
// program pauses 700 ms.
namespace range_module {
enum Tag { AddressTag = 1, ValueTag = 2, SmallTag = 3, Version1X = 132, Version1Y = 133, Version2X = 130,
           Version2Y = 131 };
// hardwareA: the first hardware kind (steps of 0.35, with the small value) is chosen.
ModuleSequence readSequence(bool hardwareA);
// The value field from register 2: two decimals.
std::string scaledText(int w, bool hardwareA);
// Register 2's bits 3 and 4 for the second option pair: -1 unchanged, 0 the first option
// (bits clear), 1 the second (bit 3 alone).
int secondPairFrom(int w);
// A version display: one blank, then "Y.X" right-aligned in seven characters.
std::string versionText(int x, int y);

struct ProgramInput {
    std::string address, scaled, small;
    bool hardwareA = true;
    bool secondChosen = true;   // the pair's option that adds 8
    bool thirdSecond = false;   // the option that adds 64
};
struct ProgramPlan {
    int refusalText = 0;        // 0: no refusal; else the text of the message titled "Error"
    bool askSecond = false;     // the OK/Cancel question comes before any write
    int smallRefusalText = 0;   // the refusal checked after the question
    ModuleSequence sequence;
};
ProgramPlan programPlan(const ProgramInput &input);
} // namespace range_module

} // namespace busconf
