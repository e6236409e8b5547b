#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

// One change or question from the operator of the simulator: a control line on stdin or a
// line of an occupancy script.
struct Action {
    enum class Kind { SetBit, Write, Power, Get, ShowPower, Feedback, BootLoader, UpdateDevice, Mute, Help, Quit };
    Kind kind = Kind::Help;
    int bus = 0;
    int address = 0;
    int bit = 1;       // 1..8
    int value = 0;     // the byte of Write, 0/1 of SetBit, Power, Feedback and UpdateDevice
};

struct ParsedAction {
    bool ok = false;
    Action action;
    std::string error;
};

// Control lines:
//   set BUS ADDR BIT 0|1     write BUS ADDR VALUE     get BUS ADDR
//   power [on|off]           feedback on|off          help     quit
//   bootloader               device on|off
ParsedAction parseControlLine(std::string_view line);
std::string controlHelpText();

// Script lines, times in milliseconds from the start; blank lines and lines starting "#" are skipped:
//   at T ms set bus B address A bit N
//   at T ms clear bus B address A bit N
//   at T ms write bus B address A value V
//   at T ms power on|off
struct ScriptEvent {
    int64_t atMs = 0;
    Action action;
};

struct ParsedScript {
    bool ok = false;
    std::vector<ScriptEvent> events;   // in time order, equal times in file order
    std::string error;                 // "LINE: reason" of the first bad line
};

ParsedScript parseScript(std::string_view text);
// Reads and parses a script file; the error names the file.
ParsedScript loadScript(const std::string &path);

} // namespace simulator
