/*
 * Checks conversion between Windows-1252 bytes and UTF-8, together with upper-casing, cutting and
 * counting by character, and the number helpers. The conversion tests cover both directions: each
 * byte must survive a round trip, while text the code page cannot hold turns into question marks.
 * A separate lookup names the first such character, so that text can be refused before it is
 * converted.
 */
#include "common/Cp1252.h"
#include "common/Val.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace common;

TEST(Cp1252, EveryByteRoundTrips)
{
    // The counter is an int because a char could not reach 256. Byte 0 is covered too, since the
    // string is built with an explicit length.
    for (int b = 0; b < 256; ++b) {
        std::string in(1, char(b));
        std::string utf8 = cp1252ToUtf8(in);
        EXPECT_TRUE(isValidUtf8(utf8)) << b;
        EXPECT_EQ(utf8ToCp1252(utf8), in) << "byte " << b;
    }
}

// Bytes 0x80 to 0x9F are where this code page departs from Latin-1, hence the euro sign and the
// ellipsis.
TEST(Cp1252, KnownCodePoints)
{
    EXPECT_EQ(cp1252ToUtf8("\x80"), "€");
    EXPECT_EQ(cp1252ToUtf8("\xA7"), "§");
    EXPECT_EQ(cp1252ToUtf8("M\xDC" "T"), "MÜT");
    EXPECT_EQ(cp1252ToUtf8("\x9F"), "Ÿ");
    EXPECT_EQ(utf8ToCp1252("ß€…"), "\xDF\x80\x85");
}

// A well-formed character gives one mark however many bytes it has; the malformed pair C0 80 gives
// one per byte.
TEST(Cp1252, UnrepresentableAndMalformedBecomeQuestionMark)
{
    EXPECT_EQ(utf8ToCp1252("a\xE2\x86\x92z"), "a?z");      // U+2192 arrow
    EXPECT_EQ(utf8ToCp1252("\xF0\x9F\x9A\x82"), "?");     // emoji
    EXPECT_EQ(utf8ToCp1252("x\xC3"), "x?");               // truncated sequence
    EXPECT_EQ(utf8ToCp1252("\xC0\x80"), "??");            // overlong
}

// The folded letters take two bytes in UTF-8 before and after, so byte positions in the text stay
// valid.
TEST(Cp1252, UpperCaseKeepsLengths)
{
    EXPECT_EQ(upperCase("abc.bws"), "ABC.BWS");
    EXPECT_EQ(upperCase("grün straße"), "GRÜN STRAßE");   // ß is U+00DF, below the folded range
    EXPECT_EQ(upperCase("ÿ"), "ß");                        // U+00FF - 32 = U+00DF, as the byte rule does
    EXPECT_EQ(upperCase("€"), "€");
}

struct ValCase {
    const char *text;
    int64_t value;
};

class ValTable : public ::testing::TestWithParam<ValCase> {};

TEST_P(ValTable, Parses)
{
    EXPECT_EQ(Val(GetParam().text), GetParam().value) << GetParam().text;
}

// Reading stops at the first character that is not a digit, so "1.9" gives 1 and "-5x" gives -5.
// Too many digits saturate.
INSTANTIATE_TEST_SUITE_P(Table, ValTable,
    ::testing::Values(ValCase{"", 0}, ValCase{"abc", 0}, ValCase{"42", 42}, ValCase{"  17,", 17},
                      ValCase{"-5x", -5}, ValCase{"+8", 8}, ValCase{"007", 7}, ValCase{"1.9", 1},
                      ValCase{"99999999999999999999999", INT64_MAX}, ValCase{"-", 0}));

TEST(Val, Decimals)
{
    EXPECT_DOUBLE_EQ(ValF("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(ValF(" -2.25s"), -2.25);
    EXPECT_DOUBLE_EQ(ValF(".5"), 0.5);
    EXPECT_DOUBLE_EQ(ValF("3e2"), 300.0);
    EXPECT_DOUBLE_EQ(ValF("3e"), 3.0);
    EXPECT_DOUBLE_EQ(ValF("x"), 0.0);
    // Out of range gives 0 rather than infinity.
    EXPECT_DOUBLE_EQ(ValF("1e999"), 0.0);
}

TEST(Val, StrictInteger)
{
    EXPECT_EQ(parseInteger(" 12 ", 0, 127), 12);
    // This tests whether the optional is empty; a held 0 would count as true.
    EXPECT_FALSE(parseInteger("128", 0, 127));
    EXPECT_FALSE(parseInteger("12a", 0, 127));
    EXPECT_FALSE(parseInteger("", 0, 127));
    EXPECT_FALSE(parseInteger("-", -5, 5));
    EXPECT_EQ(parseInteger("-5", -5, 5), -5);
}

// The last case has a magnitude that does not fit int64_t, so it guards the unsigned negation.
TEST(ZeroPadded, PadsToTheWidthAndNeverCuts)
{
    struct Case {
        int64_t value;
        int width;
        const char *text;
    } cases[] = {
        {7, 3, "007"}, {0, 3, "000"}, {800, 3, "800"}, {1234, 3, "1234"}, {103, 2, "103"},
        {-5, 3, "-005"}, {42, 0, "42"}, {INT64_MIN, 2, "-9223372036854775808"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(common::zeroPadded(c.value, c.width), c.text) << c.value << " " << c.width;
}

TEST(Cp1252, FirstCharacterOutsideTheCodePage)
{
    struct Case {
        const char *text;
        // The whole refused character, or empty when the text fits the code page.
        const char *refused;
    };
    // One literal is split before "d" because that letter is a hex digit and would be taken into
    // the escape.
    const Case cases[] = {
        {"", ""},
        {"Weiche 12", ""},
        {"Bahnübergang €…ß", ""},
        {"\xC2\x81", ""}, // an undefined byte's control character survives a round trip
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81"}, // "Łódź": Ł is the first of the two the code page lacks
        {"ok \xE2\x86\x92 x", "\xE2\x86\x92"},
        {"emoji \xF0\x9F\x9A\x82", "\xF0\x9F\x9A\x82"},
        {"bad \xC3", "\xC3"}, // malformed UTF-8 is refused, never saved as "?"
    };
    for (const Case &c : cases)
        EXPECT_EQ(firstCharacterOutsideCp1252(c.text), c.refused) << c.text;
}

TEST(Cp1252, CutCountsCharactersNotBytes)
{
    EXPECT_EQ(cutToCharacters("Weiche", 6), "Weiche");
    // Six characters but seven bytes, since the umlaut takes two.
    EXPECT_EQ(cutToCharacters("Wäldchen", 6), "Wäldch");
    // A cut at four bytes would leave two umlauts instead of four.
    EXPECT_EQ(characterCount(cutToCharacters("äöüäöüäöü", 4)), 4u);
    EXPECT_EQ(cutToCharacters("ab", 0), "");
    EXPECT_EQ(cutToCharacters("ab", 10), "ab");
    // The bytes written for a cut name are whole characters of the code page.
    EXPECT_EQ(utf8ToCp1252(cutToCharacters("Weichä12", 6)), "Weich\xE4");
}
