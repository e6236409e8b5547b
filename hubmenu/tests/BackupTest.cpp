/*
 * Runs backups and restores on real temporary folders and checks the copied bytes, the ticks in
 * the lists and the log texts. The lists are built from the folders first, and their ticked rows
 * say what is to be copied. A backup run changes the lists it is given, clearing the tick of a row
 * that was copied and keeping it on one that failed. Lists built afresh then show what would be
 * offered next. A list is a snapshot, so a file removed after it was built is missed only during
 * the run.
 */
#include "HubMenuTestSupport.h"
#include "hubmenu/Backup.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace hubmenu;
using namespace hubmenu::test;

namespace {

// Texts as their numbers, so the log lines show which text stands where.
std::string numbered(int n)
{
    return "<" + std::to_string(n) + ">";
}

// A data folder with two diagrams, a timetable, an unrelated file and the loco database.
struct BackupFixture {
    TempFolder data, target;
    BackupFixture()
    {
        // The subfolders have to exist first: an ofstream does not create folders, and its failure
        // would go unnoticed here.
        fs::create_directories(data.path / "Stellwerk");
        fs::create_directories(data.path / "Fahrplan");
        std::ofstream(data.file("Stellwerk/Anlage.bws")) << "diagram A";
        // The extension in capitals checks that such a file counts as a diagram and keeps its
        // spelling in lists, log and copy.
        std::ofstream(data.file("Stellwerk/Bahnhof.BWS")) << "diagram B";
        std::ofstream(data.file("Stellwerk/Anlage.drm")) << "flags of A";
        std::ofstream(data.file("Fahrplan/Tag.fp3")) << "timetable";
        std::ofstream(data.file("RorOD_V3.dat")) << "locos";
    }
    // Ends in a slash because the expected log texts are built by appending names such as
    // "Stellwerk/Anlage.bws" directly.
    std::string folder() const { return target.path.string() + "/"; }
};

// Blanks up to 50 characters, none for longer texts (the temp folder's path may be long).
std::string pad(const std::string &t)
{
    // The size is compared before subtracting because it is unsigned: 51 characters would
    // otherwise wrap to a huge count. A text of 49 gets one blank, one of 50 gets none.
    return std::string(t.size() < 50 ? 50 - t.size() : 0, ' ');
}

// Keeps the order of the rows, so comparing the result also checks how the list is sorted. With
// checkedOnly false the ticks are ignored.
std::vector<std::string> names(const std::vector<BackupRow> &rows, bool checkedOnly)
{
    std::vector<std::string> out;
    for (const auto &r : rows)
        if (!checkedOnly || r.checked)
            out.push_back(r.name);
    return out;
}

} // namespace

