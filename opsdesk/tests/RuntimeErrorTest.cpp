/*
 * Exceptions and hand-filled error records are turned into text and checked at three stages: the
 * four-line report, the record made from a caught exception, and the line a failed step leaves in
 * the log. The first two stages call the free functions directly. The last builds a desk core on a
 * temporary folder, hands it an exception pointer and reads what the core's log passed to a
 * recording display, once for each language row.
 */
#include "opsdesk/RuntimeError.h"

#include "opsdesk/DeskCore.h"
#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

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
    // The module loses its extension and then its first 27 characters:
    // "/home/operator/build/kalvora" is 28 long, so only its last "a" survives. The trailing
    // blanks belong to the format, seven after the description and five after the module.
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
    // The 27 x's are exactly the part that is cut off; of the 80 y's that remain, 50 are kept.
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
    // The step's name comes first, then what(). A fault's description stands without the step, and
    // a thrown int has no text to add to it.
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

// A step that failed in the worker leaves its line in the operation log, in the desk's language.
struct FailedStepRow {
    int language;
    const char *line;
};

class FailedStepLineTest : public ::testing::TestWithParam<FailedStepRow> {
protected:
    struct Lines : LogDisplay {
        std::vector<std::string> shown;
        void showLogLine(const std::string &line, bool) override { shown.push_back(line); }
    };
};

TEST_P(FailedStepLineTest, LoggedInTheDesksLanguage)
{
    const auto folder = kvtest::makeTempFolder("kv_failedstep");
    platform::FakeClock clock;
    Lines lines;
    {
        DeskCore core(clock, folder.string());
        core.texts().setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(core.texts().setCurrentLanguage(GetParam().language));
        ASSERT_TRUE(core.texts().LoadLanguageFile().loaded);
        core.log().setDisplay(&lines);
        core.stepFailed(std::make_exception_ptr(RuntimeFault(kErrorIntegerDivideByZero, "Integer division by zero")),
                        "command 3");
        // Detached before the core is destroyed, so the exact count below covers only what was
        // shown up to here.
        core.log().setDisplay(nullptr);
    }
    kvtest::removeTempFolder(folder);
    ASSERT_EQ(lines.shown.size(), 1u);
    const std::string &shown = lines.shown[0];
    // The time prefix is 11 characters long and is cut off by length, not compared. min() keeps
    // substr from throwing on a shorter line.
    const std::string text = shown.substr(std::min(shown.size(), std::string("hh:ii:ss - ").size()));
    EXPECT_EQ(text, GetParam().line);
}

// Only the leading word changes with the language, in French with a blank before the colon. The
// fault's own description goes in untranslated.
INSTANTIATE_TEST_SUITE_P(Languages, FailedStepLineTest,
                         ::testing::Values(FailedStepRow { 1, "Err: Integer division by zero" },
                                           FailedStepRow { 2, "Error: Integer division by zero" },
                                           FailedStepRow { 4, "Erreur : Integer division by zero" }));

} // namespace
} // namespace opsdesk
