/*
 * Tests the turnout commands of the editor: placing, coupling, deleting, moving, detecting,
 * listing and walking through turnouts. A dialog runner set on the turnout editor fills in and
 * closes the turnout dialog without showing it, and yes/no questions take their answers from a
 * queue. Clicks are given in grid cells of five pixels, and the results are read from the layout,
 * the address index, the hit grid and the status line. Tests that write to the layout directly
 * issue CmdSelectTool before they rely on the sheet or its hit grid, which are rebuilt by it.
 */
#include "EditorFixture.h"
#include "PaletteWindows.h"
#include "TurnoutDialog.h"
#include "TurnoutEditor.h"
#include "TurnoutListWindow.h"
#include "trackdraw/TurnoutParts.h"

#include "diagram/LayoutFiles.h"
#include "diagram/ui/DiagramDrawing.h"
#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

#include <algorithm>
#include <tuple>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// The editor on the demo with a scripted turnout dialog.
class Turnouts : public Editor {
protected:
    // Starts the editor with both scripts in place. Tests fill `answers` and `yesAnswers` just
    // before the step that uses them; an entry is used up by one dialog or question.
    EditorController &startEditor()
    {
        prompts.askYesNo = [this](const QString &, const QString &text) {
            questions << text;
            // With the queue empty, the fixture's general answer `yes` applies.
            if (yesAnswers.empty())
                return yes;
            // Copied into a bool before the erase, because front() of a vector<bool> gives a proxy
            // into the element about to go.
            const bool answer = yesAnswers.front();
            yesAnswers.erase(yesAnswers.begin());
            return answer;
        };
        EditorController &e = start();
        // Without a scripted answer the dialog is cancelled, yet still counted, so `dialogs` also
        // tells how many were offered.
        e.turnouts().setDialogRunner([this](TurnoutDialog &d) {
            ++dialogs;
            if (!answers.empty()) {
                const auto a = answers.front();
                answers.erase(answers.begin());
                // An empty number keeps the one the dialog offers, whereas an empty address or bit
                // is written and clears its field.
                if (!a.number.isEmpty())
                    d.findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(a.number);
                d.findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(a.address);
                d.findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(a.bit);
                if (a.ok) {
                    d.accept();
                    return;
                }
            }
            d.reject();
        });
        return e;
    }
    struct Answer {
        QString number, address, bit;
        bool ok = true;
    };
    // Two cells of one section, at least four cells apart, away from every turnout.
    struct Spot {
        int block, x1, y1, x2, y2;
    };
    // Finds a place in the demo at run time, so the tests hold no fixed coordinates of it. Both
    // cells must show the same section in their first slot, and no turnout may lie within two
    // cells of either.
    Spot twoCellsOfOneSection(EditorController &e) const
    {
        const diagram::HitGrid &g = e.window()->hitGrid();
        auto free = [&](int x, int y) {
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy)
                    if (g.kind(x + dx, y + dy) == diagram::HitTurnout)
                        return false;
            return g.kind(x, y) == diagram::HitBlock;
        };
        for (int x = 1; x < 200; ++x)
            for (int y = 1; y < 200; ++y)
                if (free(x, y) && free(x + 4, y) && g.slot(x + 4, y, 0) == g.slot(x, y, 0))
                    return {g.slot(x, y, 0), x, y, x + 4, y};
        // ADD_FAILURE lets the function go on to return a value, which the fatal assertions cannot
        // do. The caller then gets a Spot of zeros.
        ADD_FAILURE() << "no straight section in the demo";
        return {};
    }
    static void clickCell(EditorController &e, int cx, int cy, Qt::MouseButton b = Qt::LeftButton)
    {
        // Aims at the middle of the cell: cell 10 covers pixels 50 to 54 and is clicked at 52.
        // Parts are stored at 5 * cell + 1, here 51.
        e.sheetClicked(5 * cx + 2, 5 * cy + 2, b, Qt::NoModifier);
    }
    std::vector<Answer> answers;
    std::vector<bool> yesAnswers;
    int dialogs = 0;
};

