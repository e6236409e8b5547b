#include "diagram/SxBitElement.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

using namespace diagram::routefile;

// Every reading of an SX-bit element's text: what it names, whether anything is carried
// out, how it is written back and what the log says about it.
TEST(SxBitElement, TextsAndWhatTheyName)
{
    using F = SxBitTextFault;
    struct Case {
        const char *text;
        F fault;
        SxBitTarget target; // for a text that names one
        const char *written; // what the writer puts into the file
        const char *problem; // the log line's reason; empty for a valid text
    };
    const Case cases[] = {
        {"3%2%1", F::None, {3, 2, 1}, "3%2%1", ""},
        {"1%0%0", F::None, {1, 0, 0}, "1%0%0", ""},
        {"8%8%1", F::None, {8, 8, 1}, "8%8%1", ""},
        // A bus that is not a digit is line 1, as the editor has always saved it.
        {"3%x%1", F::BusNotDigit, {3, 1, 1}, "3%1%1", "SX bit text \"3%x%1\": bus \"x\" is not a digit, taken as bus line 1"},
        {"5% %0", F::BusNotDigit, {5, 1, 0}, "5%1%0", "SX bit text \"5% %0\": bus \" \" is not a digit, taken as bus line 1"},
        // Digits outside the table and texts of another shape name nothing.
        {"3%9%1", F::OutOfRange, {}, "3%9%1", "SX bit text \"3%9%1\" is not bit%bus%value (1..8, 0..8, 0..1); kept as written, sets no bit"},
        // The desk acts on bits 1..8 and values 0 and 1 only.
        {"0%1%1", F::OutOfRange, {}, "0%1%1", "is not bit%bus%value"},
        {"3%1%2", F::OutOfRange, {}, "3%1%2", "is not bit%bus%value"},
        {"9%1%1", F::OutOfRange, {}, "9%1%1", "is not bit%bus%value"},
        {"9%x%1", F::OutOfRange, {}, "9%x%1", "is not bit%bus%value"},
        {"x%1%1", F::NotBitBusValue, {}, "x%1%1", "is not bit%bus%value"},
        {"3%1%x", F::NotBitBusValue, {}, "3%1%x", "is not bit%bus%value"},
        {"3%1%", F::NotBitBusValue, {}, "3%1%", "is not bit%bus%value"},
        {"3%1%11", F::NotBitBusValue, {}, "3%1%11", "is not bit%bus%value"},
        {"3:1:1", F::NotBitBusValue, {}, "3:1:1", "is not bit%bus%value"},
        {"", F::NotBitBusValue, {}, "", "is not bit%bus%value"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const SxBitReading r = readSxBitText(c.text);
        EXPECT_EQ(r.fault, c.fault);
        const bool names = c.fault == F::None || c.fault == F::BusNotDigit;
        EXPECT_EQ(r.usable(), names);
        if (names) {
            EXPECT_EQ(r.target.bit, c.target.bit);
            EXPECT_EQ(r.target.busLine, c.target.busLine);
            EXPECT_EQ(r.target.value, c.target.value);
            EXPECT_EQ(sxBitText(r.target), c.written);
        }
        const std::string problem = sxBitTextProblem(c.text, r);
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;

        // The file: the reader logs the line's problem and keeps the text; the writer
        // writes the target it names, else the text as it stands.
        const std::string line = std::string("001%1245%033%") + c.text + "\r\n";
        diagram::Layout layout;
        common::CollectingLog log;
        ASSERT_TRUE(diagram::parseRouteFile(line, "Plan.FS", layout, log, diagram::RouteTimeUnit::Tenths).ok());
        ASSERT_EQ(layout.activationElements.size(), 1u);
        EXPECT_EQ(layout.activationElements[0].state, c.text);
        if (*c.problem == '\0')
            EXPECT_TRUE(log.lines().empty());
        else
            EXPECT_TRUE(log.contains("Plan.FS line 1: " + problem)) << (log.lines().empty() ? "" : log.lines()[0]);
        EXPECT_EQ(diagram::encodeRouteFile(layout, diagram::RouteTimeUnit::Tenths),
                  std::string("001%1245%033%") + c.written + "\r\n");
    }
}
