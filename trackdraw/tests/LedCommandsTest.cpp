/*
 * Drives LedCommands through clicks, keys and pointer moves and checks the layout, the address
 * index and what the user was told. The commands reach their surroundings through a host, here a
 * fake that answers from a script, records messages and keeps a real hit grid. A command is
 * started with an LED number, or with 0 to let the user pick one, and then takes events until
 * active() turns false. The layout is shared by fixture, host and commands, so a change by a
 * command shows in the grid after the next redraw.
 */
#include "trackdraw/LedCommands.h"

#include "trackdraw/LedCircles.h"

#include "diagram/HitGrid.h"

#include <gtest/gtest.h>

namespace led_commands_test {

using namespace trackdraw;

namespace {

// The editor as the LED commands see it: a grid rebuilt on every redraw, scripted answers.
class FakeHost : public LedCommandHost {
public:
    // Builds the grid at once, so that ledAt works before the first command. The circles must
    // therefore already be in the layout when the host is made.
    explicit FakeHost(diagram::Layout &layout) : m_layout(layout) { redraw(); }
    std::string text(int number) override
    {
        // Texts whose wording is checked get a readable form, with # for the places the command
        // fills in. Other numbers come back as T and the number, so a status such as "T523. T163"
        // shows which texts were joined.
        switch (number) {
        case 540: return "Delete #?";
        case 541: return "# has # circles";
        case 542: return "Remove label of #?";
        case 1376: return "von";
        default: return "T" + std::to_string(number);
        }
    }
    std::string statusText() override { return status; }
    void showStatus(const std::string &message) override
    {
        status = message;
        statusLines.push_back(message);
    }
    // The grid changes here and nowhere else in the fake. A command that changed the layout
    // without asking for a redraw would leave the old circle clickable, and the hit checks in the
    // tests would fail.
    void redraw() override { grid.BuildHitGrid(m_layout, 1000, 1000, 10); }
    void changed() override { ++changes; }
    void previewChanged() override {}
    void backToSelectTool() override {}
    int ledAt(int x, int y, int &ordinal) override { return ledAtCell(grid, x, y, ordinal); }
    int labelWidth(const std::string &text) override { return int(text.size()) * 6; }
    bool askYesNo(int, const std::string &text) override
    {
        // The question is recorded before it is answered. Answers are used up from the front, and
        // an empty script means Yes, so a test that expects No has to say so.
        questions.push_back(text);
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void information(int, int text) override { informed.push_back(text); }
    void centreOn(int x, int y) override { centred = {x, y}; }
    bool openDialog(int n, int circle) override
    {
        // The second value is the index in ledParts, not the ordinal of the circle within its LED.
        dialogs.emplace_back(n, circle);
        return dialogOk;
    }

    diagram::HitGrid grid;
    std::string status = "before";
    std::vector<std::string> statusLines, questions;
    std::vector<bool> answers;
    std::vector<int> informed;
    std::vector<std::pair<int, int>> dialogs;
    std::pair<int, int> centred;
    bool dialogOk = false;
    int changes = 0;

private:
    diagram::Layout &m_layout;
};

// LED 3 (1:20:4) with circles at (100, 100), labelled at (120, 90), and (200, 100); LED 5
// with one circle at (300, 300) and no label.
struct CommandFixture {
    // Host and commands work on the layout, so it is declared first: members are destroyed in
    // reverse order, and it outlives both of them.
    diagram::Layout layout;
    buslink::AddressIndex index;
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<LedCommands> leds;

