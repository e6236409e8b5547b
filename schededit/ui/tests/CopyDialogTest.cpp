/*
 * Runs the line-copying commands through the editor's menu and checks the document, the grid and
 * the preferences afterwards. The tests first give the fixture a runDialog function, and a queued
 * file name where lines come from another file. HandleMenuCommand then opens the dialog, and the
 * function plays the user: it fills in fields and returns whether the dialog was accepted. Both
 * must be in place before the command, because the dialog runs inside it.
 */
#include "EditorTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {

TEST(CopyDialog, ARefusedEntryIsEmptiedAndTheCopyRunsAfterItsCorrection)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableDocument &doc = f.editor->document();
    doc.modified = false;
    f.runDialog = [&](QDialog &dialog) {
        auto &d = dynamic_cast<CopyLinesDialog &>(dialog);
        d.field(CopyField::Destination)->setText(QStringLiteral("1"));
        d.field(CopyField::First)->setText(QStringLiteral("2"));
        d.field(CopyField::DestinationLine)->setText(QStringLiteral("20"));
        d.field(CopyField::Last)->setText(QStringLiteral("12"));
        // The first attempt must fail and leave the dialog open for correction. Only the refused
        // field is emptied, so the second attempt changes Destination to 2 and relies on the other
        // three entries still standing.
        d.tryAccept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.field(CopyField::Destination)->text().isEmpty());
        d.field(CopyField::Destination)->setText(QStringLiteral("2"));
        d.tryAccept();
        return d.result() == QDialog::Accepted;
    };
    f.editor->HandleMenuCommand(cmd::CopyLines);
    // Exactly one message: the refusal gave it, and the corrected attempt added none.
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text.toStdString(),
              f.editor->texts().text(190) + f.editor->texts().text(184) + "\n" + f.editor->texts().text(185) + "    ");
    // The entry block wait of line 6 lands on 24 and still loops on itself.
    ASSERT_NE(doc.at(2, 24), nullptr);
    EXPECT_EQ(doc.at(2, 24)->thenLine, 25);
    EXPECT_EQ(doc.at(2, 24)->elseLine, 24);
    EXPECT_EQ(doc.at(1, 6)->thenLine, 7); // the source stays
    EXPECT_NE(doc.at(2, 8), nullptr);     // lines outside the destination stay
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(f.editor->preferences().copy.toSequence, 2);
    EXPECT_EQ(f.editor->preferences().copy.toLine, 20);
}

TEST(CopyDialog, MovingLinesRefreshesTheGridAndPutsTheCursorOnTheDestination)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableDocument &doc = f.editor->document();
    // Taken as a string of its own before the move, since at(1, 2) is null afterwards.
    const std::string block = doc.at(1, 2)->comment;
    f.runDialog = [&](QDialog &dialog) {
        auto &d = dynamic_cast<CopyLinesDialog &>(dialog);
        d.field(CopyField::First)->setText(QStringLiteral("2"));
        d.field(CopyField::DestinationLine)->setText(QStringLiteral("30"));
        d.field(CopyField::Last)->setText(QStringLiteral("3"));
        d.box(0)->setChecked(true);
        d.tryAccept();
        return d.result() == QDialog::Accepted;
    };
    f.editor->HandleMenuCommand(cmd::MoveMove);
    EXPECT_EQ(doc.at(1, 2), nullptr);
    ASSERT_NE(doc.at(1, 30), nullptr);
    EXPECT_EQ(doc.at(1, 30)->comment, block);
    EXPECT_EQ(doc.at(1, 30)->thenLine, 31);
    TimetableGridWindow *window = f.editor->gridWindow();
    EXPECT_EQ(window->grid().text(29, col::Comment), block);
    EXPECT_TRUE(window->grid().text(1, col::Comment).empty());
    EXPECT_EQ(window->grid().currentRow(), 29);
    EXPECT_TRUE(f.editor->preferences().copy.jumpLines != 0);
}

} // namespace

namespace {

TEST(CopyDialog, CopyingFromAnotherFileTakesItsSequence)
{
    EditorFixture f(true);
    f.editor->start();
    TimetableDocument &doc = f.editor->document();
    std::filesystem::copy_file(f.dir / "Fahrplan" / "DEMO.FP3", f.dir / "OTHER.FP3");
    // The other file is a copy of the demo timetable, so the open document can supply the expected
    // command name.
    const std::string crossing = doc.at(2, 3)->commandName;
    f.dialogs.fileNames.push_back(QStringLiteral("OTHER.FP3"));
    const auto fill = fillCopyDialog({{CopyField::Source, QStringLiteral("2")},
                                      {CopyField::First, QStringLiteral("3")},
                                      {CopyField::DestinationLine, QStringLiteral("40")},
                                      {CopyField::Last, QStringLiteral("4")}});
    f.runDialog = [fill](QDialog &dialog) {
        auto &d = dynamic_cast<CopyLinesDialog &>(dialog);
        EXPECT_EQ(d.field(CopyField::Destination)->text(), QStringLiteral("1")); // the current sequence
        return fill(dialog);
    };
    f.editor->HandleMenuCommand(cmd::CopyFromFile);
    ASSERT_NE(doc.at(1, 40), nullptr);
    EXPECT_EQ(doc.at(1, 40)->commandName, crossing);
    EXPECT_EQ(doc.at(1, 42), nullptr);
    EXPECT_EQ(f.editor->gridWindow()->grid().text(39, col::Command), crossing);
    EXPECT_TRUE(f.dialogs.messages.empty());
}

// Lines of the other file that could not be read are shown, as when it is opened.
TEST(CopyDialog, CopyingFromAFileWithDamagedLinesShowsWhatWasSkipped)
{
    EditorFixture f(true);
    f.editor->start();
    std::ofstream(f.file("OTHER.FP3"), std::ios::binary) << " 2,     3,,Lok,Nothalt,,,Lok,BR 01,,,0,0,,37,11,\r\n"
                                                            " 2, 70000,,Lok,Nothalt,,,Lok,BR 01,,,0,0,,37,11,\r\n";
    f.dialogs.fileNames.push_back(QStringLiteral("OTHER.FP3"));
    f.runDialog = fillCopyDialog({{CopyField::Source, QStringLiteral("2")},
                                  {CopyField::First, QStringLiteral("3")},
                                  {CopyField::DestinationLine, QStringLiteral("40")},
                                  {CopyField::Last, QStringLiteral("4")}});
    f.editor->HandleMenuCommand(cmd::CopyFromFile);
    // The readable line is still copied, 3 to 40, although its neighbour in the file was skipped.
    ASSERT_NE(f.editor->document().at(1, 40), nullptr);
    const auto [title, shown] = takeReadReport();
    EXPECT_TRUE(title.contains(QStringLiteral("OTHER.FP3"))) << title.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("OTHER.FP3 Zeile 2: Zeilennummer 70000"))) << shown.toStdString();
}

} // namespace
