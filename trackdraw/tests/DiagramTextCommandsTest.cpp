/*
 * Drives the editor's text commands through clicks, mouse moves and Escape, with a fake host that
 * answers their questions and records their calls. A command given a text's index works on that
 * text at once, while -1, or the text tool's start from a text, makes it wait for a click that
 * hits one. The commands, the host and the test share one layout, so results are read from its
 * texts as well as from the host's records.
 */
#include "trackdraw/DiagramTextCommands.h"

#include <gtest/gtest.h>

namespace diagram_text_commands_test {

using namespace trackdraw;

namespace {

diagram::DiagramText text(const std::string &s, int x, int y)
{
    diagram::DiagramText t;
    t.text = s;
    t.x = static_cast<int16_t>(x);
    t.y = static_cast<int16_t>(y);
    t.font = "Arial";
    t.size = 10;
    return t;
}

// Texts are hit on their top-left corner; the answers are as set.
class FakeHost : public DiagramTextHost {
public:
    explicit FakeHost(diagram::Layout &layout) : m_layout(layout) {}
    int textAt(int x, int y) override
    {
        // Only a click exactly on a corner hits, so the tests must click at a text's own x and y.
        // Where two texts share a corner, the lower index wins.
        for (size_t i = 0; i < m_layout.texts.size(); ++i)
            if (m_layout.texts[i].x == x && m_layout.texts[i].y == y)
                return int(i);
        return -1;
    }
    bool askToDelete(int index) override
    {
        // The text is noted before the answer is given, so refused questions are in the list too.
        asked.push_back(m_layout.texts[size_t(index)].text);
        return yes;
    }
    void chooseFontOrColour(int mode, int index) override { chosen.emplace_back(mode, index); }
    void takeToolSettings(int index) override { settingsFrom = index; }
    void startTextTool() override { ++toolStarted; }
    // Messages come back as their numbers, which lets a test name the expected status: "T503. T63"
    // is message 503 followed by message 63.
    std::string text(int number) override { return "T" + std::to_string(number); }
    std::string statusText() override { return status; }
    void showStatus(const std::string &message) override { status = message; }
    void redraw() override {}
    void previewChanged() override {}
    void changed() override { ++changes; }
    void backToSelectTool() override { ++selectTool; }

    bool yes = true;
    std::vector<std::string> asked;
    std::vector<std::pair<int, int>> chosen;
    // -2 means that takeToolSettings was not called; -1 would not do, because textAt uses it for
    // "no text".
    int settingsFrom = -2, toolStarted = 0, selectTool = 0;
    std::string status = "before";
    int changes = 0;

private:
    diagram::Layout &m_layout;
};

class TextCommands : public ::testing::Test {
protected:
    void SetUp() override { layout.texts = {text("Nord", 10, 10), text("Süd", 50, 50)}; }
    // Declared before host and commands, which are built from it; members are initialized in the
    // order of declaration.
    diagram::Layout layout;
    int current = -1;
    FakeHost host{layout};
    DiagramTextCommands commands{layout, current, host};
};

} // namespace

TEST_F(TextCommands, MovingPickedTextsGoesOnUntilAPickIsCancelled)
{
    commands.move(-1);
    EXPECT_EQ(host.status, "T503. T63");
    commands.leftClick(30, 30); // no text: still waiting
    commands.leftClick(50, 50);
    ASSERT_TRUE(commands.moving());
    commands.mouseMoved(80, 90);
    commands.rightClick(); // only the preview turns
    EXPECT_TRUE(commands.previewVertical());
    EXPECT_TRUE(commands.moving());
    // The second click drops the text with its corner on the clicked point, so "Süd" goes from
    // (50, 50) to (81, 92) and not to the last mouse position (80, 90).
    commands.leftClick(81, 92);
    EXPECT_EQ(layout.texts[1].x, 81);
    EXPECT_EQ(layout.texts[1].y, 92);
    EXPECT_TRUE(commands.active()) << "the next pick";
    commands.leftClick(10, 10);
    commands.escape(); // the text stays; the next pick
    EXPECT_EQ(layout.texts[0].x, 10);
    // With no text in hand, Escape ends the command itself: the select tool comes back and the
    // status line gets its earlier text again.
    commands.escape();
    EXPECT_FALSE(commands.active());
    EXPECT_EQ(host.selectTool, 1);
    EXPECT_EQ(host.status, "before");
}

TEST_F(TextCommands, ACopyWhoseMoveIsCancelledStaysOnTopOfItsOriginal)
{
    // The list becomes Nord, Nord, Süd and current becomes 1, so "Süd" slides from index 1 to 2.
    // Indexes held from before a copy may point to another text.
    commands.copy(0);
    ASSERT_EQ(layout.texts.size(), 3u);
    EXPECT_EQ(current, 1);
    // This cancels the move but not the copy. The command ends here instead of waiting for another
    // pick.
    commands.escape();
    EXPECT_FALSE(commands.active());
    EXPECT_EQ(layout.texts[1].text, "Nord");
    EXPECT_EQ(layout.texts[1].x, 10);
    EXPECT_EQ(layout.texts[2].text, "Süd");
    EXPECT_EQ(host.status, "T31");
}

TEST_F(TextCommands, DeletingTheSelectedFirstTextAndPickedOnesAfterAQuestion)
{
    commands.remove(0);
    EXPECT_FALSE(commands.active());
    ASSERT_EQ(layout.texts.size(), 1u);
    EXPECT_EQ(layout.texts[0].text, "Süd");

    layout.texts.push_back(text("West", 90, 90));
    host.yes = false;
    // A refused question does not end the picking: after the No for "Süd", the next click asks
    // about "West" without a new call of remove.
    commands.remove(-1);
    commands.leftClick(50, 50);
    host.yes = true;
    commands.leftClick(90, 90);
    commands.rightClick();
    EXPECT_EQ(host.asked, (std::vector<std::string>{"Nord", "Süd", "West"}));
    ASSERT_EQ(layout.texts.size(), 1u);
    EXPECT_EQ(layout.texts[0].text, "Süd");
}

TEST_F(TextCommands, FontOrColourForPickedTextsAsksForEachUntilCancelled)
{
    commands.fontOrColour(2, -1);
    commands.leftClick(10, 10);
    commands.leftClick(50, 50);
    EXPECT_TRUE(commands.active());
    commands.escape();
    EXPECT_EQ(host.chosen, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}}));
    // With an index given, the host is asked for that text at once and nothing is left to wait
    // for.
    commands.fontOrColour(1, 1);
    EXPECT_FALSE(commands.active());
    EXPECT_EQ(host.chosen.back(), std::make_pair(1, 1));
}

TEST_F(TextCommands, TheTextToolStartsWithOrWithoutAPickedText)
{
    commands.startFromText();
    EXPECT_EQ(host.status, "T511. T63");
    commands.leftClick(50, 50);
    EXPECT_EQ(host.settingsFrom, 1);
    EXPECT_EQ(host.toolStarted, 1);
    // Set back so that the check below can tell that the right click took no settings. The tool
    // starts all the same, which brings toolStarted to 2.
    host.settingsFrom = -2;
    commands.startFromText();
    commands.rightClick();
    EXPECT_EQ(host.settingsFrom, -2);
    EXPECT_EQ(host.toolStarted, 2);
}

} // namespace diagram_text_commands_test
