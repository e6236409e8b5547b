/*
 * Checks how the editor's document opens, saves and tracks changes of a diagram, which is a pair
 * of files: the .bws with the diagram and the .drm of the same name with the detector flags. The
 * save tests set a path, pass a callback that answers the overwrite question, and compare the
 * outcome, the modified flag and the bytes on disk. The last test forks a process that ends itself
 * at one step of the save after another, and checks that the next open finds two files that belong
 * together.
 */
#include "TestFiles.h"
#include "trackdraw/EditorDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace trackdraw;
using diagram::test::bytesOf;
using diagram::test::TempFolder;

namespace {

// The demo pair is only read. Tests that save after opening it first set a path in a temporary
// folder, so these files stay the reference for the byte comparisons.
const std::string kDemo = std::string(KV_DEMO_DIR) + "/Demo.bws";
const std::string kDemoDrm = std::string(KV_DEMO_DIR) + "/Demo.drm";

struct NameCase {
    const char *path;
    const char *saved; // nullptr: refused
};

class NameRule : public ::testing::TestWithParam<NameCase> {};

} // namespace

TEST_P(NameRule, LooksAtTheFileNameOnly)
{
    const auto saved = savePathFor(GetParam().path);
    // A name without an extension gets .BWS, .bws in any case is kept, and another extension is
    // refused. The dot in the folder "Bahn.2" does not count as one, with slashes or backslashes.
    // value_or turns an unexpected refusal into a readable mismatch, and *saved is evaluated only
    // when the check fails, when there is a value.
    if (GetParam().saved)
        EXPECT_EQ(saved.value_or("(refused)"), GetParam().saved);
    else
        EXPECT_FALSE(saved.has_value()) << *saved;
}

INSTANTIATE_TEST_SUITE_P(Table, NameRule,
                         ::testing::Values(NameCase{"Anlage", "Anlage.BWS"}, NameCase{"anlage.bws", "anlage.bws"},
                                           NameCase{"Anlage.txt", nullptr},
                                           NameCase{"/home/x/Bahn.2/Anlage", "/home/x/Bahn.2/Anlage.BWS"},
                                           NameCase{"C:\\Bahn.2\\Anlage", "C:\\Bahn.2\\Anlage.BWS"},
                                           NameCase{"/home/x/Bahn.2/plan.Bws", "/home/x/Bahn.2/plan.Bws"}));

TEST(EditorDocument, TheDemoOpenedAndSavedUnderANewNameIsByteIdentical)
{
    TempFolder dir;
    EditorDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(doc.open(kDemo, log).ok());
    EXPECT_TRUE(doc.loaded());
    // setPath changes only where the next save goes; the layout stays loaded. The flag file takes
    // its name from the same path, so Copy.drm appears beside Copy.bws.
    doc.setPath(dir.file("Copy.bws"));
    ASSERT_EQ(doc.save({}).outcome, EditorDocument::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(dir.file("Copy.bws")), bytesOf(kDemo));
    EXPECT_EQ(bytesOf(dir.file("Copy.drm")), bytesOf(kDemoDrm));
}

