/*
 * Checks the index that records which elements hold each bit of a bus address, and what is built
 * on it: the check before a bit is assigned, the usage table and the list of detector candidates.
 * The tests fill a layout, rebuild the index from it and then query the index together with the
 * layout's names. Bits count from 1 to 8 in the check and in the shown texts, but from 0 to 7 in
 * the stored sources and the index cells.
 */
#include "trackdraw/EditorAddresses.h"

#include <gtest/gtest.h>

namespace editor_addresses_test {

using namespace trackdraw;
using namespace buslink;

namespace {

std::string words(int n)
{
    // The one text with its placeholders kept: each @ becomes a line break and the # marks are
    // filled in order, first with the address, then with the user, as in "Bit in
    // use:\n1:40:1\nused by T219 5/S5."
    if (n == 787)
        return "Bit in use:@#@used by #.";
    return "T" + std::to_string(n);
}

// Takes the bit as the user counts it and stores it one lower, so bit 1 becomes 0.
void bind(diagram::Layout &layout, int kind, int number, int line, int address, int bit)
{
    layout.addressSources.push_back({int16_t(address), int16_t(bit - 1), int16_t(kind), int16_t(number), uint8_t(line)});
}

// A small diagram of every kind the list shows, with a detector flag on line 1 address 20.
diagram::Layout usageLayout()
{
    diagram::Layout layout;
    layout.blocks[3].shortName = "B3";
    bind(layout, KindBlock, 3, 1, 20, 1);
    layout.turnouts[7].name = "W7";
    bind(layout, KindTurnout, 7, 1, 30, 2);
    bind(layout, KindTurnoutFeedback, 7, 1, 31, 2);
    layout.signals[5].name = "S5";
    bind(layout, KindSignal, 5, 1, 40, 1);
    bind(layout, KindSignal, 5, 1, 40, 2);
    layout.buttons[9].name = "Taste";
    bind(layout, KindPushButton, 9, 2, 50, 4);
    bind(layout, KindPushButton, 540, 2, 51, 1);   // level crossing 7's barrier
    // One multi button on line 2 and one with the same address on line 3.
    layout.buttons[11].onPattern = "10X1XXXX";
    // The pattern reads from bit 8 on the left to bit 1 on the right. In 10X1XXXX the places that
    // are not X are bits 8, 7 and 5, and just those are bound.
    for (int bit : {8, 7, 5})
        bind(layout, KindMultiButton, 11, 2, 60, bit);
    layout.buttons[12].onPattern = "0XXXXXXX";
    bind(layout, KindMultiButton, 12, 3, 60, 8);
    layout.leds[4].name = "L4";
    bind(layout, KindLed, 4, 2, 70, 3);
    // All eight bits belong to one turntable, and the table shows them as a single row with T472
    // in place of a bit number.
    for (int bit = 1; bit <= 8; ++bit)
        bind(layout, KindTurntable, 1, 1, 80, bit);
    bind(layout, KindTurnout, 8, 1, 104, 1);   // never listed
    // The flag sits on the address of block 3. It makes the index reserve addresses 21 and 22 as
    // well, without a binding for them.
    layout.drmFlags[1][20][0] = 1;
    return layout;
}

} // namespace

TEST(EditorAddresses, CheckTellsByTheKindThatHoldsTheBit)
{
    diagram::Layout layout = usageLayout();
    AddressIndex index;
    RebuildEditorAddressIndex(index, layout);
    struct Case {
        int line, address, bit, errorOnly;
        bool yes;
        bool expected;
        const char *prompt;   // "" none, "error", "ask"
    };
    const Case cases[] = {
        {1, 0, 1, 1, false, true, ""},          // address 0: always free
        {1, 21, 2, 0, false, false, "ask"},     // a detector reservation is asked about
        {1, 22, 5, 1, true, false, "error"},    // errorOnly: no question
        {1, 20, 1, 0, true, false, "error"},    // a section's bit: error even with errorOnly 0
        {1, 40, 2, 0, true, true, "ask"},       // a signal's bit: Yes shares it
        {1, 40, 2, 0, false, false, "ask"},
        {1, 40, 3, 0, false, true, ""},         // a free bit
    };
    for (const Case &c : cases) {
        std::string asked, title, text;
        AddressCheckPrompts prompts;
        prompts.error = [&](const std::string &t, const std::string &m) { asked = "error", title = t, text = m; };
        prompts.askYesNo = [&](const std::string &t, const std::string &m) {
            asked = "ask", title = t, text = m;
            return c.yes;
        };
        // The result is true when the bit may be used, either because it is free or because the
        // user answered Yes. asked stays empty when neither prompt ran, which matches the ""
        // cases.
        const bool ok = CheckAddressInUse(index, layout, words, c.line, c.address, c.bit, c.errorOnly, prompts);
        EXPECT_EQ(ok, c.expected) << c.address << ":" << c.bit;
        EXPECT_EQ(asked, c.prompt) << c.address << ":" << c.bit;
    }

    std::string title, text;
    AddressCheckPrompts prompts;
    prompts.askYesNo = [&](const std::string &t, const std::string &m) {
        title = t, text = m;
        return false;
    };
    // Only askYesNo is set, which is enough because a signal's bit leads to the question. Calling
    // the empty error function would throw.
    CheckAddressInUse(index, layout, words, 1, 40, 1, 0, prompts);
    EXPECT_EQ(title, "T313");
    EXPECT_EQ(text, "Bit in use:\n1:40:1\nused by T219 5/S5.");
}

TEST(EditorAddresses, DetectorFlagReservesTheTwoFollowingAddresses)
{
    diagram::Layout layout = usageLayout();
    AddressIndex index;
    RebuildEditorAddressIndex(index, layout);
    // Block 3 uses only bit 1 of address 20, yet all eight bits of both following addresses are
    // reserved.
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(index.cell(1, 21, bit).front().kind, KindDetectorFirst);
        EXPECT_EQ(index.cell(1, 22, bit).front().kind, KindDetectorSecond);
    }
    EXPECT_TRUE(index.cell(1, 23, 0).empty());
    // The rebuild takes the bindings out of the layout, so a test has to bind everything before
    // it.
    EXPECT_TRUE(layout.addressSources.empty());
}

