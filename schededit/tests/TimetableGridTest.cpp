#include "schededit/TimetableGrid.h"
#include "schededit/TimetableLimits.h"

#include "GridTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace schededit {
namespace {

struct TimetableGridTest : test::GridFixture {
    // Types a group and a command letter on a row as the user does.
    void startLine(int row, char group, char command)
    {
        grid.SetGridCell(row, col::Group);
        doc.currentLine = row;
        grid.gridChar(group);
        // A command of 0 types the group alone, for groups without commands and for lines that are
        // to stay incomplete.
        if (command)
            grid.gridChar(command);
    }
    // Types a value into the current cell and commits it by leaving with Tab.
    void type(const std::string &text)
    {
        grid.setCurrentText(text);
        grid.NextGridCell();
    }
    // The line must exist already, as the pointer is not checked. After startLine(row, ...) the
    // number to ask for is row + 1.
    TimetableAction &line(int n) { return *doc.at(1, n); }
};

TEST_F(TimetableGridTest, TypingAGroupAndACommandLeadsToTheFirstParameter)
{
    // Small letters are taken like capitals. The group letter moves the cursor on to the command
    // cell, so the second letter is read as a command.
    startLine(0, 'b', 'a');
    EXPECT_EQ(grid.text(0, col::Group), "Block");
    EXPECT_EQ(grid.text(0, col::Command), "anfordern für Lok");
    EXPECT_EQ(grid.currentColumn(), col::Value1);
    EXPECT_EQ(grid.text(0, col::Label1), "Blk");
    EXPECT_EQ(view.face, "prompt");
    // The line has its command but still lacks its parameters, so it counts as unfinished.
    EXPECT_TRUE(callback.linePending());
    EXPECT_EQ(line(1).commandId, 5);
}

// A command the desk does not run (LN, "anhalten", id 121) is refused whatever the
// language calls it: typed, picked from the palette or from the layout view; the loco
// commands beside it are taken.
TEST_F(TimetableGridTest, ACommandTheDeskDoesNotRunIsRefusedInEveryLanguage)
{
    for (int language : {1, 2, 3, 4}) {
        SCOPED_TRACE(language);
        // Built anew in each round, so that the overlay of one language does not stay underneath
        // the next.
        catalogue.BuildCommandCatalogue();
        if (language > 1)
            catalogue.applyOverlay(
                test::readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::overlayFileName(language)),
                EditorTexts::overlayFileName(language));
        // Every language gets a row of its own and so begins with an empty line.
        const int row = language - 1;
        // The command stays known to the catalogue and is merely not offered, so a check for
        // existence alone would let it through.
        EXPECT_TRUE(catalogue.commandExists('L', 'N'));
        EXPECT_FALSE(catalogue.commandOffered('L', 'N'));
        startLine(row, 'L', 'N');
        // The group letter has already created the line, so it can be read here; it just has no
        // command.
        EXPECT_EQ(line(row + 1).commandId, 0);
        EXPECT_EQ(grid.text(row, col::Command), "");
        // The palette's button of LN: the eleventh command of group L.
        callback.PickCommandFromPanel(676 + 10);
        EXPECT_EQ(line(row + 1).commandId, 0);
        EXPECT_FALSE(callback.InsertPickedCommand('L', 'N', 1));
        EXPECT_EQ(line(row + 1).commandId, 0);
        // The refusals have left the group in place, so one letter in the command cell is enough
        // to complete the line.
        grid.SetGridCell(row, col::Command);
        grid.gridChar('F');
        EXPECT_EQ(line(row + 1).commandId, 35);
    }
}

