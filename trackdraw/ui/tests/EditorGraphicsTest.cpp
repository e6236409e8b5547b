/*
 * Drives the editor's figure and text tools with commands, clicks and keys on the demo diagram,
 * then checks the layout and the drawn pixels. The fake prompts read the fixture's answer fields
 * when they are called, so a test sets colourAnswer, openAnswer and the like before the step that
 * asks. While a figure or text is being placed the menu bar is disabled, and a right click or Esc
 * ends the tool. Colours in the layout keep red in the lowest byte, unlike the usual QColor
 * notation. Two tests also save under a new name and read the file back.
 */
#include "EditorFixture.h"
#include "SheetTools.h"

#include "diagram/ui/DiagramSurface.h"

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using SheetGraphics = Editor;

QColor sheetPixel(EditorController &e, int x, int y)
{
    // Each call takes a new snapshot, so the pixel shows the sheet as the preceding command left
    // it.
    return e.window()->surface().snapshot().pixelColor(x, y);
}
} // namespace

TEST_F(SheetGraphics, TheGraphicToolPlacesLinesUntilARightClickAndTheyAreSaved)
{
    EditorController &e = start();
    const size_t before = e.document().layout().graphics.size();
    e.command(22);
    EXPECT_EQ(e.actions().checkedTool(), 22);
    EXPECT_FALSE(e.window()->menuBar()->isEnabled()) << "no menu while a figure is placed";
    e.sheetMouseMoved(600, 400);
    e.sheetClicked(600, 400, Qt::LeftButton, Qt::NoModifier);
    // Only the left click adds a line; the one still in hand at (700, 500) is dropped, hence
    // exactly one more figure than before.
    e.sheetClicked(700, 500, Qt::RightButton, Qt::NoModifier); // ends; the next line goes
    EXPECT_TRUE(e.window()->menuBar()->isEnabled());
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
    const auto &graphics = e.document().layout().graphics;
    ASSERT_EQ(graphics.size(), before + 1);
    EXPECT_EQ(graphics.back().x, 600);
    EXPECT_EQ(graphics.back().colour, 1) << "the first figure is not colour 0";
    EXPECT_LT(sheetPixel(e, 610, 400).lightness(), 20) << "drawn on the sheet";

    saveAsAnswer = QString::fromStdString(file("Linien.bws"));
    e.command(CmdSaveAs);
    openAnswer = saveAsAnswer;
    e.command(CmdOpen);
    ASSERT_EQ(e.document().layout().graphics.size(), before + 1);
    EXPECT_EQ(e.document().layout().graphics.back().y, 400);
}

TEST_F(SheetGraphics, ABracketShowsItsRedAnchorMarksOnTheSheet)
{
    EditorController &e = start();
    colourAnswer = QColor(0, 0, 255);
    e.command(577);
    EXPECT_TRUE(e.sheetKey(Qt::Key_F, Qt::NoModifier)); // the colour requester
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    // The two red points belong to the anchor mark; ten pixels along, the bar has the blue chosen
    // with F.
    EXPECT_EQ(sheetPixel(e, 300, 200), QColor(255, 0, 0));
    EXPECT_EQ(sheetPixel(e, 301, 200), QColor(255, 0, 0));
    EXPECT_EQ(sheetPixel(e, 310, 200), QColor(0, 0, 255)) << "the bar in its colour";
}

TEST_F(SheetGraphics, AFigureFromItsContextMenuIsRecolouredAndDeleted)
{
    EditorController &e = start();
    auto &graphics = e.document().layout().graphics;
    diagram::FreeGraphic box;
    box.kind = 10;
    box.x = 900;
    box.y = 700;
    box.width = 30;
    box.height = 20;
    box.colour = 0x00FF00;
    // The box enters the layout directly, past the tool, so a redraw has to bring the sheet up to
    // date.
    graphics.push_back(box);
    e.command(CmdRedraw);
    e.sheetClicked(910, 710, Qt::LeftButton, Qt::NoModifier); // the select tool: figure and menu 23
    ASSERT_EQ(e.sheetSelection().kind, SelFilledRectangle);
    colourAnswer = QColor(255, 0, 0);
    e.command(574);
    // Pure red, QColor(255, 0, 0), is stored as 0x0000FF because red is the lowest byte.
    EXPECT_EQ(graphics.back().colour, 0x0000FF);
    EXPECT_EQ(sheetPixel(e, 915, 715), QColor(255, 0, 0));

    const size_t count = graphics.size();
    e.sheetClicked(910, 710, Qt::LeftButton, Qt::NoModifier);
    e.command(570);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front(), e.texts().text(565).c_str());
    EXPECT_EQ(graphics.size(), count - 1);
}

