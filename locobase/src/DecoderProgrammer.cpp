/*
 * Reads and writes single decoder parameters through a handshake on the programming station's
 * registers. Both directions switch the track power off, enter programming mode, set the parameter
 * number and send a request. They then wait for the ready bit to drop, take the request bit back
 * and wait for ready to return. pollStatus does this waiting and also notices a cancel. Once the
 * progress window is open, a failure goes through abandon(), which leaves programming mode and
 * closes the window.
 */
#include "locobase/DecoderProgrammer.h"

#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>
#include <cmath>

namespace locobase {

namespace {
constexpr int kNoSystemText = 343;
} // namespace

// A format outside these cases, such as 10, gets a default-built system. Callers pass the request
// to refuseWithoutSystem before they touch a register, and a request of 0 ends there.
ProgrammingSystem programmingSystem(int format)
{
    switch (format) {
    case 0: return {0x41, 0xC1, 0xC9};
    case 1: return {0x42, 0xC2, 0xCA};
    case 2: case 3: case 4: case 5: case 6: case 9: return {0x46, 0xC6, 0xCE};
    case 7: case 8: return {0x43, 0xC3, 0xCB};
    default: return {};
    }
}

DecoderProgrammer::DecoderProgrammer(ProgrammingStation &station, ProgrammingPrompts &prompts, platform::Clock &clock,
                                     const LocoTexts &ui, const ProgTexts &prog)
    : m_station(station), m_prompts(prompts), m_clock(clock), m_ui(ui), m_prog(prog)
{
}

// Sleeps in pieces of at most stepMs so that a cancel is noticed within one piece; wait(40, 5)
// looks about every 5 ms. The last piece is cut to the time left. False means cancelled, even when
// the full time has passed.
bool DecoderProgrammer::wait(int64_t ms, int64_t stepMs)
{
    const int64_t start = m_clock.nowMs();
    while (m_clock.nowMs() - start < ms) {
        if (m_prompts.aborted())
            return false;
        m_clock.sleepMs(std::min(stepMs, ms - (m_clock.nowMs() - start)));
    }
    return !m_prompts.aborted();
}

void DecoderProgrammer::addProgress(double step)
{
    setProgress(m_progress + step);
}

void DecoderProgrammer::setProgress(double value)
{
    // The exact value is kept and only the shown one is rounded; otherwise the steps of 0.1 in
    // enterProgrammingMode would never add up.
    m_progress = value;
    m_prompts.showProgress(int(std::lround(m_progress)));
}

void DecoderProgrammer::openProgress(const std::string &title, bool withCancel)
{
    m_prompts.openProgress(title, withCancel);
    m_prompts.showStatus(u(223));
}

void DecoderProgrammer::error(const std::string &text)
{
    m_prompts.message(common::upperCase(u(49)), text);
}

// False means the user declined and the power register was not touched. After a yes, the pause
// gives the station half a second before the next command.
bool DecoderProgrammer::askPowerOff()
{
    if (!m_prompts.askOkCancel(u(334), u(336) + "\n" + u(337)))
        return false;
    write(kRegisterPower, 0);
    m_clock.sleepMs(500);
    return true;
}

// Each round checks for a cancel, runs the callback, tests the status and only then looks at the
// deadline, so the status is read at least once before a timeout. With a positive waitMs a match
// must also survive one more wait without a cancel. An empty failureText leaves the message to the
// caller, and a cancel shows none here.
bool DecoderProgrammer::pollStatus(int mask, int want, int64_t timeoutMs, int64_t waitMs,
                                   const std::function<void()> &each, const std::string &failureText)
{
    const int64_t deadline = m_clock.nowMs() + timeoutMs;
    for (;;) {
        if (m_prompts.aborted())
            return false;
        if (each)
            each();
        if ((reg(kRegisterStatus) & mask) == want)
            return waitMs <= 0 || wait(waitMs);
        if (m_clock.nowMs() > deadline) {
            if (!failureText.empty())
                error(failureText);
            return false;
        }
        // At least 1 ms, so that a waitMs of 0 does not spin. The result can be ignored because
        // the loop checks for a cancel first.
        wait(std::max<int64_t>(waitMs, 1));
    }
}

bool DecoderProgrammer::enterProgrammingMode()
{
    // Without a progress window this succeeds and sends nothing, so callers open the window first.
    if (!m_prompts.progressOpen())
        return true;
    if ((reg(kRegisterStatus) & kStatusPower) && !askPowerOff())
        return false;
    showStatus(u(224));
    setProgress(0);
    write(kRegisterCommand, programmingSystem(m_format).enterMode);
    showStatus(u(224));
    // Programming mode counts when the upper four bits read 0110: power off, programming,
    // ready, bit 4 clear.
    const int64_t deadline = m_clock.nowMs() + 3000;
    for (;;) {
        if (m_prompts.aborted())
            return false;
        addProgress(0.1);
        if ((reg(kRegisterStatus) & 0xF0) == 0x60)
            return true;
        if (m_clock.nowMs() > deadline) {
            error(u(163) + u(166));
            return false;
        }
        m_clock.sleepMs(50);
    }
}

void DecoderProgrammer::leaveProgrammingMode()
{
    // Plain sleeps instead of wait(): after a cancel wait() would return at once, and the command
    // register would be cleared without its pauses.
    m_clock.sleepMs(100);
    write(kRegisterCommand, 0);
    m_clock.sleepMs(100);
}

void DecoderProgrammer::abandon()
{
    leaveProgrammingMode();
    closeProgress();
}

// True means refused and already reported, so the caller just returns.
bool DecoderProgrammer::refuseWithoutSystem(int command)
{
    if (command != 0)
        return false;
    m_prompts.message(p(470), u(kNoSystemText));
    return true;
}

// True means the station has finished the request; the value itself is not fetched here. With
// leave false the station stays in programming mode for a following parameter.
bool DecoderProgrammer::requestParameter(int number, bool leave)
{
    if (m_throttleOpen) {
        m_prompts.message(p(470), u(kCloseThrottleFirstText) + "      ");
        return false;
    }
    const ProgrammingSystem system = programmingSystem(m_format);
    // SX1 parameters are read by the SX1 sequences; a format without programming writes nothing.
    const int request = m_format == 0 ? 0 : system.read;
    if (refuseWithoutSystem(request))
        return false;
    if ((reg(kRegisterStatus) & kStatusPower) && !askPowerOff())
        return false;
    const double step = m_format == 1 ? 8.0 : 2.5;
    const std::string label = (m_format == 1 || m_format == 7 || m_format == 8) ? " - Par " : " - CV ";
    openProgress("  " + u(310) + u(47) + "  " + label + common::zeroPadded(number, 3), true);
    if (!enterProgrammingMode()) {
        abandon();
        return false;
    }
    showStatus(u(218));
    addProgress(1.0);
    const auto tick = [this, step] { addProgress(step); };

    if (!pollStatus(kStatusReady, kStatusReady, 6000, 20, tick, "")) {
        m_prompts.message(u(334), u(338));
        abandon();
        return false;
    }
    // The number is split into decimal pairs, not bytes: 937 goes out as 37 and 9.
    write(kRegisterLow, number % 100);
    wait(160);
    write(kRegisterHigh, number / 100);
    wait(160);
    m_station.writeRegisters({{kRegisterCommand, request}, {kRegisterCommand, request}});
    wait(40, 5);
    // Takes the request back by clearing bit 6, so 0xC1 becomes 0x81, before programming mode is
    // left. Returning false lets the caller end with this one call.
    const auto failAt = [this, request](const char *stage) {
        error(u(167) + stage);
        m_station.writeRegisters({{kRegisterCommand, request & 0xBF}, {kRegisterCommand, request & 0xBF}});
        abandon();
        return false;
    };
    if (!pollStatus(kStatusReady, 0, 6000, 60, tick, ""))
        return failAt("   2");
    wait(160);
    // Clears bit 7 of the request once ready has dropped, so 0xC1 becomes 0x41. The ready bit must
    // return after this before the read counts as done.
    write(kRegisterCommand, request & 0x7F);
    if (!pollStatus(kStatusReady, kStatusReady, 6000, 20, tick, ""))
        return failAt("   3");
    if (leave) {
        leaveProgrammingMode();
        wait(100);
    }
    closeProgress();
    return true;
}

// Follows the same handshake as requestParameter, but opens the progress window without a cancel
// button and does not ask whether the throttle is open.
bool DecoderProgrammer::writeParameter(int number, int value, bool leave)
{
    const int request = m_format == 0 ? 0 : programmingSystem(m_format).write;
    if (refuseWithoutSystem(request))
        return false;
    if ((reg(kRegisterStatus) & kStatusPower) && !askPowerOff())
        return false;
    openProgress("  " + u(310) + u(49) + "   - Par " + common::zeroPadded(number, 3), false);
    if (!enterProgrammingMode()) {
        abandon();
        return false;
    }
    showStatus(u(221));
    addProgress(1.0);
    // Value and number must be in place before the request is sent. The value is cut to one byte,
    // so 300 would be written as 44.
    m_station.writeRegisters({{kRegisterValue, value & 0xFF}, {kRegisterLow, number % 100}, {kRegisterHigh, number / 100}});
    m_clock.sleepMs(100);
    write(kRegisterCommand, request);
    const auto tick = [this] { addProgress(1.0); };
    // pollStatus shows the failure text itself here, so the branch only has to clean up.
    if (!pollStatus(kStatusReady, 0, 6000, 1, tick, u(167) + "   1")) {
        abandon();
        return false;
    }
    write(kRegisterCommand, request & 0x7F);
    if (!pollStatus(kStatusReady, kStatusReady, 6000, 20, tick, u(167) + "   1")) {
        abandon();
        return false;
    }
    if (leave) {
        leaveProgrammingMode();
        m_clock.sleepMs(100);
    }
    closeProgress();
    return true;
}

} // namespace locobase