TEST_F(TimetableGridTest, CommitsAreCheckedAgainstTheCatalogue)
{
    startLine(0, 'B', 'A');
    type("=Bahnhof"); // a name is stored unchecked
    EXPECT_EQ(line(1).value1, "=Bahnhof");

    grid.SetGridCell(0, col::Value1);
    type("0"); // below the minimum 1
    // The refused text is replaced by the value that was there before, in the cell as well as in
    // the document.
    EXPECT_EQ(grid.text(0, col::Value1), "=Bahnhof");
    EXPECT_EQ(grid.currentColumn(), col::Value1); // the cursor stays for the correction
    ASSERT_EQ(view.messages.size(), 1u) << view.messages.back().title << view.messages.back().text;
    EXPECT_EQ(view.messages[0].title, texts.text(231));
    EXPECT_NE(view.messages[0].text.find("1,  " + texts.text(232) + "1\n"), std::string::npos);

    startLine(1, 'T', 'T');
    type("Q"); // the key test takes a letter
    EXPECT_EQ(line(2).value1, "Q");

    startLine(2, 'A', 'S');
    grid.SetGridCell(2, col::Value2);
    view.messages.clear();
    type("0"); // bus 0 passes although the message names 1
    EXPECT_EQ(line(3).value2, "0");
    grid.SetGridCell(2, col::Value2);
    type("9");
    // The value above the range is refused, and the 0 accepted just before stays.
    EXPECT_EQ(line(3).value2, "0");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, texts.text(234));
}

TEST_F(TimetableGridTest, AnEmptyThenIsRefusedAndCommasInCommentsBecomeBlanks)
{
    startLine(0, 'B', 'A');
    type("12");
    type("BR01");
    // The cell was filled in when the cursor arrived: the default is the next line, 1 + 1 = 2.
    // Emptying it and pressing Tab brings this value back.
    EXPECT_EQ(grid.text(0, col::Then), "2");
    type("");
    EXPECT_EQ(grid.text(0, col::Then), "2");
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, texts.text(236));

    view.messages.clear();
    grid.SetGridCell(0, col::Comment);
    grid.setCurrentText("a,b");
    // Moving the cursor to another cell commits the text just as Tab does.
    grid.SetGridCell(0, col::Value1);
    EXPECT_EQ(grid.text(0, col::Comment), "a b");
    EXPECT_EQ(line(1).comment, "a b");
    EXPECT_EQ(view.messages.size(), 1u);
}

// A loco the loco database does not name is refused in a loco cell (the desk would not
// run the command): the cell, the line, the header and the loco field stay as they were.
TEST_F(TimetableGridTest, ALocoCellTakesOnlyLocosOfTheDatabase)
{
    lists.build({{"BR 50", "E 94"}, {}, {}}, texts);
    struct Case {
        char group, command; // loco (kind 2) and optional loco (kind 7)
        bool offersLoco;     // the loco becomes the one offered next
    };
    for (const Case c : {Case{'B', 'A', true}, Case{'T', 'E', false}}) {
        SCOPED_TRACE(std::string(1, c.group) + c.command);
        doc.ClearTimetable(false);
        view.messages.clear();
        view.loco.clear();
        doc.currentLocoName.clear();
        callback.fillGrid();
        startLine(0, c.group, c.command);
        type("12");
        ASSERT_EQ(grid.currentColumn(), col::Value2);
        // The text begins with a name from the database but is not one, so a comparison by prefix
        // would wrongly accept it.
        type("BR 50BR 50");
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].title, texts.text(720));
        EXPECT_NE(view.messages[0].text.find("BR 50BR 50"), std::string::npos) << view.messages[0].text;
        EXPECT_EQ(grid.currentColumn(), col::Value2) << "the cursor stays for the correction";
        EXPECT_TRUE(line(1).value2.empty());
        // The header is made from the first loco of a sequence, so a refused name must not create
        // one.
        EXPECT_EQ(doc.at(1, 0), nullptr);
        EXPECT_TRUE(view.loco.empty());
        EXPECT_TRUE(doc.currentLocoName.empty());
        type("E 94");
        EXPECT_EQ(line(1).value2, "E 94");
        // In the optional loco cell the name is stored in the line but does not become the loco
        // offered next.
        EXPECT_EQ(view.loco, c.offersLoco ? "E 94" : "");
        EXPECT_EQ(view.messages.size(), 1u);
    }
}

