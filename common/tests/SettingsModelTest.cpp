/*
 * Drives the logic behind the settings dialog without opening a window. Preferences are turned
 * into a form of mostly typed texts, the form is checked for entries that must be refused, and a
 * commit writes it back to the preferences and the desk values, holding numbers at their limits on
 * the way. The list of permitted clients makes a similar round trip: loaded from a fixed array,
 * edited by name, stored into the array again. File sizes come from a callback, so the checks here
 * touch no disk.
 */
#include "common/SettingsModel.h"

#include <gtest/gtest.h>

#include <map>

namespace common {
namespace {

// The limit depends on the field's key: 9000 either way for S-Timer, 1000 for the others, so 12000
// becomes 9000 and -1500 becomes -1000. A lone minus has no value to hold and stays as typed.
TEST(SettingsModel, TimerFieldsAreHeldAtTheirLimits)
{
    struct Case {
        const char *key, *typed, *shown;
    };
    const Case cases[] = {
        {"S-Timer", "12000", "9000"}, {"S-Timer", "-9001", "-9000"}, {"S-Timer", "8999", "8999"},
        {"M-Timer", "1001", "1000"},  {"L-Delay", "-1500", "-1000"}, {"L-Delay", "-", "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clampTimerField(c.key, c.typed), c.shown) << c.key << " " << c.typed;
}

// An empty text counts as 0, but a lone comma is refused. 9.99 passes while 10 does not, and a
// sign, a letter or a second decimal point gives no value.
TEST(SettingsModel, SignalTimeTakesCommaOrPointAsItsOneDecimalPoint)
{
    const std::map<std::string, std::optional<float>> cases = {
        {"2,5", 2.5f}, {"2.5", 2.5f}, {"0", 0.0f}, {"9.99", 9.99f}, {"", 0.0f},
        {"1.2.3", std::nullopt}, {"10", std::nullopt}, {"1a", std::nullopt}, {"-1", std::nullopt}, {",", std::nullopt},
    };
    for (const auto &[typed, expected] : cases) {
        const auto got = parseSignalTime(typed);
        // Both sides must agree on whether there is a value before either is dereferenced; the
        // ASSERT leaves the test here when they differ.
        ASSERT_EQ(got.has_value(), expected.has_value()) << typed;
        if (expected)
            EXPECT_FLOAT_EQ(*got, *expected) << typed;
    }
}

class SettingsChecks : public ::testing::Test {
protected:
    // Fills the form from default preferences, which the tests rely on to raise no problem of
    // their own: each then spoils just the fields it is about.
    SettingsChecks() : form(SettingsForm::fromPreferences(prefs, DeskDialogValues {}, "", "")) {}

    std::vector<SettingsProblem> check() const
    {
        // Runs the checks for a desk of 7 pages. The callback stands in for the file system and
        // gives a size in bytes, with -1 for a path that is not in the map.
        return checkSettings(form, 7, [this](const std::string &path) {
            auto it = files.find(path);
            return it == files.end() ? int64_t(-1) : it->second;
        });
    }

    // Must stay declared above the form: members are constructed in the order of declaration, and
    // the constructor reads the preferences to fill the form.
    GeneralPreferences prefs;
    SettingsForm form;
    std::map<std::string, int64_t> files { { "full.bws", 100 }, { "empty.bws", 0 } };
};

// Pages count from 1 and the fixture has 7 of them, so 0 and 8 lie just outside and 7 is the last
// one accepted.
TEST_F(SettingsChecks, StartPageOutsideThePagesIsRefused)
{
    for (const char *page : {"0", "8"}) {
        form.autoLoadBld = page;
        auto problems = check();
        ASSERT_EQ(problems.size(), 1u) << page;
        EXPECT_EQ(problems[0].setupText, 103);
        EXPECT_EQ(problems[0].field, "AutoLoadBld");
    }
    form.autoLoadBld = "7";
    EXPECT_TRUE(check().empty());
}

// A path of blanks gives text 105, as if nothing was entered. An empty file (size 0) and a missing
// one (size -1) share text 104.
TEST_F(SettingsChecks, AutoLoadedDiagramMustNameAFileWithContent)
{
    form.autoLoadGP = true;
    struct Case {
        const char *path;
        int text;
    };
    for (const Case &c : {Case {"  ", 105}, Case {"empty.bws", 104}, Case {"missing.bws", 104}}) {
        form.autoLoadBWS = c.path;
        auto problems = check();
        ASSERT_EQ(problems.size(), 1u) << c.path;
        EXPECT_EQ(problems[0].setupText, c.text) << c.path;
        EXPECT_EQ(problems[0].field, "AutoLoadBWS");
    }
    form.autoLoadBWS = "full.bws";
    EXPECT_TRUE(check().empty());
    // Not loaded automatically: the path is not looked at.
    form.autoLoadGP = false;
    form.autoLoadBWS = "";
    EXPECT_TRUE(check().empty());
}

// Four fields are wrong at once, and each adds its own entry instead of ending the check at the
// first. The order is part of the contract, because the last entry's field is the one to get the
// focus.
TEST_F(SettingsChecks, SeveralFailuresComeInTheirOrderAndTheLastNamesTheFocus)
{
    form.sigZeit = "1.2.3";
    form.autoLoadBld = "0";
    form.autoLoadGP = true;
    form.autoLoadBWS = "";
    form.autoLoadFP = true;
    form.autoLoadFP3 = "missing.fp3";
    auto problems = check();
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0].setupText, 101);
    EXPECT_EQ(problems[1].setupText, 103);
    EXPECT_EQ(problems[2].setupText, 105);
    EXPECT_EQ(problems[3].setupText, 106);
    EXPECT_EQ(problems.back().field, "AutoLoadFP3");
}

// The form's arrays count from 0 but ports from 1, so portRow[1] and portDevice[1] end up in
// comPort(2). Numbers too large for their field are held at its top: 999 becomes 127, 300 becomes
// 255 and 99999 becomes 65535. Blanks around a device name are dropped.
TEST(SettingsModel, CommitCopiesTheFormAndHoldsNumbersInTheirFields)
{
    GeneralPreferences prefs;
    DeskDialogValues desk;
    SettingsForm form = SettingsForm::fromPreferences(prefs, desk, "open.bws", "");
    EXPECT_EQ(form.autoLoadBWS, "open.bws") << "an empty auto-load path shows the layout open now";
    form.sigZeit = "2,5";
    form.sTimer = "12000";
    form.dicke = 9;
    form.zeitMotor = "999";
    form.autoDriveText[1] = "300";
    form.busLines[0].comPort = 2;
    form.busLines[3] = { 3, 1, 1 };
    form.portRow[1] = 6;
    form.portDevice[1] = " sxsim-com2 ";
    form.portDevice[2] = "";
    form.serverPort = "99999";
    commitSettings(form, prefs, desk);
    EXPECT_FLOAT_EQ(prefs.sigZeit, 2.5f);
    EXPECT_EQ(prefs.sTimer, 9000);
    EXPECT_EQ(prefs.dicke, 9);
    EXPECT_EQ(prefs.zeitMotor, 127);
    EXPECT_EQ(desk.autoDrive[1], 255);
    EXPECT_EQ(prefs.busLineMap[0].comPort, 2);
    EXPECT_EQ(prefs.busLineMap[0].enabled, 1);
    EXPECT_EQ(prefs.locoLinePort, 2);
    EXPECT_EQ(prefs.busLineMap[3].comPort, 3);
    EXPECT_EQ(prefs.busLineMap[3].sxBus, 1);
    EXPECT_EQ(prefs.comPort(2)->interfaceRow, 6);
    EXPECT_EQ(prefs.comPort(2)->device, "sxsim-com2");
    EXPECT_EQ(prefs.comPort(3)->device, "/dev/ttyUSB2") << "an emptied device is the default one";
    EXPECT_EQ(prefs.serverPort, 65535);
}

// With pc1 in place, pc2 to pc8 fill the eight rows, so pc9 finds no room. The refused PC1 and the
// blank name must not use up a row, or pc8 would fail.
TEST(PermittedClients, AddRefusesEqualNamesInAnyCaseAndANinth)
{
    PermittedClientList list;
    EXPECT_TRUE(list.add("pc1"));
    EXPECT_FALSE(list.add("PC1"));
    EXPECT_FALSE(list.add("   "));
    for (int n = 2; n <= 8; ++n)
        EXPECT_TRUE(list.add("pc" + std::to_string(n)));
    EXPECT_FALSE(list.add("pc9"));
    ASSERT_EQ(list.rows().size(), 8u);
    EXPECT_EQ(list.rows().front().name, "pc8") << "the newest is at the top";
}

// Loading skips entries without a name and puts each client on top, so the rows read client 6,
// client 3, client 1. Removing takes the uppermost match, which is client 6, and compares case
// exactly, unlike adding. Storing goes from the bottom row up, closes the gaps and empties the
// entries left over.
TEST(PermittedClients, RemoveTakesTheFirstEqualRowAndStoreFillsTheEntries)
{
    std::array<PermittedClient, kPermittedClientCount> clients {};
    clients[0] = { 1, "alpha" };
    clients[2] = { 0, "beta" };
    clients[5] = { 1, "alpha" };
    PermittedClientList list = PermittedClientList::fromPreferences(clients);
    ASSERT_EQ(list.rows().size(), 3u);
    EXPECT_EQ(list.rows()[0].name, "alpha"); // client 6, inserted last at the top
    EXPECT_FALSE(list.remove("ALPHA"));
    EXPECT_TRUE(list.remove("alpha"));
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.rows()[0].name, "beta");
    EXPECT_EQ(list.rows()[1].name, "alpha");
    list.store(clients);
    // In the order the file had them: client 1 alpha, client 3 beta.
    EXPECT_EQ(clients[0].name, "alpha");
    EXPECT_EQ(clients[0].active, 1);
    EXPECT_EQ(clients[1].name, "beta");
    EXPECT_EQ(clients[1].active, 0);
    for (size_t i = 2; i < clients.size(); ++i)
        EXPECT_TRUE(clients[i].name.empty()) << i;
}

// Every open and apply of the dialog keeps the clients' order in the preferences; a client
// added in the dialog comes after them.
TEST(PermittedClients, OpenAndApplyKeepTheOrderAndAnAddedClientComesLast)
{
    std::array<PermittedClient, kPermittedClientCount> clients {};
    clients[0] = { 1, "eins" };
    clients[1] = { 0, "zwei" };
    clients[2] = { 1, "drei" };
    const auto before = clients;
    // The array is overwritten in place each round. A store that turned the order round would
    // still show after three rounds, whereas an even number would cancel it out.
    for (int round = 0; round < 3; ++round)
        PermittedClientList::fromPreferences(clients).store(clients);
    for (size_t i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(clients[i].name, before[i].name) << i;
        EXPECT_EQ(clients[i].active, before[i].active) << i;
    }
    PermittedClientList list = PermittedClientList::fromPreferences(clients);
    ASSERT_TRUE(list.add("vier"));
    list.store(clients);
    EXPECT_EQ(clients[0].name, "eins");
    EXPECT_EQ(clients[2].name, "drei");
    EXPECT_EQ(clients[3].name, "vier");
    EXPECT_EQ(clients[3].active, 1);
}

// Index 0 stands for Com 1, so entries 0 and 2 give ports 1 and 3.
TEST(SettingsModel, PresentPortsAreListedByNumber)
{
    std::array<bool, kComPortCount> present {};
    EXPECT_EQ(presentPortsText(present), "");
    present[0] = present[2] = true;
    EXPECT_EQ(presentPortsText(present), "Com 1, Com 3");
}

} // namespace
} // namespace common
