/*
 * Opens small track diagrams from disk through EditorLayout and checks what ends up in its model,
 * its route list and its default bus. LayoutFiles writes the diagrams and one route file into a
 * temporary folder, and the tests open them in turn to see what a second or a refused open leaves
 * behind. The LayoutPick tests need no files: they put elements into a Layout or mark cells in a
 * HitGrid, ask which element lies under a pixel, and check how the popup entries for it encode a
 * command in their number.
 */
#include "schededit/EditorLayout.h"
#include "schededit/LayoutPick.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace schededit::test {

namespace {

// Block 801 with its three sub-lines, then block 5 and two turnouts on bus lines 3 and 2.
const char *kDiagram = "KVA-GB-V3\r\n"
                       "1234, 801, 1, 2, 5, 0, 0,Zu hoch,0,0,\r\n"
                       " 1, 10, 10;\r\n"
                       " 4, 11, 9, 2;\r\n"
                       " 10, 10: 20, 10;\r\n"
                       "1234, 5, 1, 3, 2, 0, 0,Gleis 5,0,0,\r\n"
                       " 1, 10, 10;\r\n"
                       "\r\n"
                       " 10, 10: 20, 10;\r\n"
                       "1235, 3, 4, 6, 8, 0, 0, 0, 0, 0,W4,\r\n"
                       " 1, 11, 11, 50, 60, 0;\r\n"
                       "1235, 2, 7, 6, 7, 0, 0, 0, 0, 0,W7,\r\n"
                       " 1, 21, 11, 50, 60, 0;\r\n";

// Route 2 only releases, route 7 has no name, route 9 a name.
const char *kRoutes = "002%1250%Nur Rückfall\r\n"
                      "002%3001%003%gerade\r\n"
                      "007%1234%005\r\n"
                      "009%1250%Ausfahrt\r\n"
                      "009%1235%004%g\r\n";

// Plan.bws has a route file of the same base name beside it, Other.bws has none. The second test
// depends on that difference to see the route list become empty.
struct LayoutFiles {
    TempDir dir;
    LayoutFiles()
    {
        writeBytes(dir.file("Plan.bws"), kDiagram);
        writeBytes(dir.file("Plan.FS"), kRoutes);
        // The three empty lines stand for the sub-lines that follow each block's head line, here
        // without content.
        writeBytes(dir.file("Other.bws"), "KVA-GB-V3\r\n1234, 9, 1, 3, 2, 0, 0,Neun,0,0,\r\n\r\n\r\n\r\n");
    }
};

} // namespace

TEST(EditorLayout, ReadsBlocksTurnoutsAndTheListedRoutes)
{
    LayoutFiles files;
    EditorLayout layout;
    // Before anything is opened the bus is 1. The fixture's turnouts lie on buses 3 and 2, so a 2
    // later on can't be this starting value.
    EXPECT_EQ(layout.defaultBusLine(), 1);
    ASSERT_TRUE(layout.open(files.dir.file("Plan.bws"), common::NullLog::instance()).ok());
    EXPECT_TRUE(layout.loaded());
    // Block 801 went with its sub-lines; block 5 after it reads whole.
    EXPECT_EQ(layout.layout().blocks[5].description, "Gleis 5");
    // The address is the fourth field of the head line: "1234, 5, 1, 3, 2" gives block 5 the
    // address 3.
    EXPECT_EQ(layout.layout().blocks[5].address, 3);
    // In a turnout line the bus comes second and the number third, so "1235, 3, 4" fills entry 4
    // and not entry 3.
    EXPECT_EQ(layout.layout().turnouts[4].name, "W4");
    // The last turnout read, not the highest number, gives the bus.
    EXPECT_EQ(layout.defaultBusLine(), 2);
    // A name from a 1250 line follows the three-digit number after two spaces. Route 7 has no such
    // line and shows its digits alone. Route 2 is left out although it has a name, so a 1250 line
    // isn't enough to get a route listed.
    const std::vector<std::pair<int, std::string>> expected {{7, "007"}, {9, "009  Ausfahrt"}};
    EXPECT_EQ(layout.routeNames(), expected);
}

