#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What decoder programming needs of the command station and of the windows. The
// programming routines run on a thread of their own; the window side answers their calls
// on the GUI thread.
namespace locobase {

// The station's programming registers: SX addresses of bus line 0.
enum ProgrammingRegister {
    kRegisterLow = 104,       // parameter number mod 100; SX1: parameter or extended byte
    kRegisterHigh = 105,      // parameter number div 100; SX1: address byte
    kRegisterCommand = 106,
    kRegisterValue = 107,
    kRegisterStatus = 109,
    kRegisterPower = 127,
};

// Bits of the status register.
constexpr int kStatusPower = 0x80;
constexpr int kStatusProgramming = 0x40;
constexpr int kStatusReady = 0x20;

using MainTrackWrite = std::array<uint8_t, 6>;

class ProgrammingStation {
public:
    virtual ~ProgrammingStation() = default;
    // A register's value as the station reported it last.
    virtual int registerValue(int address) const = 0;
    // Writes to registers, sent in this order.
    virtual void writeRegisters(const std::vector<std::pair<int, int>> &writes) = 0;
    // The silence after which the link reopens the station's port.
    virtual void setFrameTimeout(int ms) = 0;
    virtual bool answering() const = 0;
    virtual void queueMainTrackWrite(const MainTrackWrite &bytes) = 0;
};

enum class Answer { Yes, No, Cancel };

// The dialogs and the progress window; every call may block until the user answered.
class ProgrammingPrompts {
public:
    virtual ~ProgrammingPrompts() = default;
    virtual void message(const std::string &title, const std::string &text) = 0;
    virtual bool askYesNo(const std::string &title, const std::string &text) = 0;
    virtual Answer askYesNoCancel(const std::string &title, const std::string &text) = 0;
    virtual bool askOkCancel(const std::string &title, const std::string &text) = 0;

    // The progress window: opened (replacing one that is open) and closed.
    virtual void openProgress(const std::string &title, bool withCancel) = 0;
    virtual void closeProgress() = 0;
    virtual bool progressOpen() const = 0;
    virtual void setProgressTitle(const std::string &title) = 0;
    virtual void showStatus(const std::string &text) = 0;
    virtual void showProgress(int percent) = 0;
    // The cancel button was clicked since the flag was cleared.
    virtual bool cancelRequested() const = 0;
    virtual void clearCancel() = 0;
    // The program ends: every wait gives up at once.
    virtual bool aborted() const = 0;
};

} // namespace locobase
