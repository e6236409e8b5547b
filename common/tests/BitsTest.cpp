/*
 * Checks the bit, remainder, text replacement and field cutting helpers against tables of inputs
 * and expected results. The field cutters report where they stopped through the shared
 * FieldCursor, so a test has to read it before the next cutter call overwrites it. Positions
 * handed to the cutters count from 1, and a cursor of 0 means that no separator was found.
 */
#include "common/Bits.h"

#include <gtest/gtest.h>

using namespace common;

// The last three fields are the expected answers for the same value and bit.
struct BitCase {
    int32_t value;
    int32_t bit;
    int32_t test, set, clear;
};

class BitRoutines : public ::testing::TestWithParam<BitCase> {};

TEST_P(BitRoutines, TestSetClear)
{
    const auto c = GetParam();
    EXPECT_EQ(TestBit(c.value, c.bit), c.test);
    // Works on the original value again, not on the result of the line before, so the three
    // expectations are independent.
    EXPECT_EQ(SetBit(c.value, c.bit), c.set);
    EXPECT_EQ(ClearBit(c.value, c.bit), c.clear);
}

INSTANTIATE_TEST_SUITE_P(Table, BitRoutines,
    ::testing::Values(BitCase{0xFF, 7, 1, 0xFF, 0x7F},
                      BitCase{0x7F, 7, 0, 0xFF, 0x7F},
                      BitCase{0, 7, 0, 128, 0},
                      BitCase{255, 0, 1, 255, 254},
                      BitCase{0, 3, 0, 8, 0},
                      // the shift count is taken modulo 32: bit 32 is bit 0
                      BitCase{1, 32, 1, 1, 0},
                      BitCase{0, 33, 0, 2, 0},
                      // bit 31 set: TestBit answers the masked (negative) value
                      BitCase{int32_t(0x80000000u), 31, int32_t(0x80000000u), int32_t(0x80000000u), 0},
                      BitCase{-1, 31, int32_t(0x80000000u), -1, 0x7FFFFFFF}));

// Division truncates towards zero, so -7 / 3 is -2 and leaves -1. The last two cases would be
// undefined with a plain % operator; the helper has to catch them and answer 0.
TEST(Modulo, SignFollowsDividend)
{
    EXPECT_EQ(Modulo(-7, 3), -1);
    EXPECT_EQ(Modulo(7, 3), 1);
    EXPECT_EQ(Modulo(7, -3), 1);
    EXPECT_EQ(Modulo(-7, -3), -1);
    EXPECT_EQ(Modulo(5, 0), 0);
    EXPECT_EQ(Modulo(INT32_MIN, -1), 0);
}

TEST(LowWord, TakesLow16Bits)
{
    // All 32 bits are set in -1; the low half must come back as 65535 and not be sign-extended to
    // -1.
    EXPECT_EQ(LowWord(-1), 65535);
    EXPECT_EQ(LowWord(65536), 0);
    EXPECT_EQ(LowWord(0x12345678), 0x5678);
}

// Empty text also counts 0, so a result of 0 alone does not prove that there is a number.
TEST(CountNonDigits, CountsEverythingButDigits)
{
    EXPECT_EQ(CountNonDigits(""), 0);
    EXPECT_EQ(CountNonDigits("0123456789"), 0);
    EXPECT_EQ(CountNonDigits("-12"), 1);
    EXPECT_EQ(CountNonDigits(" 12"), 1);
    EXPECT_EQ(CountNonDigits("1.5"), 1);
    EXPECT_EQ(CountNonDigits("1ä"), 1);   // one character, though two bytes
}

struct ReplaceCase {
    const char *text, *find, *repl;
    uint8_t ignoreCase;
    const char *expected;
};

class ReplaceTextTable : public ::testing::TestWithParam<ReplaceCase> {};

// The flag affects the search alone: the replacement goes in as written, so ".bws" found through
// ".BWS" becomes ".FS".
TEST_P(ReplaceTextTable, Replaces)
{
    const auto c = GetParam();
    EXPECT_EQ(ReplaceText(c.text, c.find, c.repl, c.ignoreCase), c.expected);
}