TEST(EditorLayout, ASecondDiagramLeavesNothingOfTheFirst)
{
    LayoutFiles files;
    EditorLayout layout;
    ASSERT_TRUE(layout.open(files.dir.file("Plan.bws"), common::NullLog::instance()).ok());
    // Taken before the second open, so that the comparison below shows whether the object itself
    // was kept and not merely its contents.
    diagram::Layout *model = &layout.layout();
    ASSERT_TRUE(layout.open(files.dir.file("Other.bws"), common::NullLog::instance()).ok());
    // The same model, so that an open view keeps drawing from it.
    EXPECT_EQ(&layout.layout(), model);
    // Block 5 and turnout 4 don't occur in Other.bws, so their entries must be cleared on opening;
    // overwriting just the entries the new file names would leave them standing.
    EXPECT_TRUE(layout.layout().blocks[5].description.empty());
    EXPECT_TRUE(layout.layout().turnouts[4].name.empty());
    EXPECT_EQ(layout.layout().blocks[9].description, "Neun");
    EXPECT_TRUE(layout.routeNames().empty());
    // Without turnouts the bus stays.
    EXPECT_EQ(layout.defaultBusLine(), 2);
    EXPECT_EQ(layout.path(), files.dir.file("Other.bws"));
}

// Refusal is tried twice, first on an empty EditorLayout, which must stay unloaded, then on one
// holding Plan.bws, whose path, blocks and routes must all survive.
TEST(EditorLayout, AnUnreadableDiagramChangesNothing)
{
    LayoutFiles files;
    // The block line is the same as in Other.bws, which opens, so the refusal comes from the first
    // line alone.
    writeBytes(files.dir.file("Wrong.bws"), "no diagram\r\n1234, 9, 1, 3, 2, 0, 0,Neun,0,0,\r\n");
    EditorLayout layout;
    EXPECT_FALSE(layout.open(files.dir.file("Wrong.bws"), common::NullLog::instance()).ok());
    EXPECT_FALSE(layout.open(files.dir.file("Missing.bws"), common::NullLog::instance()).ok());
    EXPECT_FALSE(layout.loaded());
    ASSERT_TRUE(layout.open(files.dir.file("Plan.bws"), common::NullLog::instance()).ok());
    EXPECT_FALSE(layout.open(files.dir.file("Wrong.bws"), common::NullLog::instance()).ok());
    EXPECT_TRUE(layout.loaded());
    EXPECT_EQ(layout.path(), files.dir.file("Plan.bws"));
    EXPECT_EQ(layout.layout().blocks[5].description, "Gleis 5");
    EXPECT_EQ(layout.routeNames().size(), 2u);
}

namespace {

// The first pixel of a cell that holds push button n.
std::pair<int, int> buttonPixel(const diagram::HitGrid &grid, int n)
{
    // Row 0 is left out of the search, the row in which the block test below expects no pick.
    // Cells are 5 pixels wide and high, so the result is the upper left pixel of the cell. A
    // button that is not in the grid gives -1, which callers must check before using the pixel.
    for (int cx = 0; cx < diagram::HitGridSize; ++cx)
        for (int cy = 1; cy < diagram::HitGridSize; ++cy)
            if (grid.kind(cx, cy) == diagram::HitButton && grid.slot(cx, cy, 0) == n)
                return {cx * 5, cy * 5};
    return {-1, -1};
}

} // namespace

TEST(LayoutPick, TurntableAndBarrierButtonsPickTheirTurntableAndCrossing)
{
    auto layout = std::make_unique<diagram::Layout>();
    layout->turntables[1].x = 200;
    layout->turntables[1].y = 200;
    diagram::AddTurntableButtons(*layout, 1);
    diagram::ButtonPart barrier;
    barrier.x = 400;
    barrier.y = 300;
    barrier.button = 540;
    // The index is taken before the part is appended, so it names the slot that push_back fills
    // two lines later. The turntable's buttons already occupy the entries before it.
    layout->buttons[540].firstPart = int32_t(layout->buttonParts.size());
    layout->buttons[540].partCount = 1;
    layout->buttonParts.push_back(barrier);
    auto grid = std::make_unique<diagram::HitGrid>();
    // The grid is built from the finished layout, after both the turntable's buttons and the
    // barrier part are in it.
    grid->BuildHitGrid(*layout, 1000, 1000, 10);

    const auto [tx, ty] = buttonPixel(*grid, 513);
    ASSERT_GE(tx, 0);
    const PickHit turntable = hitTestLayoutView(*grid, tx, ty);
    EXPECT_EQ(turntable.kind, PickKind::Turntable);
    EXPECT_EQ(turntable.number, 1);
    const auto [bx, by] = buttonPixel(*grid, 540);
    ASSERT_GE(bx, 0);
    // The result carries the number of the crossing and not that of the button: button 540 stands
    // for crossing 7.
    const PickHit crossing = hitTestLayoutView(*grid, bx, by);
    EXPECT_EQ(crossing.kind, PickKind::LevelCrossing);
    EXPECT_EQ(crossing.number, 7);
}

