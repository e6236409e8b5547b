#include "NumberedTexts.h"
#include "TestFolder.h"
#include "routeedit/RouteDisplayTexts.h"
#include "routeedit/RouteDocument.h"
#include "routeedit/RouteInputLimits.h"

#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace route_file_test {

using namespace routeedit;
using namespace routeedit::test;
using diagram::RouteTimeUnit;

namespace {

std::unique_ptr<diagram::Layout> read(const std::string &bytes, RouteTimeUnit unit, common::LogSink &log)
{
    auto layout = std::make_unique<diagram::Layout>();
    diagram::parseRouteFile(bytes, "Plan.FS", *layout, log, unit);
    return layout;
}

std::string lines(std::initializer_list<std::string> list)
{
    std::string out;
    for (const auto &l : list)
        out += l + "\r\n";
    return out;
}

// A diagram with its route file in a folder: the document opens it.
void writeDiagram(const TestFolder &dir, const std::string &name)
{
    dir.write(name, "KVA-GB-V3\r\n");
}

const auto noBackupNeeded = [](const std::string &) {
    ADD_FAILURE() << "the backup should not fail";
    return false;
};

} // namespace

TEST(RouteFile, GoldenFileWithEveryCodeReadsAndWritesTheSameBytes)
{
    TestFolder dir;
    const std::string golden = bytesOf(dataFile("EveryCode.FS"));
    writeDiagram(dir, "Plan.bws");
    dir.write("Plan.FS", golden);
    RouteDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(doc.open(dir.file("Plan.bws"), log).ok());
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_EQ(doc.layout().routes[1].time, 25);
    EXPECT_EQ(doc.layout().routes[7].time, 100);
    ASSERT_TRUE(doc.save(noBackupNeeded).ok);
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), golden);
    EXPECT_EQ(bytesOf(dir.file("Plan_Sicherung.FS")), golden);

    // The previous bytes go to the backup on the next save.
    doc.setRouteName(3, "Neu");
    ASSERT_TRUE(doc.save(noBackupNeeded).ok);
    EXPECT_EQ(bytesOf(dir.file("Plan_Sicherung.FS")), golden);
    EXPECT_NE(bytesOf(dir.file("Plan.FS")), golden);
}

TEST(RouteFile, EmptyRouteSetWritesAnEmptyFileAfterTheBackup)
{
    TestFolder dir;
    writeDiagram(dir, "Plan.bws");
    RouteDocument doc;
    ASSERT_TRUE(doc.open(dir.file("Plan.bws"), common::NullLog::instance()).ok());
    dir.write("Plan.FS", "001%1250%Alt\r\n"); // written by someone else meanwhile
    ASSERT_TRUE(doc.save(noBackupNeeded).ok);
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), "");
    EXPECT_EQ(bytesOf(dir.file("Plan_Sicherung.FS")), "001%1250%Alt\r\n");
}

TEST(RouteFile, ValuesAsTheFileHoldsThem)
{
    common::CollectingLog log;
    // Time 25 tenths is written "  2.5" and reads back as 25, in the desk as 2500 ms.
    diagram::Layout timed;
    timed.routes[4].time = 25;
    EXPECT_EQ(diagram::encodeRouteFile(timed, RouteTimeUnit::Tenths), "004%1251%  2.5\r\n");
    EXPECT_EQ(read("004%1251%  2.5\r\n", RouteTimeUnit::Tenths, log)->routes[4].time, 25);
    EXPECT_EQ(read("004%1251%  2.5\r\n", RouteTimeUnit::Milliseconds, log)->routes[4].time, 2500);

    // An SX element whose bus is not a digit is written with bus 1; a valid one unchanged,
    // and one that names no bit as it stands.
    diagram::Layout sx;
    sx.activationElements.push_back({5, diagram::KindSxBit, 33, "3%x%1"});
    sx.activationElements.push_back({5, diagram::KindSxBit, 33, "3%2%1"});
    sx.activationElements.push_back({5, diagram::KindSxBit, 33, "3%x%y"});
    EXPECT_EQ(diagram::encodeRouteFile(sx, RouteTimeUnit::Tenths),
              "005%1245%033%3%1%1\r\n005%1245%033%3%2%1\r\n005%1245%033%3%x%y\r\n");

    // Key 16 sets bit 15 of the key mask.
    auto keyed = read(lines({"006%2000%001%frei%  16"}), RouteTimeUnit::Tenths, log);
    EXPECT_EQ(keyed->routes[6].activationKeyMask, 1 << 15);

    // A 45-character name reads back as its first 40.
    const std::string name45 = "Einfahrt in den Hauptbahnhof von Norden her";
    auto named = read(lines({"008%1250%" + name45 + "XY"}), RouteTimeUnit::Tenths, log);
    EXPECT_EQ(named->routes[8].name, (name45 + "XY").substr(0, 40));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("name longer than 40 characters, cut"), std::string::npos);
}