TEST(EditorDocument, ADeclinedOverwriteWritesNothingAndKeepsTheChanges)
{
    TempFolder dir;
    dir.write("Plan.bws", "old");
    EditorDocument doc;
    doc.setPath(dir.file("Plan.bws"));
    doc.setModified(true);
    int asked = 0;
    // The comma expression counts the call and then answers No. The question comes up because
    // Plan.bws is already there and this document did not read it.
    EXPECT_EQ(doc.save([&] { return ++asked, false; }).outcome, EditorDocument::SaveOutcome::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(bytesOf(dir.file("Plan.bws")), "old");
}

TEST(EditorDocument, AFailedWriteIsReportedAndKeepsTheChanges)
{
    TempFolder dir;
    EditorDocument doc;
    doc.setModified(true);

    // The folder cannot be made: a file holds its name.
    dir.write("afile", "x");
    doc.setPath(dir.file("afile/Plan.bws"));
    EditorDocument::SaveResult r = doc.save({});
    EXPECT_EQ(r.outcome, EditorDocument::SaveOutcome::Failed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(doc.modified());

    // The flag file cannot be replaced: the diagram is not replaced either, so the two
    // files stay a pair.
    dir.write("Plan.bws", "old diagram");
    // A directory under the flag file's name makes the replacement fail whatever rights the test
    // runs with, since a file cannot be renamed over a directory.
    std::filesystem::create_directory(dir.file("Plan.drm"));
    doc.setPath(dir.file("Plan.bws"));
    r = doc.save([] { return true; });
    EXPECT_EQ(r.outcome, EditorDocument::SaveOutcome::Failed);
    // The message has to name the file that failed, because the user chose only the .bws.
    EXPECT_NE(r.error.find("Plan.drm"), std::string::npos);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(bytesOf(dir.file("Plan.bws")), "old diagram");

    // Another extension is refused before anything is written.
    doc.setPath(dir.file("Refused.txt"));
    EXPECT_EQ(doc.save({}).outcome, EditorDocument::SaveOutcome::Refused);
    EXPECT_TRUE(doc.modified());
}

TEST(EditorDocument, SaveAfterNewWritesNonameIntoTheCurrentFolder)
{
    TempFolder dir;
    const auto before = std::filesystem::current_path();
    // "Noname.bws" is a relative path, so the save goes to the current folder, which belongs to
    // the whole process. The checks up to the switch back are EXPECTs: an ASSERT would leave the
    // test early and keep later tests in this folder.
    std::filesystem::current_path(dir.file(""));
    EditorDocument doc;
    doc.newDiagram();
    EXPECT_EQ(doc.path(), "Noname.bws");
    EXPECT_EQ(doc.save({}).outcome, EditorDocument::SaveOutcome::Saved);
    std::filesystem::current_path(before);
    // An empty diagram is just the header line with its CR and LF.
    EXPECT_EQ(bytesOf(dir.file("Noname.bws")), "KVA-GB-V3\r\n");
}

TEST(EditorDocument, AMissingDiagramFolderIsMadeOnSave)
{
    TempFolder dir;
    EditorDocument doc;
    doc.setPath(dir.file("Stellwerk/Noname.bws"));
    doc.setModified(true);
    ASSERT_EQ(doc.save({}).outcome, EditorDocument::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(dir.file("Stellwerk/Noname.bws")), "KVA-GB-V3\r\n");
    // The flag file is written even though no flag is set.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.file("Stellwerk/Noname.drm")));
    EXPECT_FALSE(doc.modified());
}

TEST(EditorDocument, OpenAndNewGiveAnUnmodifiedDocument)
{
    EditorDocument doc;
    common::CollectingLog log;
    doc.setModified(true);
    ASSERT_TRUE(doc.open(kDemo, log).ok());
    EXPECT_FALSE(doc.modified());
    doc.setModified(true);
    doc.newDiagram();
    EXPECT_FALSE(doc.modified());
}

TEST(EditorDocument, NewAndAnOpenWithoutFlagFileClearTheDetectorFlags)
{
    TempFolder dir;
    common::CollectingLog log;
    EditorDocument doc;
    ASSERT_TRUE(doc.open(kDemo, log).ok());
    // Looks at the first entry of each address, where the flag is kept. It reads the layout anew
    // at each call, so it can be used after every open and newDiagram.
    auto anyFlag = [&] {
        for (const auto &line : doc.layout().drmFlags)
            for (const auto &a : line)
                if (a[0])
                    return true;
        return false;
    };
    // Without a flag to begin with, the checks below would pass even if nothing were cleared.
    ASSERT_TRUE(anyFlag()) << "the demo has detector flags";
    doc.newDiagram();
    EXPECT_FALSE(anyFlag());

    // Loads the flags again, since newDiagram has just cleared them. Bare.bws then has the same
    // diagram but no Bare.drm beside it, so flags found after that open could only be left over
    // from the demo.
    ASSERT_TRUE(doc.open(kDemo, log).ok());
    dir.write("Bare.bws", bytesOf(kDemo));
    ASSERT_TRUE(doc.open(dir.file("Bare.bws"), log).ok());
    EXPECT_FALSE(anyFlag());
}

TEST(EditorDocument, HeaderCheckAndReadingAFileWithAnotherFirstLine)
{
    TempFolder dir;
    dir.write("good.bws", "KVA-GB-V3\r\n");
    dir.write("old.bws", "1244, 5,abc\r\n");
    EXPECT_EQ(EditorDocument::checkHeader(dir.file("good.bws")), HeaderCheck::Ok);
    EXPECT_EQ(EditorDocument::checkHeader(dir.file("old.bws")), HeaderCheck::Other);
    EXPECT_EQ(EditorDocument::checkHeader(dir.file("none.bws")), HeaderCheck::CannotOpen);

    // Accepted, the first line is read as a record like every other.
    EditorDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(doc.open(dir.file("old.bws"), log).ok());
    // In "1244, 5,abc" the second field is the block number, read despite its leading blank, and
    // the third is the short name.
    EXPECT_EQ(doc.layout().blocks[5].shortName, "abc");

    // A missing file gives an empty document under its name.
    EXPECT_EQ(doc.open(dir.file("none.bws"), log).status, diagram::ReadStatus::Missing);
    EXPECT_EQ(doc.path(), dir.file("none.bws"));
    // Block 5 was named by the file opened before, so the empty name shows that the old layout is
    // dropped when the file is missing.
    EXPECT_TRUE(doc.layout().blocks[5].shortName.empty());
    EXPECT_TRUE(doc.addressIndex().cell(1, 10, 0).empty());
}

// A file read only because the user accepted its first line is not saved over unasked:
// declined, it stays as it was; once written, it is the document's own.
TEST(EditorDocument, AFileWithAnotherFirstLineIsSavedOverOnlyWhenTheUserAgrees)
{
    TempFolder dir;
    const std::string other = "Gleisbild V2\r\n1244, 5,abc\r\n" + std::string(60000, 'x');
    dir.write("old.bws", other);
    EditorDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(doc.open(dir.file("old.bws"), log).ok());
    int asked = 0;
    // The question comes although the document was opened from this very path, where a file with
    // the usual first line would not cause one.
    EXPECT_EQ(doc.save([&] { return ++asked, false; }).outcome, EditorDocument::SaveOutcome::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bytesOf(dir.file("old.bws")), other);
    EXPECT_EQ(doc.save([&] { return ++asked, true; }).outcome, EditorDocument::SaveOutcome::Saved);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(doc.save([&] { return ++asked, true; }).outcome, EditorDocument::SaveOutcome::Saved);
    EXPECT_EQ(asked, 2) << "the written file is the document's own";
}

namespace {

// The step of a set save at which the forked saver ends itself, as a kill would.
int killAtStep = 0;
// Counted in the forked child, which has its own copy of the memory; the parent's count stays at
// 0.
int stepsSeen = 0;
// Must differ from 0 and 1, with which the child reports a finished save that did or did not
// succeed.
constexpr int kKilledExit = 75;

// Called by the save at each of its steps. _exit runs no destructors and no exit handlers, so
// nothing tidies up and the files stay as that step left them. When the chosen step is never
// reached, the save runs to its end.
void endAtChosenStep()
{
    if (++stepsSeen == killAtStep)
        ::_exit(kKilledExit);
}

// Lists what lies in the folder besides the pair, such as temporaries or a journal that a killed
// save left behind.
std::set<std::string> leftovers(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "Plan.bws" && e.path().filename() != "Plan.drm")
            names.insert(e.path().filename().string());
    return names;
}

} // namespace

// A save killed at any point leaves the diagram and its flags both old or both new once the
// pair is opened again: killed before its journal, the old pair stands; after it, the open
// finishes the renames and says so.
TEST(EditorDocument, ASaveKilledAtAnyStepIsFoundAtTheNextOpenAndThePairIsWhole)
{
    TempFolder dir;
    const std::string bws = dir.file("Plan.bws"), drm = dir.file("Plan.drm");
    const std::string oldBws = bytesOf(kDemo), oldDrm = bytesOf(kDemoDrm);
    common::CollectingLog log;
    EditorDocument changed;
    ASSERT_TRUE(changed.open(kDemo, log).ok());
    // One change for each file: the description goes into the .bws and the flag into the .drm.
    // Both must differ from the old bytes, or a mixed pair could not be told from a whole one.
    changed.layout().blocks[1].description = "Neu";
    changed.layout().drmFlags[1][100][0] = 1;
    const std::string newBws = diagram::encodeTrackDiagram(changed.layout());
    const std::string newDrm = diagram::encodeDrmFile(changed.layout());
    ASSERT_NE(newBws, oldBws);
    ASSERT_NE(newDrm, oldDrm);

    bool mixedOnDisk = false;
    // Has no upper limit: the loop ends with the first round in which the saver gets through
    // without being killed.
    for (killAtStep = 1;; ++killAtStep) {
        SCOPED_TRACE("killed at step " + std::to_string(killAtStep));
        dir.write("Plan.bws", oldBws);
        dir.write("Plan.drm", oldDrm);
        changed.setPath(bws);
        // The child saves from its own copy of the document, so the parent's stays the same for
        // each round. It leaves through _exit, or it would go on running the rest of the tests as
        // a second process.
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            stepsSeen = 0;
            common::testing::setSaveStep = endAtChosenStep;
            ::_exit(changed.save([] { return true; }).outcome == EditorDocument::SaveOutcome::Saved ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        // A child that crashed on a signal fails here and is not taken for a chosen kill.
        ASSERT_TRUE(WIFEXITED(status));
        const bool killed = WEXITSTATUS(status) == kKilledExit;
        ASSERT_TRUE(killed || WEXITSTATUS(status) == 0);
        // True when just one of the two files is new. It has to be looked at before the open
        // below, which completes an interrupted save and so removes the mixture.
        mixedOnDisk = mixedOnDisk || (bytesOf(bws) == newBws) != (bytesOf(drm) == newDrm);

        EditorDocument reopened;
        // The bytes are compared only after this call, because opening is what finishes the
        // renames.
        const diagram::ReadResult read = reopened.open(bws, log);
        ASSERT_TRUE(read.ok());
        const bool isNew = bytesOf(bws) == newBws;
        EXPECT_EQ(bytesOf(drm), isNew ? newDrm : oldDrm) << "the pair is whole";
        EXPECT_EQ(reopened.layout().blocks[1].description == "Neu", isNew);
        EXPECT_FALSE(std::filesystem::exists(common::saveJournalPath(bws)));
        if (!killed) {
            EXPECT_TRUE(isNew);
            EXPECT_EQ(read.interruptedSave.state, common::InterruptedSave::None);
            EXPECT_TRUE(leftovers(dir.file("")).empty());
            break;
        }
        // Killed with the journal in place but the last rename not confirmed: finished now.
        const bool journalWasThere = killAtStep >= 2 && killAtStep <= 4;
        // Killed at step 1, only temporaries exist and the old pair stands. At steps 2 to 4 the
        // journal is there, so the open reports Finished. At step 5 the journal is already gone
        // and the pair is new, so there is nothing to finish and the state is None.
        EXPECT_EQ(isNew, killAtStep >= 2);
        EXPECT_EQ(read.interruptedSave.state,
                  journalWasThere ? common::InterruptedSave::Finished : common::InterruptedSave::None);
        // The next save takes what a kill left behind away.
        reopened.setPath(bws);
        // Also clears the folder for the next round, which expects to start with nothing but the
        // old pair.
        ASSERT_EQ(reopened.save([] { return true; }).outcome, EditorDocument::SaveOutcome::Saved);
        EXPECT_TRUE(leftovers(dir.file("")).empty());
    }
    // The save has five steps, so round 6 is the first that no kill ends. A step added to or taken
    // from the save changes this number and the step ranges above.
    EXPECT_EQ(killAtStep, 6) << "temporaries written, journal in place, two renames, journal gone";
    EXPECT_TRUE(mixedOnDisk) << "some kill left the files mixed on disk, which only the journal mends";
}
