/*
 * Checks how the general preferences are read from a file, given defaults, validated and written
 * back. Most tests pass short texts through readFrom, which parses them and fills a preferences
 * object, and then look at single fields or at the lines written from it. Loading and saving
 * through real files happens in a temporary folder. The difference between a missing file, a
 * missing group and a missing key runs through the tests, because each has its own rule for what
 * happens to the values already held.
 */
#include "common/GeneralPreferences.h"
#include "common/AtomicFile.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace general_preferences_test {

using namespace common;

namespace
{

// The window expectations below follow from these edges, such as 1070 = 1080 - 10.
const ScreenRect kFullHd { 0, 0, 1920, 1080 };

std::string fixture(const std::string &name)
{
    // The build has to define KV_TEST_DATA_DIR as a string.
    return std::string(KV_TEST_DATA_DIR) + "/" + name;
}

std::string fixtureBytes(const std::string &name)
{
    ReadResult r = readFileBytes(fixture(name));
    // An ASSERT cannot be used here, since it returns without a value. After a failure the test
    // goes on with whatever bytes came back.
    EXPECT_TRUE(r.ok) << r.error;
    return r.bytes;
}

// The starting state is taken by value, so a test can read several texts from the same "before"
// object without one read affecting the next.
GeneralPreferences readFrom(std::string_view bytes, const ScreenRect &screen = kFullHd, CollectingLog *log = nullptr,
    GeneralPreferences prefs = {})
{
    PrefFile file;
    // The name given here is the one the log messages are expected to mention.
    file.parse(bytes, "QX_PREF_Alle_V3.pref");
    if (log)
        readGeneralPreferences(file, prefs, screen, *log);
    else
        readGeneralPreferences(file, prefs, screen);
    return prefs;
}

// Owns a folder for the length of one test. The destructor also runs when an ASSERT leaves the
// test early, so nothing stays behind.
class TempFolder
{
public:
    TempFolder()
    {
        m_path = kvtest::makeTempFolder("kv_genprefs");
    }
    ~TempFolder() { kvtest::removeTempFolder(m_path); }
    // Builds the path without creating anything, which the missing-file test relies on.
    std::string file(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace

// Holds only while reader and writer agree on key order, number format and line ends. A key the
// writer adds unconditionally makes this fail until the fixture has it too.
TEST(GeneralPreferences, FixtureRoundTripsByteForByte)
{
    const std::string original = fixtureBytes("QX_PREF_Alle_V3.pref");
    GeneralPreferences prefs = readFrom(original);
    EXPECT_EQ(writeGeneralPreferences(prefs, kFullHd).bytes(), original);
}

TEST(GeneralPreferences, FixtureValuesLandInTheirFields)
{
    CollectingLog log;
    GeneralPreferences p = readFrom(fixtureBytes("QX_PREF_Alle_V3.pref"), kFullHd, &log);
    // An empty log shows that no fixture value was refused and replaced by a default that happens
    // to match.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(p.autoLoadGP, 1);
    EXPECT_EQ(p.autoLoadBWS, "/home/bahn/Anlage S\xC3\xBC\x64/Bahnhof.bws");
    EXPECT_EQ(p.autoLoadBld, 3);
    EXPECT_EQ(p.autoEndeZE, 1);
    // BlockOAdr stands fifth in the file but fills entry 7.
    EXPECT_EQ(p.diagramColours[7], 9474192);
    // Red is in the low byte: 65535 is 0x00FFFF, full red and green, and 12632256 is 0xC0C0C0, a
    // grey.
    EXPECT_EQ(p.diagramColours[4], 65535);
    EXPECT_EQ(p.diagramColours[0], 12632256);
    EXPECT_EQ(p.serverName, "Stellwerk");
    EXPECT_EQ(p.serverPort, 6667);
    EXPECT_EQ(p.permittedClients[2].name, "Pult3");
    EXPECT_EQ(p.permittedClients[2].active, 1);
    EXPECT_EQ(p.permittedClients[1].active, 0);
    EXPECT_EQ(p.clientName, "Stellpult Nord");
    EXPECT_EQ(p.dicke, 9);
    EXPECT_EQ(p.wDicke, 6);
    // Stays text with its decimal comma, while sigZeit is turned into a number.
    EXPECT_EQ(p.verz, "2,5");
    EXPECT_FLOAT_EQ(p.sigZeit, 1.5f);
    EXPECT_EQ(p.textFont, "Liberation Sans");
    EXPECT_EQ(p.textStyle, 2);
    EXPECT_EQ(p.busLineMap[3].comPort, 2);
    EXPECT_EQ(p.busLineMap[2].sxBus, 1);
    EXPECT_EQ(p.locoLinePort, 1);
    EXPECT_EQ(p.comPort(1)->interfaceRow, 6);
    EXPECT_EQ(p.comPort(2)->baudChoice, 2);
    // Differs from the default for port 2, /dev/ttyUSB1, so it must have come from the file.
    // Device numbers count from 0 and ports from 1.
    EXPECT_EQ(p.comPort(2)->device, "/dev/ttyACM0");
    EXPECT_EQ(p.comPort(8)->device, "/dev/ttyUSB7");
    EXPECT_EQ(p.sequenz, 4);
    EXPECT_EQ(p.fsMausZeit, 12);
    EXPECT_EQ(p.windows.entry(46)->x, 480);
    EXPECT_EQ(p.windows.entry(46)->height, 246);
    // Negative times are valid values here and must not be refused.
    EXPECT_EQ(p.sTimer, -200);
    EXPECT_EQ(p.lDelay, -1);
}

TEST(GeneralPreferences, WrittenFileStartsWithCommentsThenAutostart)
{
    GeneralPreferences p;
    const std::vector<std::string> lines = writeGeneralPreferences(p, kFullHd).lines();
    // An ASSERT, because the lines below index the first five entries.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "; ");
    EXPECT_EQ(lines[1], ";  Einstellungen");
    EXPECT_EQ(lines[2], "; ");
    EXPECT_EQ(lines[3], "[Autostart]");
    EXPECT_EQ(lines[4], "AutoLoadGP = 0");

    std::vector<std::string> groups;
    // front() needs a non-empty line. The writer meets this by using "; " where a blank line would
    // stand.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].front() == '[') {
            groups.push_back(lines[i]);
            // Every group ends with an empty comment line before the next one.
            if (groups.size() > 1)
                EXPECT_EQ(lines[i - 1], "; ");
        }
    // Comparing whole vectors also catches a group that is moved, missing or added.
    EXPECT_EQ(groups,
        (std::vector<std::string> { "[Autostart]", "[AutoEnde]", "[Farben]", "[Server]", "[Client]", "[Block]",
            "[Weiche]", "[Signale]", "[Taster]", "[LED]", "[Text]", "[Bus2Com]", "[ComPorts]", "[Lupe]", "[FS-Maus]",
            "[WinPos]", "[TimerJustage]" }));
    EXPECT_EQ(lines.back(), "; ");
}

// A missing file changes the found flag and nothing else. That differs from a file that exists but
// lacks keys, where the defaults are put in.
TEST(GeneralPreferences, MissingFileReadsNothingAndKeepsStartUpValues)
{
    TempFolder dir;
    GeneralPreferences fresh;
    EXPECT_FALSE(LoadGeneralPreferences(fresh, dir.file("QX_PREF_Alle_V3.pref"), kFullHd));
    EXPECT_EQ(fresh.generalPrefsFound, 0);
    // Start-up values: every key's default, the server and client ports included.
    EXPECT_EQ(fresh.serverPort, 6666);
    EXPECT_EQ(fresh.clientPort, 6666);
    EXPECT_EQ(fresh.permittedClients[0].active, 0);
    EXPECT_EQ(fresh.dicke, 7);
    EXPECT_EQ(fresh.diagramColours[2], 15597568);
    EXPECT_EQ(fresh.comPort(3)->device, "/dev/ttyUSB2");
    EXPECT_EQ(fresh.comPort(3)->used, 1);

    // The second half starts from values that are not defaults, to show that a failed load does
    // not reset them. The flag falls from 1 to 0.
    GeneralPreferences changed;
    changed.dicke = 3;
    changed.windows.entry(5)->x = 1234;
    changed.generalPrefsFound = 1;
    EXPECT_FALSE(LoadGeneralPreferences(changed, dir.file("QX_PREF_Alle_V3.pref"), kFullHd));
    EXPECT_EQ(changed.generalPrefsFound, 0);
    EXPECT_EQ(changed.dicke, 3);
    EXPECT_EQ(changed.windows.entry(5)->x, 1234);
}

// The file exists, so keys it does not mention go back to their defaults even though the object
// held other values. Here wDicke is derived from the Dicke in the file, 9 - 2 = 7, not from the 2
// held before.
TEST(GeneralPreferences, MissingKeysTakeTheirDefaults)
{
    GeneralPreferences before;
    // The device and bus values set here differ from their defaults; otherwise the test could not
    // tell a reset from a value left alone.
    before.dicke = 2;
    before.comPort(4)->device = "/dev/ttyS9";
    before.busLineMap[1].comPort = 5;
    // These four stand in for a line of the default positions file. They are not part of the
    // preferences text, so reading must leave them usable as defaults.
    before.windows.entry(3)->defaultX = 100;
    before.windows.entry(3)->defaultY = 60;
    before.windows.entry(3)->defaultWidth = 640;
    before.windows.entry(3)->defaultHeight = 480;
    GeneralPreferences p = readFrom("[Block]\r\nDicke = 9\r\n", kFullHd, nullptr, before);
    EXPECT_EQ(p.dicke, 9);
    EXPECT_EQ(p.wDicke, 7); // Dicke just read, minus 2
    EXPECT_EQ(p.lnAnz, 1);
    EXPECT_EQ(p.verz, "1,5");
    EXPECT_EQ(p.zeitMotor, 3);
    EXPECT_EQ(p.tasterAus, 12632256);
    EXPECT_EQ(p.ledEin, 4210943);
    EXPECT_FLOAT_EQ(p.textWeight, 400.0f);
    EXPECT_EQ(p.textFont, "Arial");
    EXPECT_EQ(p.busLineMap[1].comPort, 0);
    EXPECT_EQ(p.comPort(4)->device, "/dev/ttyUSB3");
    EXPECT_EQ(p.sequenz, 1);
    EXPECT_EQ(p.fsMausZeit, 10);
    // The loop covers the stored colours, which may be fewer than the array holds.
    for (int i = 0; i < kStoredDiagramColours; ++i)
        EXPECT_EQ(p.diagramColours[size_t(i)], kDefaultDiagramColours[size_t(i)]) << i;
    // A window's keys default to its default place.
    EXPECT_EQ(p.windows.entry(3)->x, 100);
    EXPECT_EQ(p.windows.entry(3)->height, 480);
    // No defaults from the default file: the place stays unknown (all 0), so the window's
    // first opening keeps its own default size and place.
    EXPECT_TRUE(neverStored(*p.windows.entry(4)));
}

// These two groups are the exception to the rule for missing keys: without the group heading the
// old values stay, and with it each missing key takes its default.
TEST(GeneralPreferences, ServerAndClientAreReadOnlyWhenTheirGroupExists)
{
    GeneralPreferences before;
    before.serverPort = 1234;
    before.serverName = "alt";
    before.permittedClients[0] = { 1, "Pult" };
    before.clientPort = 4321;

    GeneralPreferences absent = readFrom("[Block]\r\nDicke = 7\r\n", kFullHd, nullptr, before);
    EXPECT_EQ(absent.serverPort, 1234);
    EXPECT_EQ(absent.serverName, "alt");
    EXPECT_EQ(absent.permittedClients[0].name, "Pult");
    EXPECT_EQ(absent.clientPort, 4321);

    // Headings without keys are enough to count as present, so the port goes from 1234 to 6666 and
    // the name becomes empty.
    GeneralPreferences empty = readFrom("[Server]\r\n[Client]\r\n", kFullHd, nullptr, before);
    EXPECT_EQ(empty.serverPort, 6666);
    EXPECT_EQ(empty.serverName, "");
    EXPECT_EQ(empty.permittedClients[0].active, 0);
    EXPECT_EQ(empty.permittedClients[0].name, "");
    EXPECT_EQ(empty.clientPort, 6666);
}

// Group and key names are matched without regard to case. The derived default follows as well: 11
// - 2 = 9.
TEST(GeneralPreferences, NamesInAnotherCaseAreRead)
{
    GeneralPreferences p = readFrom("[block]\r\ndicke = 11\r\n[COMPORTS]\r\ncomport02device = /dev/ttyS1\r\n");
    EXPECT_EQ(p.dicke, 11);
    EXPECT_EQ(p.wDicke, 9);
    EXPECT_EQ(p.comPort(2)->device, "/dev/ttyS1");
}

TEST(GeneralPreferences, ValuesAreNormalisedAsStored)
{
    GeneralPreferences p
        = readFrom("[Bus2Com]\r\nBus3SX1 = 5\r\n[Text]\r\nStyle = 1.6\r\n[Farben]\r\nBlockBel = 255\r\n");
    // The switch is reduced to 1, and the style 1.6 is rounded to 2 rather than cut to 1.
    EXPECT_EQ(p.busLineMap[3].sxBus, 1);
    EXPECT_EQ(p.textStyle, 2);
    EXPECT_EQ(p.diagramColours[3], 255); // COLORREF: red in the low byte

    // The normalised values are what gets written, so saving replaces the 5 and the 1.6 from the
    // file.
    const std::vector<std::string> lines = writeGeneralPreferences(p, kFullHd).lines();
    // Compares whole lines, so spacing and the six decimals are checked along with the value.
    auto has = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("Bus3SX1 = 1"));
    EXPECT_TRUE(has("Style = 2.000000"));
    EXPECT_TRUE(has("BlockBel = 255"));
    EXPECT_TRUE(has("Groesse = 10.000000"));
    EXPECT_TRUE(has("ComPort05Device = /dev/ttyUSB4"));
}

// A refused value must not be limited to the nearest edge: it takes the key's default, and the log
// names the key and the file.
TEST(GeneralPreferences, OutOfRangeValuesAreLoggedAndTakeTheDefault)
{
    struct Case {
        const char *text;
        // Reads the field under test; the int64_t result lets fields of different integer types
        // share one table.
        std::function<int64_t(const GeneralPreferences &)> field;
        // The default of the key, which is 0 for some and 3, 6666 or 16777088 for others.
        int64_t expected;
        const char *logged;
    };
    const Case cases[] = {
        { "[Bus2Com]\r\nBus1Com = 9\r\n", [](auto &p) { return p.busLineMap[1].comPort; }, 0, "Bus1Com = 9" },
        { "[Bus2Com]\r\nBus1Com = -1\r\n", [](auto &p) { return p.busLineMap[1].comPort; }, 0, "Bus1Com = -1" },
        { "[ComPorts]\r\nComPort03Typ = 7\r\n", [](auto &p) { return p.comPort(3)->interfaceRow; }, 0, "ComPort03Typ" },
        { "[ComPorts]\r\nComPort03Baud = 4\r\n", [](auto &p) { return p.comPort(3)->baudChoice; }, 0, "ComPort03Baud" },
        { "[Weiche]\r\nZeitMotor = 300\r\n", [](auto &p) { return p.zeitMotor; }, 3, "[Weiche] ZeitMotor = 300" },
        { "[Lupe]\r\nSequenz = 0\r\n", [](auto &p) { return p.sequenz; }, 1, "Sequenz" },
        { "[Server]\r\nPort = 70000\r\n", [](auto &p) { return p.serverPort; }, 6666, "Port = 70000" },
        { "[Farben]\r\nTrenn = 99999999999\r\n", [](auto &p) { return p.diagramColours[6]; }, 16777088, "Trenn" },
        { "[Text]\r\nStyle = 9999999999.0\r\n", [](auto &p) { return p.textStyle; }, 0, "Style" },
    };
    for (const Case &c : cases) {
        // A fresh log per case, so a message from an earlier case cannot satisfy a later one.
        CollectingLog log;
        GeneralPreferences p = readFrom(c.text, kFullHd, &log);
        EXPECT_EQ(c.field(p), c.expected) << c.text;
        EXPECT_TRUE(log.contains(c.logged)) << c.text;
        EXPECT_TRUE(log.contains("QX_PREF_Alle_V3.pref")) << c.text;
    }
    // The edges themselves are taken.
    GeneralPreferences edge = readFrom("[Bus2Com]\r\nBus8Com = 8\r\n[ComPorts]\r\nComPort08Typ = 6\r\n"
                                       "ComPort08Baud = 3\r\n[Weiche]\r\nZeitMotor = -128\r\n");
    // Together with the refused 9, 7 and 4 above, these accepted values fix the upper limits at 8,
    // 6 and 3.
    EXPECT_EQ(edge.busLineMap[8].comPort, 8);
    EXPECT_EQ(edge.comPort(8)->interfaceRow, 6);
    EXPECT_EQ(edge.comPort(8)->baudChoice, 3);
    // The lowest value accepted, while 300 above is refused.
    EXPECT_EQ(edge.zeitMotor, -128);
}

TEST(GeneralPreferences, WindowChecksOnRead)
{
    // Builds the four keys of window 7; B carries the width and H the height.
    auto window = [](int x, int y, int w, int h) {
        return "[WinPos]\r\nWPos07X = " + std::to_string(x) + "\r\nWPos07Y = " + std::to_string(y)
            + "\r\nWPos07B = " + std::to_string(w) + "\r\nWPos07H = " + std::to_string(h) + "\r\n";
    };
    struct Case {
        int x, y, w, h;
        // Whether the fallback place is expected instead of the numbers given.
        bool reset;
    };
    // The cases sit on both sides of each edge. One visible pixel is enough, so 1919,1079 stays,
    // while y = 1080 is already below the screen and y = -1 hides the top.
    const Case cases[] = {
        { 2000, 100, 400, 300, true }, // right of a 1920-pixel screen
        { -300, 100, 200, 300, true }, // x + width = -100
        { -100, 100, 300, 300, false }, // x + width = 200: still reachable
        { 100, -1, 300, 300, true }, { 100, 1080, 300, 300, true }, { 1919, 1079, 300, 300, false },
        { 0, 0, 1, 1, false }, { -1, 0, 1, 1, true }, // x + width = 0
        { 0, 0, 0, 0, false }, // never stored: the window keeps its own default
    };
    for (const Case &c : cases) {
        GeneralPreferences p = readFrom(window(c.x, c.y, c.w, c.h));
        const WindowGeometry &g = *p.windows.entry(7);
        if (c.reset) {
            // The fallback replaces all four numbers, not just the one that was off the screen.
            EXPECT_EQ(g.x, 20) << c.x << "," << c.y;
            EXPECT_EQ(g.y, 50);
            EXPECT_EQ(g.width, 1000);
            EXPECT_EQ(g.height, 700);
        } else {
            EXPECT_EQ(g.x, c.x) << c.x << "," << c.y;
            EXPECT_EQ(g.y, c.y);
            EXPECT_EQ(g.width, c.w);
            EXPECT_EQ(g.height, c.h);
        }
    }
    // A size larger than the screen is read as never stored (all 0).
    for (const Case &c : { Case{ 100, 100, 100000, 100000 }, Case{ 100, 100, 1921, 300 }, Case{ 100, 100, 300, 1081 } }) {
        // The position 100,100 is fine in these cases, so the size alone causes the zeros. 1921
        // and 1081 are one pixel too large.
        GeneralPreferences p = readFrom(window(c.x, c.y, c.w, c.h));
        const WindowGeometry &g = *p.windows.entry(7);
        EXPECT_TRUE(neverStored(g)) << c.w << "x" << c.h << ": " << g.x << "," << g.y << " " << g.width << "x" << g.height;
    }
}

// Saving changes the object passed in as well as the file, so memory and disk agree afterwards.
TEST(GeneralPreferences, SavingClampsWindowsOntoTheScreenAndKeepsTheClamp)
{
    TempFolder dir;
    GeneralPreferences p;
    *p.windows.entry(2) = WindowGeometry { 100, 1100, 300, 200 };
    *p.windows.entry(3) = WindowGeometry { 2500, 10, 300, 200 };
    ASSERT_TRUE(SaveGeneralPreferences(p, dir.file("QX_PREF_Alle_V3.pref"), kFullHd).ok);
    EXPECT_EQ(p.windows.entry(2)->y, 1070);
    EXPECT_EQ(p.windows.entry(3)->x, 1910);

    // Read into a new object to prove that the clamped places pass the check on reading: 1070 is
    // above the lower edge at 1080, and 1910 is left of 1920.
    GeneralPreferences back;
    ASSERT_TRUE(LoadGeneralPreferences(back, dir.file("QX_PREF_Alle_V3.pref"), kFullHd));
    EXPECT_EQ(back.generalPrefsFound, 1);
    EXPECT_EQ(back.windows.entry(2)->y, 1070);
    EXPECT_EQ(back.windows.entry(3)->x, 1910);
}

TEST(GeneralPreferences, FailedSaveIsReportedAndLeavesWhatWasThere)
{
    TempFolder dir;
    // A folder where the file should be: the replace fails whoever runs the test.
    const std::string path = dir.file("QX_PREF_Alle_V3.pref");
    std::filesystem::create_directories(path);
    const std::string inside = path + "/keep.txt";
    // With a file inside, the folder is not empty and cannot be replaced by a rename.
    ASSERT_TRUE(writeFileAtomic(inside, "kept").ok);

    GeneralPreferences p;
    WriteResult r = SaveGeneralPreferences(p, path, kFullHd);
    EXPECT_FALSE(r.ok);
    // The error has to name the file, so that a user can see which save failed.
    EXPECT_NE(r.error.find("QX_PREF_Alle_V3.pref"), std::string::npos) << r.error;
    // The content of the blocking folder must survive the failed save.
    EXPECT_EQ(readFileBytes(inside).bytes, "kept");
    // Nothing but the folder is left behind (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("")), {}), 1);
}

// Saving does not create the parent folder; the failure comes back as a result with a text.
TEST(GeneralPreferences, SaveIntoAMissingFolderIsReported)
{
    GeneralPreferences p;
    WriteResult r = SaveGeneralPreferences(p, "/nonexistent-kv-folder/QX_PREF_Alle_V3.pref", kFullHd);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

// The set-up's fifth key per window: written when the set-up asks for it or when the file read
// holds it (so a program that saves this file keeps what the set-up wrote), never added to a
// file without it by another program.
TEST(GeneralPreferences, WindowMKeysAreCarriedWhenAskedOrPresent)
{
    // Counts the fifth keys. rfind with position 0 tests whether the line starts with "WPos",
    // which leaves out other keys that end in M.
    auto mLines = [](const std::vector<std::string> &lines) {
        return std::count_if(lines.begin(), lines.end(),
            [](const std::string &l) { return l.find("M = ") != std::string::npos && l.rfind("WPos", 0) == 0; });
    };
    const std::string without = "[WinPos]\r\nWPos03X = 10\r\n";
    GeneralPreferences plain = readFrom(without);
    EXPECT_FALSE(plain.keepWindowM);
    // Neither asked for nor present in the file, so no such line may appear.
    EXPECT_EQ(mLines(writeGeneralPreferences(plain, kFullHd).lines()), 0);

    const std::string text = "[WinPos]\r\nWPos03X = 10\r\nWPos03M = 7\r\n";
    GeneralPreferences keeping;
    keeping.keepWindowM = true;
    // The first object has the flag off and must switch it on because the key is in the text; the
    // second starts with it on.
    for (GeneralPreferences p : {readFrom(text), readFrom(text, kFullHd, nullptr, keeping)}) {
        EXPECT_TRUE(p.keepWindowM);
        EXPECT_EQ(p.windowM[3], 7);
        EXPECT_EQ(p.windowM[4], 0) << "a missing M key reads 0";
        const std::vector<std::string> lines = writeGeneralPreferences(p, kFullHd).lines();
        // A line that is not found gives lines.size(), so the results can be compared as
        // positions.
        auto at = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
        auto startingWith = [&](const std::string &prefix) {
            return std::find_if(lines.begin(), lines.end(), [&](const std::string &l) { return l.rfind(prefix, 0) == 0; })
                - lines.begin();
        };
        // If both lines were missing, the two sides would differ by one, so this cannot pass by
        // accident.
        EXPECT_EQ(at("WPos03M = 7"), startingWith("WPos03H = ") + 1) << "the fifth key follows the four position keys";
        // Checks that the line exists at all: window 46 is not in the text but gets its key with
        // 0.
        EXPECT_LT(at("WPos46M = 0"), long(lines.size()));
    }
}

TEST(GeneralPreferences, ComDevicePathFollowsThePortMap)
{
    GeneralPreferences p;
    p.comPort(2)->device = "sxsim-com2";
    p.comPort(3)->device = "/dev/pts/7";
    // The default of port 1 is an absolute path, so the data folder is not put in front.
    EXPECT_EQ(comDevicePath(p, 1, "/data"), "/dev/ttyUSB0");
    // A bare name is taken as relative to the data folder.
    EXPECT_EQ(comDevicePath(p, 2, "/data"), "/data/sxsim-com2");
    EXPECT_EQ(comDevicePath(p, 3, "/data"), "/dev/pts/7");
    // The default device number is the port number minus 1, here 12 - 1 = 11.
    EXPECT_EQ(comDevicePath(p, 12, "/data"), "/dev/ttyUSB11") << "ports beyond the map take the default";
}

// A file chosen inside the data folder is kept relative to it, so a moved or restored
// folder still finds it; one outside keeps its full path.
TEST(GeneralPreferences, ChosenFilesInsideTheDataFolderAreKeptRelative)
{
    TempFolder dir;
    const std::string folder = dir.file("data");
    std::filesystem::create_directories(folder + "/Fahrplan");
    struct Case {
        // The path as picked, and the form in which it should be stored.
        std::string chosen, kept;
    };
    // Covers a path with ".." that has to be resolved first, and a neighbouring folder whose name
    // merely begins with the data folder's name. The latter would pass a plain prefix comparison
    // but lies outside.
    for (const Case &c : {Case{folder + "/Fahrplan/Neu.fp3", "Fahrplan/Neu.fp3"}, Case{folder + "/Plan.bws", "Plan.bws"},
                          Case{folder + "/Fahrplan/../Plan.bws", "Plan.bws"}, Case{"/elsewhere/Plan.bws", "/elsewhere/Plan.bws"},
                          Case{folder + "x/Plan.bws", folder + "x/Plan.bws"}}) {
        // Names the case in failure messages, which the loop would otherwise hide.
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(pathForPreferences(folder, c.chosen), c.kept);
    }
}

// A stored path is found in the data folder whatever the working folder is; the paths a
// chosen file is kept as come back to the same file.
TEST(GeneralPreferences, StoredPathsAreResolvedAgainstTheDataFolder)
{
    TempFolder dir;
    const std::string folder = dir.file("data");
    std::filesystem::create_directories(folder + "/Fahrplan");
    // Five bytes, which is the size expected below.
    ASSERT_TRUE(writeFileAtomic(folder + "/Fahrplan/Demo.fp3", "12345").ok);
    ASSERT_TRUE(writeFileAtomic(folder + "/Leer.bws", "").ok);
    struct Case {
        std::string stored;
        // -1 means there is no such file, which keeps it apart from an empty file with size 0.
        int64_t size;
    };
    // Both kinds of slash find the file, as does the full path and the form pathForPreferences
    // produces. A folder and an empty path count as no file.
    for (const Case &c : {Case{"Fahrplan/Demo.fp3", 5}, Case{"Fahrplan\\Demo.fp3", 5}, Case{folder + "/Fahrplan/Demo.fp3", 5},
                          Case{pathForPreferences(folder, folder + "/Fahrplan/Demo.fp3"), 5}, Case{"Leer.bws", 0},
                          Case{"Fehlt.bws", -1}, Case{"Fahrplan", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(storedFileSize(folder, c.stored), c.size);
    }
    // Backslashes come back as forward slashes, so the result can be opened directly.
    EXPECT_EQ(storedPathInFolder(folder, "Fahrplan\\Demo.fp3"), folder + "/Fahrplan/Demo.fp3");
    EXPECT_EQ(storedPathInFolder(folder, "/elsewhere/Plan.bws"), "/elsewhere/Plan.bws");
}

} // namespace general_preferences_test
