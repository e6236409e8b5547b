/*
 * Turns a caught exception into a plain record, and that record into the text of an error message.
 * The place of the catch is entered first; a RuntimeFault then replaces it with the place it
 * carries itself.
 */
#include "opsdesk/RuntimeError.h"

#include <cstdio>

namespace opsdesk {

RuntimeError runtimeErrorOf(std::exception_ptr error, const std::string &step, std::source_location caught)
{
    RuntimeError e;
    e.module = caught.file_name();
    e.line = int(caught.line());
    try {
        if (error)
            std::rethrow_exception(error);
        // Reached only with a null pointer, since rethrowing leaves the block.
        e.code = kErrorUnknown;
        e.description = step;
    } catch (const RuntimeFault &fault) {
        e.code = fault.code();
        e.description = fault.what();
        e.module = fault.where().file_name();
        e.line = int(fault.where().line());
    } catch (const std::exception &ex) {
        e.code = kErrorException;
        e.description = step.empty() ? std::string(ex.what()) : step + ": " + ex.what();
    } catch (...) {
        e.code = kErrorUnknown;
        e.description = step;
    }
    return e;
}

std::string runtimeErrorText(const RuntimeError &error)
{
    char code[16];
    std::snprintf(code, sizeof code, "%X", unsigned(error.code));
    std::string module = error.module;
    module = module.size() > 4 ? module.substr(0, module.size() - 4) : std::string();
    // After the four-character ending, the first 27 characters go too: a path of 40 characters
    // leaves 9, one of 31 or fewer leaves none.
    module = module.size() > 27 ? module.substr(27, 50) : std::string();
    return "E: " + std::string(code) + "   " + error.description + "       \n" + "M: " + module + "     \n" +
           "L: " + std::to_string(error.line) + "\n" + "C: " + std::to_string(error.address);
}

} // namespace opsdesk