TEST_F(Turnouts, PlacingOnASectionStoresThePartBindsTheAddressAndPutsTheLabel)
{
    EditorController &e = startEditor();
    const Spot s = twoCellsOfOneSection(e);
    diagram::Layout &layout = e.document().layout();
    e.command(17);
    e.command(700);   // kind 4
    // Two dialogs are scripted: turnout 77 at address 60, bit 3, and turnout 78 with no address.
    answers = {{"77", "60", "3"}, {"78", "", ""}};
    clickCell(e, s.x1, s.y1);
    ASSERT_TRUE(e.turnouts().active()) << "the label follows the pointer";
    e.sheetMouseMoved(5 * s.x1 + 20, 5 * s.y1 - 10);
    e.sheetClicked(5 * s.x1 + 20, 5 * s.y1 - 10, Qt::RightButton, Qt::NoModifier);   // vertical style
    e.sheetClicked(5 * s.x1 + 20, 5 * s.y1 - 10, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(e.turnouts().active());
    const int p = turnoutPartPosition(layout, 77, 0);
    ASSERT_GE(p, 0);
    const diagram::TurnoutPart &part = layout.turnoutParts[size_t(p)];
    EXPECT_EQ(part.kind, 4);
    EXPECT_EQ(part.x, 5 * s.x1 + 1);
    EXPECT_EQ(part.y, 5 * s.y1 + 1);
    EXPECT_EQ(part.labelX, 5 * s.x1 + 20);
    // The stored label lies six pixels below the click, -10 becoming -4.
    EXPECT_EQ(part.labelY, 5 * s.y1 - 4);
    EXPECT_EQ(part.style, 1);
    EXPECT_EQ(layout.turnouts[77].block, s.block);
    // The index counts bits from 0, so the dialog's bit 3 is looked up as 2.
    EXPECT_EQ(e.document().addressIndex().count(0, 60, 2), 1);
    EXPECT_TRUE(e.document().modified());
    // The symbol reaches past its own cell, and the hit grid already knows it without the tool
    // being chosen again.
    EXPECT_EQ(e.window()->hitGrid().slot(s.x1 + 1, s.y1 - 1, 0), 77);

    // A second turnout on the same section, its label left out with Esc: both chained.
    clickCell(e, s.x2, s.y2);
    // Esc drops just the label; the part itself is already stored.
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    const int q = turnoutPartPosition(layout, 78, 0);
    ASSERT_GE(q, 0);
    EXPECT_EQ(layout.turnoutParts[size_t(q)].labelX, 0);
    // Parts on one section form a chain by their positions in turnoutParts, so the older part
    // points to the newer one.
    EXPECT_EQ(layout.turnoutParts[size_t(turnoutPartPosition(layout, 77, 0))].nextOnBlock, q);
}

TEST_F(Turnouts, ARefusedOrCancelledPlacingStoresNothing)
{
    EditorController &e = startEditor();
    const Spot s = twoCellsOfOneSection(e);
    diagram::Layout &layout = e.document().layout();
    const size_t before = layout.turnoutParts.size();
    e.command(17);
    e.command(703);
    // The top row (snapped y 0) places nothing.
    e.sheetClicked(5 * s.x1 + 2, 3, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(dialogs, 0);
    // Off the track: the message only.
    const diagram::HitGrid &g = e.window()->hitGrid();
    // Walks down the second column to the first cell with nothing on it.
    int ex = 1, ey = 1;
    while (g.kind(ex, ey) != diagram::HitNothing)
        ++ey;
    clickCell(e, ex, ey);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QString::fromStdString(e.texts().text(270))));
    // Cancelled.
    answers = {{"", "", "", false}};
    clickCell(e, s.x1, s.y1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(e.turnouts().active());
    // Compared with the count from the start, this covers the top row, the empty cell and the
    // cancelled dialog together.
    EXPECT_EQ(layout.turnoutParts.size(), before);
}

TEST_F(Turnouts, WithoutASymbolAClickOnAPartTakesItsKind)
{
    EditorController &e = startEditor();
    const Spot s = twoCellsOfOneSection(e);
    e.command(17);
    e.command(713);   // kind 10
    answers = {{"90", "", ""}};
    clickCell(e, s.x1, s.y1);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    e.command(17);    // the tool again: its palette, no symbol yet
    // Closing the palettes first makes the next command 17 start with no symbol chosen, state 0.
    e.palettes()->closeAll(false);
    e.command(17);
    ASSERT_EQ(e.palettes()->paletteState(), 0);
    // One cell to the right of the reference point still belongs to the symbol, so the click hits
    // the part.
    clickCell(e, s.x1 + 1, s.y1);
    EXPECT_EQ(e.palettes()->paletteState(), 10);
    // Still the one dialog from the placing: the click took over the kind and placed nothing.
    EXPECT_EQ(dialogs, 1);
}

TEST_F(Turnouts, DeleteCoupleUncoupleAndMoveThroughTheirCommands)
{
    EditorController &e = startEditor();
    const Spot s = twoCellsOfOneSection(e);
    diagram::Layout &layout = e.document().layout();
    // Turnout 81 (40:1) with two parts, turnout 82 with one between them.
    layout.turnouts[81].address = 40;
    layout.turnouts[81].bit = 1;
    // Enters the turnout in the address index, so it has to follow the address and bit set above.
    bindTurnout(e.document().addressIndex(), layout, 81);
    addTurnoutPart(layout, 2, 5 * s.x1 + 1, 5 * s.y1 + 1, 81, s.block);
    addTurnoutPart(layout, 2, 5 * s.x2 + 1, 5 * s.y2 + 1, 81, s.block);
    const int mid = s.x1 + 2;
    // Puts 82 three cells above the track: 5 * y1 - 14 equals 5 * (y1 - 3) + 1, so for y1 = 20 it
    // is 86, in row 17. The clicks on it below use s.y1 - 3.
    addTurnoutPart(layout, 2, 5 * mid + 1, 5 * s.y1 - 14, 82, s.block);
    e.command(CmdSelectTool);   // the sheet and its grid anew
    auto &index = e.document().addressIndex();

    // Couple (pick form): 81 then 82; the command repeats until a right click.
    e.command(477);
    clickCell(e, s.x1, s.y1);
    // The first pick is held until a second turnout is clicked.
    EXPECT_TRUE(e.turnouts().active());
    clickCell(e, mid, s.y1 - 3);
    EXPECT_EQ(layout.turnouts[81].coupledTurnout, 82);
    EXPECT_EQ(layout.turnouts[82].coupledTurnout, 81);
    EXPECT_TRUE(e.turnouts().active());
    clickCell(e, s.x1, s.y1, Qt::RightButton);
    EXPECT_FALSE(e.turnouts().active());
    // Uncouple from the other side.
    e.command(479);
    // One click on 82 is enough to clear the link on both turnouts.
    clickCell(e, mid, s.y1 - 3);
    clickCell(e, 0, 0, Qt::RightButton);
    EXPECT_EQ(layout.turnouts[81].coupledTurnout, 0);
    EXPECT_EQ(layout.turnouts[82].coupledTurnout, 0);

    // Delete one of 81's parts: Yes, then No for the whole turnout.
    yesAnswers = {true, false};
    e.command(465);
    clickCell(e, s.x2, s.y2);
    EXPECT_EQ(layout.turnouts[81].partCount, 1);
    // The address stays in the index while turnout 81 has a part left.
    EXPECT_EQ(index.count(0, 40, 0), 1);
    // The last part goes with the whole turnout and its address.
    yesAnswers = {true};
    clickCell(e, s.x1, s.y1);
    clickCell(e, 0, 0, Qt::RightButton);
    EXPECT_EQ(layout.turnouts[81].partCount, 0);
    EXPECT_EQ(index.count(0, 40, 0), 0);

    // Moving 82 onto an empty cell is refused; Esc leaves it; onto the track it goes.
    const diagram::TurnoutPart before = layout.turnoutParts[size_t(turnoutPartPosition(layout, 82, 0))];
    const diagram::HitGrid &g = e.window()->hitGrid();
    int ey = 1;
    while (g.kind(1, ey) != diagram::HitNothing)
        ++ey;
    // Emptied so that the count below covers the refused move alone.
    messages.clear();
    e.command(471);
    clickCell(e, mid, s.y1 - 3);
    clickCell(e, 1, ey);
    EXPECT_EQ(messages.size(), 1);
    // After the refusal the part is still in hand, waiting for another cell.
    EXPECT_TRUE(e.turnouts().active());
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(layout.turnoutParts[size_t(turnoutPartPosition(layout, 82, 0))].y, before.y);
    // Esc gave up the one move but not the command, so the part can be picked again straight away.
    clickCell(e, mid, s.y1 - 3);
    clickCell(e, s.x2, s.y2);
    clickCell(e, 0, 0, Qt::RightButton);
    const diagram::TurnoutPart &after = layout.turnoutParts[size_t(turnoutPartPosition(layout, 82, 0))];
    EXPECT_EQ(after.x, 5 * s.x2 + 1);
    EXPECT_EQ(after.labelX, 0) << "an unlabelled part stays so";
    EXPECT_FALSE(e.turnouts().active());
}

TEST_F(Turnouts, DetectionCancelledChangesNothingAndAcceptedProposalsArePlaced)
{
    EditorController &e = startEditor();
    diagram::Layout &layout = e.document().layout();
    addForkAtCell300x250(layout);
    e.command(CmdSelectTool);
    // Encoded after the fork was added, so any difference later comes from the detection.
    const std::string before = diagram::encodeTrackDiagram(layout);
    e.command(463);
    // No answers are scripted, so every proposal is cancelled and counted once.
    const int proposals = dialogs;
    ASSERT_GT(proposals, 0) << "the demo has forks";
    EXPECT_EQ(diagram::encodeTrackDiagram(layout), before);
    EXPECT_FALSE(e.turnouts().active());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.back().endsWith(QString::fromStdString(e.texts().text(291))));

    // Accepting each with the offered number: each waits for its label (Esc: none).
    dialogs = 0;
    messages.clear();
    // A single answer is scripted, and the checks below expect exactly one new part.
    answers = {{"", "", ""}};
    const size_t parts = layout.turnoutParts.size();
    e.command(463);
    int accepted = 0;
    // The limit of 100 keeps the test from looping for ever if Esc should fail to end the wait for
    // a label.
    while (e.turnouts().active() && accepted < 100) {
        ++accepted;
        e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    }
    EXPECT_EQ(accepted, proposals);
    ASSERT_EQ(layout.turnoutParts.size(), parts + 1);
    // Section 700 tells the new part from those the demo already has.
    const auto placed = std::find_if(layout.turnoutParts.begin(), layout.turnoutParts.end(),
                                     [](const diagram::TurnoutPart &p) { return p.block == 700; });
    ASSERT_NE(placed, layout.turnoutParts.end());
    EXPECT_EQ(placed->kind, 2);
    EXPECT_EQ(placed->x, 5 * 300 + 1);
    EXPECT_EQ(placed->y, 5 * 250 + 1);
    EXPECT_EQ(layout.turnouts[size_t(placed->turnout)].block, 700);
    EXPECT_TRUE(messages.back().endsWith(QString::fromStdString(e.texts().text(291))));
}

