// The channel module: reading, the checks before programming, programming and its file.
#include "buslinktest/LinkAccess.h"
#include "BusconfRig.h"

#include "busconf/ChannelModule.h"
#include "common/Val.h"

#include <gtest/gtest.h>

#include <random>

namespace channel_module_test {

using namespace busconf;
using namespace busconf::channel_module;
using namespace busconf::test;

namespace {

// Puts the last two digits of the number in front, as in "52 item 152". The module code of a
// function is read back from these leading digits, so texts 152 and 652 both carry code 52.
std::string itemText(int n)
{
    return common::zeroPadded(n % 100, 2) + " item " + std::to_string(n);
}

// Index 0 of the data stays 0, so that d1 to d3 sit at the indices 1 to 3.
SequenceAnswer answer(int tag, int d1, int d2 = 0, int d3 = 0)
{
    return SequenceAnswer{tag, {0, d1, d2, d3}};
}

// Runs a read against answers the fake image holds for each register asked.
std::vector<int> answeredTags(SequenceRig &rig, const ModuleSequence &s)
{
    EXPECT_TRUE(rig.worker.startSequence(s));
    // The limit is fake time, one cycle per millisecond, and leaves room for a read of all
    // registers with their pauses.
    rig.runToEnd(60000);
    std::vector<int> tags;
    // Only the answers are kept, and RecordingSink stores an answer's tag in a.
    for (const auto &e : rig.sink.take())
        if (e.what == "answer")
            tags.push_back(e.a);
    return tags;
}

} // namespace

TEST(ChannelModule, VersionAnswerDecidesWhetherTheReadGoesOn)
{
    struct Case {
        bool paired;
        int version;
        bool stops;
    };
    // The split read goes on up to version 17 and also with 0; the paired read needs at least 32
    // and stops at 0.
    for (const Case c : {Case{false, 0, false}, Case{false, 17, false}, Case{false, 18, true}, Case{true, 32, false},
                         Case{true, 31, true}, Case{true, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.version));
        SequenceRig rig;
        // The rig answers polls from this image, so the byte at address 1 becomes the version
        // answer.
        buslink::BusLinkTestAccess::image(rig.link.link()).set(0, 1, c.version);
        const auto tags = answeredTags(rig, c.paired ? pairedReadSequence(57600) : splitReadSequence());
        ASSERT_FALSE(tags.empty());
        // The version is asked first, under tag 27, because it decides whether the other registers
        // are read at all.
        EXPECT_EQ(tags.front(), 27);
        EXPECT_EQ(tags.back() == kVersionRefusedTag, c.stops);
        if (!c.stops)
            EXPECT_EQ(tags.size(), 27u);   // every register of the variant
    }
    Fields f;
    SplitView split;
    // The split version counts in tenths, so 15 shows as 1.5, and 0 shows nothing.
    showSplitAnswer(answer(27, 15), f, split, itemText);
    EXPECT_EQ(split.version, "  1.5");
    SplitView none;
    showSplitAnswer(answer(27, 0), f, none, itemText);
    EXPECT_EQ(none.version, "");
    PairedView paired;
    showPairedAnswer(answer(27, 32), f, paired, itemText);
    EXPECT_EQ(paired.version, "  2.00");
    // The paired version has 16 steps to a whole number: 50 = 3 * 16 + 2 shows as 3.02, and 32 as
    // 2.00.
    showPairedAnswer(answer(27, 50), f, paired, itemText);
    EXPECT_EQ(paired.version, "  3.02");
}

TEST(ChannelModule, PairedPauseFollowsTheBaudRate)
{
    for (const auto &[baud, ms] : std::vector<std::pair<int, int64_t>>{{38400, 800}, {57600, 700}, {115200, 700}}) {
        const auto w = plannedWrites(pairedReadSequence(baud));
        ASSERT_FALSE(w.empty());
        // plannedWrites adds up the pauses that follow a write, so each register asked must be
        // followed by exactly this time.
        for (const PlannedWrite &x : w)
            EXPECT_EQ(x.pauseMs, ms) << baud;
    }
}

TEST(ChannelModule, AnswersFillRowsHeadersAndPairedDisplays)
{
    Fields f;
    SplitView split;
    // Tag 3 fills the third row, at index 2. Address 7 is padded to "007", and code 2 selects text
    // 150 + 2 = 152.
    showSplitAnswer(answer(3, 7, 2), f, split, itemText);
    showSplitAnswer(answer(4, 0, 2), f, split, itemText);   // no address: the row stays empty
    // Tag 21 belongs to the second header row and tag 22 to the first, the same crossed order that
    // programming uses.
    showSplitAnswer(answer(21, 10, 55), f, split, itemText);
    showSplitAnswer(answer(26, 0), f, split, itemText);
    EXPECT_EQ(f.channels[2].address, "007");
    EXPECT_EQ(f.channels[2].function, itemText(152));
    EXPECT_EQ(f.channels[3].address, "");
    EXPECT_EQ(f.headers[1].address, "010");
    EXPECT_EQ(split.firstRegister, "0");

    Fields p;
    PairedView v;
    // The counts of tag 26 are shown doubled, 2 and 3 as "4" and "6", and those of tag 25 as they
    // are. The first is compared with the third and the second with the fourth, so only 6 against
    // 5 is a mismatch.
    showPairedAnswer(answer(26, 2, 3), p, v, itemText);
    showPairedAnswer(answer(25, 4, 5), p, v, itemText);
    EXPECT_EQ(v.counts, (std::array<std::string, 4>{"4", "6", "4", "5"}));
    EXPECT_EQ(v.countMismatch, (std::array<bool, 4>{false, true, false, true}));
    showPairedAnswer(answer(1, 12, 17, 25), p, v, itemText);   // code 17 has its own item
    showPairedAnswer(answer(2, 13, 2, 25), p, v, itemText);    // a low code in a high pair: wrong kind
    // Rows 1 and 2 share the first pair label and row 3 uses the second. The last value, 25 or 99,
    // decides the label, and 99 is not a known kind.
    showPairedAnswer(answer(3, 0, 0, 99), p, v, itemText);
    EXPECT_EQ(p.channels[0].function, itemText(kPairedChannel17Text));
    EXPECT_FALSE(v.wrongKind[0]);
    EXPECT_TRUE(v.wrongKind[1]);
    EXPECT_EQ(v.pairLabels[0], 647);
    EXPECT_TRUE(v.knownKind[0]);
    EXPECT_EQ(v.pairLabels[1], 649);
    EXPECT_FALSE(v.knownKind[1]);
    showPairedAnswer(answer(22, 30, 18), p, v, itemText);
    EXPECT_EQ(p.headers[0].function, itemText(kPairedHeader18Text));
    // Code 1 in a header row is marked as the wrong kind, while code 18 before it had its own
    // text.
    showPairedAnswer(answer(21, 31, 1), p, v, itemText);
    EXPECT_TRUE(v.headerWrongKind);
    EXPECT_TRUE(v.anyChannel);
    EXPECT_EQ(pairedNotice(0, true), 641);
    EXPECT_EQ(pairedNotice(1, false), 643);
    EXPECT_EQ(pairedNotice(1, true), 0);
}

TEST(ChannelModule, SplitTableChecksInTableOrder)
{
    // Every case starts from a first table that is in use through channel 1, because the header
    // checks depend on whether their table is used.
    auto used = [] {
        Fields f;
        f.channels[0] = {"5", itemText(151)};
        return f;
    };
    struct Case {
        const char *name;
        std::function<void(Fields &)> change;
        int field, text;
    };
    // Fields 0 to 19 are the channel rows and 20 to 22 the headers; -1 means that nothing is
    // found. The second table starts at row index 10 and reports a bad address with its own text,
    // 568 in place of 563.
    const std::vector<Case> cases{
        {"address 111 on channel 3", [](Fields &f) { f.channels[2] = {"111", itemText(152)}; }, 2, 563},
        {"address 110 passes", [](Fields &f) { f.channels[2] = {"110", itemText(152)}; }, -1, 0},
        {"a used row needs a function", [](Fields &f) { f.channels[4] = {"7", ""}; }, 4, 565},
        {"header 1 with a used first table", [](Fields &f) { f.headers[0].address = "11"; }, 20, 567},
        {"header 1 zero passes", [](Fields &f) { f.headers[0].address = "0"; }, -1, 0},
        {"second table address", [](Fields &f) { f.channels[12] = {"200", itemText(156)}; }, 12, 568},
        {"header 3 with a used second table", [](Fields &f) { f.channels[10] = {"9", itemText(156)}; f.headers[2].address = "12"; }, 22, 571},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fields f = used();
        c.change(f);
        const auto r = CheckSplitTables(f);
        // With no finding expected there is nothing to look into, so the case ends before the
        // result is dereferenced.
        if (c.field < 0) {
            EXPECT_FALSE(r);
            continue;
        }
        ASSERT_TRUE(r);
        EXPECT_EQ(r->field, c.field);
        EXPECT_EQ(r->text, c.text);
        EXPECT_TRUE(r->stops);
    }
}

TEST(ChannelModule, PairedTableHeaderTwoIsOnlyAWarning)
{
    Fields f;
    f.channels[5] = {"20", itemText(655)};
    f.headers[1].address = "10";
    auto r = CheckPairedTable(f);
    ASSERT_TRUE(r);
    // Header 2 is field 20 + 1 = 21.
    EXPECT_EQ(r->field, 21);
    EXPECT_FALSE(r->stops);
    // Header 2 still holds the value that caused the warning, but the error in row 6 stops
    // programming and must be the one reported.
    f.channels[6] = {"111", itemText(655)};
    r = CheckPairedTable(f);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->field, 6);
    EXPECT_TRUE(r->stops);
}

