/*
 * Tests the loco book against real files in a temporary folder: loading, editing, saving,
 * deleting, importing and converting. The fixture writes a database as bytes and loads a book from
 * it, and many tests compare the file afterwards, so that a refused or failed action is seen to
 * leave it alone. Much turns on whether a loco is being edited, because a save then replaces that
 * record and otherwise adds a new one. The last tests read a saved file through the desk's own
 * list and check the loader's messages.
 */
#include "locobase/LocoBook.h"

#include "DemoLocos.h"
#include "automation/LocoList.h"
#include "common/AtomicFile.h"
#include "locobase/LocoDatabase.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace locobase;
namespace fs = std::filesystem;

namespace {

LocoTexts testTexts()
{
    LocoTexts t;
    t.ui[140] = "Bitte ";
    t.ui[141] = "Name";
    t.ui[142] = "Adresse";
    t.ui[143] = "Verz.";
    t.ui[350] = "Bereich:";
    return t;
}

LocoForm formFor(const std::string &name, const std::string &address)
{
    LocoForm f;
    f.name = name;
    f.address = address;
    f.delay = "5";
    return f;
}

std::vector<std::string> namesOf(const LocoBook &book)
{
    std::vector<std::string> names;
    for (const LocoRecord &r : book.locos())
        names.push_back(r.name);
    return names;
}

class LocoBookFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_locobook");
        path = (folder / kLocoDatabaseFileName).string();
    }
    void TearDown() override
    {
        // Gives the rights back first: a test that ended early may have left the folder read-only,
        // and then its files could not be removed.
        fs::permissions(folder, fs::perms::owner_all);
        kvtest::removeTempFolder(folder);
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void write(const std::string &bytes) { ASSERT_TRUE(common::writeFileAtomic(path, bytes).ok); }
    std::string read() const { return common::readFileBytes(path).bytes; }
    // Agrees to converting an older database. It returns a value, so it can use EXPECT but not
    // ASSERT, which needs a void function.
    LocoBook loaded()
    {
        LocoBook book(path);
        EXPECT_TRUE(book.load([](int64_t) { return true; }).ok);
        return book;
    }

    fs::path folder;
    std::string path;
    LocoTexts texts = testTexts();
};

} // namespace

TEST_F(LocoBookFolder, LoadingAndSavingOurOwnFileUnchangedIsByteIdentical)
{
    std::vector<LocoRecord> demo = demoLocos();
    // Encoded in name order, so a save that sorts by name has nothing to move.
    sortLocos(demo);
    write(encodeDatabase(demo));
    const std::string before = read();
    LocoBook book = loaded();
    ASSERT_EQ(book.count(), 4);
    ASSERT_TRUE(book.saveList().saved);
    // EXPECT_TRUE on the comparison keeps a failure from printing whole binary records.
    EXPECT_TRUE(read() == before);

    // Saving the form of a loco as shown changes nothing either.
    ASSERT_TRUE(book.findByName("BR 218"));
    const LocoForm shown = formFromEntry(*book.current(), texts);
    ASSERT_TRUE(book.saveForm(shown, texts).saved);
    EXPECT_TRUE(read() == before);
}

TEST_F(LocoBookFolder, SavingEveryDemoLocoAsShownIsByteIdentical)
{
    std::vector<LocoRecord> demo = demoLocos();
    sortLocos(demo);
    write(encodeDatabase(demo));
    const std::string before = read();
    LocoBook book = loaded();
    for (const LocoRecord &loco : demo) {
        ASSERT_TRUE(book.findByName(loco.name)) << loco.name;
        const SaveOutcome outcome = book.saveForm(formFromEntry(*book.current(), texts), texts);
        ASSERT_TRUE(outcome.saved) << loco.name << " " << outcome.error;
        const std::string after = read();
        // Equal sizes come first, so before[i] below stays in range; a mismatch then names the
        // byte within its record and the record's index.
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i], before[i]) << loco.name << ": byte " << i % kRecordSize << " of record " << i / kRecordSize;
    }
}