// Where three sections meet, the part takes one of them: the status line names it among
// the others, and the dialog and the list show the section the turnout belongs to.
TEST_F(Turnouts, APartWhereSectionsMeetSaysWhichSectionItTook)
{
    EditorController &e = startEditor();
    diagram::Layout &layout = e.document().layout();
    // All three segments touch (1500, 1250), which is cell (300, 250) at five pixels a cell.
    const diagram::BlockSegment meeting[] = {{1450, 1250, 1500, 1250}, {1500, 1250, 1550, 1250}, {1500, 1250, 1525, 1225}};
    for (int i = 0; i < 3; ++i) {
        // Taken before the push_back below, the size is the index the new segment will get.
        layout.blocks[size_t(700 + i)].firstSegment = int32_t(layout.segments.size());
        layout.blocks[size_t(700 + i)].segmentCount = 1;
        layout.segments.push_back(meeting[i]);
    }
    e.command(CmdSelectTool);
    QString shown;
    // Replaces the scripted runner, so `answers` and `dialogs` play no part in this test.
    // Accepting untouched keeps the offered number.
    e.turnouts().setDialogRunner([&](TurnoutDialog &d) {
        if (auto *section = d.findChild<QLabel *>(QStringLiteral("section")))
            shown = section->text();
        d.accept();
    });
    e.command(17);
    e.command(703);   // the first symbol
    clickCell(e, 300, 250);
    // While the label waits, the line says what a click does after the section taken.
    const QString note = QString::fromStdString(e.texts().text(1184)).arg(700).arg(QStringLiteral("700, 701, 702"));
    // The hint belongs to the waiting label and goes with it, while the note on the sections stays
    // after Esc.
    const QString hint = QString::fromStdString(e.texts().text(285) + ": " + e.texts().text(508));
    EXPECT_EQ(e.window()->statusText(MessageField), note + QStringLiteral(". ") + hint);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(e.window()->statusText(MessageField), note);
    EXPECT_EQ(shown, QStringLiteral("700"));
    const auto placed = std::find_if(layout.turnoutParts.begin(), layout.turnoutParts.end(),
                                     [](const diagram::TurnoutPart &p) { return p.x == 5 * 300 + 1 && p.y == 5 * 250 + 1; });
    ASSERT_NE(placed, layout.turnoutParts.end());
    EXPECT_EQ(placed->block, 700);

    // A part inside a single section says nothing of the kind.
    const Spot s = twoCellsOfOneSection(e);
    // Makes sure the cell between the two found ones touches one section; otherwise the missing
    // note would prove nothing.
    ASSERT_EQ(sectionsAtCell(layout, s.x1 + 2, s.y1), std::vector<int>{s.block});
    e.command(703);
    // Clears the note from the first placing, which could otherwise still be showing.
    e.window()->showStatusMessage(QString());
    clickCell(e, s.x1 + 2, s.y1);
    EXPECT_EQ(e.window()->statusText(MessageField), hint);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(e.window()->statusText(MessageField).isEmpty());
}