TEST(ChannelModule, ProgrammingWritesRowsInOrderWithTheirPauses)
{
    Fields f;
    f.channels[0] = {"12", itemText(153)};
    f.channels[1] = {"0", itemText(153)};   // address 0: written with function 0
    f.headers[0] = {"11", itemText(155)};
    f.extra = "12";
    const auto w = plannedWrites(splitProgramSequence(f));
    // 20 channel rows and 3 header rows take three writes each, and the extra field takes two: 23
    // * 3 + 2 = 71.
    ASSERT_EQ(w.size(), 23u * 3u + 2u);
    // A row selects its register at address 0 and waits 400 ms, then writes its address to 1 and
    // its function to 2, each with 100 ms. Text 153 gives function 53.
    EXPECT_EQ(w[0], (PlannedWrite{0, 1, 400}));
    EXPECT_EQ(w[1], (PlannedWrite{1, 12, 100}));
    EXPECT_EQ(w[2], (PlannedWrite{2, 53, 100}));
    EXPECT_EQ(w[5], (PlannedWrite{2, 0, 100}));
    // The headers start at index 20 * 3 = 60, and their registers go out in the order 22, 21, 23.
    EXPECT_EQ(w[60], (PlannedWrite{0, 22, 400}));   // header row 1 first
    EXPECT_EQ(w[61].value, 11);
    EXPECT_EQ(w[63].value, 21);
    EXPECT_EQ(w[66].value, 23);
    EXPECT_EQ(w[69], (PlannedWrite{0, 24, 400}));
    // The extra field goes to register 24 and has an address but no function.
    EXPECT_EQ(w[70], (PlannedWrite{1, 12, 100}));

    Fields p;
    p.channels[0] = {"", itemText(655)};   // empty: not in use
    p.channels[1] = {"30", itemText(656)};
    // Starts at -1, so that the count of rows in use, 1, must have been set by the call.
    int rows = -1;
    const auto pw = plannedWrites(pairedProgramSequence(p, rows));
    EXPECT_EQ(rows, 1);
    // The paired module marks an unused row with address 255 and function 0, where the split one
    // was given address 0.
    EXPECT_EQ(pw[1].value, 255);
    EXPECT_EQ(pw[2].value, 0);
    EXPECT_EQ(pw[4].value, 30);
    EXPECT_EQ(pw[5].value, 56);
    // The extra field is empty, and the sequence ends with the choice of its register and no
    // address after it.
    EXPECT_EQ(pw.back(), (PlannedWrite{0, 24, 700}));
}