TEST_F(LocoBookFolder, ANameAnotherLocoHasIsRefused)
{
    write(encodeDatabase(demoLocos()));
    const std::string before = read();
    LocoBook book = loaded();
    ASSERT_TRUE(book.findByName("BR 218"));
    LocoForm renamed = formFromEntry(*book.current(), texts);
    texts.ui[kDuplicateNameText] = "doppelt";
    // Blanks around the name do not make it a different one.
    for (const char *name : {"E 94", " E 94 "}) {
        renamed.name = name;
        const SaveOutcome outcome = book.saveForm(renamed, texts);
        ASSERT_TRUE(outcome.problem) << name;
        EXPECT_EQ(outcome.problem->field, FormField::Name);
        EXPECT_EQ(outcome.problem->message, "doppelt");
        EXPECT_EQ(read(), before);
    }
    // A new loco of an existing name is refused too; its own name is kept on a save.
    book.clearEditing();
    EXPECT_TRUE(book.saveForm(formFor("E 94", "12"), texts).problem);
    ASSERT_TRUE(book.findByName("BR 218"));
    renamed.name = "BR 218";
    EXPECT_TRUE(book.saveForm(renamed, texts).saved);
    EXPECT_EQ(book.count(), 4);
}

TEST(LocoNameOrder, FoldsOnlyAsciiLettersAndPutsEmptyNamesFirst)
{
    std::vector<LocoRecord> locos(5);
    const char *names[] = {"ABD", "Äx", "abc", "Zx", ""};
    for (size_t i = 0; i < locos.size(); ++i)
        locos[i].name = names[i];
    sortLocos(locos);
    std::vector<std::string> sorted;
    for (const LocoRecord &r : locos)
        sorted.push_back(r.name);
    // Folding compares abc with abd, so abc precedes ABD although A is below a in ASCII. The
    // umlaut is not folded; its first UTF-8 byte, 0xC3, lies above the letters, so it comes after
    // Zx.
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "abc", "ABD", "Zx", "Äx"}));
}

TEST_F(LocoBookFolder, FirstSaveIntoAnEmptyFileWritesOneRecord)
{
    write("");
    LocoBook book = loaded();
    // An empty file is a valid database without locos, unlike one whose size fits no record.
    EXPECT_EQ(book.count(), 0);
    const SaveOutcome saved = book.saveForm(formFor("BR 01", "12"), texts);
    ASSERT_TRUE(saved.saved) << saved.error;
    EXPECT_EQ(read().size(), size_t(kRecordSize));
    // The new loco becomes the current one, so a further save would replace it and not add a
    // second.
    ASSERT_NE(book.current(), nullptr);
    EXPECT_EQ(book.current()->name, "BR 01");
    EXPECT_EQ(book.current()->sxAddressText, "12");
    EXPECT_TRUE(book.editing());
}

TEST_F(LocoBookFolder, RefusedFormChangesNothing)
{
    write(encodeDatabase(demoLocos()));
    const std::string before = read();
    LocoBook book = loaded();
    LocoForm form = formFor("X", "12");
    // One bad field is enough to refuse the whole form: neither the list nor the file takes the
    // good ones.
    form.timerAdjustment = "1500";
    const SaveOutcome outcome = book.saveForm(form, texts);
    ASSERT_TRUE(outcome.problem);
    EXPECT_EQ(outcome.problem->field, FormField::TimerAdjustment);
    EXPECT_EQ(read(), before);
    EXPECT_EQ(book.count(), 4);
}

