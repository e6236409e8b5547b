#pragma once

#include "busconf/ModuleTypes.h"

#include <array>
#include <string>

// Type 4, the timer module: an address, two check boxes and an option pair in register 2,
// and eight channels in registers 3..10. A channel's byte holds its time in steps of 0.16 s
// and its mode: bit 7 (pair A's second option, seven bits of time) or, with bit 7 clear,
// bit 6 (pair B's first option, six bits of time).
namespace busconf::timer_module {

constexpr int kChannels = 8;
constexpr double kStepSeconds = 0.16;
// A time beyond its bits would spill into the mode bits.
constexpr int kLongestSteps = 127;   // with bit 7
constexpr int kShortestLimit = 63;   // without bit 7
constexpr int kTimeRefusalText = 790;

struct Channel {
    bool pulse = false;    // pair A: the second option (bit 7)
    int pairB = 0;         // pair B: -1 neither option, 0 the first (bit 6), 1 the second
    std::string time;      // seconds, two decimals
};

struct Fields {
    std::string address;
    bool firstCheck = true;     // on: bit 1 clear
    bool secondCheck = true;    // on: bit 2 clear
    bool firstOption = true;    // chosen: bit 0 clear
    std::array<Channel, kChannels> channels{};
};

// The page's defaults: address 10, both check boxes and the first option on, every channel
// short, in its first mode, 5.12 s.
Fields defaultFields();

// Registers 1..10, 800 ms each, the answer under the register's number; a cancel ends the
// read after any register.
ModuleSequence readSequence();
// The fields an answer of register tag changes.
void showAnswer(const SequenceAnswer &answer, Fields &fields);

// The steps of a channel's time field, rounded; -1 when it does not fit the channel's mode.
int timeSteps(const Channel &channel);

struct ProgramPlan {
    int refusedChannel = -1;   // the first channel whose time does not fit; nothing is written
    ModuleSequence sequence;
};
// Registers 1..10: the number, 700 ms, the value, 700 ms; a cancel ends after any register.
ProgramPlan programPlan(const Fields &fields);

} // namespace busconf::timer_module
