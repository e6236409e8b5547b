#include "GridTestSupport.h"

#include <gtest/gtest.h>

namespace schededit {
namespace {

struct PickedCommandTest : test::GridFixture {
    void SetUp() override
    {
        GridFixture::SetUp();
        doc.rebuild = false;
    }
    void at(int line)
    {
        doc.currentLine = line - 1;
        grid.SetGridCell(line - 1, col::Group);
    }
    TimetableAction &put(int line, const std::string &group, const std::string &command)
    {
        TimetableAction a;
        a.sequence = 1;
        a.line = int16_t(line);
        a.groupName = group;
        a.commandName = command;
        a.comment = "alt";
        // The index keeps the address of the action it is given, so the stored copy that append
        // returns must be indexed, not the local one, which dies with this call.
        TimetableAction &added = doc.append(a);
        doc.index(1, line, added);
        // The action went straight into the document, so its row has to be drawn by hand before a
        // test looks at the grid.
        callback.ShowLineInGrid(added);
        return added;
    }
};

TEST_F(PickedCommandTest, ABlockPickedOnAnEmptyLineTakesTheBlockAndLeadsToTheLoco)
{
    at(4);
    ASSERT_TRUE(callback.InsertPickedCommand('B', 'A', 12));
    const TimetableAction *a = doc.at(1, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->groupName, catalogue.cell('B', 0, CommandCatalogue::GroupName));
    EXPECT_EQ(a->commandName, catalogue.cell('B', 'A', CommandCatalogue::Name));
    EXPECT_EQ(a->label1, "Blk");
    EXPECT_EQ(a->value1, "12");
    EXPECT_EQ(a->label2, "Lok") << "kept while the loco is still to be typed";
    EXPECT_EQ(grid.text(3, col::Label2), "Lok");
    EXPECT_EQ(a->commandId, catalogue.number('B', 'A', CommandCatalogue::Id));
    EXPECT_EQ(grid.text(3, col::Group), a->groupName);
    EXPECT_EQ(grid.text(3, col::Value1), "12");
    EXPECT_EQ(grid.currentRow(), 3);
    // The picked number has already filled the first parameter, so the cursor passes it and waits
    // at the next one, the loco.
    EXPECT_EQ(grid.currentColumn(), col::Value2);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(view.questions.empty());

    // Other groups leave the cursor on the group cell.
    at(6);
    ASSERT_TRUE(callback.InsertPickedCommand('W', 'G', 3));
    EXPECT_EQ(grid.currentColumn(), col::Group);
    EXPECT_EQ(doc.at(1, 6)->value1, "3");
}

TEST_F(PickedCommandTest, ALineWithACommandIsReplacedOnlyWhenTheUserAgrees)
{
    put(5, "Lok", "Nothalt");
    at(5);
    // The view answers the question from this field, so it must be set before the call that asks.
    view.answerYes = false;
    EXPECT_FALSE(callback.InsertPickedCommand('S', 'A', 7));
    ASSERT_EQ(view.questions.size(), 1u);
    EXPECT_NE(view.questions[0].text.find("Lok Nothalt"), std::string::npos);
    EXPECT_NE(view.questions[0].text.find(texts.text(251) + "5" + texts.text(252)), std::string::npos);
    EXPECT_EQ(doc.at(1, 5)->commandName, "Nothalt");
    // put() leaves the modified flag alone, so a set flag here would mean that the refused pick
    // had touched the document.
    EXPECT_FALSE(doc.modified);

    view.answerYes = true;
    EXPECT_TRUE(callback.InsertPickedCommand('S', 'A', 7));
    EXPECT_EQ(doc.at(1, 5)->value1, "7");
    // A replaced line starts afresh: the comment "alt" from put() does not carry over to the new
    // command.
    EXPECT_TRUE(doc.at(1, 5)->comment.empty());
    // The replaced line can be had back.
    callback.UndoLastChange();
    EXPECT_EQ(doc.at(1, 5)->commandName, "Nothalt");
}

TEST_F(PickedCommandTest, ALineWithoutAGroupIsReusedWithoutAsking)
{
    // A group name of blanks counts as no group, so nothing is lost and nothing is asked. The line
    // is filled in place, which is why its comment "alt" survives here, unlike in a replaced line.
    put(2, "  ", "");
    at(2);
    EXPECT_TRUE(callback.InsertPickedCommand('Y', 'E', 40));
    EXPECT_TRUE(view.questions.empty());
    EXPECT_EQ(doc.at(1, 2)->value1, "40");
    EXPECT_EQ(doc.at(1, 2)->comment, "alt");
    EXPECT_FALSE(callback.InsertPickedCommand('Y', '9', 40));
}

TEST_F(PickedCommandTest, RouteCommandsOfferTheRoutesForTheirFirstParameter)
{
    const std::vector<std::pair<int, std::string>> routes {{7, "007"}, {9, "009  Ausfahrt"}};
    callback.setRouteNames(routes);
    // Menu entries are numbered 4000 plus the route number, so 4009 picks route 9. The choice is
    // set beforehand because the menu opens and is answered while the second letter is being
    // typed.
    view.menuChoice = 4009;
    at(1);
    grid.gridChar('e');
    grid.gridChar('a');
    const std::vector<std::pair<int, std::string>> expected {{4007, "007"}, {4009, "009  Ausfahrt"}};
    EXPECT_EQ(view.menu, expected);
    // The value is the bare number, 4009 - 4000 = 9, not the "009" of the menu text.
    EXPECT_EQ(grid.text(0, col::Value1), "9");
    EXPECT_EQ(doc.at(1, 1)->value1, "9");
    EXPECT_EQ(grid.currentColumn(), col::Value1);

    // Esc offers the last route menu again.
    view.menu.clear();
    view.menuChoice = 4007;
    callback.showRouteMenuAgain();
    EXPECT_EQ(view.menu.size(), 2u);
    EXPECT_EQ(doc.at(1, 1)->value1, "7");

    // A filled parameter is offered the routes only with the route-list box ticked.
    GridEvent event;
    event.row = 0;
    view.menu.clear();
    callback.ShowColumnPrompt(col::Value1, event);
    EXPECT_TRUE(view.menu.empty());
    view.routeList = true;
    callback.ShowColumnPrompt(col::Value1, event);
    EXPECT_EQ(view.menu.size(), 2u);

    // Other commands and a layout without routes offer none.
    view.menu.clear();
    at(2);
    grid.gridChar('b');
    grid.gridChar('a');
    EXPECT_TRUE(view.menu.empty());
    callback.setRouteNames({});
    at(1);
    callback.ShowColumnPrompt(col::Value1, event);
    callback.showRouteMenuAgain();
    EXPECT_TRUE(view.menu.empty());
}

} // namespace
} // namespace schededit
