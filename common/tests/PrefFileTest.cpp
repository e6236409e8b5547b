/*
 * Checks the reader and the writer of preference files against short texts spelled out in each
 * test. Reading follows a fixed order: parse or load fills a PrefFile, selectGroup picks a group,
 * and the read calls then search that group and return the given default if the key is not there.
 * PrefWriter goes the other way, adding comment, group and key lines until bytes or save hands
 * them on. One test joins the two by saving a file and loading it again.
 */
#include "common/PrefFile.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace common;

namespace
{

// Parses bytes under the fixed name test.pref, which is the name that turns up in logged lines.
// Without a log, the overload that takes no sink is used.
PrefFile parsed(std::string_view bytes, CollectingLog *log = nullptr)
{
    PrefFile f;
    if (log)
        f.parse(bytes, "test.pref", *log);
    else
        f.parse(bytes, "test.pref");
    return f;
}


} // namespace

TEST(PrefFile, GroupsAndKeysCompareWithoutCase)
{
    PrefFile f = parsed("[Block]\r\nDicke = 9\r\n[weiche]\r\nzeitspule = 2\r\n");
    ASSERT_TRUE(f.selectGroup("BLOCK"));
    // The defaults 7 and 1 differ from the stored 9 and 2, so a lookup that fails cannot pass
    // unnoticed.
    EXPECT_EQ(f.readInteger("dicke", 7), 9);
    ASSERT_TRUE(f.selectGroup("Weiche"));
    EXPECT_EQ(f.readInteger("ZeitSpule", 1), 2);
}

TEST(PrefFile, FirstGroupAndFirstKeyOfANameWin)
{
    PrefFile f = parsed("[A]\nk = 1\nK = 2\n[a]\nk = 3\nother = 4\n");
    ASSERT_TRUE(f.selectGroup("A"));
    // K = 2 is the same key in another case and comes too late; the group [a] is never reached, as
    // [A] already answers to that name.
    EXPECT_EQ(f.readInteger("k", 0), 1);
    // A key of the second group of the same name is not seen.
    EXPECT_EQ(f.readInteger("other", -1), -1);
}

TEST(PrefFile, KeysAreSearchedOnlyUpToTheNextGroup)
{
    PrefFile f = parsed("loose = 5\n[A]\nx = 1\n[B]\ny = 2\n");
    ASSERT_TRUE(f.selectGroup("A"));
    EXPECT_EQ(f.readInteger("y", -1), -1);
    EXPECT_EQ(f.readInteger("loose", -1), -1); // in front of the first group: no group
    // Lines in front of the first header do not form a group with an empty name.
    EXPECT_FALSE(f.hasGroup(""));
}

TEST(PrefFile, MissingGroupOrKeyYieldsTheDefault)
{
    PrefFile f = parsed("[A]\nx = 1\n");
    EXPECT_FALSE(f.selectGroup("Nope"));
    // After a failed selectGroup each read gives its default, even for a key that another group
    // holds.
    EXPECT_EQ(f.readInteger("x", 42), 42);
    EXPECT_DOUBLE_EQ(f.readFloat("x", 2.5), 2.5);
    EXPECT_EQ(f.readText("x", "dflt"), "dflt");
    ASSERT_TRUE(f.selectGroup("A"));
    EXPECT_EQ(f.readText("y", "dflt"), "dflt");
}

TEST(PrefFile, LineSyntax)
{
    PrefFile f = parsed(" \t[G]\n"
                        "\t  key\t =   value with blanks  \n"
                        "; commented = 1\n"
                        "   ;also = 2\n"
                        "empty =\n"
                        "a=b=c\n"
                        "[Open\n"
                        "z = 3\n");
    ASSERT_TRUE(f.selectGroup("G"));
    // Blanks around the key and in front of the value are dropped, but those behind the value
    // belong to it.
    EXPECT_EQ(f.readText("key", ""), "value with blanks  ");
    EXPECT_EQ(f.readText("commented", "none"), "none");
    EXPECT_EQ(f.readText("also", "none"), "none");
    // The key is there with nothing behind its equals sign, so the result is the empty text and
    // not the default.
    EXPECT_EQ(f.readText("empty", "none"), "");
    // The first equals sign splits the line; later ones are part of the value.
    EXPECT_EQ(f.readText("a", ""), "b=c");
    ASSERT_TRUE(f.selectGroup("open")); // "[" without "]": the name runs to the line's end
    EXPECT_EQ(f.readInteger("z", 0), 3);
}

TEST(PrefFile, EveryLineEndEndsALine)
{
    // A lone \r, a lone \n and the pair \r\n each end a line, and the last line needs no end at
    // all.
    PrefFile f = parsed("[G]\ra = 1\nb = 2\r\nc = 3");
    ASSERT_TRUE(f.selectGroup("G"));
    EXPECT_EQ(f.readInteger("a", 0), 1);
    EXPECT_EQ(f.readInteger("b", 0), 2);
    EXPECT_EQ(f.readInteger("c", 0), 3);
}