TEST(EditorAddresses, UsageTableListsEachElementOnce)
{
    diagram::Layout layout = usageLayout();
    AddressIndex index;
    RebuildEditorAddressIndex(index, layout);
    const auto rows = BuildAddressUsageTable(index, layout, words, 10);
    std::vector<std::string> shown;
    // An element without a name leaves a blank at the end of its string, and the expected strings
    // keep that blank.
    for (const auto &r : rows)
        shown.push_back(std::to_string(r.line) + " " + std::to_string(r.address) + " " + r.shownBit() + " " +
                        r.kindText + " " + std::to_string(r.number) + " " + r.name);
    // Rows are ordered by line, address and bit. On the reserved addresses 21 and 22 only bit 1
    // names block 3, the bit it holds on address 20; the other bits show number 0 and no name. A
    // signal gets a row for each of its bits, a multi button just one with its pattern.
    const std::vector<std::string> expected = {
        "1 20 1 T146 3 B3",
        "1 21 1 T759 3 B3",
        "1 21 2 T759 0 ", "1 21 3 T759 0 ", "1 21 4 T759 0 ", "1 21 5 T759 0 ", "1 21 6 T759 0 ",
        "1 21 7 T759 0 ", "1 21 8 T759 0 ",
        "1 22 1 T760 3 B3",
        "1 22 2 T760 0 ", "1 22 3 T760 0 ", "1 22 4 T760 0 ", "1 22 5 T760 0 ", "1 22 6 T760 0 ",
        "1 22 7 T760 0 ", "1 22 8 T760 0 ",
        "1 30 2 T218 7 W7",
        "1 31 2 T261 7 W7",
        "1 40 1 T342 5 S5",
        "1 40 2 T342 5 S5",
        "1 80 T472 T551 1 ",
        "2 50 4 T415 9 Taste",
        "2 51 1 T761 7 ",
        "2 60 10X1XXXX T416 11 ",
        "2 70 3 T515 4 L4",
        "3 60 0XXXXXXX T416 12 ",
    };
    EXPECT_EQ(shown, expected);
    // The barrier row keeps the button it stands for.
    const auto barrier = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return r.kind == KindPushButton && r.number == 7; });
    ASSERT_NE(barrier, rows.end());
    // number holds the level crossing's 7 for display, so the way back to the button in the layout
    // is through element.
    EXPECT_EQ(barrier->element, 540);

    const auto lineTwo = BuildAddressUsageTable(index, layout, words, 2);
    ASSERT_EQ(lineTwo.size(), 4u);
    for (const auto &r : lineTwo)
        EXPECT_EQ(r.line, 2);
}

TEST(EditorAddresses, FilterTextsChooseALineOrAll)
{
    EXPECT_EQ(addressUsageFilter("All", "All"), 10);
    EXPECT_EQ(addressUsageFilter("0", "All"), 0);
    EXPECT_EQ(addressUsageFilter("8", "All"), 8);
    EXPECT_EQ(addressUsageFilter("9", "All"), std::nullopt);
    EXPECT_EQ(addressUsageFilter("", "All"), std::nullopt);
}

TEST(EditorAddresses, DetectorCandidatesAreTheSectionAddresses)
{
    diagram::Layout layout = usageLayout();
    layout.blocks[4].shortName = "B4";
    bind(layout, KindBlock, 4, 1, 20, 3);
    AddressIndex index;
    RebuildEditorAddressIndex(index, layout);
    const auto list = detectorCandidates(index);
    // Blocks 3 and 4 hold bits 1 and 3 of the same address, so they share one candidate. Addresses
    // that hold only turnouts, signals or buttons give none.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].line, 1);
    EXPECT_EQ(list[0].address, 20);
    EXPECT_EQ(list[0].blocks, (std::vector<int>{3, 4}));
}

} // namespace editor_addresses_test
