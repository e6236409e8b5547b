#include "TestFiles.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace diagram;
using namespace diagram::test;

namespace {

// Every reference the readers store must lead into its list.
void expectReferencesInside(const Layout &l)
{
    for (const Block &b : l.blocks) {
        if (b.segmentCount > 0)
            ASSERT_LE(size_t(b.firstSegment + b.segmentCount), l.segments.size());
        if (b.cellCount > 0)
            ASSERT_LE(size_t(b.firstCell + b.cellCount), l.cells.size());
        if (b.labelCount > 0)
            ASSERT_LE(size_t(b.firstLabel + b.labelCount), l.labels.size());
        ASSERT_LE(size_t(b.firstTurnoutPart), l.turnoutParts.size());
    }
    for (const Turnout &t : l.turnouts)
        if (t.partCount > 0)
            ASSERT_LE(size_t(t.firstPart - 1 + t.partCount), l.turnoutParts.size());
    for (const PushButton &b : l.buttons)
        if (b.partCount > 0)
            ASSERT_LE(size_t(b.firstPart + b.partCount), l.buttonParts.size());
    for (const Led &d : l.leds)
        if (d.partCount > 0)
            ASSERT_LE(size_t(d.firstPart + d.partCount), l.ledParts.size());
    for (const AddressSource &s : l.addressSources) {
        ASSERT_LT(s.line, BusLines);
        ASSERT_LT(s.address, SxAddresses);
        ASSERT_LT(s.bit, 8);
    }
    for (const Route &r : l.routes)
        ASSERT_LE(size_t(r.firstActivationElement), l.activationElements.size());
}

// Checks that each problem a reader reports gives its sentences the values they name, and
// that its log line is the place and the English wording of its parts.
class ProblemShapes final : public common::LogSink {
public:
    void log(const std::string &) override {}
    void problem(const common::ReadProblem &p) override
    {
        kinds.insert(int(p.what.text));
        const auto fits = [](const common::ReadClause &c) {
            return int(c.values.size()) == common::placeholderCount(common::readTextEnglish(c.text));
        };
        const std::string place = p.file + " line " + std::to_string(p.line) + ": ";
        if (!p.what.empty() && fits(p.what) && (p.done.empty() || fits(p.done)) && p.line > 0 &&
            p.logLine == place + common::readProblemEnglish(p.what, p.done))
            return;
        if (++faults <= 3)
            ADD_FAILURE() << "problem parts do not fit: " << p.logLine;
    }
    std::set<int> kinds;
    int faults = 0;
};

// Every prefix and a few thousand random byte changes of a fixture: the reader never
// crashes or writes outside its tables, and the writer takes whatever it produced. What it
// reports comes in parts that fit their sentences.
void runCorpus(const std::string &bytes, bool routeFile, RouteTimeUnit unit = RouteTimeUnit::Milliseconds,
               std::set<int> *kinds = nullptr)
{
    auto layout = std::make_unique<Layout>();
    ProblemShapes problems;
    auto check = [&](const std::string &input) {
        layout->clearDiagram();
        if (routeFile)
            parseRouteFile(input, "corpus.FS", *layout, problems, unit);
        else
            parseTrackDiagram(input, "corpus.bws", *layout, problems);
        expectReferencesInside(*layout);
        (void)encodeTrackDiagram(*layout);
        (void)encodeRouteFile(*layout, unit);
    };
    for (size_t n = 0; n <= bytes.size(); n += 3)
        check(bytes.substr(0, n));
    std::mt19937 random(20240611);
    const std::string alphabet = "0123456789,;:%- \r\n\xA7" "abc";
    for (int i = 0; i < 1500; ++i) {
        std::string mutated = bytes;
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f) {
            const size_t at = random() % mutated.size();
            mutated[at] = (random() % 2) ? char(random() % 256) : alphabet[random() % alphabet.size()];
        }
        check(mutated);
    }
    if (kinds)
        kinds->insert(problems.kinds.begin(), problems.kinds.end());
}

} // namespace

// Each track-diagram fixture, with the kinds of problem its damage reaches (each fixture runs
// as a test of its own: they run side by side).
struct DiagramFixture {
    const char *name;
    std::vector<common::ReadText> kinds;
};

class TrackDiagramCorpus : public ::testing::TestWithParam<DiagramFixture> {};

TEST_P(TrackDiagramCorpus, ReaderSurvivesDamagedFiles)
{
    const DiagramFixture &fixture = GetParam();
    const std::string path =
        std::string(fixture.name) == "Demo.bws" ? std::string(KV_DEMO_DIR) + "/Demo.bws" : dataFile(fixture.name);
    std::set<int> kinds;
    runCorpus(bytesOf(path), false, RouteTimeUnit::Milliseconds, &kinds);
    // The damage reached the reader's kinds of problem, not only one.
    for (common::ReadText t : fixture.kinds)
        EXPECT_TRUE(kinds.count(int(t))) << common::readTextEnglish(t);
}

using common::ReadText;
INSTANTIATE_TEST_SUITE_P(
    Corpus, TrackDiagramCorpus,
    ::testing::Values(
        DiagramFixture{"AllRecords.bws",
                       {ReadText::OutOfRange, ReadText::PartOutOfRange, ReadText::FileEndsInRecord,
                        ReadText::TextRecordShort}},
        DiagramFixture{"CodedPartners.bws",
                       {ReadText::OutOfRange, ReadText::PartOutOfRange, ReadText::FileEndsInRecord}},
        DiagramFixture{"SignalLinks.bws",
                       {ReadText::OutOfRange, ReadText::FileEndsInRecord, ReadText::TextRecordShort}},
        DiagramFixture{"TurnoutLinks.bws", {ReadText::OutOfRange, ReadText::FileEndsInRecord}},
        DiagramFixture{"OtherRecords.bws",
                       {ReadText::OutOfRange, ReadText::PartOutOfRange, ReadText::FileEndsInRecord,
                        ReadText::TextRecordShort}},
        DiagramFixture{"Demo.bws",
                       {ReadText::OutOfRange, ReadText::PartOutOfRange, ReadText::FileEndsInRecord,
                        ReadText::TextRecordShort}}),
    [](const ::testing::TestParamInfo<DiagramFixture> &info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST(Corpus, RouteFileReaderSurvivesDamagedFiles)
{
    std::set<int> kinds;
    runCorpus(bytesOf(dataFile("AllRecords.FS")), true, RouteTimeUnit::Milliseconds, &kinds);
    runCorpus(bytesOf(std::string(KV_DEMO_DIR) + "/Demo.FS"), true);
    for (common::ReadText t : {common::ReadText::OutOfRange, common::ReadText::RouteColumns,
                               common::ReadText::NoRouteLine, common::ReadText::SxBitNotPattern})
        EXPECT_TRUE(kinds.count(int(t))) << common::readTextEnglish(t);
}

// The editors read the same files with route times in tenths of a second.
TEST(Corpus, RouteFileReaderSurvivesDamagedFilesInTheEditorsMode)
{
    runCorpus(bytesOf(dataFile("AllRecords.FS")), true, RouteTimeUnit::Tenths);
    runCorpus(bytesOf(std::string(KV_DEMO_DIR) + "/Demo.FS"), true, RouteTimeUnit::Tenths);
}