TEST(PrefFile, NumbersAreReadFromTheLeadingCharacters)
{
    struct Case {
        const char *value;
        int64_t integer;
        double real;
    };
    // Reading stops at the first character that does not fit: "1.6" is 1 as an integer. Exponents
    // are not known, so "2e3" gives 2 in both forms. An integer that is too large stops at
    // INT64_MAX, while the float keeps its size.
    const Case cases[] = {
        { "12", 12, 12.0 },
        { "-7", -7, -7.0 },
        { "+3", 3, 3.0 },
        { "42abc", 42, 42.0 },
        { "abc", 0, 0.0 },
        { "", 0, 0.0 },
        { "1.6", 1, 1.6 },
        { "-0.25", 0, -0.25 },
        { "2e3", 2, 2.0 },
        { "10.000000", 10, 10.0 },
        { "  8 9", 8, 8.0 },
        { ".5", 0, 0.5 },
        { "99999999999999999999999", INT64_MAX, 1e23 },
    };
    for (const Case &c : cases) {
        // The string is a temporary that is gone after this line, so the reads below rely on the
        // PrefFile not pointing into it.
        PrefFile f = parsed(std::string("[G]\nk = ") + c.value + "\n");
        ASSERT_TRUE(f.selectGroup("G"));
        // A value without digits yields 0, not the default of -1, because the key itself was
        // found.
        EXPECT_EQ(f.readInteger("k", -1), c.integer) << c.value;
        EXPECT_DOUBLE_EQ(f.readFloat("k", -1.0), c.real) << c.value;
    }
}

TEST(PrefFile, ReadsCp1252AndUtf8WithBom)
{
    // Without a BOM the bytes are taken as code page 1252, so the single byte FC becomes C3 BC.
    // With a BOM they are UTF-8 already. readText hands out UTF-8 either way.
    PrefFile cp = parsed("[G]\r\nName = Gr\xFC\x6E\r\n");
    ASSERT_TRUE(cp.selectGroup("G"));
    EXPECT_EQ(cp.readText("Name", ""), "Gr\xC3\xBCn");

    PrefFile utf = parsed("\xEF\xBB\xBF[G]\r\nName = Gr\xC3\xBCn\r\n");
    ASSERT_TRUE(utf.selectGroup("G"));
    EXPECT_EQ(utf.readText("Name", ""), "Gr\xC3\xBCn");
}

TEST(PrefFile, DamagedLinesAreSkippedAndLogged)
{
    CollectingLog log;
    PrefFile f = parsed("[G]\r\na = 1\r\nno equals sign here\r\n = 5\r\nb = 2\r\n", &log);
    ASSERT_TRUE(f.selectGroup("G"));
    EXPECT_EQ(f.readInteger("a", 0), 1);
    EXPECT_EQ(f.readInteger("b", 0), 2);
    // One entry for the line without an equals sign and one for the line without a key. Reading
    // goes on behind them, so b is still found.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].find("test.pref, line 3"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("line 4"), std::string::npos) << log.lines()[1];
}

TEST(PrefWriter, WritesCommentsGroupsAndKeyLines)
{
    PrefWriter w;
    w.comment("");
    // The writer puts "; " in front of the text, so a text with its own leading blank ends up with
    // two.
    w.comment(" Einstellungen");
    w.group("Block");
    w.writeInteger("Dicke", 7);
    w.writeInteger("Neg", -12);
    w.writeFloat("Groesse", 10.0);
    // As a double, 0.3f is about 0.30000001; the six decimals written cut that off.
    w.writeFloat("SigZeit", 0.3f);
    w.writeText("Font", "Arial");
    w.writeText("Leer", "");
    // Each of \r and \n becomes a blank. Written as they are, they would start a new line and turn
    // the rest of the value into a key of its own.
    w.writeText("Name", "B\xC3\xBCro\r\nInjected = 1");
    EXPECT_EQ(w.bytes(),
        "; \r\n"
        ";  Einstellungen\r\n"
        "[Block]\r\n"
        "Dicke = 7\r\n"
        "Neg = -12\r\n"
        "Groesse = 10.000000\r\n"
        "SigZeit = 0.300000\r\n"
        "Font = Arial\r\n"
        "Leer = \r\n"
        "Name = B\xFCro  Injected = 1\r\n");
}

TEST(PrefWriter, SaveThenLoadGivesTheValuesBack)
{
    const kvtest::TempFolder dir("kv_preffile");
    const std::string path = dir.file("saveload.pref");
    PrefWriter w;
    w.group("G");
    // The d is written as \x64 because a hex escape swallows every hex digit that follows: \xBCd
    // would be read as one escape. Backslashes in the path go to the file and back unchanged.
    w.writeText("Path", "C:\\Anlage\\S\xC3\xBC\x64.bws");
    w.writeFloat("F", -1.5);
    ASSERT_TRUE(w.save(path).ok);

    PrefFile f;
    ASSERT_TRUE(f.load(path).ok());
    ASSERT_TRUE(f.selectGroup("g"));
    EXPECT_EQ(f.readText("path", ""), "C:\\Anlage\\S\xC3\xBC\x64.bws");
    // An exact comparison works since -1.5 fits into six decimals; a finer value would come back
    // rounded.
    EXPECT_DOUBLE_EQ(f.readFloat("F", 0), -1.5);
}

TEST(PrefWriter, FailedSaveIsReported)
{
    PrefWriter w;
    w.group("G");
    // The folder does not exist and save does not make it. The failure comes back in the result,
    // with a text.
    WriteResult r = w.save("/nonexistent-folder-kv/x.pref");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST(PrefFile, MissingAndUnreadableFilesAreTold)
{
    PrefFile f;
    const kvtest::TempFolder dir("kv_preffile");
    PrefFile::LoadResult missing = f.load(dir.file("does-not-exist.pref"));
    EXPECT_EQ(missing.status, PrefFile::Status::Missing);
    // Missing is told by the status alone, without an error text; only a file that exists but
    // cannot be read brings one.
    EXPECT_TRUE(missing.error.empty());

    PrefFile::LoadResult folder = f.load(dir.path().string());
    EXPECT_EQ(folder.status, PrefFile::Status::Unreadable);
    EXPECT_FALSE(folder.error.empty());
}
