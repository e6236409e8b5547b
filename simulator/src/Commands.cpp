/*
 * Turns text into actions without carrying them out: parseControlLine() handles one line,
 * parseScript() a whole script of timed events. Both split a line into words and walk them with a
 * Reader, which moves on only when a word fits and keeps the first error it meets. A line counts
 * as good only if no words are left over. Script events leave sorted by time.
 */
#include "simulator/Commands.h"

#include "common/AtomicFile.h"
#include "common/Val.h"
#include "simulator/Layout.h"

#include <algorithm>

namespace simulator {

namespace {

// The views point into the given line, so its text must outlive them. A carriage return separates
// like a blank, which lets files with Windows line ends parse, and empty words are never returned.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A cursor over the words of one line. Each reading method moves on only on success and returns
// false otherwise, so calls can be chained with && and stop at the first mismatch. A message is
// set only while error is empty, which keeps the first cause.
struct Reader {
    explicit Reader(std::vector<std::string_view> words) : w(std::move(words)) {}
    std::vector<std::string_view> w;
    size_t at = 0;
    std::string error;

    bool more() const { return at < w.size(); }
    bool word(std::string_view expected)
    {
        if (at < w.size() && w[at] == expected) {
            ++at;
            return true;
        }
        if (error.empty())
            error = "expected \"" + std::string(expected) + "\"" +
                    (at < w.size() ? " instead of \"" + std::string(w[at]) + "\"" : " at the end");
        return false;
    }
    // Leaves value untouched on failure, whether the word is missing, no number or out of range.
    bool number(const char *what, int64_t min, int64_t max, int64_t &value)
    {
        if (at >= w.size()) {
            if (error.empty())
                error = std::string("missing ") + what;
            return false;
        }
        auto v = common::parseInteger(w[at], min, max);
        if (!v) {
            if (error.empty())
                error = std::string(what) + " \"" + std::string(w[at]) + "\" is not a number in " +
                        std::to_string(min) + ".." + std::to_string(max);
            return false;
        }
        value = *v;
        ++at;
        return true;
    }
    bool onOff(int &value)
    {
        if (at < w.size() && (w[at] == "on" || w[at] == "off")) {
            value = w[at] == "on" ? 1 : 0;
            ++at;
            return true;
        }
        if (error.empty())
            error = "expected \"on\" or \"off\"";
        return false;
    }
    // Catches surplus words: "power on now" reads well up to "on" and then fails with unexpected
    // "now".
    bool end()
    {
        if (at == w.size())
            return true;
        if (error.empty())
            error = "unexpected \"" + std::string(w[at]) + "\"";
        return false;
    }
};

// Reads "0 12" for control lines or, with named, "bus 0 address 12" for scripts. The action is
// changed only when both numbers are good.
bool readBusAddress(Reader &r, Action &a, bool named)
{
    int64_t bus = 0, address = 0;
    if (named && !r.word("bus"))
        return false;
    if (!r.number("bus", 0, kBusCount - 1, bus))
        return false;
    if (named && !r.word("address"))
        return false;
    if (!r.number("address", 0, kAddressCount - 1, address))
        return false;
    a.bus = int(bus);
    a.address = int(address);
    return true;
}

// Looks for surplus words only if the command itself was good. The action is copied even on
// failure, so a caller must check ok before using it.
ParsedAction finish(Reader &r, const Action &a, bool good)
{
    ParsedAction p;
    p.ok = good && r.end();
    p.action = a;
    if (!p.ok)
        p.error = r.error;
    return p;
}

} // namespace

ParsedAction parseControlLine(std::string_view line)
{
    Reader r{words(line)};
    Action a;
    // Must come before the verb is taken, since an empty line has no word to index.
    if (!r.more()) {
        r.error = "empty command";
        return finish(r, a, false);
    }
    std::string_view verb = r.w[r.at++];
    int64_t n = 0;
    bool good = false;
    if (verb == "set") {
        a.kind = Action::Kind::SetBit;
        // n serves twice, so the bit has to be saved before the value is read. "set 0 12 3 1"
        // gives bus 0, address 12, bit 3 and value 1; after a failure the fields mean nothing,
        // because finish() reports not ok.
        good = readBusAddress(r, a, false) && r.number("bit", 1, 8, n);
        a.bit = int(n);
        good = good && r.number("bit value", 0, 1, n);
        a.value = int(n);
    } else if (verb == "write") {
        a.kind = Action::Kind::Write;
        good = readBusAddress(r, a, false) && r.number("value", 0, 255, n);
        a.value = int(n);
    } else if (verb == "get") {
        a.kind = Action::Kind::Get;
        good = readBusAddress(r, a, false);
    } else if (verb == "power") {
        // The bare word asks for the state; a further word turns the action into a switch and must
        // be "on" or "off".
        a.kind = Action::Kind::ShowPower;
        good = true;
        if (r.more()) {
            a.kind = Action::Kind::Power;
            good = r.onOff(a.value);
        }
    } else if (verb == "feedback") {
        a.kind = Action::Kind::Feedback;
        good = r.onOff(a.value);
    } else if (verb == "bootloader") {
        a.kind = Action::Kind::BootLoader;
        good = true;
    } else if (verb == "device") {
        a.kind = Action::Kind::UpdateDevice;
        good = r.onOff(a.value);
    } else if (verb == "mute") {
        a.kind = Action::Kind::Mute;
        good = r.onOff(a.value);
    } else if (verb == "help") {
        a.kind = Action::Kind::Help;
        good = true;
    } else if (verb == "quit") {
        a.kind = Action::Kind::Quit;
        good = true;
    } else {
        // good is still false here, so finish() passes this message on.
        r.error = "unknown command \"" + std::string(verb) + "\"";
    }
    return finish(r, a, good);
}

std::string controlHelpText()
{
    return "set BUS ADDR BIT 0|1   set or clear one bit (BIT 1..8)\n"
           "write BUS ADDR VALUE   write a byte\n"
           "get BUS ADDR           print \"bus B address A value V\"\n"
           "power [on|off]         show or switch the track power\n"
           "feedback on|off        apply or withhold turnout feedback\n"
           "bootloader             the station enters its programming mode (LED5)\n"
           "device on|off          a relayed device is or is not in its update mode\n"
           "mute on|off            stop answering (input is dropped, nothing is sent) or answer again\n"
           "quit                   end the simulator\n";
}

// All or nothing: the first bad line empties the events and returns its number, counted from 1
// with blank and comment lines included.
ParsedScript parseScript(std::string_view text)
{
    ParsedScript result;
    size_t lineNumber = 0;
    size_t pos = 0;
    // A position one past the end marks that the last line is done. For the three characters
    // "a\nb" lines start at 0 and 2, then pos becomes 4 and the loop stops; an empty text still
    // makes one pass over an empty line.
    while (pos <= text.size()) {
        size_t eol = text.find('\n', pos);
        std::string_view line = text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() + 1 : eol + 1;
        ++lineNumber;

        Reader r{words(line)};
        // The order matters: front() may be called only once a first word is known to exist. A #
        // further along the line does not start a comment.
        if (!r.more() || r.w[0].front() == '#')
            continue;
        ScriptEvent ev;
        int64_t n = 0;
        // Each event opens with its time, as in "at 500 ms set bus 0 address 12 bit 3"; times run
        // up to 2 to the power of 40 ms.
        bool good = r.word("at") && r.number("time", 0, int64_t(1) << 40, ev.atMs) && r.word("ms");
        // "at 500 ms" alone passes the checks above, so this guards the access to the next word.
        if (good && !r.more()) {
            r.error = "missing action";
            good = false;
        }
        if (good) {
            std::string_view verb = r.w[r.at++];
            Action &a = ev.action;
            // Clearing is the same action as setting with value 0; the script verb carries the
            // value that a control line gives as a number.
            if (verb == "set" || verb == "clear") {
                a.kind = Action::Kind::SetBit;
                a.value = verb == "set" ? 1 : 0;
                good = readBusAddress(r, a, true) && r.word("bit") && r.number("bit", 1, 8, n);
                a.bit = int(n);
            } else if (verb == "write") {
                a.kind = Action::Kind::Write;
                good = readBusAddress(r, a, true) && r.word("value") && r.number("value", 0, 255, n);
                a.value = int(n);
            } else if (verb == "power") {
                a.kind = Action::Kind::Power;
                good = r.onOff(a.value);
            } else {
                r.error = "unknown action \"" + std::string(verb) + "\"";
                good = false;
            }
        }
        if (!(good && r.end())) {
            result.error = "line " + std::to_string(lineNumber) + ": " + r.error;
            result.events.clear();
            return result;
        }
        result.events.push_back(ev);
    }
    // The sort is stable, so events with the same time keep the script's order: a set followed by
    // a clear at 500 ms ends cleared.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent &a, const ScriptEvent &b) { return a.atMs < b.atMs; });
    result.ok = true;
    return result;
}

ParsedScript loadScript(const std::string &path)
{
    common::ReadResult file = common::readFileBytes(path, 4u * 1024u * 1024u);
    ParsedScript result;
    if (!file.ok) {
        result.error = file.error.empty() ? "Cannot read the script " + path : file.error;
        return result;
    }
    result = parseScript(file.bytes);
    if (!result.ok)
        result.error = path + " " + result.error;
    return result;
}

} // namespace simulator
