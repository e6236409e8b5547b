#pragma once

#include <cstdint>
#include <exception>
#include <source_location>
#include <stdexcept>
#include <string>

namespace opsdesk {

// An operation that failed while the desk ran: what the runtime-error message shows.
struct RuntimeError {
    uint32_t code = 0;
    std::string description;
    std::string module;   // the source file that holds the failing line
    int line = 0;
    uint64_t address = 0; // where it failed, 0 when unknown
};

// Error codes of the message.
constexpr uint32_t kErrorException = 0xE0000001;        // an exception of the program's own code
constexpr uint32_t kErrorUnknown = 0xE0000002;          // anything else that was thrown
constexpr uint32_t kErrorIntegerDivideByZero = 0xC0000094;

// A fault raised on purpose or by a check, carrying where it happened.
class RuntimeFault : public std::runtime_error {
public:
    RuntimeFault(uint32_t code, const std::string &description,
                 std::source_location where = std::source_location::current())
        : std::runtime_error(description), m_code(code), m_where(where)
    {
    }
    uint32_t code() const { return m_code; }
    const std::source_location &where() const { return m_where; }

private:
    uint32_t m_code;
    std::source_location m_where;
};

// The error of a caught exception (pass std::current_exception() inside a catch block);
// `step` names where it was caught when the exception itself does not say.
RuntimeError runtimeErrorOf(std::exception_ptr error, const std::string &step,
                            std::source_location caught = std::source_location::current());

// The message text: "E: " code in upper-case hex + "   " + description + "       \n",
// "M: " module (its extension dropped, from its 28th character on, at most 50 characters)
// + "     \n", "L: " line + "\n", "C: " address.
std::string runtimeErrorText(const RuntimeError &error);

// The title of the message box.
inline constexpr const char *kRuntimeErrorTitle = "Err";

} // namespace opsdesk