TEST(BackupTest, ChangedFilesAreBackedUpWithTheirLogAndOfferedAgainOnlyAfterAChange)
{
    BackupFixture f;
    auto lists = backupLists(f.data.path.string(), f.folder());
    EXPECT_EQ(names(lists.diagrams, true), (std::vector<std::string>{"Anlage.bws", "Bahnhof.BWS"}));
    lists.timetables[0].checked = false;   // the user leaves the timetable out
    ASSERT_TRUE(lists.database);

    // The lists are passed as changeable objects; the run reads the ticks and clears them as files
    // are copied, which the end of this test relies on.
    const auto log = runBackup(f.data.path.string(), f.folder(), lists, numbered);
    EXPECT_EQ(readBytes(f.target.file("Stellwerk/Anlage.bws")), "diagram A");
    EXPECT_EQ(readBytes(f.target.file("Stellwerk/Bahnhof.BWS")), "diagram B");
    EXPECT_EQ(readBytes(f.target.file("RorOD/RorOD_V3.dat")), "locos");
    EXPECT_FALSE(fs::exists(f.target.file("Fahrplan/Tag.fp3")));
    // The folder is made even though its one timetable was left out.
    EXPECT_TRUE(fs::is_directory(f.target.file("Fahrplan")));
    // The .drm file has no row of its own in the lists; it is copied along with Anlage.bws.
    EXPECT_EQ(readBytes(f.target.file("Stellwerk/Anlage.drm")), "flags of A");
    const std::string to = f.folder() + "Stellwerk/Anlage.bws";
    // Names and target paths are filled up to 50 characters: "Anlage.bws" has 10 and gets 40
    // blanks, "Bahnhof.BWS" has 11 and gets 39. The count line says 2 although three files were
    // copied, since the .drm file gets a log line but is not counted. The timetable section
    // appears with 0 as well. The database line is not padded by length but has ten fixed blanks.
    const std::vector<std::string> expected = {
        "<222>Anlage.bws" + std::string(40, ' ') + "<240>  " + to + pad(to) + " <220>",
        "<222>Anlage.drm" + std::string(40, ' ') + "<240>  " + f.folder() + "Stellwerk/Anlage.drm" +
            pad(f.folder() + "Stellwerk/Anlage.drm") + " <220>",
        "<222>Bahnhof.BWS" + std::string(39, ' ') + "<240>  " + f.folder() + "Stellwerk/Bahnhof.BWS" +
            pad(f.folder() + "Stellwerk/Bahnhof.BWS") + " <220>",
        "", "----->   2<223>   <-----", "",
        "", "----->   0<225>   <-----", "",
        "<226>" + f.folder() + "RorOD/RorOD_V3.dat          <220>",
        "", "----->       <227>       <-----", "",
    };
    EXPECT_EQ(log, expected);
    // A copied row loses its tick, so running again with the same lists would not select it.
    EXPECT_TRUE(names(lists.diagrams, true).empty());
    EXPECT_FALSE(lists.database);

    // Reopened: only the timetable, never backed up, is offered.
    auto again = backupLists(f.data.path.string(), f.folder());
    EXPECT_TRUE(names(again.diagrams, true).empty());
    EXPECT_EQ(names(again.timetables, true), std::vector<std::string>{"Tag.fp3"});
    EXPECT_FALSE(again.database);

    // A changed diagram is offered again.
    std::ofstream(f.data.file("Stellwerk/Bahnhof.BWS")) << "diagram B, longer now";
    // The new text differs from the backup in length as well as in content. Anlage.bws is
    // untouched and must stay unticked.
    again = backupLists(f.data.path.string(), f.folder());
    EXPECT_EQ(names(again.diagrams, true), std::vector<std::string>{"Bahnhof.BWS"});
}

TEST(BackupTest, AFailedCopyIsLoggedKeepsItsRowAndTheRunGoesOn)
{
    BackupFixture f;
    auto lists = backupLists(f.data.path.string(), f.folder());
    // Its row is still ticked, so the run tries to copy a file that no longer exists.
    fs::remove(f.data.file("Stellwerk/Anlage.bws"));   // gone since the list was made
    const auto log = runBackup(f.data.path.string(), f.folder(), lists, numbered);
    // The tick stays on the failed row alone, which leaves it selected for another try.
    EXPECT_EQ(names(lists.diagrams, true), std::vector<std::string>{"Anlage.bws"});
    ASSERT_GE(log.size(), 2u);
    // The last five characters are the result text: <221> for the failed copy, <220> for a good
    // one. Entry 1 is already Bahnhof.BWS, because Anlage.drm gets no line once its diagram has
    // failed. Entry 2 is the blank line before the count, and the count at entry 3 covers the one
    // diagram that was copied.
    EXPECT_EQ(log[0].substr(log[0].size() - 5), "<221>");
    EXPECT_EQ(log[1].substr(log[1].size() - 5), "<220>");
    EXPECT_EQ(log[3], "----->   1<223>   <-----");
    EXPECT_EQ(readBytes(f.target.file("Fahrplan/Tag.fp3")), "timetable");
}

TEST(BackupTest, RestoreCopiesTheCheckedFilesBack)
{
    BackupFixture f;
    auto lists = backupLists(f.data.path.string(), f.folder());
    runBackup(f.data.path.string(), f.folder(), lists, numbered);
    // Overwriting the originals after the backup makes sure that the texts found later can only
    // have come from the restore.
    std::ofstream(f.data.file("Stellwerk/Anlage.bws")) << "spoilt";
    std::ofstream(f.data.file("RorOD_V3.dat")) << "spoilt";

    auto restore = restoreLists(f.folder());
    ASSERT_TRUE(restore.databasePresent);
    // Unlike a backup list, a restore list starts without ticks, so nothing in the data folder is
    // overwritten unless it is chosen.
    EXPECT_TRUE(names(restore.diagrams, true).empty());
    restore.diagrams[0].checked = true;
    restore.database = true;
    const auto log = runRestore(f.data.path.string(), f.folder(), restore, numbered);
    EXPECT_EQ(readBytes(f.data.file("Stellwerk/Anlage.bws")), "diagram A");
    EXPECT_EQ(readBytes(f.data.file("RorOD_V3.dat")), "locos");
    // The restore log names the target relative to the data folder. "Stellwerk/Anlage.bws" has 20
    // characters, hence 30 blanks up to 50.
    EXPECT_EQ(log[0], "<239>Anlage.bws" + std::string(40, ' ') + "<240>  Stellwerk/Anlage.bws" + std::string(30, ' ') + " <220>");
    EXPECT_EQ(log.back(), "");
    // The log ends with a blank line, so the closing text is the last entry but one.
    EXPECT_EQ(log[log.size() - 2], "----->     <244>     <-----");
}

