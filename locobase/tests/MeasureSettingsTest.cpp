/*
 * Checks the settings of a speed measurement from the arithmetic to the disk. Track length, scale
 * speed and step range are computed from literal inputs, the settings check runs on one change at
 * a time, and the preferences go through their text lines and a real file. validSettings() is the
 * shared starting point: it passes the check for format 0, so a refusal can be put down to the
 * change a case makes.
 */
#include "locobase/MeasureSettings.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace locobase;

namespace {

// Radius 100 and track length 628 agree (2 * pi * 100 = 628.3), and the end step 25 stays below
// 31, the upper limit for format 0.
MeasureSettings validSettings()
{
    MeasureSettings s;
    s.scale = "H0  1/87";
    s.radius = 100;
    s.trackLength = 628;
    s.feedbackAddress = 20;
    s.bit1 = 1;
    s.bit2 = 2;
    s.warmUpTime = 5;
    s.startStep = 5;
    s.endStep = 25;
    s.bus = 1;
    return s;
}

} // namespace

TEST(MeasureSettings, TrackLengthOfARadiusAndALapGiveScaleSpeed)
{
    EXPECT_EQ(trackLengthOfRadius(100), 628);
    EXPECT_EQ(trackLengthOfRadius(0), 0);
    EXPECT_EQ(lapTimeText(10.0f), "10.00");
    // 2000 in 10 s is 200 per second; the factor for 1/87 is 1000 / 3.6 / 87 = 3.193, and 200 /
    // 3.193 gives 62.6. The factors below follow the same rule: 277.78 / 22.5 = 12.3457, with the
    // comma read as a decimal point.
    EXPECT_EQ(speedText(scaleSpeed(2000, scaleFactor("H0  1/87"), 10.0f)), "62.6");
    EXPECT_FLOAT_EQ(scaleFactor("II     1/22,5"), 12.345679f);
    EXPECT_FLOAT_EQ(scaleFactor("0     1/45"), 6.1728396f);
    EXPECT_EQ(scaleFactor("HO  1/87"), 0.0f);   // letter O: no such scale
}

TEST(MeasureSettings, StepRangeFollowsTheFormatsStepMap)
{
    struct Case {
        int format, start, end;
        StepRange expected;
    };
    // Format, start and end, then the expected steps and indexes. In the SX2 row step 10 falls
    // back to 9, the step at index 3, while 60 is itself the step at index 15.
    const Case cases[] = {
        {1, 10, 60, {9, 60, 3, 15}},    // SX2: the steps become those of their indexes
        {0, 20, 10, {10, 20, 10, 20}},  // start above end: swapped
        {0, 0, 31, {1, 31, 1, 31}},     // start 0 counts as index 1
        {2, 3, 14, {3, 14, 3, 14}},     // 14 steps: the zero tail of the map is not used
        {2, 3, 20, {3, 14, 3, 14}},
        {4, 1, 126, {1, 126, 1, 31}},
    };
    for (const Case &c : cases) {
        const StepRange r = measureStepRange(c.format, c.start, c.end);
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.start << ".." << c.end);
        EXPECT_EQ(r.startStep, c.expected.startStep);
        EXPECT_EQ(r.endStep, c.expected.endStep);
        EXPECT_EQ(r.startIndex, c.expected.startIndex);
        EXPECT_EQ(r.endIndex, c.expected.endIndex);
    }
}

TEST(MeasureSettings, ChecksRefuseBadSettingsInOrder)
{
    struct Case {
        const char *what;
        void (*change)(MeasureSettings &);
        int format;
        MeasureField field;
        int text;
    };
    const Case cases[] = {
        {"empty scale", [](MeasureSettings &s) { s.scale = "  "; }, 0, MeasureField::Scale, 182},
        {"unknown scale", [](MeasureSettings &s) { s.scale = "X 1/1"; }, 0, MeasureField::Scale, 182},
        {"track 0", [](MeasureSettings &s) { s.trackLength = 0; }, 0, MeasureField::Radius, 183},
        {"address 0", [](MeasureSettings &s) { s.feedbackAddress = 0; }, 0, MeasureField::FeedbackAddress, 184},
        {"address 112", [](MeasureSettings &s) { s.feedbackAddress = 112; }, 0, MeasureField::FeedbackAddress, 184},
        {"bit 1 = 9", [](MeasureSettings &s) { s.bit1 = 9; }, 0, MeasureField::Bit1, 185},
        {"bit 2 = 0", [](MeasureSettings &s) { s.bit2 = 0; }, 0, MeasureField::Bit2, 185},
        {"equal bits", [](MeasureSettings &s) { s.bit2 = s.bit1; }, 0, MeasureField::Bit2, 185},
        {"start 0", [](MeasureSettings &s) { s.startStep = 0; }, 0, MeasureField::StartStep, 186},
        {"end above SX1's 31", [](MeasureSettings &s) { s.endStep = 32; }, 0, MeasureField::EndStep, 186},
        {"end above 14 steps", [](MeasureSettings &s) { s.endStep = 15; }, 2, MeasureField::EndStep, 186},
        {"MFX", [](MeasureSettings &) {}, 10, MeasureField::None, 396},
    };
    for (const Case &c : cases) {
        MeasureSettings s = validSettings();
        c.change(s);
        const auto problem = checkMeasureSettings(s, c.format);
        // The optional is dereferenced next, so a missing problem has to end the test here.
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->field, c.field) << c.what;
        EXPECT_EQ(problem->text, c.text) << c.what;
    }
    EXPECT_FALSE(checkMeasureSettings(validSettings(), 0));
    // The upper limit of the end step follows the format: 127 passes for format 1, while format 0
    // already refuses 32.
    MeasureSettings sx2 = validSettings();
    sx2.endStep = 127;
    EXPECT_FALSE(checkMeasureSettings(sx2, 1));
}

TEST(MeasureSettings, PreferenceFileKeepsItsKeysInOrderAndOtherGroups)
{
    MeasurePreferences p;
    p.language = 3;
    p.settings = validSettings();
    const auto lines = measurePreferenceLines(p, {"[Sprache]", "Sprache = 1", "[Fenster]", "X = 5"});
    const std::vector<std::string> expected = {
        "[Sprache]", "Sprache = 3", "; ", "[Messen]", "Maßstab = H0  1/87", "Radius = 100", "BM-Adr = 20",
        "Bit1 = 1", "Bit2 = 2", "WarmZeit = 5", "StartFs = 5", "EndFs = 25", "Bus = 1", "Strecke = 628", "; ",
        "[Fenster]", "X = 5"};
    EXPECT_EQ(lines, expected);

    const kvtest::TempFolder dir("kv_measure");
    const std::string path = dir.file("kv_measure_prefs.pref");
    // Both reads come before the write, so they pin down the defaults returned for a path that
    // holds no file yet.
    EXPECT_EQ(readMeasurePreferences(path).language, 1);
    EXPECT_EQ(readMeasurePreferences(path).settings, MeasureSettings{});
    ASSERT_TRUE(writeMeasurePreferences(path, p).ok);
    const MeasurePreferences back = readMeasurePreferences(path);
    EXPECT_EQ(back.language, 3);
    EXPECT_EQ(back.settings, p.settings);
    // The file is code page 1252: the key's "ß" is one byte.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. Binary mode
    // above leaves the line ends untouched for the search.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The escape \xDF ends at the s, which is no hex digit, so the pattern holds that single byte
    // and then "stab".
    EXPECT_NE(bytes.find("\r\nMa\xDFstab = H0  1/87\r\n"), std::string::npos);
}