TEST(ChannelModule, SettingsFileOfEmptyFieldsAndItsReload)
{
    const auto lines = settingsFileLines(Fields{}, SplitTables);
    // 24 entries, made of 20 channels, 3 headers and the extra field, stand between two marker
    // lines.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines.front(), "-8321-");
    EXPECT_EQ(lines.back(), "-8321-");
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(lines[size_t(n)], common::zeroPadded(n, 2) + ", , ");
    const auto entries = parseSettingsFile(lines, SplitTables);
    ASSERT_TRUE(entries);
    for (const LoadedEntry &e : *entries) {
        EXPECT_EQ(e.address, "");   // the blank after the comma is no part of the field
        EXPECT_EQ(e.code, 0);
    }
    // The marker tells the variants apart, so a split file is refused as a paired one. An empty
    // file has no marker and is refused too.
    EXPECT_FALSE(parseSettingsFile(lines, PairedTable));
    EXPECT_FALSE(parseSettingsFile({}, SplitTables));

    Fields f;
    f.channels[4] = {"12", itemText(655)};
    f.extra = "9";
    const auto paired = parseSettingsFile(settingsFileLines(f, PairedTable), PairedTable);
    ASSERT_TRUE(paired);
    EXPECT_EQ((*paired)[4].address, "12");
    // The code comes from the leading digits of the function text, so text 655 is reloaded as 55.
    EXPECT_EQ((*paired)[4].code, 55);
    EXPECT_EQ((*paired)[23].address, "9");
    // A short file: the missing entries read as empty lines.
    const auto shortFile = parseSettingsFile({"-8322-", "01, 5, 17 x"}, PairedTable);
    ASSERT_TRUE(shortFile);
    EXPECT_EQ((*shortFile)[0].code, 17);
    EXPECT_EQ((*shortFile)[1].address, "");
}

