#pragma once

#include "locobase/LocoTexts.h"
#include "locobase/ProgTexts.h"
#include "locobase/ProgrammingStation.h"
#include "platform/Clock.h"

#include <functional>
#include <string>

namespace locobase {

// The decoder system a decoder format is programmed with, and its command bytes for
// register 106: bit 7 starts a request, bit 6 is programming mode, bit 3 marks a write.
struct ProgrammingSystem {
    int enterMode = 0;   // 0: the format has no programming
    int read = 0;
    int write = 0;
};
ProgrammingSystem programmingSystem(int format);

constexpr int kNormalFrameTimeoutMs = 350;
constexpr int kProgrammingFrameTimeoutMs = 6000;

// Reads and writes numbered decoder parameters through the station's programming registers
// (SX2 parameters, DCC configuration variables, Motorola parameters), and the building blocks
// the SX1 sequences share. It waits on the clock and runs on a thread of its own.
// A sequence that fails, times out or is refused leaves the station's programming mode
// (106 := 0) and closes the progress window, so the station is never left waiting.
class DecoderProgrammer {
public:
    DecoderProgrammer(ProgrammingStation &station, ProgrammingPrompts &prompts, platform::Clock &clock,
                      const LocoTexts &ui, const ProgTexts &prog);

    // The decoder format (combo 503) the next calls program.
    void setFormat(int format) { m_format = format; }
    int format() const { return m_format; }
    // The throttle window is open: reads are refused.
    void setThrottleOpen(bool open) { m_throttleOpen = open; }

    // Reads parameter 0..999; the value is then in register 107. False when it failed.
    bool requestParameter(int number, bool leave);
    // Writes parameter 0..9999.
    bool writeParameter(int number, int value, bool leave);
    // Switches the station into programming mode; true at once when no progress window is open.
    bool enterProgrammingMode();
    void leaveProgrammingMode();
    // Leaves programming mode and closes the progress window: the end of a failed sequence.
    void abandon();

    // Building blocks.
    void write(int address, int value) { m_station.writeRegisters({{address, value}}); }
    int reg(int address) const { return m_station.registerValue(address); }
    // Asks to switch the track power off; false when the user declined.
    bool askPowerOff();
    // Waits ms on the clock in steps of stepMs; false when the program ends meanwhile.
    bool wait(int64_t ms, int64_t stepMs = 20);
    // Polls register 109 until (109 & mask) == want; each round runs `each` first. False
    // after timeoutMs, with the error message for the stage.
    bool pollStatus(int mask, int want, int64_t timeoutMs, int64_t waitMs, const std::function<void()> &each,
                    const std::string &failureText);
    void addProgress(double step);
    void setProgress(double value);
    void showStatus(const std::string &text) { m_prompts.showStatus(text); }
    void openProgress(const std::string &title, bool withCancel);
    void closeProgress() { m_prompts.closeProgress(); }
    // An error message, titled UiTexts[49] in capitals.
    void error(const std::string &text);
    void setFrameTimeout(int ms) { m_station.setFrameTimeout(ms); }

    ProgrammingStation &station() { return m_station; }
    ProgrammingPrompts &prompts() { return m_prompts; }
    platform::Clock &clock() { return m_clock; }
    const LocoTexts &ui() const { return m_ui; }
    const ProgTexts &prog() const { return m_prog; }
    std::string u(int n) const { return m_ui.text(n); }
    std::string p(int n) const { return m_prog.text(n); }

private:
    bool refuseWithoutSystem(int command);

    ProgrammingStation &m_station;
    ProgrammingPrompts &m_prompts;
    platform::Clock &m_clock;
    const LocoTexts &m_ui;
    const ProgTexts &m_prog;
    int m_format = 0;
    bool m_throttleOpen = false;
    double m_progress = 0;
};

} // namespace locobase