// A diagram in the data folder itself is offered as well, and a diagram travels with its
// route and detector-flag files both ways; a changed route file offers its diagram again.
// The question names the folders the chosen files go into: the backup folder itself for a
// diagram of the data folder itself, "Fahrplan/" for a timetable of the timetable folder.
TEST(BackupTest, TheFoldersTheChosenFilesGoIntoAreNamed)
{
    TempFolder data, target;
    std::ofstream(data.file("Anlage.bws")) << "diagram";
    fs::create_directories(data.path / "Fahrplan");
    std::ofstream(data.file("Fahrplan/Tag.fp3")) << "timetable";
    const std::string to = target.path.string() + "/";
    auto lists = backupLists(data.path.string(), to);
    EXPECT_EQ(backupTargetFolders(lists.diagrams), std::vector<std::string>{""});
    EXPECT_EQ(backupTargetFolders(lists.timetables), std::vector<std::string>{"Fahrplan/"});
    lists.timetables[0].checked = false;
    // No ticked row gives an empty vector, which is not the same as the vector holding one empty
    // string that stands for the backup folder itself.
    EXPECT_TRUE(backupTargetFolders(lists.timetables).empty());
    runBackup(data.path.string(), to, lists, numbered);
    EXPECT_EQ(readBytes(target.file("Anlage.bws")), "diagram");
}

TEST(BackupTest, ADiagramAtTheRootAndTheFilesBesideItAreBackedUpAndRestored)
{
    BackupFixture f;
    std::ofstream(f.data.file("Demo.bws")) << "root diagram";
    std::ofstream(f.data.file("Demo.FS")) << "routes";
    // The companions are spelled differently from Demo.bws, one in its extension and one in its
    // stem, and both must still be found for it.
    std::ofstream(f.data.file("demo.drm")) << "flags";
    std::ofstream(f.data.file("Stellwerk/Anlage.fs")) << "routes of A";
    auto lists = backupLists(f.data.path.string(), f.folder());
    // Diagrams of the data folder itself come before those in Stellwerk; by name alone Anlage.bws
    // would be first.
    ASSERT_EQ(names(lists.diagrams, true), (std::vector<std::string>{"Demo.bws", "Anlage.bws", "Bahnhof.BWS"}));
    EXPECT_EQ(lists.diagrams[0].relative, "Demo.bws");
    EXPECT_EQ(lists.diagrams[1].relative, "Stellwerk/Anlage.bws");
    const auto log = runBackup(f.data.path.string(), f.folder(), lists, numbered);
    EXPECT_EQ(readBytes(f.target.file("Demo.bws")), "root diagram");
    EXPECT_EQ(readBytes(f.target.file("Demo.FS")), "routes");
    EXPECT_EQ(readBytes(f.target.file("demo.drm")), "flags");
    EXPECT_EQ(readBytes(f.target.file("Stellwerk/Anlage.fs")), "routes of A");
    EXPECT_EQ(readBytes(f.target.file("Stellwerk/Anlage.drm")), "flags of A");
    ASSERT_GE(log.size(), 9u);
    // Seven copies fill entries 0 to 6: three files for Demo, three for Anlage and one for
    // Bahnhof. Entry 7 is blank, and the count at entry 8 is 3 because companions are not counted.
    EXPECT_EQ(log[8], "----->   3<223>   <-----") << log[0];

    // Only the route file changed: its diagram is offered again.
    EXPECT_TRUE(names(backupLists(f.data.path.string(), f.folder()).diagrams, true).empty());
    // Demo.bws itself is unchanged, so its tick can only come from the companion.
    std::ofstream(f.data.file("Demo.FS")) << "routes, changed";
    EXPECT_EQ(names(backupLists(f.data.path.string(), f.folder()).diagrams, true),
              std::vector<std::string>{"Demo.bws"});

    // The restore brings the diagram and its companions back, under the names they have here.
    std::ofstream(f.data.file("Demo.bws")) << "spoilt";
    // One file is spoilt and one is missing, so the restore has to both overwrite and create.
    fs::remove(f.data.file("demo.drm"));
    auto restore = restoreLists(f.folder());
    ASSERT_EQ(names(restore.diagrams, false), (std::vector<std::string>{"Demo.bws", "Anlage.bws", "Bahnhof.BWS"}));
    restore.diagrams[0].checked = true;
    const auto back = runRestore(f.data.path.string(), f.folder(), restore, numbered);
    EXPECT_EQ(readBytes(f.data.file("Demo.bws")), "root diagram");
    EXPECT_EQ(readBytes(f.data.file("Demo.FS")), "routes");
    EXPECT_EQ(readBytes(f.data.file("demo.drm")), "flags");
    // A diagram backed up from the root must go back there and not into the usual diagram folder.
    EXPECT_FALSE(fs::exists(f.data.file("Stellwerk/Demo.bws")));
    ASSERT_GE(back.size(), 5u);
    // Demo's three files take entries 0 to 2 and entry 3 is blank, so the count of one diagram
    // stands at entry 4.
    EXPECT_EQ(back[4], "----->   1<241>   <-----") << back[0];
}

