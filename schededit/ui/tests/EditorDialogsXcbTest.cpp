// The replace-loco dialog and the layout view driven with real keys and clicks through the
// X server (see common/ui/RealInput.h).
#include "EditorTestSupport.h"

#include "LayoutTestSupport.h"
#include "LayoutViewWindow.h"
#include "ReplaceLocoDialog.h"
#include "TimetableGridWindow.h"
#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace schededit;
using schededit::test::BlockCell;
using schededit::test::findBlock;
namespace ri = common::ui::test;

namespace {

TEST(SequenceToolsXcb, TypingCompletesALocoNameButDeletingDoesNot)
{
    test::EditorFixture f(false);
    f.editor->start();
    // The order and case of the names matter: "lok 7" stands before "Lok 9" and matches a typed L
    // only when case is ignored.
    ReplaceLocoDialog dialog(f.editor->texts(), "BR 01\nlok 7\nLok 9", "", "", nullptr);
    ASSERT_TRUE(ri::showFocused(dialog));
    QLineEdit *edit = dialog.newChoice()->lineEdit();
    ASSERT_TRUE(ri::waitFor([&] { return QApplication::focusWidget() == dialog.newChoice(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+a BackSpace")));
    ASSERT_TRUE(ri::typeText(QStringLiteral("L")));
    ASSERT_TRUE(ri::waitFor([&] { return edit->text() == QStringLiteral("lok 7"); })) << edit->text().toStdString();
    // The completed rest is selected, so further typing would replace it.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("ok 7"));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("BackSpace")));
    // BackSpace removes the selected rest and leaves "l", in the list's spelling rather than the
    // typed L. Completing again here would bring the name straight back and make it impossible to
    // delete.
    EXPECT_TRUE(ri::waitFor([&] { return edit->text() == QStringLiteral("l"); })) << edit->text().toStdString();
}


TEST(LayoutViewXcb, ABlockClickedAndRequestedIsInTheLineAfterSaveAndOpen)
{
    test::EditorFixture f;
    f.editor->start();
    f.editor->gridWindow()->goToLine(100);
    // No diagram yet: the view asks for one first.
    f.dialogs.fileNames.push_back(QStringLiteral("Demo.bws"));
    f.editor->HandleMenuCommand(cmd::LayoutView);
    LayoutViewWindow *view = f.editor->layoutView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Gleisbild: ") + QString::fromStdString(f.file("Demo.bws")));
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("zoomField"))->text().startsWith(QStringLiteral("Seite 1 von")));
    // The route menu of the grid has the demo's routes now.
    EXPECT_FALSE(f.editor->layout().routeNames().empty());
    ASSERT_TRUE(ri::showFocused(*view));

    const BlockCell cell = findBlock(view->hitGrid());
    // Without a block in the diagram there would be no position to click.
    ASSERT_GT(cell.block, 0);
    // A real click only reaches what is on screen, so the block is scrolled into view first.
    view->view()->ensureVisible(cell.x, cell.y);
    // Set before the click, because the popup asks for its answer as soon as it opens. The first
    // entry is picked.
    f.choosePopup = [](const auto &entries) { return entries.front().first; };
    ASSERT_TRUE(ri::clickAt(view->view()->canvas(), QPoint(cell.x, cell.y)));
    ASSERT_TRUE(ri::waitFor([&] { return f.popups.size() == 1u; }));
    EXPECT_EQ(f.popups[0].front().first, 902 + 'A');
    EXPECT_EQ(f.popups[0].front().second, "Block " + std::to_string(cell.block) + ": anfordern für Lok");
    // The pick creates the line at the grid's cursor and enters the block number as value1; the
    // cursor then waits in the Value2 column.
    ASSERT_TRUE(ri::waitFor([&] { return f.editor->document().at(1, 100) != nullptr; }));
    EXPECT_EQ(f.editor->document().at(1, 100)->value1, std::to_string(cell.block));
    EXPECT_EQ(f.editor->gridWindow()->grid().currentColumn(), col::Value2);

    // A click on empty ground offers nothing: the next popup is the block's again.
    f.choosePopup = [](const auto &) { return -1; };
    ASSERT_TRUE(ri::showFocused(*view)); // the pick brought the editor to the front
    view->view()->ensureVisible(1, 1);
    ASSERT_TRUE(ri::clickAt(view->view()->canvas(), QPoint(1, 1)));
    // Showing the corner may have scrolled the block away, so it is brought back before the click.
    view->view()->ensureVisible(cell.x, cell.y);
    ASSERT_TRUE(ri::clickAt(view->view()->canvas(), QPoint(cell.x, cell.y)));
    ASSERT_TRUE(ri::waitFor([&] { return f.popups.size() >= 2u; }));
    // A popup from the empty ground would have been counted as well, giving three instead of two.
    EXPECT_EQ(f.popups.size(), 2u);
    EXPECT_EQ(f.popups[1].front().first, 902 + 'A');

    f.editor->HandleMenuCommand(cmd::Save);
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/DEMO.FP3"));
    // Opening the file again replaces the document, so the checks below see what was written to
    // disk and not what was still in memory.
    f.editor->HandleMenuCommand(cmd::Open);
    ASSERT_NE(f.editor->document().at(1, 100), nullptr);
    EXPECT_EQ(f.editor->document().at(1, 100)->value1, std::to_string(cell.block));
    EXPECT_EQ(f.editor->document().at(1, 100)->label2, "Lok") << "the loco's label is saved with the line";
    EXPECT_TRUE(f.dialogs.messages.empty());
}

} // namespace
