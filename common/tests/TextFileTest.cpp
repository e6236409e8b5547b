/*
 * Tests text line handling and file saving against real files in a temporary folder. Lines are
 * split, encoded and decoded in memory first, then written and read back. The saving tests set up
 * what an interrupted or failed save leaves behind, such as stray temporaries, a journal or a
 * folder in the way, and compare the folder's contents afterwards. Temporaries are told by their
 * name and by a lock held on them, so both the names and the order of the set-up steps matter.
 */
#include "common/AtomicFile.h"
#include "common/TextLines.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace common;
namespace fs = std::filesystem;

namespace {
// Gives each test its own folder and removes it on every way out, including the early return of a
// failed ASSERT.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("kvtest");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
};
} // namespace

// CR LF counts as one line end, not two. A line end closes a line and opens no further one, so
// "x\r\n" is one line, while an empty line in the middle is kept.
TEST(TextLines, SplitsAtCrLfLfAndCr)
{
    auto lines = splitLines("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_TRUE(splitLines("").empty());
    EXPECT_EQ(splitLines("x\r\n"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(splitLines("\r\n"), (std::vector<std::string>{""}));
}

TEST(TextLines, WritesCp1252WithCrLfAndReadsBack)
{
    TempDir dir;
    auto file = (dir.path / "t.txt").string();
    std::vector<std::string> lines{"KVA-GB-V3", "Grün §", ""};
    ASSERT_TRUE(writeTextLines(file, lines).ok);
    auto bytes = readFileBytes(file);
    ASSERT_TRUE(bytes.ok);
    // In memory the lines are UTF-8; on disk ü and § are the single bytes FC and A7. The empty
    // last line survives as a CR LF of its own, so three lines come back.
    EXPECT_EQ(bytes.bytes, "KVA-GB-V3\r\nGr\xFCn \xA7\r\n\r\n");
    auto back = readTextLines(file);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.lines, lines);
}

TEST(TextLines, DetectsUtf8Bom)
{
    bool bom = false;
    auto lines = decodeTextLines("\xEF\xBB\xBF" "Gr\xC3\xBCn\r\n", TextEncoding::Detect, &bom);
    EXPECT_TRUE(bom);
    EXPECT_EQ(lines, (std::vector<std::string>{"Grün"}));
    // The flag is still true from the call before, so this also shows that decoding without a byte
    // order mark sets it to false.
    lines = decodeTextLines("Gr\xFCn\r\n", TextEncoding::Detect, &bom);
    EXPECT_FALSE(bom);
    EXPECT_EQ(lines, (std::vector<std::string>{"Grün"}));
    EXPECT_EQ(encodeTextLines({"ü"}, TextEncoding::Utf8), "\xEF\xBB\xBF\xC3\xBC\r\n");
}

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporaries)
{
    TempDir dir;
    auto file = (dir.path / "a.dat").string();
    ASSERT_TRUE(writeFileAtomic(file, "old").ok);
    ASSERT_TRUE(writeFileAtomic(file, "new content").ok);
    EXPECT_EQ(readFileBytes(file).bytes, "new content");
    int count = 0;
    for (auto &e : fs::directory_iterator(dir.path)) {
        (void)e;
        ++count;
    }
    // Just a.dat may be left after two saves; a temporary that was not renamed would raise the
    // count.
    EXPECT_EQ(count, 1);
}

TEST(AtomicFile, FailureIsReportedAndOldFileKept)
{
    TempDir dir;
    auto file = (dir.path / "keep.dat").string();
    ASSERT_TRUE(writeFileAtomic(file, "precious").ok);
    if (geteuid() != 0) {   // root ignores folder permissions
        // Without write permission on the folder no temporary can be created or renamed in it,
        // even though the file itself could be written.
        chmod(dir.path.c_str(), 0555);
        auto r = writeFileAtomic(file, "lost?");
        // Given back before the checks, so that the folder can be removed at the end whatever they
        // find.
        chmod(dir.path.c_str(), 0755);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("keep.dat"), std::string::npos);
    }
    auto r = writeFileAtomic((dir.path / "no/such/folder.dat").string(), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(readFileBytes(file).bytes, "precious");
}

TEST(AtomicFile, StaleTemporariesOfTheSameFileAreRemovedOnTheNextSave)
{
    TempDir dir;
    auto path = [&](const std::string &name) { return (dir.path / name).string(); };
    const std::string file = path("a.dat");
    // Saving a.dat should remove just the first two. The third belongs to b.dat, "tmp1" lacks the
    // six characters after "tmp", and the last one will be locked.
    for (const char *name : {"a.dat.tmpAb12Cd", "a.dat.tmpZZZZZZ", "b.dat.tmpAb12Cd", "a.dat.tmp1", "a.dat.tmpBusy01"})
        ASSERT_TRUE(writeFileAtomic(path(name), "left behind").ok);
    // A temporary that another save is still writing holds its lock.
    const int busy = ::open(path("a.dat.tmpBusy01").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // The lock belongs to this open descriptor, so a save that opens the file anew finds it taken,
    // even within the same process. It must be held until the save has returned.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(writeFileAtomic(file, "new").ok);
    ::close(busy);
    std::set<std::string> names;
    for (auto &e : fs::directory_iterator(dir.path))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"a.dat", "a.dat.tmp1", "a.dat.tmpBusy01", "b.dat.tmpAb12Cd"}));
}