TEST_F(TimetableGridTest, ALocoNameCreatesTheHeaderOnlyWhenItIsMissing)
{
    startLine(0, 'B', 'A');
    grid.SetGridCell(0, col::Value2);
    type("BR01");
    ASSERT_NE(doc.at(1, 0), nullptr);
    EXPECT_EQ(doc.at(1, 0)->groupName, "BR01");
    EXPECT_EQ(view.loco, "BR01");
    // The count is taken after the first loco has made the header; the second may not add another
    // action.
    const size_t actions = doc.actions().size();
    grid.SetGridCell(0, col::Value2);
    type("BR02");
    EXPECT_EQ(doc.actions().size(), actions);
    EXPECT_EQ(doc.at(1, 0)->groupName, "BR01") << "a line's loco leaves the sequence's own loco alone";
    EXPECT_EQ(doc.sequence(1).locoName, "BR01");
    EXPECT_EQ(doc.currentLocoName, "BR02");
    EXPECT_EQ(view.loco, "BR02");
}

// The then and else cells take the jump targets of the timetable's table, no more.
TEST_F(TimetableGridTest, JumpCellsTakeTheTablesRange)
{
    startLine(0, 'B', 'A');
    struct Case {
        int column;
        int64_t typed;
        bool taken;
    };
    // Both limits are typed and must be taken; the numbers one below and one above must be
    // refused.
    for (const Case c : {Case{col::Then, limits::JumpTarget.lo, true}, Case{col::Then, limits::JumpTarget.hi, true},
                         Case{col::Else, limits::JumpTarget.lo - 1, false},
                         Case{col::Else, limits::JumpTarget.hi + 1, false}}) {
        SCOPED_TRACE(c.typed);
        auto stored = [&] { return c.column == col::Then ? line(1).thenLine : line(1).elseLine; };
        // Read afresh in every round, because the rounds share one line and a refused value has to
        // leave the field as it is at that moment.
        const int16_t before = stored();
        view.messages.clear();
        grid.SetGridCell(0, c.column);
        type(std::to_string(c.typed));
        if (c.taken) {
            EXPECT_EQ(stored(), c.typed);
        } else {
            EXPECT_EQ(stored(), before);
            ASSERT_FALSE(view.messages.empty());
            EXPECT_NE(view.messages.back().text.find(std::to_string(limits::JumpTarget.hi)), std::string::npos);
        }
    }
}

// A first or third parameter is stored as the plain number it counts as: the desk reads
// anything else as a name.
TEST_F(TimetableGridTest, ParameterNumbersAreStoredPlain)
{
    struct Case {
        std::string typed, stored;
    };
    int row = 0;
    // Blanks and a plus sign are dropped, and "$A" is read as hexadecimal, giving 10. A text
    // beginning with "=" is a name and keeps even its inner blank.
    for (const Case &c : {Case{"12 ", "12"}, Case{"+3", "3"}, Case{" 7", "7"}, Case{"$A", "10"}, Case{"=B 12", "=B 12"}}) {
        SCOPED_TRACE(c.typed);
        startLine(row, 'B', 'A');
        type(c.typed);
        EXPECT_EQ(line(row + 1).value1, c.stored);
        EXPECT_EQ(grid.text(row, col::Value1), c.stored);
        ++row;
    }
}

TEST_F(TimetableGridTest, ThenAndElseColoursShowJumpsInOppositeWays)
{
    const GridColour red {255, 0, 0}, green {0, 155, 0}, blue {0, 0, 200}, black {0, 0, 0};
    struct Case {
        std::string value;
        GridColour then, otherwise;
    };
    // Row 4 is line 5.
    for (const Case &c : {Case {"5", red, red}, Case {"6", green, green}, Case {"9", blue, black},
                          Case {"2", black, blue}, Case {"", black, black}}) {
        grid.setText(4, col::Then, c.value);
        grid.setText(4, col::Else, c.value);
        EXPECT_EQ(grid.cellLookOf(4, col::Then).textColour, c.then) << c.value;
        EXPECT_EQ(grid.cellLookOf(4, col::Else).textColour, c.otherwise) << c.value;
    }
    EXPECT_EQ(grid.cellLookOf(4, col::Comment).background, (GridColour {255, 255, 255}));
    EXPECT_EQ(grid.cellLookOf(5, col::Comment).background, (GridColour {250, 250, 200}));
}

