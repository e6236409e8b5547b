/*
 * Feeds language files to LanguageTexts, as plain bytes or through temporary folders, and checks
 * which text lands under which number, what is reported and when German steps in. Tests of the
 * store methods pass bytes directly; tests of the Load methods write files into a TempDir and go
 * through textsIn, whose locator decides what is found. Program texts, setup texts and the htx
 * table each have their own line rules and limits. The later parts feed in damaged copies and
 * check how chooseLanguageFile picks between a data folder's copy and the shipped one.
 */
#include "common/AtomicFile.h"
#include "common/LanguageTexts.h"
#include "common/LanguageFileChoice.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace language_texts_test {

using namespace common;
namespace fs = std::filesystem;

namespace {

// Owns one temporary folder: the constructor makes it and the destructor removes it, also when an
// ASSERT leaves the test early. Pass it by reference, since a copy's destructor would remove the
// folder while the original still needs it.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("kvlang");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
    // Binary mode keeps each \r\n exactly as given. The unnamed stream closes at the end of the
    // statement, so the file is complete before a loader opens it.
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(path / name, std::ios::binary) << bytes;
    }
};

// A failed read marks the test as failed but does not end it: ASSERT cannot be used in a function
// that returns a value.
std::string fixture(const std::string &name)
{
    auto r = readFileBytes(std::string(KV_TEST_DATA_DIR) + "/" + name);
    EXPECT_TRUE(r.ok) << r.error;
    return r.bytes;
}

// Texts whose locator looks in one folder only.
LanguageTexts textsIn(const TempDir &dir, const std::string &program = "opsdesk")
{
    LanguageTexts t(program);
    // The locator captures this copy of the path, not the TempDir, so it stays valid inside the
    // returned object.
    fs::path folder = dir.path;
    t.setFileLocator([folder](const std::string &name) {
        fs::path p = folder / name;
        // An empty string means not found. A folder of that name also counts as existing, which
        // the test of the unreadable file depends on.
        return fs::exists(p) ? p.string() : std::string();
    });
    return t;
}

} // namespace

TEST(LanguageFileNames, FollowProgramWordAndLanguage)
{
    // The language number picks the ending: 1 is DE, 2 EN, 3 IT and 4 FR. Setup files use the same
    // endings behind a fixed word.
    EXPECT_EQ(programLanguageFileName("opsdesk", 1), "opsdesk_V4.Lang_DE");
    EXPECT_EQ(programLanguageFileName("opsdesk", 2), "opsdesk_V4.Lang_EN");
    EXPECT_EQ(programLanguageFileName("hubmenu", 3), "hubmenu_V4.Lang_IT");
    EXPECT_EQ(programLanguageFileName("opsdesk", 4), "opsdesk_V4.Lang_FR");
    EXPECT_EQ(setupLanguageFileName(2), "Setup_V4.Lang_EN");
    EXPECT_EQ(setupLanguageFileName(4), "Setup_V4.Lang_FR");
}

TEST(ProgramLanguageFile, StoresLinesByTheirRules)
{
    LanguageTexts t;
    CollectingLog log;
    t.storeProgramLanguageBytes(fixture("sample_V4.Lang_DE"), "sample_V4.Lang_DE", log);
    EXPECT_EQ(t.uiText(1), "Datei");
    EXPECT_EQ(t.uiText(40), "Stellwerk");
    EXPECT_EQ(t.UiTexts[120], " Weiche");                 // blank after the comma kept
    EXPECT_EQ(t.UiTexts[45], "Adresse, Bus");            // later commas belong to the text
    EXPECT_EQ(t.ExtraTexts[49], "Fahrplan läuft");       // 850, trimmed, code page 1252 decoded
    // uiText takes the number used in the file and finds the table itself, while direct access
    // needs the table's own index: 850 sits in ExtraTexts at 850 - 801 = 49.
    EXPECT_EQ(t.uiText(850), "Fahrplan läuft");
    EXPECT_EQ(t.UiTexts[0], "77");                       // last line without a comma wins text 0
    EXPECT_EQ(t.uiText(18), " nicht gefunden");
    // Numbers outside 0..1499 are skipped and named in the log.
    EXPECT_TRUE(log.contains("sample_V4.Lang_DE, line 6: text number -3"));
    EXPECT_TRUE(log.contains("line 7: text number 1500"));
    // Asking for a number outside the table gives an empty text instead of reading past its end.
    EXPECT_EQ(t.uiText(1500), "");
    EXPECT_EQ(t.uiText(-3), "");
}

