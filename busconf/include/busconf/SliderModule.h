#pragma once

#include "busconf/ChannelModule.h"
#include "busconf/ModuleTypes.h"

#include <string>
#include <vector>

// Type 1, the slider module: two addresses (register 1), eight channels of three values
// (registers 2..9), a function register (10), a live address with a slider pair (11) and the
// firmware version with a further setting (12).
namespace busconf::slider_module {

constexpr int kRegisters = 12;
constexpr int kVersionTag = 112;
constexpr int kLiveChannelTag = 113;
constexpr int kPairTag = 114;
constexpr int kFileProgressTag = 200;   // + the register of the line just written

struct Fields {
    std::string first, second, extra, version;
};

// Which firmware-dependent fields a version enables.
enum class LiveFields { Off, On, OnWithExtra };

ModuleSequence readSequence();
// The version answer also tells the firmware-dependent fields.
void showAnswer(const SequenceAnswer &answer, Fields &fields, int &version, LiveFields &live);
// 23 gives "2.03", 5 gives "5.00".
std::string versionText(int version);
// Register 1, and register 12 when the version read last is 30 or more.
ModuleSequence programSequence(const Fields &fields, int version);

// ---- live commands
ModuleSequence liveChannelSequence(int channel);   // the channel's three values (answer kLiveChannelTag)
ModuleSequence pairReadSequence();                 // register 11 (answer kPairTag)
ModuleSequence pairWriteSequence(const std::string &liveAddress, int a, int b);
// One of the channel's three values (slot 0..2).
ModuleSequence channelValueSequence(int channel, int slot, int value);
// The function buttons: codes 1, 2, 4, 8 and 128 (the last one reads the channel again).
ModuleSequence functionSequence(int channel, int code);

// ---- the settings file: "RR, AAA, BBB, CCC" for registers 1..12
ModuleSequence fileSaveSequence();   // every register, the answer under its number
std::string fileLine(int reg, int a, int b, int c);
struct FileLine {
    int reg = 0, a = 0, b = 0, c = 0;
    std::string aText, bText, cText;   // the value columns as written
};
// Columns 1-2, 5-7, 10-12 and 15-17; missing columns read as 0.
FileLine parseFileLine(const std::string &line);
// The module programmed from the lines: register 10 skipped, register 12 only its further
// setting when above 0; a cancel ends after a line.
ModuleSequence fileProgramSequence(const std::vector<std::string> &lines);
// The lines of the file view.
std::vector<std::string> fileView(const std::vector<std::string> &lines, const channel_module::TextLookup &text);

} // namespace busconf::slider_module