TEST_F(SheetGraphics, APickedTextIsMovedAndTakesANewColour)
{
    EditorController &e = start();
    // askText hands these out in order and answers nullopt once the list is empty.
    textAnswers = {"Lager", ""};
    e.command(21);
    e.sheetClicked(300, 300, Qt::LeftButton, Qt::NoModifier);
    auto &texts = e.document().layout().texts;
    // The new text is the last in the list; its index still finds it after the move and the
    // recolouring.
    const size_t placed = texts.size() - 1;
    ASSERT_EQ(texts[placed].text, "Lager");

    e.command(537);
    e.sheetClicked(302, 310, Qt::LeftButton, Qt::NoModifier); // picks it
    EXPECT_FALSE(e.window()->menuBar()->isEnabled());
    // The second click becomes the text's position itself: picked at (302, 310), it lands at (400,
    // 350), with no offset kept from the pick.
    e.sheetMouseMoved(400, 350);
    e.sheetClicked(400, 350, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier)); // no next pick
    EXPECT_EQ(texts[placed].x, 400);
    EXPECT_EQ(texts[placed].y, 350);
    EXPECT_TRUE(e.window()->menuBar()->isEnabled());

    colourAnswer = QColor(0, 128, 0);
    e.command(549);
    e.sheetClicked(402, 360, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(0, 700, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(texts[placed].colour, 0x008000);
    // The colour chosen for a picked text also becomes the text tool's own colour.
    EXPECT_EQ(e.textTool().colour, 0x008000);

    saveAsAnswer = QString::fromStdString(file("Texte.bws"));
    e.command(CmdSaveAs);
    openAnswer = saveAsAnswer;
    e.command(CmdOpen);
    const auto &read = e.document().layout().texts;
    // Looked up by wording, so the check does not depend on the order in which the file lists its
    // texts.
    auto it = std::find_if(read.begin(), read.end(), [](const auto &t) { return t.text == "Lager"; });
    ASSERT_NE(it, read.end());
    EXPECT_EQ(it->x, 400);
    EXPECT_EQ(it->colour, 0x008000);
}

TEST_F(SheetGraphics, DeletingATextFromItsContextMenuAsksWithTheText)
{
    EditorController &e = start();
    auto &texts = e.document().layout().texts;
    ASSERT_FALSE(texts.empty());
    // Copied before the deletion, which changes what texts.front() refers to.
    const std::string first = texts.front().text;
    const int x = texts.front().x, y = texts.front().y;
    e.sheetClicked(x + 1, y + 5, Qt::LeftButton, Qt::NoModifier);
    e.command(540);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.front().contains(QString::fromStdString(first)));
    // Compares wording only, so it needs the demo's second text to differ from its first.
    EXPECT_TRUE(texts.empty() || texts.front().text != first);
}

TEST_F(SheetGraphics, TheGridDotsGoOffAndOnWithTheirButton)
{
    EditorController &e = start();
    // One pixel diagonally off the grid dot at (1905, 1405), this gives the colour that must show
    // there once the dots are off.
    const QColor background = sheetPixel(e, 1906, 1406);
    EXPECT_EQ(sheetPixel(e, 1905, 1405), QColor(0, 0, 0));
    EXPECT_TRUE(e.actions().action(CmdAddressLabels)->isChecked());
    e.command(CmdAddressLabels);
    EXPECT_EQ(sheetPixel(e, 1905, 1405), background);
    EXPECT_FALSE(e.actions().action(CmdAddressLabels)->isChecked());
    e.command(43);
    EXPECT_EQ(sheetPixel(e, 1905, 1405), QColor(0, 0, 0));
    EXPECT_TRUE(e.actions().action(CmdAddressLabels)->isChecked());
}