TEST(ProgramLanguageFile, CutsTextsAt500CharactersAndKeepsUnnamedNumbers)
{
    LanguageTexts t;
    t.UiTexts[7] = "before";
    std::string longText(600, 'x');
    longText[0] = '\xe4';   // a two-byte character in UTF-8 still counts as one
    t.storeProgramLanguageBytes("3," + longText + "\r\n", "f", NullLog::instance());
    // The limit counts decoded characters: of the 600 given, one ä and 499 x remain, which is 501
    // bytes in UTF-8. A limit in bytes would keep one x less.
    EXPECT_EQ(t.UiTexts[3], "ä" + std::string(499, 'x'));
    EXPECT_EQ(t.UiTexts[7], "before");
}

TEST(ProgramLanguageFile, NumberRulesOfTheLeadingField)
{
    struct Case {
        const char *line;
        int number;
        const char *text;
    };
    const Case cases[] = {
        {"  \t12,a", 12, "a"},   // leading blanks and tabs skipped
        {"+13,b", 13, "b"},      // optional sign
        {"14x9,c", 14, "c"},     // the number ends at the first non-digit
        {"abc,d", 0, "d"},       // no digits: number 0
        {"15,", 15, ""},         // empty text
        {"", 0, ""},             // an empty line stores an empty text 0
    };
    for (const auto &c : cases) {
        LanguageTexts t;
        // Two cases expect an empty text or a "d" under number 0. Filling it beforehand proves
        // that the line really wrote there, since a fresh table could already be empty.
        t.UiTexts[0] = "unchanged";
        t.storeProgramLanguageBytes(std::string(c.line) + "\r\n", "f", NullLog::instance());
        EXPECT_EQ(t.uiText(c.number), c.text) << c.line;
    }
    LanguageTexts t;
    // A number too big for an integer must not wrap round into the valid range, so the whole table
    // is searched for a stray text. ASSERT stops at the first hit instead of reporting each one.
    t.storeProgramLanguageBytes("99999999999999999999999,huge\r\n", "f", NullLog::instance());
    for (int n = 0; n <= kExtraTextLast; ++n)
        ASSERT_EQ(t.uiText(n), "") << n;
}

TEST(ProgramLanguageFile, LaterLinesReplaceEarlierOnes)
{
    LanguageTexts t;
    // Both lines are stored in file order under number 5, so the second overwrites the first.
    // Preference files work the other way round: there the first key wins.
    t.storeProgramLanguageBytes("5,first\r\n5,second\r\n", "f", NullLog::instance());
    EXPECT_EQ(t.uiText(5), "second");
}

TEST(ProgramLanguageFile, MissingEnglishFallsBackToGermanWithOneMessage)
{
    TempDir dir;
    dir.write("opsdesk_V4.Lang_DE", "40,Stellwerk\r\n");
    auto t = textsIn(dir);
    // This only selects the language; the file is looked for in LoadLanguageFile.
    ASSERT_TRUE(t.setCurrentLanguage(LanguageEnglish));
    auto report = t.LoadLanguageFile();
    // The load counts as successful although English was missing, so a caller has to look at the
    // messages too and not just at loaded.
    EXPECT_TRUE(report.loaded);
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0], "Language file not found: opsdesk_V4.Lang_EN");
    // The fall back also switches the current language, so it matches the texts now in the table.
    EXPECT_EQ(t.currentLanguage(), LanguageGerman);
    EXPECT_EQ(t.uiText(40), "Stellwerk");
}