TEST_F(LocoBookFolder, SaveIntoReadOnlyFolderReportsAndKeepsListAndFile)
{
    write(encodeDatabase(demoLocos()));
    const std::string before = read();
    LocoBook book = loaded();
    ASSERT_TRUE(book.findByName("E 94"));
    // A folder that cannot take the new file: read-only, or (for root, who writes into
    // read-only folders) replaced by a plain file.
    const fs::path moved = folder.string() + ".moved";
    if (::geteuid() == 0) {
        // A folder left behind by an aborted run could make the rename fail.
        fs::remove_all(moved);
        fs::rename(folder, moved);
        common::writeFileAtomic(folder.string(), "x");
    } else {
        // Reading and entering stay allowed, so only creating the new file fails.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    LocoForm form = formFromEntry(*book.current(), texts);
    form.text32 = "geändert";
    const SaveOutcome outcome = book.saveForm(form, texts);
    EXPECT_FALSE(outcome.saved);
    EXPECT_FALSE(outcome.error.empty());
    // The real folder has to be back before the file can be read again below.
    if (::geteuid() == 0) {
        fs::remove(folder);
        fs::rename(moved, folder);
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(read() == before);
    // The list keeps the old text, so it still agrees with the file after the failed save.
    EXPECT_EQ(book.current()->text32, "Güterzuglok");
    EXPECT_TRUE(book.editing());
    EXPECT_EQ(book.count(), 4);
}

TEST_F(LocoBookFolder, FileOfUnknownSizeLoadsNothingAndIsNeverSavedOver)
{
    write(std::string(1000, 'x'));
    LocoBook book(path);
    // The callback would agree to a conversion, but 1000 bytes are taken for neither kind of
    // database, so agreeing does not help.
    const LoadOutcome outcome = book.load([](int64_t) { return true; });
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.empty());
    EXPECT_EQ(book.count(), 0);
    // Saving from a book that could not load would replace the unknown bytes, so the book refuses.
    EXPECT_FALSE(book.saveForm(formFor("A", "1"), texts).saved);
    EXPECT_EQ(read(), std::string(1000, 'x'));
}

TEST_F(LocoBookFolder, OlderDatabaseIsConvertedOnlyWhenTheUserAgrees)
{
    std::string record(kOldRecordSize, '\0');
    record.replace(0, 4, "Alt1");
    record[offset::InUse] = 1;
    write(record + record);
    LocoBook refused(path);
    int64_t asked = 0;
    EXPECT_FALSE(refused.load([&](int64_t n) { asked = n; return false; }).ok);
    // The callback is given the number of old records, here two; a no leaves the file's size as it
    // was and the book not writable.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(refused.writable());
    EXPECT_EQ(read().size(), size_t(2 * kOldRecordSize));

    // Agreeing rewrites the file during load, without a separate save.
    LocoBook agreed = loaded();
    EXPECT_EQ(agreed.count(), 2);
    EXPECT_EQ(read().size(), size_t(2 * kRecordSize));
}

TEST_F(LocoBookFolder, NewLocoKeepsItsOwnSpeedsBesideAnUnusedRecord)
{
    std::vector<LocoRecord> records = demoLocos();
    // The list then has three locos for four records, so a position in the list and one in the
    // file no longer match.
    records[1].inUse = 0;   // an unused record in the middle of the file
    write(encodeDatabase(records));
    LocoBook book = loaded();
    ASSERT_EQ(book.count(), 3);
    LocoForm form = formFor("Neu", "20");
    form.speeds[0] = "77";
    ASSERT_TRUE(book.saveForm(form, texts).saved);

    LocoBook again = loaded();
    const std::vector<LocoRecord> demo = demoLocos();
    for (const LocoRecord &r : again.locos()) {
        // Stays null only for the new loco; each other name must come from the demo list, or the
        // comparison below has nothing to point to.
        const LocoRecord *before = nullptr;
        for (const LocoRecord &d : demo)
            if (d.name == r.name)
                before = &d;
        if (r.name == "Neu")
            EXPECT_FLOAT_EQ(r.speeds[0], 77.0f);
        else
            EXPECT_EQ(r.speeds, before->speeds) << r.name;
    }
}

TEST_F(LocoBookFolder, FindsNamesExactlyAndIgnoresBlanksAround)
{
    std::vector<LocoRecord> records(2);
    records[0].name = "Br01";
    records[1].name = "BR01";
    for (LocoRecord &r : records)
        r.inUse = 1;
    // The top speed tells the two apart, as their names differ only in case.
    records[1].topSpeed = 99;
    write(encodeDatabase(records));
    LocoBook book = loaded();
    ASSERT_TRUE(book.findByName("  BR01 "));
    EXPECT_EQ(book.current()->topSpeed, 99);
    ASSERT_TRUE(book.findByName("Br01"));
    EXPECT_EQ(book.current()->topSpeed, 0);
    EXPECT_FALSE(book.findByName("br01"));
    // A search without a hit ends the editing of the loco found before.
    EXPECT_FALSE(book.editing());
}

TEST_F(LocoBookFolder, DeleteActsOnlyOnTheLocoNamedInTheField)
{
    write(encodeDatabase(demoLocos()));
    LocoBook book = loaded();
    ASSERT_TRUE(book.findByName("E 94"));
    // The miss leaves no loco being edited, so the delete below has none to act on.
    book.findByName("Unbekannt");
    EXPECT_FALSE(book.removeCurrent("Unbekannt").saved);
    EXPECT_EQ(book.count(), 4);

    ASSERT_TRUE(book.findByName("E 94"));
    // E 94 is current but another name stands in the field, so neither is deleted.
    EXPECT_FALSE(book.removeCurrent("BR 218").saved);
    ASSERT_TRUE(book.removeCurrent(" E 94 ").saved);
    EXPECT_FALSE(book.editing());
    EXPECT_EQ(namesOf(loaded()), (std::vector<std::string>{"BR 218", "ICE 3", "V 100"}));
}

TEST_F(LocoBookFolder, NavigatingPastTheFirstLocoThenSavingAddsNoRecord)
{
    write(encodeDatabase(demoLocos()));
    LocoBook book = loaded();
    EXPECT_EQ(book.navigate(NavigateDirection::First), NavigateResult::Moved);
    EXPECT_EQ(book.navigate(NavigateDirection::Previous), NavigateResult::AtStart);
    EXPECT_TRUE(book.editing());
    // AtStart left the first loco current, so this save replaces its record.
    ASSERT_TRUE(book.saveForm(formFromEntry(*book.current(), texts), texts).saved);
    EXPECT_EQ(book.count(), 4);

    EXPECT_EQ(book.navigate(NavigateDirection::Last), NavigateResult::Moved);
    EXPECT_EQ(book.navigate(NavigateDirection::Next), NavigateResult::AtEnd);
    // AtEnd does not move either: V 100 stays current, and Previous then goes to ICE 3.
    EXPECT_EQ(book.current()->name, "V 100");
    EXPECT_EQ(book.navigate(NavigateDirection::Previous), NavigateResult::Moved);
    EXPECT_EQ(book.current()->name, "ICE 3");
}

TEST_F(LocoBookFolder, ImportTakesTheLocosWithoutTheirFlagsAndSavesNothing)
{
    write(encodeDatabase(demoLocos()));
    const std::string before = read();
    const std::string other = (folder / "QX_RorOD.dat").string();
    std::vector<LocoRecord> imported = demoLocos();
    imported.resize(2);
    ASSERT_TRUE(common::writeFileAtomic(other, encodeDatabase(imported)).ok);
    LocoBook book = loaded();
    ASSERT_TRUE(book.importFrom(other).ok);
    // The two imported locos replace the four loaded ones instead of joining them.
    EXPECT_EQ(namesOf(book), (std::vector<std::string>{"BR 218", "E 94"}));
    for (const LocoRecord &r : book.locos())
        EXPECT_EQ(r.flags598, 0);
    // Only the list in memory has changed; the book's own file is untouched.
    EXPECT_EQ(read(), before);
    EXPECT_FALSE(book.importFrom((folder / "missing.dat").string()).ok);
}

// The desk's loco list reads what the editor saved, flags included.
TEST_F(LocoBookFolder, DeskLocoListReadsWhatTheEditorSaved)
{
    write("");
    LocoBook book = loaded();
    LocoForm first = formFor("BR 01", "12");
    first.coupling = true;
    first.whistle = true;
    first.speeds[30] = "120";
    ASSERT_TRUE(book.saveForm(first, texts).saved);
    // Without this the second form would be saved over BR 01.
    book.clearEditing();
    LocoForm second = formFor("V 60", "33");
    second.format = 3;
    ASSERT_TRUE(book.saveForm(second, texts).saved);

    struct Prompts final : automation::LocoDatabasePrompts {
        bool askYesNo(const std::string &, const std::string &) override { return false; }
        // A message fails the test, so the desk must take the file without complaint.
        void showMessage(const std::string &, const std::string &text) override { ADD_FAILURE() << text; }
    } prompts;
    automation::LocoList desk([](int) { return std::string(); }, common::NullLog::instance());
    desk.LoadLocoDatabase(path, "", prompts);
    ASSERT_EQ(desk.entries().size(), 2u);
    const automation::LocoEntry *br01 = desk.find("BR 01");
    ASSERT_NE(br01, nullptr);
    EXPECT_EQ(br01->sxAddress, 12);
    EXPECT_TRUE(br01->electricCoupling);
    EXPECT_TRUE(br01->hasHorn);
    const automation::LocoEntry *v60 = desk.find("V 60");
    ASSERT_NE(v60, nullptr);
    // With format 3 the form's address arrives as the decoder address, where the first loco's 12
    // arrived as sxAddress.
    EXPECT_EQ(v60->decoderAddress, 33);
}

// The loader's messages about a database it does not take are in the user's language.
TEST_F(LocoBookFolder, TheLoadersMessagesAreInTheUsersLanguage)
{
    LocoTexts texts;
    // Of the two blanks after the comma one is left in the message, where it separates the text
    // from the path or number before it.
    texts.storeLanguageLines({"401,  is of an older kind", "402,  bytes are no records"});
    std::string old(kOldRecordSize, '\0');
    old[offset::InUse] = 1;
    const std::pair<std::string, std::string> cases[] = {
        {old, path + " is of an older kind"},
        {std::string(1000, 'x'), path + ": 1000 bytes are no records"},
    };
    for (const auto &[bytes, message] : cases) {
        write(bytes);
        LocoBook book(path);
        const LoadOutcome outcome = book.load([](int64_t) { return false; }, texts);
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.error, message);
    }
    // The message names the file being imported, not the book's own path.
    LocoBook importing((folder / "other.dat").string());
    EXPECT_EQ(importing.importFrom(path, texts).error, path + ": 1000 bytes are no records");
}