TEST(ChannelModule, SettingsFileKeepsEveryAddressThroughTwoRoundTrips)
{
    // Three-place fields at their widest, two-place ones and one-place ones, in both variants.
    for (const Variant variant : {SplitTables, PairedTable}) {
        Fields f;
        // The first rows get "110", "11" and "2", so neighbouring rows differ in width and a field
        // cut at a fixed column would show.
        for (int r = 0; r < kChannels; ++r)
            f.channels[size_t(r)].address = std::to_string(r % 3 == 0 ? 110 - r : r % 3 == 1 ? 10 + r : r % 10);
        for (int h = 0; h < kHeaders; ++h)
            f.headers[size_t(h)].address = std::to_string(10 * (h + 1));
        f.extra = "12";
        std::vector<std::string> lines = settingsFileLines(f, variant);
        // The second round reads the lines made from the first round's result, so a blank or digit
        // gained or lost in each pass cannot go unnoticed.
        for (int round = 0; round < 2; ++round) {
            const auto entries = parseSettingsFile(lines, variant);
            ASSERT_TRUE(entries);
            Fields loaded;
            for (int r = 0; r < kChannels; ++r)
                loaded.channels[size_t(r)].address = (*entries)[size_t(r)].address;
            // The entries keep the order of the file: channels first, headers from index
            // kChannels, and the extra field at index 23.
            for (int h = 0; h < kHeaders; ++h)
                loaded.headers[size_t(h)].address = (*entries)[size_t(kChannels + h)].address;
            loaded.extra = (*entries)[23].address;
            for (int r = 0; r < kChannels; ++r)
                EXPECT_EQ(loaded.channels[size_t(r)].address, f.channels[size_t(r)].address) << variant << " " << r;
            for (int h = 0; h < kHeaders; ++h)
                EXPECT_EQ(loaded.headers[size_t(h)].address, f.headers[size_t(h)].address) << variant << " " << h;
            EXPECT_EQ(loaded.extra, "12");
            const auto again = settingsFileLines(loaded, variant);
            EXPECT_EQ(again, lines) << variant << " round " << round;
            lines = again;
        }
    }
}

TEST(ChannelModule, RandomFilesParseWithoutHarm)
{
    // The fixed seed gives the same files on every run, so a failure can be repeated.
    std::mt19937 random(43);
    for (int round = 0; round < 200; ++round) {
        // The first line is a valid marker for the variant used below, so the parser must accept
        // the file whatever the other lines hold.
        std::vector<std::string> lines{round % 2 ? "-8321-" : "-8322-"};
        const int count = int(random() % 40);
        // Up to 39 lines of up to 59 bytes cover both short and overlong files, and the bytes
        // include zeros and values above 127.
        for (int i = 0; i < count; ++i) {
            std::string line(random() % 60, ' ');
            for (char &c : line)
                c = char(random() % 256);
            lines.push_back(line);
        }
        const auto entries = parseSettingsFile(lines, round % 2 ? SplitTables : PairedTable);
        ASSERT_TRUE(entries);
        // A code has at most two digits, so even random bytes must not yield more than 99.
        for (const LoadedEntry &e : *entries)
            EXPECT_LE(e.code, 99);
    }
}

TEST(ChannelModule, ProgrammingKeepsItsSpacingOnTheBusAndOtherWritesWait)
{
    SequenceRig rig;
    Fields f;
    f.channels[0] = {"12", itemText(153)};
    ASSERT_TRUE(rig.worker.startSequence(splitProgramSequence(f)));
    // Queued after the sequence has started, so it has to wait until the last pause is over.
    rig.writes.queue(ModuleWriteAddress, 50, 9);   // a manual write while the module is programmed
    // The sequence takes about 23 * 600 + 500 = 14300 ms of fake time, which the limit of 20000
    // leaves room for.
    const auto written = rig.runToEnd(20000);
    ASSERT_EQ(written.size(), 23u * 3u + 2u + 1u);
    EXPECT_EQ(written[0].value, 1);
    EXPECT_EQ(written[1].value, 12);
    EXPECT_EQ(written[2].value, 53);
    // Register, 400 ms, address, 100 ms, function, 100 ms: then the next register.
    const int64_t gaps[3] = {400, 100, 100};
    // Covers the 69 writes of the 23 rows; i % 3 picks the pause after register, address or
    // function.
    for (size_t i = 0; i + 1 < 69; ++i) {
        const int64_t gap = written[i + 1].at - written[i].at;
        EXPECT_GE(gap, gaps[i % 3]) << i;
        // A cycle is 1 ms, so a write may go out a few cycles after its pause ends, but never
        // before.
        EXPECT_LE(gap, gaps[i % 3] + 3) << i;
    }
    EXPECT_EQ(written.back().address, 50);
    // The manual write comes last and keeps the 100 ms pause after the final module write as well.
    EXPECT_GE(written.back().at - written[written.size() - 2].at, 100);
}

} // namespace channel_module_test