TEST(ProgramLanguageFile, MissingGermanLeavesTextsAndReportsOnce)
{
    TempDir dir;
    auto t = textsIn(dir, "hubmenu");
    t.UiTexts[40] = "kept";
    ASSERT_TRUE(t.setCurrentLanguage(LanguageFrench));
    auto report = t.LoadLanguageFile();
    EXPECT_FALSE(report.loaded);
    // One message for each file tried, in the order of the attempts: the chosen language first,
    // then German.
    EXPECT_EQ(report.messages, (std::vector<std::string>{"Language file not found: hubmenu_V4.Lang_FR",
                                                         "Language file not found: hubmenu_V4.Lang_DE"}));
    // The language changes to German even though no German file was found, while the texts already
    // in the table stay as they were.
    EXPECT_EQ(t.currentLanguage(), LanguageGerman);
    EXPECT_EQ(t.uiText(40), "kept");
}

TEST(ProgramLanguageFile, UnreadableFileIsReportedNotLoaded)
{
    TempDir dir;
    fs::create_directory(dir.path / "opsdesk_V4.Lang_DE");   // exists, but is no file
    auto t = textsIn(dir);
    auto report = t.LoadLanguageFile();
    EXPECT_FALSE(report.loaded);
    // A new object starts in German, so there is no other language left to try and just one
    // message comes out.
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_NE(report.messages[0].find("opsdesk_V4.Lang_DE"), std::string::npos);
}

TEST(SetupLanguageFile, ReadsNumberColumnsAndTextFromColumnFive)
{
    LanguageTexts t;
    CollectingLog log;
    t.storeSetupLanguageBytes(fixture("Setup_V4.Lang_DE"), "Setup_V4.Lang_DE", log);
    EXPECT_EQ(t.setupText(12), "Grundeinstellungen");
    EXPECT_EQ(t.setupText(1), "Einstellungen");
    EXPECT_EQ(t.setupText(7), "Farbe für Blöcke");
    // The setup table has its own, smaller range: 301 is refused here, while the program table
    // accepts 850.
    EXPECT_TRUE(log.contains("line 3: text number 301"));

    LanguageTexts u;
    // Three lines probe the columns: "9" ends before the text starts, the x of "8  x" stands in
    // column 4, and the 250 y begin in column 5, behind the number and three blanks.
    u.storeSetupLanguageBytes("9\r\n8  x\r\n" + std::string("6   ") + std::string(250, 'y') + "\r\n", "f",
                              NullLog::instance());
    EXPECT_EQ(u.setupText(9), "");                      // a short line has no text
    EXPECT_EQ(u.setupText(8), "");                      // column 4 is not read
    EXPECT_EQ(u.setupText(6), std::string(200, 'y'));   // at most 200 characters
}

TEST(SetupLanguageFile, MissingFileIsReportedWithoutFallBack)
{
    TempDir dir;
    dir.write("Setup_V4.Lang_DE", "  1 Einstellungen\r\n");
    auto t = textsIn(dir);
    t.setCurrentLanguage(LanguageItalian);
    auto report = t.LoadSetupLanguageFile();
    // The German file is there but is not tried. Unlike LoadLanguageFile, this load keeps the
    // chosen language and leaves it to the caller to select another, as done below.
    EXPECT_FALSE(report.loaded);
    EXPECT_EQ(report.messages, (std::vector<std::string>{"File   Setup_V4.Lang_IT   Not found!"}));
    EXPECT_EQ(t.currentLanguage(), LanguageItalian);
    EXPECT_EQ(t.setupText(1), "");

    t.setCurrentLanguage(LanguageGerman);
    EXPECT_TRUE(t.LoadSetupLanguageFile().loaded);
    EXPECT_EQ(t.setupText(1), "Einstellungen");
}