TEST(RouteFile, SecondRunOfARouteIsNotLinked)
{
    common::CollectingLog log;
    RouteDocument doc;
    diagram::parseRouteFile(lines({"001%1234%001", "001%1234%002", "002%1234%003", "001%1234%004"}), "Plan.FS",
                            doc.layout(), log, RouteTimeUnit::Tenths);
    EXPECT_EQ(doc.layout().routes[1].firstActivationElement, 1);
    EXPECT_EQ(doc.elementCount(1, 0), 2) << "the run of route 1 ends at route 2";
    EXPECT_EQ(doc.elementCount(2, 0), 1);
    EXPECT_EQ(doc.elementCount(2, 1), 0);
    // Nothing is dropped: a save writes the second run again.
    EXPECT_EQ(doc.layout().activationElements.size(), 4u);
}

TEST(RouteFile, LinesOutsideTheirTablesAreSkippedWithALogLine)
{
    common::CollectingLog log;
    auto l = read(lines({"000%1250%Null", "000%1234%001", "001%1234%801", "001%1248%512%ein", "001%2000%900%frei%  1",
                         "001%1234%002"}),
                  RouteTimeUnit::Tenths, log);
    ASSERT_EQ(log.lines().size(), 5u);
    EXPECT_NE(log.lines()[0].find("Plan.FS line 1: route 0 outside 1..999"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[2].find("line 3: block 801"), std::string::npos) << log.lines()[2];
    EXPECT_NE(log.lines()[3].find("LED 512"), std::string::npos) << log.lines()[3];
    EXPECT_TRUE(l->routes[0].name.empty());
    ASSERT_EQ(l->activationElements.size(), 1u);
    EXPECT_EQ(l->activationElements[0].element, 2);
    // A condition line is kept as written (it never holds on the desk).
    ASSERT_EQ(l->activationTriggers.size(), 1u);
    EXPECT_EQ(l->activationTriggers[0].unreadLine, "001%2000%900%frei%  1");
}

// A condition line the reader cannot take (an SX bit with the value 2, as older versions of
// the editor offered it) is shown in its row and saved as it was written: open and save lose
// nothing, and a changed route keeps it too.
TEST(RouteFile, OpenAndSaveKeepAConditionLineTheReaderCannotTake)
{
    TestFolder dir;
    writeDiagram(dir, "Plan.bws");
    const std::string written = lines({"001%1250%Zwei Bedingungen", "001%2000%005%frei%  1", "001%2004%012%1%2%1%  2",
                                       "001%1234%005"});
    dir.write("Plan.FS", written);
    RouteDocument doc;
    common::CollectingLog log;
    ASSERT_TRUE(doc.open(dir.file("Plan.bws"), log).ok());
    EXPECT_TRUE(log.contains("Plan.FS line 3: bit value 2 outside 0..1; kept as a condition that never holds"));
    const auto &triggers = doc.layout().activationTriggers;
    ASSERT_EQ(triggers.size(), 2u);
    EXPECT_EQ(triggerRowText(numberedTexts(), triggers[1], 0), "{593}001%2004%012%1%2%1%  2");
    EXPECT_EQ(triggers[1].key, 2);

    ASSERT_TRUE(doc.save(noBackupNeeded).ok);
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), written);
    doc.setRouteName(1, "Neu");
    ASSERT_TRUE(doc.save(noBackupNeeded).ok);
    EXPECT_NE(bytesOf(dir.file("Plan.FS")).find("001%2004%012%1%2%1%  2\r\n"), std::string::npos);
}

// The companion is found whatever its letter case; without one it is made under the
// diagram's own name.
TEST(RouteFile, PathOfTheRouteFile)
{
    struct Case {
        const char *present;  // route file beside the diagram, or none
        const char *written;  // the file the save writes
    };
    for (const Case &c : {Case{"STATION.FS", "STATION.FS"}, Case{"station.fs", "station.fs"}, Case{nullptr, "Station.FS"}}) {
        TestFolder dir;
        std::filesystem::create_directories(dir.file("x"));
        writeDiagram(dir, "x/Station.bws");
        if (c.present)
            dir.write(std::string("x/") + c.present, "001%1250%Vorhanden\r\n");
        RouteDocument doc;
        ASSERT_TRUE(doc.open(dir.file("x/Station.bws"), common::NullLog::instance()).ok());
        EXPECT_EQ(doc.layout().routes[1].name, c.present ? "Vorhanden" : "") << c.written;
        doc.setRouteName(2, "Neu");
        ASSERT_TRUE(doc.save(noBackupNeeded).ok);
        EXPECT_EQ(std::filesystem::path(doc.routeFilePath()).filename(), c.written);
        EXPECT_NE(bytesOf(dir.file(std::string("x/") + c.written)).find("002%1250%Neu"), std::string::npos);
        int files = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir.file("x")))
            files += entry.path().extension() == ".FS" || entry.path().extension() == ".fs";
        EXPECT_EQ(files, c.present ? 2 : 1) << "route file (and its backup), no second route file";
    }
}

