/*
 * Turns the command line into an Options value and supplies the help text. parseOptions() goes
 * through the arguments once and returns at the first error; ok is set only after the last
 * argument has passed. Feedback rules and the measuring track have small languages of their own,
 * whose parsers write their messages straight into the result.
 */
#include "simulator/Options.h"

#include "common/Val.h"

namespace simulator {

namespace {

// The outputs are written only if all three numbers are good, so a failed call leaves them as they
// were. A third colon stays in the bit's text, which is then no plain number.
bool parseBit(std::string_view text, int &bus, int &address, int &bit)
{
    size_t c1 = text.find(':');
    // A missing first colon carries over to c2, so the one test below covers both, and no search
    // starts from npos + 1, which would wrap round to 0.
    size_t c2 = c1 == std::string_view::npos ? c1 : text.find(':', c1 + 1);
    if (c2 == std::string_view::npos)
        return false;
    auto b = common::parseInteger(text.substr(0, c1), 0, kBusCount - 1);
    // For "0:12:3" the colons are at 1 and 4, so this takes two characters from position 2, "12".
    auto a = common::parseInteger(text.substr(c1 + 1, c2 - c1 - 1), 0, kAddressCount - 1);
    auto n = common::parseInteger(text.substr(c2 + 1), 1, 8);
    if (!b || !a || !n)
        return false;
    bus = int(*b);
    address = int(*a);
    bit = int(*n);
    return true;
}

} // namespace

// Peels the text from the outside: the delay after @, then the two sides of =, then a leading ! on
// the target. "0:12:3=!1:40:5@50" copies the opposite of bit 3 at address 12 on bus 0 to bit 5 at
// address 40 on bus 1 after 50 ms.
std::optional<FeedbackRule> parseFeedbackRule(std::string_view text, std::string &error)
{
    FeedbackRule rule;
    std::string_view rest = text;
    // Without an @ the rule keeps the delay it was created with.
    size_t at = rest.find('@');
    if (at != std::string_view::npos) {
        auto delay = common::parseInteger(rest.substr(at + 1), 0, 600000);
        // Checked apart from the rest so that a bad delay gets its own message.
        if (!delay) {
            error = "feedback \"" + std::string(text) + "\": the delay must be 0..600000 ms";
            return std::nullopt;
        }
        rule.delayMs = int(*delay);
        rest = rest.substr(0, at);
    }
    size_t eq = rest.find('=');
    // Without an = the target is empty, which also keeps front() from being called on nothing.
    std::string_view target = eq == std::string_view::npos ? std::string_view() : rest.substr(eq + 1);
    if (!target.empty() && target.front() == '!') {
        rule.inverted = true;
        target.remove_prefix(1);
    }
    // The test for a missing = has to come first: substr(0, npos) would take the whole text as the
    // source.
    if (eq == std::string_view::npos ||
        !parseBit(rest.substr(0, eq), rule.sourceBus, rule.sourceAddress, rule.sourceBit) ||
        !parseBit(target, rule.targetBus, rule.targetAddress, rule.targetBit)) {
        error = "feedback \"" + std::string(text) +
                "\" is not BUS:ADDR:BIT=[!]BUS:ADDR:BIT[@MS] (bus 0..1, address 0..127, bit 1..8)";
        return std::nullopt;
    }
    return rule;
}

// An error returns the result as it stands, with the options read so far still filled in, so ok
// must be checked before they are used.
ParsedOptions parseOptions(const std::vector<std::string> &args)
{
    ParsedOptions r;
    Options &o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Fetches the argument after the current one and moves i past it, so the loop does not
        // read it as an option. It is taken whatever it looks like: "--link --help" makes "--help"
        // the path.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                r.error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            // Does not end the parsing, so a bad option further on still makes the whole line
            // fail.
            o.help = true;
        } else if (arg == "--kind") {
            if (!value(v))
                return r;
            auto k = common::parseInteger(v, 1, 5);
            if (!k) {
                r.error = "--kind must be 1..5, not \"" + v + "\"";
                return r;
            }
            o.kind = int(*k);
        } else if (arg == "--frame") {
            if (!value(v))
                return r;
            // The range only bounds the number; the comparison after it lets just the two frame
            // sizes through.
            auto f = common::parseInteger(v, 0, 100000);
            if (!f || (*f != 322 && *f != 418)) {
                r.error = "--frame must be 322 or 418, not \"" + v + "\"";
                return r;
            }
            o.frameSize = int(*f);
        } else if (arg == "--link") {
            // Goes straight into the options, so the last of several --link values counts.
            if (!value(o.linkPath))
                return r;
        } else if (arg == "--script") {
            if (!value(o.scriptPath))
                return r;
        } else if (arg == "--write-log") {
            if (!value(o.writeLogPath))
                return r;
        } else if (arg == "--feedback") {
            if (!value(v))
                return r;
            // r.error is handed in, so the parser's message becomes the result's message without
            // further work.
            auto rule = parseFeedbackRule(v, r.error);
            if (!rule)
                return r;
            // Rules add up in the order given. The order has an effect: of two feedbacks for one
            // bit that were armed by the same write and fall due together, Layout::advance()
            // applies the later rule last.
            o.feedback.push_back(*rule);
        } else if (arg == "--measure-track") {
            // Stores the setup and tests it in one step; when parsing fails the option is left
            // empty and r.error holds the reason.
            if (!value(v) || !(o.measuringTrack = parseMeasuringTrack(v, r.error)))
                return r;
        } else if (arg == "--write-log-times") {
            o.writeLogTimes = true;
        } else if (arg == "--bootloader") {
            o.bootLoader = true;
        } else if (arg == "--full-speed") {
            o.fullSpeed = true;
        } else if (arg == "--no-feedback") {
            // Clears only the switch; rules given with --feedback are still checked and collected.
            o.feedbackEnabled = false;
        } else {
            // Stray words end up here too, as there are no arguments without an option name.
            r.error = "unknown option \"" + arg + "\"";
            return r;
        }
    }
    // An empty command line also gets here and yields the defaults.
    r.ok = true;
    return r;
}