// Empty search text leaves the input as it is. In "aaaa" the search resumes behind each match,
// finding "aa" at the first and third characters and giving "bb".
INSTANTIATE_TEST_SUITE_P(Table, ReplaceTextTable,
    ::testing::Values(
        ReplaceCase{"/home/Anlage/Bahnhof.bws", ".BWS", ".FS", 1, "/home/Anlage/Bahnhof.FS"},
        ReplaceCase{"/home/Anlage/Bahnhof.Bws", ".BWS", ".DRM", 1, "/home/Anlage/Bahnhof.DRM"},
        ReplaceCase{"/home/Anlage/Bahnhof.bws", ".BWS", ".FS", 0, "/home/Anlage/Bahnhof.bws"},
        ReplaceCase{"/home/a.BWS", ".bws", "", 1, "/home/a"},
        ReplaceCase{"abc", "x", "y", 1, "abc"},
        ReplaceCase{"abc", "", "y", 1, "abc"},
        ReplaceCase{"a,b,c", ",", "", 0, "abc"},
        ReplaceCase{"3,5", ",", ".", 0, "3.5"},
        ReplaceCase{"aaaa", "aa", "b", 0, "bb"},   // non-overlapping
        // 0xE0..0xFF fold onto 0xC0..0xDF only with the flag; the rest keeps its case
        ReplaceCase{"Grün.bws", "ÜN", "X", 1, "GrX.bws"},
        ReplaceCase{"Grün.bws", "ÜN", "X", 0, "Grün.bws"},
        ReplaceCase{"öÖ", "Ö", "o", 1, "oo"}));

TEST(FieldCutters, CommaFieldAndCursor)
{
    // blank, digit and comma stand in positions 6 to 8
    const std::string line = "1234  5,";
    // The field starts at the given position and keeps its leading blank; the cursor then stands
    // on the comma.
    EXPECT_EQ(NextCommaField(line, 6), " 5");
    EXPECT_EQ(FieldCursor, 8);
}

// The cursor goes 2, 4, then 0: the search from position 5 sees "c" but no comma after it. Callers
// that need the last field must end the line with a separator.
TEST(FieldCutters, LastFieldWithoutSeparatorIsNotDelivered)
{
    const std::string line = "a,b,c";
    EXPECT_EQ(NextCommaField(line, 1), "a");
    EXPECT_EQ(NextCommaField(line, FieldCursor + 1), "b");
    EXPECT_EQ(NextCommaField(line, FieldCursor + 1), "");
    EXPECT_EQ(FieldCursor, 0);
}

// The returned text is empty in all three cases, so only the cursor tells an empty field (1) from
// the end of the line (0).
TEST(FieldCutters, EmptyFieldAndStartBeyondEnd)
{
    EXPECT_EQ(NextCommaField(",x,", 1), "");
    EXPECT_EQ(FieldCursor, 1);
    EXPECT_EQ(NextCommaField("ab,", 10), "");
    EXPECT_EQ(FieldCursor, 0);
    EXPECT_EQ(NextCommaField("", 1), "");
    EXPECT_EQ(FieldCursor, 0);
}

TEST(FieldCutters, SemicolonAndSectionSign)
{
    EXPECT_EQ(NextSemicolonField("x;y;", 3), "y");
    EXPECT_EQ(FieldCursor, 4);
    // "§" is two bytes inside; the cursor names its last byte so cursor + 1 starts the next field.
    const std::string line = "Text mit, Komma§12§Arial§";
    // The text fills bytes 1 to 15 and the separator 16 and 17, so the next field starts at 18.
    // The comma inside is ordinary text for this cutter.
    std::string first = NextSectionSignField(line, 1);
    EXPECT_EQ(first, "Text mit, Komma");
    EXPECT_EQ(NextSectionSignField(line, FieldCursor + 1), "12");
    EXPECT_EQ(NextSectionSignField(line, FieldCursor + 1), "Arial");
    EXPECT_EQ(NextSectionSignField(line, FieldCursor + 1), "");
    EXPECT_EQ(FieldCursor, 0);
}

TEST(FieldCutters, TerminatedFieldsUpToALimit)
{
    struct Case {
        std::string_view text, separator;
        // Greatest number of fields to deliver; SIZE_MAX means no limit in practice.
        size_t limit;
        // Views into string literals, which outlive the test.
        std::vector<std::string_view> fields;
    };
    const std::vector<Case> cases{
        {"a,b,c", ",", SIZE_MAX, {"a", "b"}},          // the tail has no separator
        {"a,,b,", ",", SIZE_MAX, {"a", "", "b"}},
        {",", ",", SIZE_MAX, {""}},
        {"", ",", SIZE_MAX, {}},
        {"a,b,c,", ",", 2, {"a", "b"}},
        {"x\xC2\xA7y\xC2\xA7", "\xC2\xA7", SIZE_MAX, {"x", "y"}},
        {"a,b,", "", SIZE_MAX, {}},                  // no separator, no fields
    };
    for (const Case &c : cases)
        EXPECT_EQ(common::terminatedFields(c.text, c.separator, c.limit), c.fields) << c.text;
}

// Digits are padded with zeros to the requested count. 0x1FF has nine bits set, so at a count of 8
// the ninth is dropped, and a count of 0 gives empty text.
TEST(BitDigits, HighestBitFirst)
{
    EXPECT_EQ(common::bitDigits(5, 4), "0101");
    EXPECT_EQ(common::bitDigits(0x81, 8), "10000001");
    EXPECT_EQ(common::bitDigits(0x1FF, 8), "11111111");   // only the lowest count bits
    EXPECT_EQ(common::bitDigits(1, 0), "");
}
