#include "opsdesk/RuntimeError.h"

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

TEST(RuntimeErrorText, FourLinesInTheirFormat)
{
    RuntimeError e;
    e.code = 0xC0000094;
    e.description = "Integer division by zero";
    e.module = "/home/operator/build/kalvora/opsdesk/ui/DeskController.cpp";
    e.line = 123;
    e.address = 4198400;
    EXPECT_EQ(runtimeErrorText(e), "E: C0000094   Integer division by zero       \n"
                                   "M: a/opsdesk/ui/DeskController     \n"
                                   "L: 123\n"
                                   "C: 4198400");
}

TEST(RuntimeErrorText, ShortAndLongModuleNames)
{
    RuntimeError e;
    e.module = "a.cpp";   // shorter than 28 characters after the extension is dropped
    EXPECT_NE(runtimeErrorText(e).find("M:      \n"), std::string::npos);
    e.module = std::string(27, 'x') + std::string(80, 'y') + ".cpp";
    EXPECT_NE(runtimeErrorText(e).find("M: " + std::string(50, 'y') + "     \n"), std::string::npos);
}

TEST(RuntimeErrorOf, FaultsKeepTheirCodeAndPlaceOtherExceptionsNameTheStep)
{
    RuntimeError fault;
    try {
        throw RuntimeFault(kErrorIntegerDivideByZero, "Integer division by zero");
    } catch (...) {
        fault = runtimeErrorOf(std::current_exception(), "command 3");
    }
    EXPECT_EQ(fault.code, kErrorIntegerDivideByZero);
    EXPECT_EQ(fault.description, "Integer division by zero");
    EXPECT_NE(fault.module.find("RuntimeErrorTest"), std::string::npos);
    EXPECT_GT(fault.line, 0);

    RuntimeError other;
    try {
        throw std::out_of_range("vector index");
    } catch (...) {
        other = runtimeErrorOf(std::current_exception(), "command 3");
    }
    EXPECT_EQ(other.code, kErrorException);
    EXPECT_EQ(other.description, "command 3: vector index");

    RuntimeError unknown;
    try {
        throw 42;
    } catch (...) {
        unknown = runtimeErrorOf(std::current_exception(), "command 3");
    }
    EXPECT_EQ(unknown.code, kErrorUnknown);
    EXPECT_EQ(unknown.description, "command 3");
}

} // namespace
} // namespace opsdesk
