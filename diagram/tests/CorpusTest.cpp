#include "TestFiles.h"
#include "diagram/LayoutFiles.h"

#include "common/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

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

// Every prefix and a few thousand random byte changes of a fixture: the reader never
// crashes or writes outside its tables, and the writer takes whatever it produced.
void runCorpus(const std::string &bytes, bool routeFile, RouteTimeUnit unit = RouteTimeUnit::Milliseconds)
{
    auto layout = std::make_unique<Layout>();
    auto check = [&](const std::string &input) {
        layout->clearDiagram();
        if (routeFile)
            parseRouteFile(input, "corpus.FS", *layout, common::NullLog::instance(), unit);
        else
            parseTrackDiagram(input, "corpus.bws", *layout, common::NullLog::instance());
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
}

} // namespace

TEST(Corpus, TrackDiagramReaderSurvivesDamagedFiles)
{
    for (const char *name : {"AllRecords.bws", "CodedPartners.bws", "SignalLinks.bws", "TurnoutLinks.bws",
                             "OtherRecords.bws"})
        runCorpus(bytesOf(dataFile(name)), false);
    runCorpus(bytesOf(std::string(KV_DEMO_DIR) + "/Demo.bws"), false);
}

TEST(Corpus, RouteFileReaderSurvivesDamagedFiles)
{
    runCorpus(bytesOf(dataFile("AllRecords.FS")), true);
    runCorpus(bytesOf(std::string(KV_DEMO_DIR) + "/Demo.FS"), true);
}

// The editors read the same files with route times in tenths of a second.
TEST(Corpus, RouteFileReaderSurvivesDamagedFilesInTheEditorsMode)
{
    runCorpus(bytesOf(dataFile("AllRecords.FS")), true, RouteTimeUnit::Tenths);
    runCorpus(bytesOf(std::string(KV_DEMO_DIR) + "/Demo.FS"), true, RouteTimeUnit::Tenths);
}