TEST_F(Turnouts, TheListPrintsWithTheHeadOnEveryPage)
{
    EditorController &e = startEditor();
    diagram::Layout &layout = e.document().layout();
    // Enough turnouts for two pages, on two bus lines.
    for (int n = 101; n <= 160; ++n) {
        layout.turnouts[size_t(n)].busLine = int8_t(n % 2);
        layout.turnouts[size_t(n)].address = int16_t(10 + n % 7);
        layout.turnouts[size_t(n)].bit = int8_t(1 + n % 3);
        layout.turnouts[size_t(n)].coupledTurnout = n == 101 ? 102 : 0;
        // All parts lie on section 7, which is why the printout must contain "007".
        addTurnoutPart(layout, 2, 500, 500 + n, n, 7);
    }
    e.command(49);
    TurnoutListWindow *list = e.turnouts().listWindow();
    ASSERT_NE(list, nullptr);
    const auto &rows = list->rows();
    ASSERT_GE(rows.size(), 60u);
    // The table has to keep the order of rows(), as the comparisons go by index.
    EXPECT_EQ(list->table()->topLevelItem(0)->text(0), QString::number(rows[0].number));
    // A turnout picked on the sheet selects its row.
    list->selectTurnout(rows[7].number);
    EXPECT_EQ(list->table()->currentItem()->text(0), QString::number(rows[7].number));

    ASSERT_TRUE(list->print());
    const QString printed = common::ui::test::pdfText(QString::fromStdString(file("picture.pdf")), {});
    EXPECT_GE(printed.count(QStringLiteral("in Block")), 2) << "the head again on the second page";
    EXPECT_GE(printed.count(QStringLiteral("verbunden")), 2);
    EXPECT_TRUE(printed.contains(QStringLiteral("101"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("007"))) << "blocks in three digits";
}

TEST_F(Turnouts, TheSheetDrawsATurnoutGreyWithoutAnAddressInRangeAndInWeicheWithOne)
{
    EditorController &e = startEditor();
    const Spot s = twoCellsOfOneSection(e);
    diagram::Layout &layout = e.document().layout();
    // Placed 40 pixels, or eight cells, above the section's line, away from the track drawn there.
    addTurnoutPart(layout, 30, 5 * s.x1 + 1, 5 * s.y1 - 40 + 1, 95, s.block);
    const diagram::ui::DiagramStyle &style = e.window()->style();
    auto probe = [&](int address) {
        layout.turnouts[95].address = int16_t(address);
        // Choosing the tool redraws the sheet, which the direct change of the address does not do.
        e.command(CmdSelectTool);
        // Two pixels right of the reference point on the crossing's horizontal line.
        return e.window()->surface().snapshot().pixelColor(5 * s.x1 + 3, 5 * s.y1 - 40);
    };
    // Passes the colour through a one-pixel image with 16 bits a pixel, so that it is rounded as
    // on the sheet and can be compared exactly.
    auto onSheet = [](int32_t colour) {
        QImage one(1, 1, QImage::Format_RGB16);
        one.fill(diagram::ui::colourRef(colour));
        return one.pixelColor(0, 0);
    };
    EXPECT_EQ(probe(0), onSheet(diagram::ui::TurnoutGrey));
    // Address 200 is out of range and is drawn like a missing one.
    EXPECT_EQ(probe(200), onSheet(diagram::ui::TurnoutGrey));
    EXPECT_EQ(probe(5), onSheet(style.colour(diagram::ui::Weiche)));
}

TEST_F(Turnouts, TheDialogOffersTheLowestFreeNumberAndShowsAnExistingTurnout)
{
    EditorController &e = startEditor();
    diagram::Layout &layout = e.document().layout();
    // A number counts as free while its turnout has no part.
    int lowest = 1;
    while (layout.turnouts[size_t(lowest)].partCount > 0)
        ++lowest;
    auto &t = layout.turnouts[size_t(lowest)];
    t.name = "W1";
    t.busLine = 2;
    t.address = 33;
    t.bit = 4;
    t.feedbackAddress = 34;
    t.driveKind = 1;
    // With this part the number is in use, so the second dialog must offer a later one.
    addTurnoutPart(layout, 2, 1001, 1001, lowest, 7);
    QStringList seen;
    e.turnouts().setDialogRunner([&](TurnoutDialog &d) {
        auto value = [&](const char *name) { return d.findChild<QComboBox *>(QLatin1String(name))->currentText(); };
        // Joins the fields into one string per dialog, so a single comparison checks them all.
        seen << value("number") + "|" + d.findChild<QLineEdit *>(QStringLiteral("name"))->text() + "|" +
                    value("line") + "|" + value("address") + "|" + value("bit") + "|" + value("feedback") + "|" +
                    (d.findChild<QRadioButton *>(QStringLiteral("motor"))->isChecked() ? "motor" : "coil");
        d.reject();
    });
    // An existing turnout is opened by its number. The call below passes 0 and section 7 for a new
    // one; both return 0 when cancelled.
    EXPECT_EQ(e.turnouts().openDialog(lowest), 0);
    EXPECT_EQ(e.turnouts().openDialog(0, 7), 0);
    int nextFree = lowest + 1;
    while (layout.turnouts[size_t(nextFree)].partCount > 0)
        ++nextFree;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("%1|W1|2|33|4|34|motor").arg(lowest),
                                 QStringLiteral("%1||0||||coil").arg(nextFree)}));
    // The direct writes above do not mark the document as modified, so the flag would show a
    // change made by the dialog.
    EXPECT_FALSE(e.document().modified()) << "a cancelled dialog changes nothing";
}