TEST_F(TimetableGridTest, CellTypesByColumnAndValueList)
{
    startLine(0, 'A', 'S');
    EXPECT_EQ(grid.cellTypeOf(0, col::Line).type, GridCellType::ReadOnly);
    EXPECT_EQ(grid.cellTypeOf(0, col::Picture).key, 'A');
    // A row without a command still needs a picture key, and "_" stands for the empty one.
    EXPECT_EQ(grid.cellTypeOf(1, col::Picture).key, '_');
    EXPECT_EQ(grid.cellTypeOf(0, col::Value1).type, GridCellType::Text);
    const GridEvent bus = grid.cellTypeOf(0, col::Value2);
    // The bus can only be chosen from the list, whereas the loco cell further down also takes
    // typed text.
    EXPECT_EQ(bus.type, GridCellType::DropDown);
    EXPECT_EQ(bus.text, lists.list(ValueListKind::Bus));
    startLine(1, 'B', 'A');
    EXPECT_EQ(grid.cellTypeOf(1, col::Value2).type, GridCellType::EditableDropDown);
}

// A block-state cell keeps the word the desk compares and shows that word alone, in every
// language of the editor.
TEST_F(TimetableGridTest, BlockStateCellShowsTheWordAlone)
{
    int row = 0;
    for (const auto &[language, shown] : {std::pair<int, std::string>{2, "belegt"}, {1, "belegt"},
                                          {4, "belegt"}}) {
        SCOPED_TRACE(language);
        // The lists take their words from the texts, so the language has to be loaded before they
        // are built, and both before the line is begun.
        texts.storeLanguageBytes(test::readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(language)));
        lists.build({}, texts);
        startLine(row, 'T', 'B');
        type("12");
        ASSERT_EQ(grid.currentColumn(), col::Value2);
        // Nothing has been typed into this cell: the command fills in the word itself. text()
        // gives what is stored, shownText() what the user sees.
        EXPECT_EQ(grid.text(row, col::Value2), "belegt");
        EXPECT_EQ(grid.shownText(row, col::Value2), shown);
        EXPECT_EQ(grid.shownText(row, col::Value1), "12");
        ++row;
    }
}

TEST_F(TimetableGridTest, TabFromTheCommentGoesToTheGroupCellOfTheNextLine)
{
    // This group has no command to choose, so its letter leads straight to the comment.
    startLine(4, 'K', 0);
    EXPECT_EQ(grid.currentColumn(), col::Comment);
    grid.NextGridCell();
    EXPECT_EQ(grid.currentRow(), 5);
    EXPECT_EQ(grid.currentColumn(), col::Group);
    EXPECT_EQ(view.face, "group");

    grid.listKey(GridKey::Home, true);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), col::Group);
}

TEST_F(TimetableGridTest, AClickOnALineNumberSelectsTheLineAndKeepsTheCell)
{
    startLine(0, 'K', 0);
    grid.click(11, col::Line, false);
    EXPECT_EQ(doc.currentLine, 11);
    EXPECT_EQ(view.lineNumber, 12);
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), col::Comment);
}

TEST_F(TimetableGridTest, LabelCellsAreNeverEntered)
{
    startLine(0, 'B', 'A');
    grid.click(0, col::Label1, false);
    EXPECT_EQ(grid.currentColumn(), col::Value1);
    // Moving left from the first parameter passes over its label and stops at the command.
    grid.listKey(GridKey::Left, false);
    EXPECT_EQ(grid.currentColumn(), col::Command);
}

TEST_F(TimetableGridTest, LeavingALineWithoutCommandLeadsBackToTheCommandCell)
{
    startLine(2, 'B', 0);
    grid.listKey(GridKey::Down, false);
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages[0].title, texts.text(221));
    EXPECT_EQ(view.messages[0].text, texts.text(191) + "!\n" + texts.text(220) + "3");
    EXPECT_TRUE(view.messages[0].error);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), col::Command);
    EXPECT_EQ(doc.currentLine, 2);

    // Within the line the check of the cells before the p1 cell fails again, and the move
    // after that is led back once more without a message.
    grid.click(2, col::Value1, false);
    EXPECT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(grid.currentColumn(), col::Command);
    grid.click(2, col::Comment, false);
    EXPECT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(grid.currentColumn(), col::Command);
}

