#pragma once

#include "simulator/Layout.h"
#include "simulator/MeasuringTrack.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simulator {

struct Options {
    int kind = 5;            // 1..4 PC interfaces, 5 the command station
    int frameSize = 418;     // kind 5: 322 or 418
    std::string linkPath;    // --link: a symbolic link made to the device
    std::string scriptPath;  // --script
    std::string writeLogPath; // --write-log: every write the layout takes, appended
    bool writeLogTimes = false; // --write-log-times: each line ends in the monotonic time (µs)
    std::vector<FeedbackRule> feedback;
    bool feedbackEnabled = true;
    bool bootLoader = false; // kind 5: start in the programming mode
    bool fullSpeed = false;  // answer as fast as the terminal carries bytes, not at the baud rate
    std::optional<MeasuringTrackSetup> measuringTrack;   // --measure-track
    bool help = false;
};

struct ParsedOptions {
    bool ok = false;
    Options options;
    std::string error;
};

// Command-line arguments without the program name.
ParsedOptions parseOptions(const std::vector<std::string> &args);
std::string usageText();

// "BUS:ADDR:BIT=BUS:ADDR:BIT[@MS]": the first bit written by the desk is copied to the second
// after MS milliseconds (200 when left out). Bits 1..8.
std::optional<FeedbackRule> parseFeedbackRule(std::string_view text, std::string &error);

} // namespace simulator