// Ranges and defaults are written out by hand, so a change to the limits in parseOptions(), to a
// default or to the control commands has to be repeated in this text.
std::string usageText()
{
    return "Usage: sxsim [options]\n"
           "Answers on a pseudo-terminal as a Selectrix PC interface or the command station.\n"
           "The first line on stdout is the device path; control lines are read from stdin.\n"
           "\n"
           "  --kind N              1 or 4: two-byte poll protocol; 2: MC2004 messages;\n"
           "                        3: SLX852 messages; 5: command station (default 5)\n"
           "  --frame 322|418       frame size of the command station (default 418)\n"
           "  --link PATH           make PATH a symbolic link to the device (an old link is\n"
           "                        replaced, a regular file never); removed at the end\n"
           "  --script FILE         play an occupancy script, times from the start:\n"
           "                          at T ms set bus B address A bit N\n"
           "                          at T ms clear bus B address A bit N\n"
           "                          at T ms write bus B address A value V\n"
           "                          at T ms power on|off\n"
           "                        blank lines and lines starting with # are skipped\n"
           "  --write-log FILE      append every write the layout takes as a line\n"
           "                        \"BUS ADDR VALUE\" to FILE, flushed at once\n"
           "  --write-log-times     end each line of the write log in the time the write was\n"
           "                        taken: \"BUS ADDR VALUE MICROSECONDS\" on the system's\n"
           "                        monotonic clock (CLOCK_MONOTONIC), for latency figures;\n"
           "                        kind 5 adds a line \"frame MICROSECONDS\" for each frame\n"
           "                        request it answers\n"
           "  --feedback RULE       BUS:ADDR:BIT=[!]BUS:ADDR:BIT[@MS]: a bit the desk writes is\n"
           "                        copied to the feedback bit after MS ms (default 200);\n"
           "                        with ! the opposite is copied (set = straight)\n"
           "                        may be given more than once\n"
           "  --measure-track SPEC  BUS:ADDR:BIT1:BIT2[,length=MM][,top=MM/S][,loco=ADDR]: a loco\n"
           "                        laps a test track (default 628 mm, 300 mm/s at the top\n"
           "                        step) past sensor 1 and, length mm on, sensor 2; its speed\n"
           "                        follows the SX1 loco's step, else the first used slot's\n"
           "  --no-feedback         withhold every feedback (switch on with \"feedback on\")\n"
           "  --bootloader          kind 5: start in the programming mode, where only the\n"
           "                        boot loader answers ('R' starts the firmware)\n"
           "  --full-speed          answer as fast as the terminal takes bytes; by default\n"
           "                        answers go at the baud rate the desk set (10 bits a byte)\n"
           "  --help                this text\n"
           "\n"
           "Control lines on stdin (each answered with \"ok\", a value or \"error: ...\"):\n"
           "  set BUS ADDR BIT 0|1   write BUS ADDR VALUE   get BUS ADDR\n"
           "  power [on|off]         feedback on|off        help   quit\n"
           "  bootloader             device on|off          mute on|off\n"
           "  module KIND [paired] [BUS]   module off       module\n"
           "Module kinds: 0 channel, 1 slider, 2 turntable, 3 range, 4 timer, 5 function,\n"
           "6 address, 7 four-register, 8 bit pattern.\n"
           "Bus 0..1, address 0..127, bit 1..8, value 0..255.\n"
           "SIGINT, SIGTERM and \"quit\" end the simulator.\n";
}

} // namespace simulator
