/*
 * Runs checkEditorSettings on forms that differ from a valid one in a single respect or a few, and
 * compares the result code and, for diagrams, the number of the message. A table of cases supplies
 * the changes, and the sizes function takes the place of the disk so that no real files are
 * needed. Each case starts from its own copy of the valid form, so the cases cannot influence one
 * another.
 */
#include "trackdraw/EditorSettings.h"

#include <gtest/gtest.h>

using namespace trackdraw;

namespace {

// Answers for the file size lookup: 100 for a usable diagram, 0 for an empty file and -1 for a
// name that is not there. Both 0 and -1 lead to BadDiagram in the table below.
int64_t sizes(const std::string &path)
{
    if (path == "demo.bws")
        return 100;
    if (path == "empty.bws")
        return 0;
    return -1;
}

// Sets the signal time and the start page to accepted values, so that a failure in a case comes
// from the change that case makes.
common::SettingsForm validForm()
{
    common::SettingsForm f;
    f.sigZeit = "1.5";
    f.autoLoadBld = "1";
    return f;
}

// One row of the table. The change is a plain function pointer, so its lambda must not capture
// anything; name also becomes the test's name and may hold only letters, digits and underscores.
struct Case {
    const char *name;
    void (*change)(common::SettingsForm &);
    int result;
};

class SettingsChecks : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(SettingsChecks, GiveTheResultOfTheLastFailure)
{
    common::SettingsForm f = validForm();
    GetParam().change(f);
    // 25 is the highest start page accepted here, so "26" fails just as "0" does.
    EXPECT_EQ(checkEditorSettings(f, 25, sizes).result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsChecks,
    ::testing::Values(Case{"valid", [](common::SettingsForm &) {}, SettingsValid},
                      Case{"point", [](common::SettingsForm &f) { f.sigZeit = "2.5"; }, SettingsValid},
                      Case{"empty", [](common::SettingsForm &f) { f.sigZeit = ""; }, SettingsValid},
                      Case{"comma", [](common::SettingsForm &f) { f.sigZeit = "2,5"; }, BadSignalTime},
                      Case{"ten", [](common::SettingsForm &f) { f.sigZeit = "10"; }, BadSignalTime},
                      Case{"letter", [](common::SettingsForm &f) { f.sigZeit = "1a"; }, BadSignalTime},
                      Case{"page0", [](common::SettingsForm &f) { f.autoLoadBld = "0"; }, BadStartPage},
                      Case{"page26", [](common::SettingsForm &f) { f.autoLoadBld = "26"; }, BadStartPage},
                      Case{"noDiagram", [](common::SettingsForm &f) { f.autoLoadGP = true; }, BadDiagram},
                      Case{"emptyDiagram",
                           [](common::SettingsForm &f) { f.autoLoadGP = true, f.autoLoadBWS = "empty.bws"; }, BadDiagram},
                      Case{"diagram", [](common::SettingsForm &f) { f.autoLoadGP = true, f.autoLoadBWS = "demo.bws"; },
                           SettingsValid},
                      Case{"timetable", [](common::SettingsForm &f) { f.autoLoadFP = true, f.autoLoadFP3 = "x.fp3"; },
                           BadTimetable},
                      Case{"lastWins", [](common::SettingsForm &f) { f.sigZeit = "x", f.autoLoadBld = "0"; },
                           BadStartPage},
                      // Bus 3 on the command station's port, which carries bus 0 and 1 only.
                      Case{"busLineNotCarried",
                           [](common::SettingsForm &f) {
                               f.portRow[0] = 6;
                               f.busLines[0] = {1, 1, 0};
                               f.busLines[3] = {1, 1, 0};
                           },
                           BadBusLines},
                      // Bus 1 and 2 on one SX bus of a two-bus interface.
                      Case{"busLinesOnOneBus",
                           [](common::SettingsForm &f) {
                               f.portRow[1] = 3;
                               f.busLines[0] = {2, 1, 0};
                               f.busLines[1] = {2, 1, 1};
                               // Repeats the entry of bus 1. Without this line the form equals the
                               // one in busLinesApart, which passes.
                               f.busLines[2] = {2, 1, 1};
                           },
                           BadBusLines},
                      Case{"busLinesApart",
                           [](common::SettingsForm &f) {
                               f.portRow[1] = 3;
                               f.busLines[0] = {2, 1, 0};
                               f.busLines[1] = {2, 1, 1};
                           },
                           SettingsValid}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EditorSettings, AnEmptyOrMissingDiagramGetsItsOwnMessage)
{
    common::SettingsForm f = validForm();
    f.autoLoadGP = true;
    // A name of blanks counts as no name and gives message 105, while a name without a file gives
    // 104. The sizes function returns -1 for both, so the size alone cannot tell the two apart.
    f.autoLoadBWS = "  ";
    EditorSettingsCheck c = checkEditorSettings(f, 25, sizes);
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems[0].setupText, 105);
    f.autoLoadBWS = "gone.bws";
    c = checkEditorSettings(f, 25, sizes);
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems[0].setupText, 104);
}