TEST_F(TimetableGridTest, ThenAndElseDefaultsAreTheNextLineAndTheLineItself)
{
    startLine(6, 'B', 'A');
    type("12");
    type("BR01");
    EXPECT_EQ(grid.currentColumn(), col::Then);
    EXPECT_EQ(grid.text(6, col::Then), "8");
    grid.NextGridCell();
    EXPECT_EQ(grid.text(6, col::Else), "7");
    EXPECT_EQ(line(7).thenLine, 8);
    EXPECT_EQ(line(7).elseLine, 7);
    EXPECT_NE(view.prompt[1].find("1999)"), std::string::npos);
}

TEST_F(TimetableGridTest, NextEditColumnByStage)
{
    struct Case {
        char group;
        int stage;
        char command;
        int next;
    };
    // The same stage can lead to different cells, depending on what the command needs: after stage
    // 8, B A goes to "then", B L to its third parameter, and B F, which has neither, to the
    // comment. Without a command there is nothing to fill in, so the comment is next.
    for (const Case &c : {Case {'B', 0, 0, col::Command}, Case {'B', 1, 'A', col::Value1},
                          Case {'D', 1, 'A', col::Comment}, Case {'B', 1, 0, col::Comment},
                          Case {'L', 1, 'A', col::Value2}, Case {'C', 1, 'A', col::Comment},
                          Case {'B', 2, 'A', col::Value2}, Case {'B', 8, 'A', col::Then},
                          Case {'B', 8, 'L', col::Value3}, Case {'B', 8, 'F', col::Comment},
                          Case {'B', 11, 'A', col::Then}, Case {'B', 11, 'F', col::Comment},
                          Case {'B', 5, 'A', col::Comment}})
        EXPECT_EQ(callback.NextEditColumn(c.group, c.stage, c.command), c.next)
            << c.group << ' ' << c.stage << ' ' << c.command;
}

TEST_F(TimetableGridTest, ALoadedValueOutOfRangeIsReportedAndTheCheckGoesOn)
{
    TimetableAction a;
    a.sequence = 1;
    a.line = 1;
    // The action does not come through LoadTimetable, which would derive the letters from the id,
    // so they are set by hand. The value 0 lies below the minimum 1 and could not have been typed.
    a.letters = {'B', 'A'};
    a.groupName = "Block";
    a.commandName = "anfordern für Lok";
    a.value1 = "0";
    a.value2 = "BR01";
    doc.index(1, 1, doc.append(a));
    callback.fillGrid();
    doc.currentLine = 0;
    EXPECT_FALSE(callback.CheckCurrentLine(0)); // then and else are missing
    // The bad value is reported but does not stop the check; the first missing cell does. That is
    // why "then" gets a message and becomes the pending cell, while the missing "else" is not
    // reported.
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[0].title, texts.text(231));
    EXPECT_EQ(view.messages[1].text, texts.text(218) + "!\n" + texts.text(220) + "1");
    EXPECT_EQ(callback.pendingCell().column, col::Then);
}

TEST_F(TimetableGridTest, ACommandOfTheTimersGetsTheSequenceAsItsNumber)
{
    startLine(0, 'I', 'A');
    EXPECT_EQ(grid.text(0, col::Value1), "1");
    EXPECT_EQ(line(1).value1, "1");
}

TEST_F(TimetableGridTest, TheJumpMenuListsTheLinesThatJumpHere)
{
    startLine(0, 'B', 'A');
    type("12");
    type("BR01");
    type("9");
    view.menuChoice = kJumpMenuFirst;
    grid.click(8, col::Line, false, true);
    ASSERT_EQ(view.menu.size(), 1u);
    EXPECT_EQ(view.menu[0].second, texts.text(170) + "1" + texts.text(226));
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.currentColumn(), col::Group);
}

TEST_F(TimetableGridTest, CtrlXCutsTheLineAndCtrlZBringsItBack)
{
    startLine(0, 'K', 0);
    grid.SetGridCell(0, col::Group);
    // 24 and 26 are the control characters of Ctrl+X and Ctrl+Z.
    grid.gridChar(24);
    EXPECT_EQ(doc.at(1, 1), nullptr);
    EXPECT_TRUE(grid.text(0, col::Group).empty());
    grid.gridChar(26);
    ASSERT_NE(doc.at(1, 1), nullptr);
    // The grid is compared with the action now in the document, so both must have been restored.
    EXPECT_EQ(grid.text(0, col::Group), doc.at(1, 1)->groupName);
}

} // namespace
} // namespace schededit
