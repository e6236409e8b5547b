/*
 * Checks the text side of the simulator: single control lines, timed scripts, command line options
 * and the help texts. The parsers are called directly and return a result with ok, an error text
 * and the parsed data, so bad input is judged by a piece of its message. Tests of effects go
 * through SimFixture, where a control line or a script event changes the layout and the layout is
 * then read back. Script events need the fake clock to move, since they are applied on a tick.
 */
#include "simulator/BusModules.h"
#include "SimFixture.h"

#include <filesystem>
#include <fstream>

using namespace simulator;
using namespace simulator::testing;

namespace {
// For good lines errorPart is empty and is not looked at.
struct LineCase {
    const char *line;
    bool ok;
    const char *errorPart;   // for bad lines: a piece of the message
};
// GoogleTest finds this through the argument's namespace, so it must stay beside LineCase.
// Failures then show the control line instead of the raw bytes of the struct.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << '"' << c.line << '"';
}
class ControlLineTest : public ::testing::TestWithParam<LineCase> {};
} // namespace

TEST_P(ControlLineTest, ParsesOrNamesTheFault)
{
    const LineCase &c = GetParam();
    ParsedAction p = parseControlLine(c.line);
    // The error text is streamed so that a good line that is refused shows the parser's reason.
    EXPECT_EQ(p.ok, c.ok) << p.error;
    if (!c.ok) {
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
    }
}

// The bad numbers sit just outside the accepted ranges: bus 2 and -1, address 128, bit 0 and 9,
// bit value 2, byte value 256. Spaces around a line and a trailing carriage return are accepted.
// "power" alone is a valid question, while "mute" alone is refused because it needs its on or off.
INSTANTIATE_TEST_SUITE_P(
    Lines, ControlLineTest,
    ::testing::Values(LineCase{"set 0 10 3 1", true, ""}, LineCase{"  write 1 127 255 \r", true, ""},
                      LineCase{"get 1 0", true, ""}, LineCase{"power", true, ""}, LineCase{"power off", true, ""},
                      LineCase{"feedback on", true, ""}, LineCase{"quit", true, ""}, LineCase{"mute on", true, ""},
                      LineCase{"mute", false, "on"},
                      LineCase{"set 2 10 3 1", false, "bus"}, LineCase{"set 0 128 3 1", false, "address"},
                      LineCase{"set 0 10 0 1", false, "bit"}, LineCase{"set 0 10 9 1", false, "bit"},
                      LineCase{"set 0 10 3 2", false, "bit value"}, LineCase{"write 0 10 256", false, "value"},
                      LineCase{"write 0 10", false, "missing value"}, LineCase{"get 0 10 x", false, "unexpected"},
                      LineCase{"power maybe", false, "on"}, LineCase{"jump 1", false, "unknown command"},
                      LineCase{"write -1 5 5", false, "bus"}));

// Bits count from 1 for the lowest. The byte goes from 5 to 133 when bit 8 (128) is set, and to
// 132 when bit 1 (1) is cleared.
TEST(Control, RepliesAndChangesTheLayout)
{
    SimFixture f(5);
    EXPECT_EQ(f.sim->control("write 0 10 5"), "ok");
    EXPECT_EQ(f.sim->control("set 0 10 8 1"), "ok");
    EXPECT_EQ(f.sim->control("set 0 10 1 0"), "ok");
    EXPECT_EQ(f.sim->control("get 0 10"), "bus 0 address 10 value 132");
    EXPECT_EQ(f.sim->control("power"), "power off");
    EXPECT_EQ(f.sim->control("power on"), "ok");
    EXPECT_EQ(f.sim->control("power"), "power on");
    // Address 127 on bus 0 acts as the power switch, so a plain write of 0 turns the track power
    // off.
    EXPECT_EQ(f.sim->control("write 0 127 0"), "ok");
    EXPECT_EQ(f.sim->control("power"), "power off");
    // rfind with start 0 can match only at the beginning, so this tests that the reply starts with
    // "error: ".
    EXPECT_EQ(f.sim->control("write 0 999 1").rfind("error: ", 0), 0u);
    EXPECT_EQ(f.layout().value(0, 10), 132) << "a refused line changes nothing";
    EXPECT_FALSE(f.sim->quitRequested());
    f.sim->control("quit");
    EXPECT_TRUE(f.sim->quitRequested());
}