TEST(HtxTextTable, FillsEntriesOneTo511Only)
{
    TempDir dir;
    std::string bytes;
    // Line i carries the number i, so each entry shows which line filled it. The table is filled
    // by line position, with no number in the file.
    for (int i = 1; i <= 600; ++i)
        bytes += "Hilfe " + std::to_string(i) + "\r\n";
    dir.write(kHtxFileName, bytes);
    auto t = textsIn(dir);
    CollectingLog opLog;
    EXPECT_TRUE(t.LoadHtxTextTable(opLog));
    EXPECT_EQ(t.htxText(0), "");
    EXPECT_EQ(t.htxText(1), "Hilfe 1");
    EXPECT_EQ(t.htxText(511), "Hilfe 511");
    EXPECT_EQ(t.htxText(512), "");
    // The 89 lines past entry 511 are dropped without a word in the log.
    EXPECT_TRUE(opLog.lines().empty());
}

TEST(HtxTextTable, MissingFileGoesToTheOperationLog)
{
    TempDir dir;
    auto t = textsIn(dir);
    // The message is built from program texts 19 and 18, so those must be in place before the htx
    // table is loaded. The leading blank of text 18 separates it from the file name.
    t.UiTexts[19] = "Datei";
    t.UiTexts[18] = " nicht gefunden";
    CollectingLog opLog;
    EXPECT_FALSE(t.LoadHtxTextTable(opLog));
    EXPECT_EQ(opLog.lines(), (std::vector<std::string>{"Datei   KALVORA.htx nicht gefunden"}));
}

TEST(LanguageTexts, RefusesLanguagesOutsideOneToFour)
{
    LanguageTexts t;
    EXPECT_FALSE(t.setCurrentLanguage(0));
    EXPECT_FALSE(t.setCurrentLanguage(5));
    // A refused number leaves the language as it was.
    EXPECT_EQ(t.currentLanguage(), LanguageGerman);
}

// Damaged files: every prefix of a fixture and random byte flips from a fixed seed must
// load without a crash (the sanitizers watch the accesses).
TEST(LanguageFilesCorpus, TruncatedAndMutatedCopiesNeverCrash)
{
    const std::string program = fixture("sample_V4.Lang_DE");
    const std::string setup = fixture("Setup_V4.Lang_DE");
    // Each input goes through all three readers, whatever format it was made for, so each one also
    // meets lines of a foreign layout.
    auto feed = [](const std::string &bytes) {
        LanguageTexts t;
        t.storeProgramLanguageBytes(bytes, "p", NullLog::instance());
        t.storeSetupLanguageBytes(bytes, "s", NullLog::instance());
        t.storeHtxBytes(bytes);
    };
    for (const std::string *src : {&program, &setup}) {
        // The range includes both ends: n = 0 gives an empty file and n = size the whole one.
        for (size_t n = 0; n <= src->size(); ++n)
            feed(src->substr(0, n));
    }
    // The standard fixes the numbers mt19937 yields for a seed, so a failing round fails again on
    // the next run.
    std::mt19937 rng(20240611u);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = (round % 2) ? program : setup;
        // One to eight bytes are overwritten; the same position may be hit twice. The length never
        // changes here, as cut files are covered by the loop above.
        int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f)
            bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
        feed(bytes);
    }
}

} // namespace language_texts_test

// The copy of a program's language file that is read.
namespace language_file_choice_test {

namespace fs = std::filesystem;

struct ChoiceCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // case to case.
    const char *what;
    std::string own;          // the data folder's copy; "-" for none, "!" for one that cannot be read
    common::LanguageFileDamage damage;
    // Its meaning depends on the damage: a line number for BadLine, a text number for MissingText,
    // otherwise 0.
    int64_t where;
    bool shippedRead;
};

class LanguageCopyChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Also serves as the list of numbers an own copy must have: 1, 2 and 10. Its wording differs from
// the own copies, so the bytes show which file was taken.
const std::string kShipped = "1,Datei\r\n2,Bearbeiten\r\n\r\n10, Ansicht\r\n";

// The data folder's copy is read when it reads whole; a damaged one gives way to the shipped
// copy, with the damage and where it is.
TEST_P(LanguageCopyChoice, TakesTheOwnCopyOnlyWhenItReadsWhole)
{
    const ChoiceCase &c = GetParam();
    const fs::path dir = kvtest::makeTempFolder("kv-langchoice");
    const std::string shipped = (dir / "shipped").string();
    std::ofstream(shipped, std::ios::binary) << kShipped;
    // Stays empty for "-": an empty path says that there is no own copy.
    std::string own;
    if (c.own == "!") {
        own = (dir / "folder").string(); // a folder: it cannot be read as a file
        fs::create_directory(own);
    } else if (c.own != "-") {
        own = (dir / "own").string();
        std::ofstream(own, std::ios::binary) << c.own;
    }
    const common::LanguageFileChoice choice = common::chooseLanguageFile(own, shipped, 1400);
    EXPECT_EQ(choice.damage, c.damage);
    EXPECT_EQ(choice.where, c.where);
    EXPECT_EQ(choice.path, c.shippedRead ? shipped : own);
    // The choice hands over the contents along with the path. The markers "-" and "!" are never
    // compared here, as those cases expect the shipped copy.
    EXPECT_EQ(choice.bytes, c.shippedRead ? kShipped : c.own);
    // Only a damaged copy is named. A missing one is no damage, so damage None does not tell which
    // copy was read; path does.
    EXPECT_EQ(choice.damagedPath, c.damage == common::LanguageFileDamage::None ? std::string() : own);
    kvtest::removeTempFolder(dir);
}

using common::LanguageFileDamage;
INSTANTIATE_TEST_SUITE_P(
    Copies, LanguageCopyChoice,
    ::testing::Values(
        ChoiceCase{"whole", "1,File\r\n2,Edit\r\n10,View\r\n99,More\r\n", LanguageFileDamage::None, 0, false},
        ChoiceCase{"none", "-", LanguageFileDamage::None, 0, true},
        ChoiceCase{"garbledLine", "1,File\r\n\x01\xFE\r\n2,Edit\r\n10,View\r\n", LanguageFileDamage::BadLine, 2, true},
        ChoiceCase{"noComma", "1,File\r\n2 Edit\r\n10,View\r\n", LanguageFileDamage::BadLine, 2, true},
        ChoiceCase{"numberOutsideTable", "1,File\r\n2,Edit\r\n10,View\r\n1401,Far\r\n", LanguageFileDamage::BadLine, 4,
                   true},
        ChoiceCase{"cutShort", "1,File\r\n2,Edit\r\n", LanguageFileDamage::MissingText, 10, true},
        ChoiceCase{"empty", "", LanguageFileDamage::BadLine, 1, true},
        ChoiceCase{"unreadable", "!", LanguageFileDamage::Unreadable, 0, true}),
    [](const auto &info) { return std::string(info.param.what); });

// Without a shipped copy a damaged own copy is still read: it is all there is.
TEST(LanguageFileChoiceAlone, ADamagedCopyWithoutAShippedOneIsRead)
{
    const fs::path dir = kvtest::makeTempFolder("kv-langchoice");
    const std::string own = (dir / "own").string();
    // The second line has no comma and would count as BadLine 2 if there were a shipped copy.
    std::ofstream(own, std::ios::binary) << "1,File\r\nrubbish\r\n";
    const common::LanguageFileChoice choice = common::chooseLanguageFile(own, "", 1400);
    EXPECT_EQ(choice.path, own);
    // No copy was passed over, so no damage is told, although the file does not read whole.
    EXPECT_EQ(choice.damage, common::LanguageFileDamage::None);
    kvtest::removeTempFolder(dir);
}

} // namespace language_file_choice_test
