/*
 * Tests the free text tool, command 21, with the answers to its text prompt scripted in
 * textAnswers. The tool asks for a text first and places it at the next click, then asks again,
 * until an empty answer ends it. Font and colour are set by commands of their own and go into the
 * texts placed afterwards.
 */
#include "EditorFixture.h"

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using TextTool = Editor;
} // namespace

TEST_F(TextTool, PlacesEachTextWhereClickedAndAsksForTheNext)
{
    EditorController &e = start();
    const size_t before = e.document().layout().texts.size();
    // "Bahnhof" answers the command itself, " Nord " the prompt after the first placing, and the
    // empty string the one after the second.
    textAnswers = {"Bahnhof", " Nord ", ""};
    e.command(21);
    EXPECT_EQ(e.currentTool(), 21);
    e.sheetClicked(100, 3, Qt::LeftButton, Qt::NoModifier); // the top row places nothing
    EXPECT_EQ(e.document().layout().texts.size(), before);
    e.sheetClicked(103, 207, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(301, 402, Qt::LeftButton, Qt::NoModifier); // then the empty answer ends the tool
    const auto &texts = e.document().layout().texts;
    ASSERT_EQ(texts.size(), before + 2);
    EXPECT_EQ(texts[before].text, "Bahnhof");
    EXPECT_EQ(texts[before].x, 103);
    EXPECT_EQ(texts[before].y, 207);
    // The spaces around the text are kept.
    EXPECT_EQ(texts[before + 1].text, " Nord ");
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
    EXPECT_TRUE(e.document().modified());
}

TEST_F(TextTool, ASectionSignIsRefusedAtEntry)
{
    EditorController &e = start();
    // The first answer is refused with a message and the prompt comes again at once, taking "AB".
    textAnswers = {QStringLiteral("A§B"), "AB"};
    e.command(21);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(e.textTool().text, "AB");
}

TEST_F(TextTool, FontAndColourOfTheToolGoIntoNewTextsAndSurviveSaveAndReopen)
{
    EditorController &e = start();
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(14);
    font.setBold(true);
    font.setItalic(true);
    fontAnswer = font;
    colourAnswer = QColor(0x12, 0x34, 0x56);
    e.command(543);
    e.command(547);
    textAnswers = {"Lager", ""};
    e.command(21);
    e.sheetClicked(203, 301, Qt::LeftButton, Qt::NoModifier);

    saveAsAnswer = QString::fromStdString(file("Texte.bws"));
    e.command(CmdSaveAs);
    openAnswer = saveAsAnswer;
    e.command(CmdOpen);
    const auto &texts = e.document().layout().texts;
    // Searched by its text because the demo has texts of its own.
    auto placed = std::find_if(texts.begin(), texts.end(), [](const auto &t) { return t.text == "Lager"; });
    ASSERT_NE(placed, texts.end());
    EXPECT_EQ(placed->x, 203);
    EXPECT_EQ(placed->y, 301);
    EXPECT_EQ(placed->font, "Courier New");
    EXPECT_EQ(placed->size, 14.0f);
    EXPECT_EQ(placed->style, diagram::StyleBold | diagram::StyleItalic);
    // Red is the lowest byte: 0x12, 0x34, 0x56 are stored as 0x563412.
    EXPECT_EQ(placed->colour, 0x563412);

    EXPECT_TRUE(e.quit());
    EXPECT_NE(bytesOf(file("QX_PREF_Alle_V3.pref")).find("Courier New"), std::string::npos);
    // The marker file may appear some time after quit() returns, so the test waits for it.
    EXPECT_TRUE(common::ui::test::waitFor([&] { return fs::exists(file("hubmenu-started")); }));
}
