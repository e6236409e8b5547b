#include "EditorTestSupport.h"

#include "TimetableGridWindow.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {

// The demo's desk timetable opened beside the shipped DEMO.FP3.
struct UndoFixture : EditorFixture {
    UndoFixture() : EditorFixture(true)
    {
        std::filesystem::copy_file(std::filesystem::path(KV_DEMO_DIR) / "Fahrplan" / "Demo_Desk.fp3",
                                   dir / "Fahrplan" / "Demo_Desk.fp3");
        editor->start();
        open("Fahrplan/Demo_Desk.fp3");
    }
    void open(const char *name)
    {
        dialogs.fileNames.push_back(QString::fromLatin1(name));
        editor->HandleMenuCommand(cmd::Open);
        ASSERT_EQ(editor->fileName(), name);
    }
    GridController &grid() { return editor->gridWindow()->grid(); }
    // The cursor on a line's group cell and a group letter typed there.
    void changeGroup(int line, char letter)
    {
        at(line);
        grid().gridChar(letter);
        ASSERT_EQ(editor->document().at(1, line)->letters.group, letter);
    }
    void at(int line)
    {
        editor->document().currentLine = line - 1;
        grid().SetGridCell(line - 1, col::Group);
    }
    // The timetable file without its selection line.
    std::string actionLines(const std::string &name) const
    {
        const std::string all = bytes(name);
        return all.substr(0, all.rfind("; "));
    }
};

// Change line 9 of one timetable, open another (changes discarded), Ctrl+Z on line 11,
// save: the other timetable is saved as it was read.
TEST(Undo, AnUndoCopyOfTheTimetableLeftWritesNothingIntoTheOneOpened)
{
    UndoFixture f;
    f.changeGroup(9, 'W');
    f.dialogs.answers.push_back(EditorDialogs::Answer::No); // discard the change
    f.open("Fahrplan/DEMO.FP3");
    const std::string original = f.actionLines("Fahrplan/DEMO.FP3");
    const TimetableAction line9 = *f.editor->document().at(1, 9);
    f.at(11);
    f.editor->HandleMenuCommand(cmd::Undo);
    EXPECT_EQ(f.editor->document().at(1, 9)->commandName, line9.commandName);
    EXPECT_FALSE(f.editor->gridWindow()->callback().hasUndoCopy());
    f.editor->HandleMenuCommand(cmd::Save);
    EXPECT_EQ(f.actionLines("Fahrplan/DEMO.FP3"), original);
}

// The same after New and after an import: the undo copy went with its timetable.
TEST(Undo, NewAndImportDropTheUndoCopy)
{
    for (const bool import : {false, true}) {
        SCOPED_TRACE(import ? "import" : "new");
        UndoFixture f;
        f.changeGroup(9, 'W');
        if (import) {
            std::ofstream(f.file("Alt.fpw"), std::ios::binary)
                << "1,0,,BR 01,Alt,,,,,,,0,0,,\r\n1,9,,Lok,Nothalt,,,Lok,BR 01,,,0,0,,\r\n";
            f.dialogs.answers.push_back(EditorDialogs::Answer::No);
            f.dialogs.fileNames.push_back(QStringLiteral("Alt.fpw"));
            f.editor->HandleMenuCommand(cmd::ImportOld);
        } else {
            f.dialogs.answers.push_back(EditorDialogs::Answer::Yes);
            f.editor->HandleMenuCommand(cmd::NewFromMenu);
            TimetableAction a;
            a.sequence = 1;
            a.line = 9;
            a.letters = {'L', 'H'};
            a.groupName = "Lok";
            a.commandName = "Nothalt";
            f.editor->document().index(1, 9, f.editor->document().append(a));
        }
        f.at(11);
        f.editor->HandleMenuCommand(cmd::Undo);
        ASSERT_NE(f.editor->document().at(1, 9), nullptr);
        EXPECT_EQ(f.editor->document().at(1, 9)->commandName, "Nothalt");
        EXPECT_EQ(f.editor->document().at(1, 11), nullptr);
    }
}

// Change line 9, move lines 12-14 to 8 (the block command of 13 lands on 9), Ctrl+Z: the
// moved block command stays; a move that takes line 9 along takes its undo copy along.
TEST(Undo, AfterAMoveTheUndoCopyGoesWithItsLineOrIsDropped)
{
    struct Case {
        const char *first, *destination, *last;
        int undoneAt; // 0: nothing is written
    };
    for (const Case &c : {Case{"12", "8", "14", 0}, Case{"8", "30", "10", 31}}) {
        SCOPED_TRACE(std::string(c.first) + " to " + c.destination);
        UndoFixture f;
        TimetableDocument &doc = f.editor->document();
        const TimetableAction line9 = *doc.at(1, 9);
        f.changeGroup(9, 'W');
        f.runDialog = fillCopyDialog({{CopyField::First, QString::fromLatin1(c.first)},
                                      {CopyField::DestinationLine, QString::fromLatin1(c.destination)},
                                      {CopyField::Last, QString::fromLatin1(c.last)}});
        f.editor->HandleMenuCommand(cmd::MoveMove);
        std::vector<std::string> before;
        for (int line = 1; line <= 40; ++line)
            before.push_back(doc.at(1, line) ? doc.at(1, line)->commandName : std::string());
        f.at(11);
        f.editor->HandleMenuCommand(cmd::Undo);
        for (int line = 1; line <= 40; ++line) {
            const TimetableAction *a = doc.at(1, line);
            const std::string now = a ? a->commandName : std::string();
            EXPECT_EQ(now, line == c.undoneAt ? line9.commandName : before[size_t(line - 1)]) << "line " << line;
        }
    }
}

} // namespace
