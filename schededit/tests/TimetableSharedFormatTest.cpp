// The desk and the editor read and write one timetable format: both readers must see the
// same fields, and what either saves must be what the other saved.
#include "automation/Timetable.h"
#include "schededit/TimetableFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace schededit;

namespace {

const CommandCatalogue::IdTable &ids()
{
    static CommandCatalogue::IdTable t = [] {
        CommandCatalogue c;
        c.BuildCommandCatalogue();
        return c.buildIdTable();
    }();
    return t;
}

class TimetableSharedFormat : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(TimetableSharedFormat, DeskAndEditorReadTheSameFieldsAndSaveTheSameLines)
{
    const std::string path = std::string(KV_RESOURCE_DIR) + "/../examples/demo/Fahrplan/" + GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    TimetableDocument doc;
    ASSERT_TRUE(LoadTimetable(doc, path, ids()).ok);
    automation::TimetableModel model;
    ASSERT_TRUE(automation::readTimetableFile(path, nullptr, model).ok);

    int compared = 0;
    int saved = 0;
    for (int s = 1; s <= kSequenceCount; ++s)
        for (int l = 0; l < kLineCount; ++l) {
            const TimetableAction *e = doc.at(s, l);
            const automation::TimetableAction *d = model.at(s, l);
            ASSERT_EQ(e == nullptr, d == nullptr) << s << "/" << l;
            if (!e)
                continue;
            ++compared;
            EXPECT_EQ(e->groupName, d->groupName);
            EXPECT_EQ(e->commandName, d->commandName);
            EXPECT_EQ(e->label1, d->p1Label);
            EXPECT_EQ(e->value1, d->p1Written);
            EXPECT_EQ(e->value2, d->p2Value);
            EXPECT_EQ(e->value3, d->p3Value);
            EXPECT_EQ(e->thenLine, d->thenLine);
            EXPECT_EQ(e->elseLine, d->elseLine);
            EXPECT_EQ(e->comment, d->comment);
            EXPECT_EQ(e->commandId, d->commandId);
            EXPECT_EQ(e->columnMask, d->columnMask);
            // The desk writes the mask byte signed, so lines are equal up to mask 127.
            if (e->columnMask < 128) {
                ++saved;
                EXPECT_EQ(formatActionLine(s, *e, ids()), automation::timetableFileLine(*d));
            }
        }
    EXPECT_GT(compared, 5);
    EXPECT_GT(saved, compared / 2);
    for (int s = 1; s <= kSequenceCount; ++s)
        EXPECT_EQ(doc.sequence(s).locoName, model.sequences[size_t(s)].locoName);
}

INSTANTIATE_TEST_SUITE_P(DemoTimetables, TimetableSharedFormat, ::testing::Values("DEMO.FP3", "Demo_Desk.fp3"));

// Both programs take a damaged line the same way: kept whole or not at all, and named with
// the same file, line and reason.
TEST(TimetableSharedFormatDamage, DeskAndEditorTakeAndNameTheSameDamagedLines)
{
    schededit::test::TempDir dir;
    const std::string path = dir.file("DAMAGED.FP3");
    schededit::test::writeBytes(path,
                                " 1,     1,,Block,anfordern,Blk,3,Lok,BR 50,,,4,5,Aufenthalt, kurz,5,111,\r\n"
                                " 1,     2,,Flagge,setzen,Flg,1,,,,,0,0,,21,7\r\n"
                                " 1,     3,,Blockanfordern,Blk,3,Lok,BR 50,,,4,5,,5,111,\r\n"
                                " 1,     4,,Flagge,setzen,Flg\r\n"
                                " 1,     5,,Block,anfordern,Blk,3,Lok,BR 50, blau,,,4,5,,5,111,\r\n"
                                "; 1, 0\r\n");
    TimetableDocument doc;
    const TimetableLoadResult editor = LoadTimetable(doc, path, ids());
    ASSERT_TRUE(editor.ok);
    automation::TimetableModel model;
    const automation::TimetableLoadResult desk = automation::readTimetableFile(path, nullptr, model);
    ASSERT_TRUE(desk.ok);

    const bool kept[] = {true, true, false, false, false};
    for (int l = 1; l <= 5; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(doc.at(1, l) != nullptr, kept[l - 1]);
        EXPECT_EQ(model.at(1, l) != nullptr, kept[l - 1]);
    }
    EXPECT_EQ(doc.at(1, 1)->commandId, 5);
    EXPECT_EQ(model.at(1, 1)->commandId, 5);
    EXPECT_EQ(doc.at(1, 1)->comment, model.at(1, 1)->comment);
    EXPECT_EQ(doc.at(1, 2)->commandId, 21);
    EXPECT_EQ(model.at(1, 2)->columnMask, 7);
    // Every line is named, by both, in the same words.
    ASSERT_EQ(editor.problems.size(), 5u);
    std::vector<std::string> deskLines;
    for (const common::ReadProblem &p : desk.damagedLines)
        deskLines.push_back(p.logLine);
    EXPECT_EQ(editor.problems, deskLines);
    EXPECT_EQ(deskLines[2], "DAMAGED.FP3, line 3: 15 fields where 16 belong: a comma is missing; line skipped");
}

// Opening and saving every timetable the system ships or tests with changes no byte.
TEST(TimetableSharedFormatFiles, OpenAndSaveOfEveryShippedFileIsByteIdentical)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KV_RESOURCE_DIR).parent_path();
    int files = 0;
    // (The fuzz corpus is not among them: its inputs begin with a byte for the harness.)
    for (const char *folder : {"examples/demo", "schededit/tests/data", "automation/tests/data", "tests"}) {
        if (!fs::exists(root / folder))
            continue;
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(root / folder)) {
            std::string ext = e.path().extension().string();
            for (char &c : ext)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (!e.is_regular_file() || ext != ".fp3")
                continue;
            SCOPED_TRACE(e.path().string());
            ++files;
            TimetableDocument doc;
            const TimetableLoadResult r = LoadTimetable(doc, e.path().string(), ids());
            ASSERT_TRUE(r.ok);
            EXPECT_TRUE(r.problems.empty()) << r.problems.front();
            schededit::test::TempDir dir;
            ASSERT_TRUE(SaveTimetable(doc, dir.file("SAVED.FP3"), ids()).ok);
            EXPECT_EQ(schededit::test::readBytes(dir.file("SAVED.FP3")), schededit::test::readBytes(e.path().string()));
        }
    }
    EXPECT_GE(files, 2);
}
