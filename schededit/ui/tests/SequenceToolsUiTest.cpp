/*
 * Runs the tools for replacing a loco, renaming a sequence and finding a command against the demo
 * timetable. The runDialog callback plays the user: it works on the open dialog's fields and
 * returns true for OK or false for cancel. It must be set before the command is sent, and results
 * are checked in the document, the grid, the sequence list and the messages.
 */
#include "EditorTestSupport.h"

#include "FindCommandDialog.h"
#include "ReplaceLocoDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {

TEST(SequenceTools, ReplaceLocoChangesTheP2ValuesAndTheHeader)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableDocument &doc = f.editor->document();
    // Cleared so that the flag checked at the end can only come from the replacement.
    doc.modified = false;
    f.runDialog = [](QDialog &dialog) {
        // A cast to a reference throws if the command opened a different dialog.
        auto &d = dynamic_cast<ReplaceLocoDialog &>(dialog);
        EXPECT_EQ(d.oldName(), "BR 01");
        d.newChoice()->setEditText(QStringLiteral("V 200"));
        d.toField()->setText(QStringLiteral("1999"));
        return true;
    };
    f.editor->HandleMenuCommand(cmd::ReplaceLoco);
    EXPECT_EQ(doc.at(1, 2)->value2, "V 200");
    EXPECT_EQ(doc.at(1, 0)->groupName, "V 200");
    EXPECT_EQ(f.editor->gridWindow()->grid().text(1, col::Value2), "V 200");
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(SequenceTools, ABadRangeIsReportedAlsoOnCancelAndTheOldLocoStays)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableDocument &doc = f.editor->document();
    f.runDialog = [](QDialog &dialog) {
        auto &d = dynamic_cast<ReplaceLocoDialog &>(dialog);
        d.oldChoice()->setEditText(QStringLiteral("E 10"));
        d.newChoice()->setEditText(QStringLiteral("V 200"));
        d.toField()->setText(QStringLiteral("1"));
        // Cancelled, yet the range is still checked: the message is expected all the same.
        return false;
    };
    f.editor->HandleMenuCommand(cmd::ReplaceLoco);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text.toStdString(), f.editor->texts().text(246));
    // The old name typed in the dialog becomes the current loco despite the cancel, while the
    // values in the lines stay as they were.
    EXPECT_EQ(doc.currentLocoName, "E 10");
    EXPECT_EQ(doc.at(1, 2)->value2, "BR 01");

    f.runDialog = [](QDialog &dialog) {
        // 2000 is one above the highest line, 1999, which the message names between its two text
        // parts.
        dynamic_cast<ReplaceLocoDialog &>(dialog).toField()->setText(QStringLiteral("2000"));
        return true;
    };
    f.editor->HandleMenuCommand(cmd::ReplaceLoco);
    ASSERT_EQ(f.dialogs.messages.size(), 2u);
    EXPECT_EQ(f.dialogs.messages[1].text.toStdString(),
              f.editor->texts().text(247) + "1999" + f.editor->texts().text(248));
}

TEST(SequenceTools, RenamingFillsTheSequenceList)
{
    EditorFixture f(true);
    f.editor->start();
    auto *titles = f.editor->mainWindow()->findChild<QComboBox *>(QStringLiteral("sequenceTitles"));
    ASSERT_NE(titles, nullptr);
    // An entry is the sequence number in two digits, two blanks and the title from the header
    // line.
    EXPECT_EQ(titles->itemText(0).toStdString(), "01  Pendelzug");
    f.editor->HandleMenuCommand(cmd::RenameSequence); // cancelled: nothing changes
    EXPECT_EQ(f.editor->document().at(1, 0)->commandName, "Pendelzug");
    f.dialogs.typed.push_back(QStringLiteral("Abendzug"));
    f.editor->HandleMenuCommand(cmd::RenameSequence);
    EXPECT_EQ(titles->itemText(0).toStdString(), "01  Abendzug");
    EXPECT_EQ(f.editor->document().at(1, 0)->commandName, "Abendzug");
    EXPECT_TRUE(f.editor->document().modified);
}

} // namespace

namespace {

TEST(SequenceTools, FindCommandWalksThroughTheMatchingLines)
{
    EditorFixture f(true);
    f.editor->start();
    GridController &grid = f.editor->gridWindow()->grid();
    std::vector<int> rows;
    // The rows are collected inside the callback, because search() and goToLine() move the grid's
    // cursor while the dialog is still open.
    f.runDialog = [&](QDialog &dialog) {
        auto &d = dynamic_cast<FindCommandDialog &>(dialog);
        // The group is taken from the line under the cursor, set on row 4 before the command is
        // sent.
        EXPECT_EQ(d.groupChoice()->currentText(), QStringLiteral("Lok"));
        EXPECT_GT(d.commandChoice()->count(), 0);
        d.commandChoice()->setEditText(QStringLiteral("fahren auf Fahrstufe"));
        d.search();
        rows.push_back(grid.currentRow());
        d.next();
        EXPECT_TRUE(d.lineField()->text().isEmpty()); // only one such line
        d.commandChoice()->setEditText(QStringLiteral("fahren auf Höchst-Geschw."));
        d.search();
        rows.push_back(grid.currentRow());
        d.lineField()->setText(QStringLiteral("12"));
        d.goToLine();
        rows.push_back(grid.currentRow());
        // Cancelling does not matter here, as the rows are already recorded.
        return false;
    };
    grid.SetGridCell(4, col::Group); // line 5: "Lok"
    f.editor->HandleMenuCommand(cmd::FindCommand);
    EXPECT_EQ(rows, std::vector<int>({4, 6, 11}));
}

} // namespace