TEST(LayoutPick, BlocksAreFoundThroughTheRightAndLowerNeighboursButNeverInRowZero)
{
    auto layout = std::make_unique<diagram::Layout>();
    auto grid = std::make_unique<diagram::HitGrid>();
    // The layout is empty, so the four cells marked next are the only blocks in the grid.
    grid->BuildHitGrid(*layout, 1000, 1000, 10);
    grid->MarkHitGridCell(11, 0, 3);  // row 0
    grid->MarkHitGridCell(20, 21, 4); // below the clicked cell (20, 20)
    grid->MarkHitGridCell(31, 30, 5); // right of (30, 30)
    grid->MarkHitGridCell(41, 41, 6); // below right of (40, 40)
    // Pixels divided by 5 give the cell. (102, 103) falls in cell (20, 20), which is empty, and
    // finds block 4 one row below. (100, 95) falls in (20, 19), two rows above that mark, and
    // finds nothing. (55, 2) hits the marked cell (11, 0) itself and still gives nothing.
    struct Case {
        int x, y;
        PickKind kind;
        int number;
    } cases[] = {
        {55, 2, PickKind::Nothing, 0},  {102, 103, PickKind::Block, 4}, {150, 150, PickKind::Block, 5},
        {204, 204, PickKind::Block, 6}, {100, 95, PickKind::Nothing, 0}, {-1, 10, PickKind::Nothing, 0},
        {6600, 10, PickKind::Nothing, 0},
    };
    for (const Case &c : cases) {
        const PickHit hit = hitTestLayoutView(*grid, c.x, c.y);
        EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
        EXPECT_EQ(hit.number, c.number) << c.x << "," << c.y;
    }
}

TEST(LayoutPick, PopupEntriesCarryTheGroupBaseAndLetterAndReadBack)
{
    CommandCatalogue catalogue;
    catalogue.BuildCommandCatalogue();
    EditorTexts texts;
    texts.storeLanguageBytes(readBytes(std::string(KV_RESOURCE_DIR) + "/" + EditorTexts::languageFileName(1)));
    const auto entries = pickMenuEntries({PickKind::Block, 12}, catalogue, texts);
    ASSERT_FALSE(entries.empty());
    // An entry's number is the base of its group plus the command letter: 902 + 65 = 967 for
    // command A of group B.
    EXPECT_EQ(entries.front().first, 902 + 'A');
    EXPECT_EQ(entries.front().second, "Block 12: " + catalogue.cell('B', 'A', CommandCatalogue::Name));
    // Each number must decode to the group it was made for and to a command the catalogue knows.
    for (const auto &[id, text] : entries) {
        const auto letters = pickedCommand(id);
        ASSERT_TRUE(letters);
        EXPECT_EQ(letters->group, 'B');
        EXPECT_TRUE(catalogue.commandExists('B', letters->command));
    }
    EXPECT_EQ(pickMenuEntries({PickKind::Turntable, 1}, catalogue, texts).front().first / 100, 21);
    EXPECT_TRUE(pickMenuEntries({}, catalogue, texts).empty());
    // Three numbers that decode to no command: one below the base 902 of group B, one whose offset
    // is a digit and not a letter, and 2302.
    EXPECT_FALSE(pickedCommand(901));
    EXPECT_FALSE(pickedCommand(902 + '0'));
    EXPECT_FALSE(pickedCommand(2302));
    EXPECT_EQ(pickedCommand(1702 + 'E')->group, 'Q');
}

} // namespace schededit::test
