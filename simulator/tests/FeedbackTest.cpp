/*
 * Checks that a bit written by the desk comes back on another address after a delay, as a
 * turnout's contact would report it. A rule such as "0:20:1=0:60:2@300" ties bus 0, address 20,
 * bit 1 to bus 0, address 60, bit 2, 300 ms later. The tests send the write, move the fake clock
 * and read address 60.
 */
#include "SimFixture.h"

using namespace simulator;
using namespace simulator::testing;

namespace {

Options withTurnoutFeedback(bool enabled)
{
    Options o;
    std::string error;
    // The parse result is dereferenced unchecked, so this text must stay a valid rule.
    o.feedback.push_back(*parseFeedbackRule("0:20:1=0:60:2@300", error));
    o.feedbackEnabled = enabled;
    return o;
}

} // namespace

TEST(Feedback, WrittenBitIsMirroredAfterTheDelay)
{
    SimFixture f(5, kLargeFrame, withTurnoutFeedback(true));
    f.send({0x00, 0x80 + 20, 0x01});
    f.wait(299);
    EXPECT_EQ(f.layout().value(0, 60), 0);
    f.wait(1);
    EXPECT_EQ(f.layout().value(0, 60), 0x02);

    // 0xF2 has bit 2 (0x02) set among others. Clearing that bit alone gives 0xF0.
    f.layout().set(0, 60, 0xF2);   // other bits of the feedback address stay
    f.send({0x00, 0x80 + 20, 0x00});
    f.wait(300);
    EXPECT_EQ(f.layout().value(0, 60), 0xF0);
}

TEST(Feedback, InvertedContactStartsSetAndReportsTheOpposite)
{
    Options o;
    std::string error;
    auto rule = parseFeedbackRule("0:20:1=!0:60:2@300", error);
    ASSERT_TRUE(rule) << error;
    EXPECT_TRUE(rule->inverted);
    o.feedback.push_back(*rule);
    SimFixture f(5, kLargeFrame, o);
    EXPECT_EQ(f.layout().value(0, 60), 0x02);   // the turnout stands straight: contact set
    f.send({0x00, 0x80 + 20, 0x01});
    f.wait(300);
    EXPECT_EQ(f.layout().value(0, 60), 0x00);
    f.send({0x00, 0x80 + 20, 0x00});
    f.wait(300);
    EXPECT_EQ(f.layout().value(0, 60), 0x02);

    EXPECT_FALSE(parseFeedbackRule("0:20:1=!", error));
    EXPECT_FALSE(parseFeedbackRule("0:20:1=!!0:60:2", error));
}

TEST(Feedback, WithheldUntilSwitchedOn)
{
    SimFixture f(5, kLargeFrame, withTurnoutFeedback(false));
    f.send({0x00, 0x80 + 20, 0x01});
    f.wait(1000);
    EXPECT_EQ(f.layout().value(0, 60), 0);

    EXPECT_EQ(f.sim->control("feedback on"), "ok");
    // The write is sent again because the one made while feedback was off is not made up for. Its
    // value is unchanged, so arming does not depend on the bit changing.
    f.send({0x00, 0x80 + 20, 0x01});
    f.wait(300);
    EXPECT_EQ(f.layout().value(0, 60), 0x02);
}

TEST(Feedback, OnlyDeskWritesArmIt)
{
    SimFixture f(5, kLargeFrame, withTurnoutFeedback(true));
    f.sim->control("set 0 20 1 1");
    f.wait(1000);
    EXPECT_EQ(f.layout().value(0, 60), 0);
    EXPECT_EQ(f.layout().pendingFeedbacks(), 0u);
}

TEST(Feedback, ReportedByAnInterfaceThatReportsChanges)
{
    SimFixture f(2, kLargeFrame, withTurnoutFeedback(true));
    // These bytes reset the interface and start bus 0. Without a start it would report nothing.
    f.send({0x71, 0x00, 0x71, 0x07, 0xF0, 0x71, 0x04, 0x00, 0x6F, 0x71, 0x01});
    EXPECT_TRUE(f.send({0xF0, 0x80 + 20, 0x01}).empty());
    EXPECT_EQ(f.wait(300), bytes({0x80, 60, 0x02}));
}