TEST(Script, ParsesInTimeOrderAndSkipsComments)
{
    // The text mixes both kinds of line end, has an empty line and ends without a line break. Its
    // times 500, 100, 500, 0 must come out as 0, 100, 500, 500.
    ParsedScript s = parseScript("# occupancy of the demo layout\r\n"
                                 "at 500 ms set bus 0 address 10 bit 3\r\n"
                                 "\r\n"
                                 "at 100 ms write bus 1 address 127 value 255\n"
                                 "at 500 ms clear bus 0 address 10 bit 3\n"
                                 "at 0 ms power on");
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].action.kind, Action::Kind::Power);
    EXPECT_EQ(s.events[1].atMs, 100);
    EXPECT_EQ(s.events[1].action.value, 255);
    // The set and clear of the same bit share one time, so swapping them would leave the bit in
    // the opposite state. The sort has to be stable.
    EXPECT_EQ(s.events[2].action.value, 1) << "equal times keep the file order";
    EXPECT_EQ(s.events[3].action.value, 0);
    EXPECT_EQ(s.events[3].action.bit, 3);
}

TEST(Script, BadLineIsRefusedWithItsNumber)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"at 5 ms set bus 0 address 10 bit 3\nat x ms power on\n", "line 2: time"},
        {"at 5 set bus 0 address 10 bit 3", "line 1: expected \"ms\""},
        {"at 5 ms set bus 0 address 200 bit 3", "line 1: address"},
        {"at 5 ms set bus 0 address 20 bit 9", "line 1: bit"},
        {"at 5 ms write bus 0 address 20", "line 1: expected \"value\""},
        {"at 5 ms flip bus 0 address 20 bit 1", "line 1: unknown action"},
        {"at 5 ms power on now", "line 1: unexpected"},
        {"at 5 ms", "line 1: missing action"},
        {"at -5 ms power on", "line 1: time"},
    };
    for (const auto &c : cases) {
        ParsedScript s = parseScript(c.text);
        EXPECT_FALSE(s.ok) << c.text;
        EXPECT_TRUE(s.events.empty());
        EXPECT_NE(s.error.find(c.error), std::string::npos) << c.text << " -> " << s.error;
    }
}

// Script times count from the start of the run and not from the clock's own reading: the fixture's
// clock starts at 10000, and the 500 ms event still comes after 500 ms of waiting.
TEST(Script, EventsAreAppliedWhenTheirTimeComes)
{
    SimFixture f(5);
    ParsedScript s = parseScript("at 500 ms set bus 0 address 10 bit 3\n"
                                 "at 800 ms write bus 1 address 4 value 9\n"
                                 "at 900 ms power on\n");
    ASSERT_TRUE(s.ok);
    f.sim->setScript(s.events);
    // 499 ms and then 1 ms show that the event comes neither early nor late. Bit 3 is worth 4.
    f.wait(499);
    EXPECT_EQ(f.layout().value(0, 10), 0);
    f.wait(1);
    EXPECT_EQ(f.layout().value(0, 10), 0x04);
    // This step goes from 500 to 1500 ms and passes both 800 and 900, so a single tick must apply
    // more than one due event.
    f.wait(1000);   // both later events in one step
    EXPECT_EQ(f.layout().value(1, 4), 9);
    EXPECT_TRUE(f.layout().power());
    EXPECT_EQ(f.sim->scriptEventsLeft(), 0u);
}

