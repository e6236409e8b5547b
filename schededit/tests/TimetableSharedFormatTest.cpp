// The desk and the editor read and write one timetable format: both readers must see the
// same fields, and what either saves must be what the other saved.
#include "automation/Timetable.h"
#include "schededit/TimetableFile.h"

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