TEST_F(Turnouts, TheWalkShowsEveryPartAndARightClickEndsAfterTheTurnout)
{
    EditorController &e = startEditor();
    diagram::Layout &layout = e.document().layout();
    // Parts and turnouts are both cleared, so the walk meets just the three parts added below.
    layout.turnoutParts.clear();
    for (auto &t : layout.turnouts)
        t = {};
    addTurnoutPart(layout, 2, 501, 501, 3, 7);
    addTurnoutPart(layout, 2, 601, 501, 3, 7);
    addTurnoutPart(layout, 2, 701, 501, 5, 7);
    e.command(CmdSelectTool);
    auto status = [&] { return e.window()->statusText(MessageField); };
    e.command(464);
    EXPECT_TRUE(status().contains(QStringLiteral("003"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("(1 von 2)"))) << status().toStdString();
    // The right click still moves on to the second part of turnout 3, but makes the walk stop
    // after that turnout.
    e.sheetClicked(10, 10, Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(status().contains(QStringLiteral("(2 von 2)"))) << status().toStdString();
    e.sheetClicked(10, 10, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(e.turnouts().active()) << "turnout 5 is not shown after the right click";
    EXPECT_EQ(status(), QString::fromStdString(e.texts().text(31)).trimmed());

    // Without the right click every part is shown; Esc ends at once.
    e.command(464);
    // Return steps on as a left click does: once to the second part of turnout 3, then to turnout
    // 5.
    e.sheetKey(Qt::Key_Return, Qt::NoModifier);
    e.sheetKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(status().contains(QStringLiteral("005"))) << status().toStdString();
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(e.turnouts().active());
}

} // namespace