    CommandFixture()
    {
        layout.leds[3] = {1, 20, 4, 0, 0, 0, "Sig"};
        const int first = addLedCircle(layout, 3, 100, 100, 0, 0);
        layout.ledParts[size_t(first)].labelDx = 120;
        layout.ledParts[size_t(first)].labelDy = 90;
        addLedCircle(layout, 3, 200, 100, 0, 0);
        addLedCircle(layout, 5, 300, 300, 0, 0);
        // Bits count from 1 in the LED record and from 0 in the index, so bit 4 of the record is
        // bound as 3.
        index.AddElementAssignment(buslink::KindLed, 3, 1, 20, 3);
        host = std::make_unique<FakeHost>(layout);
        leds = std::make_unique<LedCommands>(layout, index, *host);
    }
    // Gives the LED number under a pixel position, or 0 for none, as of the last redraw.
    int at(int x, int y)
    {
        int ordinal = 0;
        return host->ledAt(x, y, ordinal);
    }
    // Looks the circle up anew on each call, because deleting a circle moves the indices behind
    // it. The ordinal must exist, since the result is used as an index without a check.
    const diagram::LedPart &circle(int n, int ordinal) { return layout.ledParts[size_t(ledCircleIndex(layout, n, ordinal))]; }
    size_t bound() const { return index.cell(1, 20, 3).size(); }
};

} // namespace

TEST(LedCommands, DeletingOneOfTwoCirclesKeepsTheLedAndItsAddress)
{
    CommandFixture f;
    f.host->answers = {true, false};   // delete? yes; the whole LED? no
    f.leds->editOrDelete(LedCommands::Delete, 3, 1);
    EXPECT_EQ(f.host->questions, (std::vector<std::string>{"Delete 3 (Sig)?", "3 (Sig) has 2 circles"}));
    EXPECT_EQ(f.layout.leds[3].partCount, 1);
    // The remaining circle moves up, so what was ordinal 2 at x 200 now answers to ordinal 1.
    EXPECT_EQ(f.circle(3, 1).x, 200);
    EXPECT_EQ(f.bound(), 1u);
    EXPECT_EQ(f.at(100, 100), 0);
    EXPECT_EQ(f.at(200, 100), 3);
    EXPECT_FALSE(f.leds->active());
    EXPECT_TRUE(f.leds->highlighted().empty());
}

TEST(LedCommands, DeletingTheWholeLedClearsItsRecordAndAddress)
{
    CommandFixture f;
    f.host->answers = {true, true};
    // The command names the second circle, but Yes to the second question takes both circles, the
    // name and the binding. LED 5 must keep its own circle.
    f.leds->editOrDelete(LedCommands::Delete, 3, 2);
    EXPECT_FALSE(ledHasCircles(f.layout, 3));
    EXPECT_EQ(f.layout.leds[3].name, "");
    EXPECT_EQ(f.bound(), 0u);
    EXPECT_EQ(f.at(200, 100), 0);
    EXPECT_EQ(f.layout.leds[5].partCount, 1);
}

TEST(LedCommands, DeleteAnsweredNoChangesNothing)
{
    CommandFixture f;
    // One answer is enough here, because a No to the first question ends the command before
    // anything is changed.
    f.host->answers = {false};
    f.leds->editOrDelete(LedCommands::Delete, 5, 1);
    EXPECT_TRUE(ledHasCircles(f.layout, 5));
    EXPECT_EQ(f.host->changes, 0);
    EXPECT_TRUE(f.leds->highlighted().empty());
}

// Picking deletes LED after LED until a right click ends the picks.
TEST(LedCommands, PickModeRepeatsUntilCancelled)
{
    CommandFixture f;
    // Number 0 starts the pick. Unlike a delete that names its LED, the command stays active after
    // a deletion.
    f.leds->editOrDelete(LedCommands::Delete, 0, 0);
    EXPECT_TRUE(f.leds->active());
    EXPECT_EQ(f.host->status, "T523. T163");
    EXPECT_TRUE(f.leds->leftClick(500, 500));   // nothing there: the pick goes on
    // No answers are scripted, so the fake says Yes to the deletion.
    f.leds->leftClick(300, 300);
    EXPECT_FALSE(ledHasCircles(f.layout, 5));
    EXPECT_TRUE(f.leds->active());
    f.leds->rightClick();
    EXPECT_FALSE(f.leds->active());
    EXPECT_EQ(f.host->status, "T31");
}

TEST(LedCommands, MovingACircleTakesItsLabelAlong)
{
    CommandFixture f;
    f.leds->editOrDelete(LedCommands::MoveCircle, 3, 1);
    // Positions snap down to multiples of 5, so 117, 93 becomes 115, 90. The preview already shows
    // the snapped place, and the label follows the circle by +15, -10.
    f.leds->mouseMoved(117, 93);
    EXPECT_EQ(f.leds->previewKind(), LedCommands::PreviewKind::Circle);
    EXPECT_EQ(f.leds->previewX(), 115);
    f.leds->leftClick(117, 93);
    EXPECT_EQ(f.circle(3, 1).x, 115);
    EXPECT_EQ(f.circle(3, 1).y, 90);
    EXPECT_EQ(f.circle(3, 1).labelDx, 135);
    EXPECT_EQ(f.circle(3, 1).labelDy, 80);
    EXPECT_EQ(f.at(100, 100), 0);
    EXPECT_EQ(f.at(115, 90), 3);
    EXPECT_FALSE(f.leds->active());
    EXPECT_EQ(f.host->status, "T31");
}

// A click before any pointer move takes the click's place: clicked on the circle itself,
// nothing moves. A circle without a label keeps none.
TEST(LedCommands, ClickWithoutMovingAndEscChangeNothing)
{
    CommandFixture f;
    f.leds->editOrDelete(LedCommands::MoveCircle, 5, 1);
    // 303, 302 snaps down to 300, 300, which is where the circle already stands.
    f.leds->leftClick(303, 302);
    EXPECT_EQ(f.circle(5, 1).x, 300);
    EXPECT_EQ(f.circle(5, 1).labelDx, kNoLedLabel);

    f.leds->editOrDelete(LedCommands::MoveCircle, 5, 1);
    f.leds->mouseMoved(415, 290);
    // During a move the right button must not end the command, as it does during a pick; Esc is
    // the way out.
    f.leds->rightClick();   // does nothing
    EXPECT_TRUE(f.leds->active());
    f.leds->key(LedCommands::Key::Esc);
    EXPECT_FALSE(f.leds->active());
    EXPECT_EQ(f.circle(5, 1).x, 300);
    EXPECT_EQ(f.circle(5, 1).y, 300);
}

TEST(LedCommands, RemovingThenAddingALabelPlacesItAnew)
{
    CommandFixture f;
    // A circle with a label, and a new circle, only get the message.
    f.leds->editOrDelete(LedCommands::AddLabel, 3, 1);
    f.leds->editOrDelete(LedCommands::AddLabel, 5, 1);
    EXPECT_EQ(f.host->informed, (std::vector<int>{528, 528}));
    EXPECT_FALSE(f.leds->active());

    // RemoveLabel takes the index in ledParts, here 0, whereas the calls with Delete, MoveCircle
    // and AddLabel pass the ordinal, which starts at 1.
    f.leds->editOrDelete(LedCommands::RemoveLabel, 3, ledCircleIndex(f.layout, 3, 1));
    EXPECT_EQ(f.host->questions.back(), "Remove label of 3?");
    // A removed label is stored as 0, 0 and not as kNoLedLabel. The difference matters below:
    // AddLabel now starts placing, while the circle of LED 5 at kNoLedLabel only got message 528.
    EXPECT_EQ(f.circle(3, 1).labelDx, 0);
    EXPECT_EQ(f.circle(3, 1).labelDy, 0);

    f.leds->editOrDelete(LedCommands::AddLabel, 3, 1);
    EXPECT_TRUE(f.leds->active());
    f.leds->mouseMoved(90, 120);
    EXPECT_EQ(f.leds->previewKind(), LedCommands::PreviewKind::Label);
    EXPECT_EQ(f.leds->previewText(), "Sig");
    // The label lands on the exact click, neither snapped to 5 pixels nor left at the last
    // previewed place 90, 120.
    f.leds->leftClick(91, 121);
    EXPECT_EQ(f.circle(3, 1).labelDx, 91);
    EXPECT_EQ(f.circle(3, 1).labelDy, 121);
}

// The label pick finds the label, a right click turns the preview, Esc keeps the label;
// a click before any move puts the label at the click.
TEST(LedCommands, MovingALabelByPick)
{
    CommandFixture f;
    // LED 0 with circle -1 asks for a pick, so the first click chooses the label and a second one
    // places it.
    f.leds->moveLabel(0, -1);
    f.leds->leftClick(125, 95);   // on "Sig" at (120, 90)
    f.leds->rightClick();
    EXPECT_TRUE(f.leds->previewVertical());
    // Esc works in two steps here: it first drops the label in hand and goes back to picking, and
    // only during the pick does it end the command.
    f.leds->key(LedCommands::Key::Esc);
    EXPECT_EQ(f.circle(3, 1).labelDx, 120);
    EXPECT_TRUE(f.leds->active());   // the next pick
    f.leds->leftClick(125, 95);
    f.leds->leftClick(150, 60);
    EXPECT_EQ(f.circle(3, 1).labelDx, 150);
    EXPECT_EQ(f.circle(3, 1).labelDy, 60);
    f.leds->key(LedCommands::Key::Esc);
    EXPECT_FALSE(f.leds->active());
}

TEST(LedCommands, NewCircleLabelCancelledStaysWithoutLabel)
{
    CommandFixture f;
    f.leds->placeNewLabel(ledCircleIndex(f.layout, 5, 1));
    f.leds->key(LedCommands::Key::Esc);
    EXPECT_EQ(f.circle(5, 1).labelDx, kNoLedLabel);
    // The earlier status text comes back after this cancel, whereas the picks and moves above end
    // with T31.
    EXPECT_EQ(f.host->status, "before");
}

TEST(LedCommands, WalkShowsEveryCircleAndARightClickEndsAfterTheLed)
{
    CommandFixture f;
    addLedCircle(f.layout, 3, 150, 150, 0, 0);
    // The circle was added behind the host's back, so the grid has to be rebuilt by hand.
    f.host->redraw();
    f.leds->stepThrough();
    // Cuts the status at the first full stop followed by two blanks, so that the help text behind
    // it does not enter the comparison.
    auto line = [&] { return f.host->status.substr(0, f.host->status.find(".  ")); };
    EXPECT_EQ(line(), "T515  003 / Sig,  T1881,  T186020,  T1874  (1 von 3)");
    EXPECT_EQ(f.leds->highlighted().size(), 1u);
    f.leds->key(LedCommands::Key::Enter);
    EXPECT_NE(line().find("(2 von 3)"), std::string::npos);
    EXPECT_EQ(f.host->centred, std::make_pair(200, 100));
    // The right click still steps on to the third circle, but the walk now ends after LED 3
    // instead of going on to LED 5.
    f.leds->rightClick();
    EXPECT_NE(line().find("(3 von 3)"), std::string::npos);
    f.leds->leftClick(0, 0);
    EXPECT_FALSE(f.leds->active());
    EXPECT_EQ(f.host->status, "T31");

    // Without a right click the walk goes on to LED 5, and A ends it.
    f.leds->stepThrough();
    // Three clicks pass the three circles of LED 3 and bring up LED 5. It has no name, no address
    // and a single circle, so its line is just the number.
    for (int i = 0; i < 3; ++i)
        f.leds->leftClick(0, 0);
    EXPECT_EQ(line(), "T515  005");
    f.leds->key(LedCommands::Key::A);
    EXPECT_FALSE(f.leds->active());
}

TEST(LedCommands, DialogPickRepeatsAfterCancelAndEndsAfterOk)
{
    CommandFixture f;
    f.leds->pickForDialog();
    // dialogOk is still false, so this dialog counts as cancelled and the pick goes on.
    f.leds->leftClick(200, 100);
    EXPECT_TRUE(f.leds->active());
    f.host->dialogOk = true;
    f.leds->leftClick(300, 300);
    EXPECT_FALSE(f.leds->active());
    EXPECT_EQ(f.host->dialogs, (std::vector<std::pair<int, int>>{{3, ledCircleIndex(f.layout, 3, 2)},
                                                                  {5, ledCircleIndex(f.layout, 5, 1)}}));
}

} // namespace led_commands_test