// A save killed before its rename leaves its temporary; opening the file tidies it away, as
// the next save would (one another save still writes stays).
TEST(AtomicFile, StaleTemporariesAreRemovedWhenTheFileIsOpened)
{
    // The second round has no a.dat: reading then fails, but the tidying must happen all the same.
    for (bool fileThere : {true, false}) {
        SCOPED_TRACE(fileThere ? "old file there" : "first save killed");
        TempDir dir;
        auto path = [&](const std::string &name) { return (dir.path / name).string(); };
        if (fileThere)
            ASSERT_TRUE(writeFileAtomic(path("a.dat"), "old").ok);
        for (const char *name : {"a.dat.tmpK1lled", "a.dat.tmpBusy01", "b.dat.tmpK1lled"})
            ASSERT_TRUE(writeFileAtomic(path(name), "left behind").ok);
        const int busy = ::open(path("a.dat.tmpBusy01").c_str(), O_RDONLY);
        ASSERT_GE(busy, 0);
        ASSERT_EQ(::flock(busy, LOCK_EX), 0);
        // The read under test, done while the lock is still held; closing the descriptor first
        // would make the busy temporary look abandoned.
        const ReadResult read = readFileBytes(path("a.dat"));
        ::close(busy);
        EXPECT_EQ(read.ok, fileThere);
        if (fileThere)
            EXPECT_EQ(read.bytes, "old");
        std::set<std::string> names;
        for (auto &e : fs::directory_iterator(dir.path))
            names.insert(e.path().filename().string());
        std::set<std::string> expected{"a.dat.tmpBusy01", "b.dat.tmpK1lled"};
        if (fileThere)
            expected.insert("a.dat");
        EXPECT_EQ(names, expected);
    }
}

// The temporaries a killed set save named in its journal are the new set: opening one of its
// files does not remove them, so finishing the set still finds them.
TEST(AtomicFile, TemporariesOfAJournalSurviveOpeningOneFile)
{
    TempDir dir;
    auto path = [&](const std::string &name) { return (dir.path / name).string(); };
    ASSERT_TRUE(writeFileAtomic(path("x.bws"), "old diagram").ok);
    ASSERT_TRUE(writeFileAtomic(path("x.drm"), "old flags").ok);
    // What a kill after the journal and the first rename leaves.
    ASSERT_TRUE(writeFileAtomic(path("x.bws"), "new diagram").ok);
    ASSERT_TRUE(writeFileAtomic(path("x.drm.tmpN3wSet"), "new flags").ok);
    // The journal pairs each file with its temporary, parted by a tab, between a header and END.
    // The temporary of x.bws no longer exists because its rename is done; that of x.drm still
    // waits.
    ASSERT_TRUE(writeFileAtomic(saveJournalPath(path("x.bws")),
                                "KV-SAVE-SET\nx.bws\tx.bws.tmpGone01\nx.drm\tx.drm.tmpN3wSet\nEND\n").ok);
    // Opening gives the old contents and leaves the pending temporary alone, although its name has
    // the form that is otherwise tidied away.
    EXPECT_EQ(readFileBytes(path("x.drm")).bytes, "old flags");
    ASSERT_TRUE(fs::exists(path("x.drm.tmpN3wSet")));
    // Finishing takes x.drm from its temporary, accepts that x.bws has none left, and deletes the
    // journal.
    EXPECT_EQ(finishInterruptedSave(path("x.bws")).state, InterruptedSave::Finished);
    EXPECT_EQ(readFileBytes(path("x.drm")).bytes, "new flags");
    EXPECT_FALSE(fs::exists(saveJournalPath(path("x.bws"))));
}

TEST(AtomicFile, ASetOfFilesIsReplacedAllOrNone)
{
    TempDir dir;
    auto path = [&](const std::string &name) { return (dir.path / name).string(); };
    ASSERT_TRUE(writeFileAtomic(path("x.bws"), "old diagram").ok);
    ASSERT_TRUE(writeFileAtomic(path("x.drm"), "old flags").ok);
    ASSERT_TRUE(writeFilesAtomic({{path("x.bws"), "new diagram"}, {path("x.drm"), "new flags"}}).ok);
    EXPECT_EQ(readFileBytes(path("x.bws")).bytes, "new diagram");
    EXPECT_EQ(readFileBytes(path("x.drm")).bytes, "new flags");

    // The last file cannot be replaced (a folder holds its name): the first ones get their
    // old contents back, a first one that did not exist is gone again.
    fs::create_directory(path("y.drm"));
    // The file that fails stands last, so the two before it have to be undone: x.bws had contents
    // to restore, new.txt had none and must vanish.
    const WriteResult failed =
        writeFilesAtomic({{path("x.bws"), "newer diagram"}, {path("new.txt"), "new"}, {path("y.drm"), "flags"}});
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("y.drm"), std::string::npos);
    EXPECT_EQ(readFileBytes(path("x.bws")).bytes, "new diagram");
    EXPECT_FALSE(fs::exists(path("new.txt")));
    // A file that cannot be written at all stops the set before anything is replaced.
    EXPECT_FALSE(writeFilesAtomic({{path("x.bws"), "lost?"}, {path("no/such/x.drm"), "f"}}).ok);
    EXPECT_EQ(readFileBytes(path("x.bws")).bytes, "new diagram");
    std::set<std::string> names;
    for (auto &e : fs::directory_iterator(dir.path))
        names.insert(e.path().filename().string());
    // Neither temporaries nor a journal may remain after the two failed sets; y.drm is the folder
    // made above.
    EXPECT_EQ(names, (std::set<std::string>{"x.bws", "x.drm", "y.drm"}));
}

// Both are errors, but only the absent file sets the missing flag, so a caller can tell "not
// there" from "there but not readable".
TEST(AtomicFile, ReadingMissingOrFolderIsAnError)
{
    TempDir dir;
    auto missing = readFileBytes((dir.path / "none").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.missing);
    auto folder = readFileBytes(dir.path.string());
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.missing);
}