// A timetable saved in the data folder itself is backed up as well as those of the
// timetable folder, each with its sequence names, and a restore into a new data folder
// brings each back to its place.
TEST(BackupTest, ATimetableAtTheRootIsBackedUpAndRestoredToANewFolder)
{
    BackupFixture f;
    std::ofstream(f.data.file("Eigener.fp3")) << "root timetable";
    std::ofstream(f.data.file("Fahrplan/Tag.SNA")) << "names";
    auto lists = backupLists(f.data.path.string(), f.folder());
    ASSERT_EQ(names(lists.timetables, true), (std::vector<std::string>{"Eigener.fp3", "Tag.fp3"}));
    EXPECT_EQ(lists.timetables[0].relative, "Eigener.fp3");
    EXPECT_EQ(lists.timetables[1].relative, "Fahrplan/Tag.fp3");
    const auto log = runBackup(f.data.path.string(), f.folder(), lists, numbered);
    EXPECT_EQ(readBytes(f.target.file("Eigener.fp3")), "root timetable");
    EXPECT_EQ(readBytes(f.target.file("Fahrplan/Tag.fp3")), "timetable");
    EXPECT_EQ(readBytes(f.target.file("Fahrplan/Tag.SNA")), "names");
    // Searched for instead of indexed, because the diagram lines before it would shift a fixed
    // position.
    EXPECT_NE(std::find(log.begin(), log.end(), "----->   2<225>   <-----"), log.end()) << log[0];
    EXPECT_TRUE(names(backupLists(f.data.path.string(), f.folder()).timetables, true).empty());

    // This folder has no Fahrplan subfolder yet, so the restore has to create it.
    TempFolder fresh;
    auto restore = restoreLists(f.folder());
    ASSERT_EQ(names(restore.timetables, false), (std::vector<std::string>{"Eigener.fp3", "Tag.fp3"}));
    for (auto &row : restore.timetables)
        row.checked = true;
    const auto back = runRestore(fresh.path.string(), f.folder(), restore, numbered);
    EXPECT_EQ(readBytes(fresh.file("Eigener.fp3")), "root timetable");
    EXPECT_EQ(readBytes(fresh.file("Fahrplan/Tag.fp3")), "timetable");
    EXPECT_EQ(readBytes(fresh.file("Fahrplan/Tag.SNA")), "names");
    // Eigener.fp3 was saved without a names file, and the restore must not invent one.
    EXPECT_FALSE(fs::exists(fresh.file("Eigener.sna")));
    EXPECT_NE(std::find(back.begin(), back.end(), "----->   2<243>   <-----"), back.end()) << back[0];
}

TEST(BackupTest, AFolderWithoutABackupGivesEmptyListsAndNoDatabase)
{
    TempFolder empty;
    const auto lists = restoreLists(empty.path.string());
    EXPECT_TRUE(lists.diagrams.empty());
    EXPECT_TRUE(lists.timetables.empty());
    EXPECT_FALSE(lists.databasePresent);
}

TEST(BackupTest, TheDataFolderIsNoBackupTarget)
{
    BackupFixture f;
    EXPECT_TRUE(backupIntoItself(f.data.path.string(), f.data.path.string() + "/"));
    // A folder inside the data folder is refused just like the data folder itself.
    EXPECT_TRUE(backupIntoItself(f.data.path.string(), f.data.file("Stellwerk")));
    EXPECT_FALSE(backupIntoItself(f.data.path.string(), f.folder()));
}