TEST(RouteFile, SaveIntoAReadOnlyFolderFailsAndKeepsEverything)
{
    TestFolder dir;
    writeDiagram(dir, "Plan.bws");
    dir.write("Plan.FS", "001%1250%Alt\r\n");
    RouteDocument doc;
    ASSERT_TRUE(doc.open(dir.file("Plan.bws"), common::NullLog::instance()).ok());
    doc.setRouteName(1, "Neu");
    ASSERT_EQ(::chmod(dir.file(".").c_str(), 0555), 0);
    const int outcome = runWithoutRootRights([&] {
        std::string asked;
        const common::WriteResult r = doc.save([&](const std::string &error) {
            asked = error;
            return true; // the user goes on without the backup
        });
        if (asked.empty())
            return 1; // the failed backup was not reported before the save
        if (r.ok || r.error.empty())
            return 2;
        return doc.modified() ? 0 : 3;
    });
    ::chmod(dir.file(".").c_str(), 0755);
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), "001%1250%Alt\r\n");
}

TEST(RouteFile, FailedBackupStopsTheSaveWhenTheUserSaysNo)
{
    TestFolder dir;
    writeDiagram(dir, "Plan.bws");
    dir.write("Plan.FS", "001%1250%Alt\r\n");
    std::filesystem::create_directories(dir.file("Plan_Sicherung.FS/inside")); // cannot be replaced
    RouteDocument doc;
    ASSERT_TRUE(doc.open(dir.file("Plan.bws"), common::NullLog::instance()).ok());
    doc.setRouteName(1, "Neu");
    std::string asked;
    const common::WriteResult refused = doc.save([&](const std::string &error) {
        asked = error;
        return false;
    });
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(refused.error, asked);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), "001%1250%Alt\r\n");

    ASSERT_TRUE(doc.save([](const std::string &) { return true; }).ok);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(bytesOf(dir.file("Plan.FS")), "001%1250%Neu\r\n");
}

// What routeedit writes, the desk's reader and the timetable editor's route list read.
TEST(RouteFile, DeskAndRouteListReadWhatRouteeditWrote)
{
    TestFolder dir;
    for (const char *name : {"Demo.bws", "Demo.drm", "Demo.FS"})
        std::filesystem::copy_file(std::string(KV_DEMO_DIR) + "/" + name, dir.file(name));
    RouteDocument doc;
    ASSERT_TRUE(doc.open(dir.file("Demo.bws"), common::NullLog::instance()).ok());
    doc.setRouteName(2, "Einfahrt Gleis 2 neu");
    doc.setRouteTime(2, 37);
    doc.setRouteFlag(2, true);
    ASSERT_TRUE(doc.save(noBackupNeeded).ok);

    auto desk = std::make_unique<diagram::Layout>();
    ASSERT_TRUE(diagram::openLayout(dir.file("Demo.bws"), *desk, common::NullLog::instance()).ok());
    const diagram::Layout &edited = doc.layout();
    for (int r = 1; r <= kLastRoute; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(desk->routes[size_t(r)].name, edited.routes[size_t(r)].name);
        EXPECT_EQ(desk->routes[size_t(r)].time, edited.routes[size_t(r)].time * 100);
        EXPECT_EQ(desk->routes[size_t(r)].shuntingFlag, edited.routes[size_t(r)].shuntingFlag);
        EXPECT_EQ(desk->routes[size_t(r)].firstActivationElement, edited.routes[size_t(r)].firstActivationElement);
        EXPECT_EQ(desk->routes[size_t(r)].activationKeyMask, edited.routes[size_t(r)].activationKeyMask);
    }
    EXPECT_EQ(desk->routes[2].time, 3700);
    ASSERT_EQ(desk->activationElements.size(), edited.activationElements.size());
    for (size_t i = 0; i < edited.activationElements.size(); ++i) {
        EXPECT_EQ(desk->activationElements[i].element, edited.activationElements[i].element);
        EXPECT_EQ(desk->activationElements[i].state, edited.activationElements[i].state);
    }
    EXPECT_EQ(desk->deactivationElements.size(), edited.deactivationElements.size());
    EXPECT_EQ(desk->deactivationTriggers.size(), edited.deactivationTriggers.size());
    // The timetable editor's route list: routes with activation elements, with their names.
    const auto list = diagram::routeSelectionEntries(*desk);
    ASSERT_EQ(list, diagram::routeSelectionEntries(edited));
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[1].second, "002  Einfahrt Gleis 2 neu");
}

} // namespace route_file_test