TEST(Script, MissingFileIsAnError)
{
    ParsedScript s = loadScript("/no/such/folder/occupancy.txt");
    EXPECT_FALSE(s.ok);
    EXPECT_NE(s.error.find("/no/such/folder/occupancy.txt"), std::string::npos) << s.error;
}

TEST(Options, ParsesEveryOption)
{
    // A repeated --feedback adds a rule instead of replacing the one before. The second rule has
    // no "@" part and so gets the default delay of 200 ms. --no-feedback switches the feedback off
    // but keeps the rules.
    ParsedOptions p = parseOptions({"--kind", "2", "--frame", "322", "--link", "sxsim-com1", "--script", "s.txt",
                                    "--feedback", "0:20:1=0:60:2@300", "--feedback", "1:5:8=1:6:1", "--no-feedback",
                                    "--write-log", "w.log"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.kind, 2);
    EXPECT_EQ(p.options.frameSize, 322);
    EXPECT_EQ(p.options.linkPath, "sxsim-com1");
    EXPECT_EQ(p.options.scriptPath, "s.txt");
    EXPECT_EQ(p.options.writeLogPath, "w.log");
    ASSERT_EQ(p.options.feedback.size(), 2u);
    const FeedbackRule &r = p.options.feedback[0];
    // Comparing tuples checks the seven fields at once, in the order in which the rule text gives
    // them.
    EXPECT_EQ(std::tie(r.sourceBus, r.sourceAddress, r.sourceBit, r.targetBus, r.targetAddress, r.targetBit, r.delayMs),
              std::make_tuple(0, 20, 1, 0, 60, 2, 300));
    EXPECT_EQ(p.options.feedback[1].delayMs, 200);
    EXPECT_FALSE(p.options.feedbackEnabled);
    EXPECT_TRUE(parseOptions({"--help"}).options.help);
    EXPECT_FALSE(p.options.fullSpeed);
    EXPECT_TRUE(parseOptions({"--full-speed"}).options.fullSpeed);
    EXPECT_FALSE(p.options.writeLogTimes);
    EXPECT_TRUE(parseOptions({"--write-log-times"}).options.writeLogTimes);
}

TEST(Options, BadValuesAreRefused)
{
    // Besides wrong numbers, the list has options whose value is missing at the end of the line
    // and an unknown option. A parser that read the next argument without checking would run past
    // the end on "--kind" and "--write-log".
    const std::vector<std::vector<std::string>> cases = {
        {"--kind", "0"}, {"--kind", "6"}, {"--kind"}, {"--frame", "320"}, {"--frame", "x"},
        {"--feedback", "0:20:1"}, {"--feedback", "0:20:0=0:60:1"}, {"--feedback", "0:20:1=2:60:1"},
        {"--feedback", "0:20:1=0:128:1"}, {"--feedback", "0:20:1=0:60:1@-1"}, {"--bogus"}, {"--write-log"},
    };
    for (const auto &args : cases) {
        ParsedOptions p = parseOptions(args);
        // The second argument is printed only when there is one, as some cases have a single word.
        EXPECT_FALSE(p.ok) << args[0] << (args.size() > 1 ? " " + args[1] : "");
        EXPECT_FALSE(p.error.empty());
    }
    EXPECT_NE(usageText().find("--no-feedback"), std::string::npos);
}

// --help and the "help" control line name every control line and the module kinds by name.
TEST(SimulatorHelp, NamesEveryControlLineAndModuleKind)
{
    const std::string help = BusModules::helpText();
    for (const char *part : {"mute on|off", "module KIND [paired] [BUS]", "module off", "0 channel", "1 slider",
                             "2 turntable", "3 range", "4 timer", "5 function", "6 address", "7 four-register",
                             "8 bit pattern"}) {
        EXPECT_NE(usageText().find(part), std::string::npos) << part;
        // The mute line does not belong to the modules, so it is expected in the usage text alone.
        // The other parts must stand in both texts.
        if (std::string(part).rfind("mute", 0) != 0)
            EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}
