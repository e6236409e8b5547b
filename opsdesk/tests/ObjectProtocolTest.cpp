/*
 * Checks how the protocol of one watched object runs from a choice to list rows and, when switched
 * on, to a file in a temporary folder. The fixture supplies a fake tick clock and a fixed wall
 * time, so whole lines can be compared as text. A test calls choose() to set what is watched, then
 * switchFile(true) if it needs the file, then logEvent(), and reads rows(), where index 0 is the
 * newest row. The closing line is written when stop() or a new choice closes the file, so tests
 * that compare the whole file do one of these first.
 */
#include "opsdesk/ObjectProtocol.h"

#include "common/LanguageTexts.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace opsdesk {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that CR LF line ends and code page 1252 bytes reach the comparison unchanged.
// A file that cannot be opened gives an empty string, not an error.
std::string fileBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class ObjectProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_objprot");
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
        // Expected rows are built from these same texts, so a failed load stops here, before the
        // test body runs.
        ASSERT_TRUE(texts.LoadLanguageFile().loaded);
        protocol.setFolder(folder.string());
        // Upper bounds for the numbers: the refused cases go one past them with block 41, signal
        // 13 and turnout 21. The list knows one loco, so "BR 01" is refused and "BR 218" accepted.
        limits.blocks = 40;
        limits.signals = 12;
        limits.turnouts = 20;
        limits.locoInList = [](const std::string &name) { return name == "BR 218"; };
    }
    void TearDown() override { kvtest::removeTempFolder(folder); }

    std::string text(int n) const { return texts.uiText(n); }

    // Members are built in this order and destroyed in reverse, so texts and clock outlive the
    // protocol that uses them.
    common::LanguageTexts texts{"opsdesk"};
    platform::FakeClock clock{123456};
    // The text is looked up at each call, which lets the protocol be constructed before SetUp()
    // loads the language file.
    ObjectProtocol protocol{clock, [this](int n) { return texts.uiText(n); }, [] {
                                std::tm t{};
                                t.tm_hour = 9;
                                t.tm_min = 5;
                                t.tm_sec = 7;
                                return t;
                            }};
    ObjectProtocol::Limits limits;
    fs::path folder;
};

TEST_F(ObjectProtocolTest, RefusedChoicesShowTheKindsMessage)
{
    // A route has two messages, 729 for text that is no number ("12a") and 730 for "1000", while a
    // block gives 732 for both 0 and 41. The eleven nines do not fit a 32-bit integer and must end
    // in the same refusal as 41.
    struct Case {
        ObjectProtocol::Kind kind;
        const char *number;
        int message;
    } cases[] = {
        {ObjectProtocol::Block, "0", 732},     {ObjectProtocol::Block, "41", 732},
        {ObjectProtocol::Route, "12a", 729},   {ObjectProtocol::Route, "1000", 730},
        {ObjectProtocol::Loco, "BR 01", 728},  {ObjectProtocol::Turntable, "5", 742},
        {ObjectProtocol::Led, "", 739},        {ObjectProtocol::Crossing, "33", 744},
        {ObjectProtocol::Signal, "13", 736},   {ObjectProtocol::Button, "x", 737},
        {ObjectProtocol::Turnout, "21", 734},  {ObjectProtocol::Block, "99999999999", 732},
    };
    // One protocol takes all the cases in turn, so each refusal must put its message in front of
    // the earlier ones.
    for (const Case &c : cases) {
        const ObjectProtocol::Choice choice = protocol.choose(c.kind, c.number, true, limits);
        EXPECT_FALSE(choice.watching) << c.number;
        EXPECT_TRUE(choice.toggleReleased) << c.number;
        EXPECT_EQ(choice.message, text(c.message)) << c.number;
        EXPECT_EQ(protocol.rows().front(), text(c.message)) << c.number;
        EXPECT_FALSE(protocol.on());
    }
}

TEST_F(ObjectProtocolTest, AValidChoiceWatchesThatObjectOnly)
{
    const ObjectProtocol::Choice choice = protocol.choose(ObjectProtocol::Route, "12", true, limits);
    EXPECT_TRUE(choice.watching);
    const auto rows = protocol.rows();
    ASSERT_EQ(rows.size(), 2u);
    // The number is padded to four digits, "12" giving "0012"; a loco's name is instead set off by
    // a blank.
    EXPECT_EQ(rows[0], text(727) + text(704) + text(745) + "0012");
    EXPECT_EQ(rows[1], "");
    // Kind and number must both match, and a loco asked for by the text "12" is not the route of
    // that number.
    EXPECT_TRUE(protocol.follows("Fahrstrasse", 12));
    EXPECT_FALSE(protocol.follows("Fahrstrasse", 13));
    EXPECT_FALSE(protocol.follows("Block", 12));
    EXPECT_FALSE(protocol.followsLoco("12"));

    protocol.choose(ObjectProtocol::Loco, "BR 218", true, limits);
    EXPECT_EQ(protocol.rows()[0], text(727) + text(706) + " BR 218");
    EXPECT_TRUE(protocol.followsLoco("BR 218"));
    EXPECT_FALSE(protocol.follows("Fahrstrasse", 12));

    // Released: the object stays chosen, the protocol is off.
    protocol.choose(ObjectProtocol::Loco, "BR 218", false, limits);
    EXPECT_EQ(protocol.rows()[0], text(726));
    EXPECT_FALSE(protocol.followsLoco("BR 218"));
    EXPECT_TRUE(protocol.selectsLoco("BR 218"));

    protocol.choose(ObjectProtocol::NoKind, "3", true, limits);
    EXPECT_EQ(protocol.rows()[0], text(725));
    EXPECT_FALSE(protocol.on());
}

TEST_F(ObjectProtocolTest, LogLinesCountTheListRows)
{
    protocol.choose(ObjectProtocol::Block, "7", true, limits);
    // The tick column keeps the last nine digits, here 567890123. The count 000002 is the number
    // of rows before this one: the title and the blank row from choose().
    clock.set(1234567890123);
    protocol.logEvent("Block 007 -> belegt");
    EXPECT_EQ(protocol.rows()[0], "09:05:07    567890123    000002     Block 007 -> belegt");
}

// The file's first and closing lines and its log lines against the stored file; a new
// choice while the file is open closes it first.
TEST_F(ObjectProtocolTest, TheFileMatchesItsGoldenCopy)
{
    protocol.choose(ObjectProtocol::Block, "7", true, limits);
    ASSERT_TRUE(protocol.switchFile(true));
    EXPECT_EQ(protocol.rows()[0], text(715));
    protocol.logEvent("Block 007 -> belegt");
    // The two events must differ in the file by their ticks, 123456 and 123706. The ö in the
    // second also puts the file's character encoding under test.
    clock.advance(250);
    protocol.logEvent("Block 007 -> frei, Lok Köf");
    // Even a choice with the toggle released replaces the object, so it has to close the file of
    // block 7.
    const ObjectProtocol::Choice choice = protocol.choose(ObjectProtocol::Block, "8", false, limits);
    EXPECT_TRUE(choice.fileClosed);
    EXPECT_FALSE(protocol.fileOpen());
    // Index 2, because the new choice puts its own rows above the closing message.
    EXPECT_EQ(protocol.rows()[2], text(716));
    EXPECT_EQ(fileBytes(folder / ObjectProtocol::kFileName), fileBytes(fs::path(KV_TEST_DATA_DIR) / "ObjectProtocolBlock7.txt"));
}

// The file is read beside the window: on an English desk its first line, its log lines and its
// closing line are all English (in code page 1252), laid out as the list's rows.
TEST_F(ObjectProtocolTest, TheFileIsInTheDesksLanguageThroughout)
{
    common::LanguageTexts english{"opsdesk"};
    english.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
    ASSERT_TRUE(english.setCurrentLanguage(common::LanguageEnglish));
    ASSERT_TRUE(english.LoadLanguageFile().loaded);
    // The # marks are the places for kind and number: for route 1 the line becomes "Object log:
    // Route no. 1 - end".
    ASSERT_EQ(english.uiText(718), "Object log:# no. #- end");
    ObjectProtocol desk{clock, [&](int n) { return english.uiText(n); }, [] {
                            std::tm t{};
                            t.tm_hour = 9;
                            t.tm_min = 5;
                            t.tm_sec = 7;
                            return t;
                        }};
    desk.setFolder(folder.string());
    desk.choose(ObjectProtocol::Route, "1", true, limits);
    ASSERT_TRUE(desk.switchFile(true));
    clock.set(1234567890123);
    // The event comes in two languages; on the English desk both the row and the file must take
    // the first text.
    desk.logEvent(buslink::TraceText("Route 001 run (activation), Loco Köf, Turnout 002   switch  -> straight",
                                     "Fahrstrasse 001 ausführen (aktivieren), Lok Köf, Weiche 002   schalten  -> gerade"));
    // Three rows stand before this one, two from choose() and one from switchFile(). The file line
    // below counts the new row too and so carries 000004.
    EXPECT_EQ(desk.rows()[0], "09:05:07    567890123    000003     Route 001 run (activation), Loco Köf, "
                              "Turnout 002   switch  -> straight");
    desk.stop();
    // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
    // and the f of "Köf" is one.
    EXPECT_EQ(fileBytes(folder / ObjectProtocol::kFileName),
              "Object log: Route no. 1 - start\r\n\r\n"
              "09:05:07    567890123    000004     Route 001 run (activation), Loco K\xF6"
              "f, Turnout 002   switch  -> straight\r\n\r\n"
              "Object log: Route no. 1 - end\r\n");
}

// Every line is in the file as soon as its row shows: a crash while watching loses nothing
// shown so far.
TEST_F(ObjectProtocolTest, EachLineReachesTheFileAsItIsShown)
{
    protocol.choose(ObjectProtocol::Block, "7", true, limits);
    ASSERT_TRUE(protocol.switchFile(true));
    const std::string path = (folder / ObjectProtocol::kFileName).string();
    // Searches for the opening text up to its first #, the part that does not depend on the
    // object.
    EXPECT_NE(fileBytes(path).find(text(717).substr(0, text(717).find('#'))), std::string::npos);
    protocol.logEvent("Block 007 -> belegt");
    // The file is still open, so the text found next cannot have got there through closing.
    ASSERT_TRUE(protocol.fileOpen());
    EXPECT_NE(fileBytes(path).find("Block 007 -> belegt\r\n"), std::string::npos) << fileBytes(path);
    protocol.logEvent("Block 007 -> frei");
    EXPECT_NE(fileBytes(path).find("Block 007 -> frei\r\n"), std::string::npos) << fileBytes(path);
}

// One event is one moment: the row and the file line carry the same time and tick count even
// where the clock moves on between two readings (a busy machine; the sanitized build showed it).
TEST_F(ObjectProtocolTest, TheRowAndTheFileLineOfAnEventCarryTheSameMoment)
{
    // Each reading returns the next millisecond, 5000, 5001 and so on; the member is mutable
    // because nowMs() is const.
    struct MovingClock final : platform::Clock {
        mutable std::atomic<int64_t> now{5000};
        int64_t nowMs() const override { return now.fetch_add(1); }
        void sleepMs(int64_t) override {}
    } moving;
    // The wall time also moves on one second per call, so a second reading for the file line would
    // show up as a difference.
    int second = 0;
    ObjectProtocol ticking{moving, [this](int n) { return texts.uiText(n); }, [&] {
                               std::tm t{};
                               t.tm_sec = second++;
                               return t;
                           }};
    ticking.setFolder(folder.string());
    ticking.choose(ObjectProtocol::Block, "7", true, limits);
    ASSERT_TRUE(ticking.switchFile(true));
    ticking.logEvent(buslink::TraceText("Block 007 -> shown", "Block 007 -> filed"));
    const std::string row = ticking.rows()[0];
    ticking.stop();
    const std::string bytes = fileBytes(folder / ObjectProtocol::kFileName);
    const size_t at = bytes.find("Block 007 -> shown");
    ASSERT_NE(at, std::string::npos) << bytes;
    // The text is preceded by 36 characters: time 8, gap 4, ticks 9, gap 4, count 6, gap 5.
    ASSERT_GE(at, 36u);
    const std::string line = bytes.substr(at - 36, 36);
    // Compares the first 25 characters, time and ticks. The count after them is left out because
    // it differs between row and file.
    EXPECT_EQ(row.substr(0, 25), line.substr(0, 25)) << row << "\n" << line;
}

TEST_F(ObjectProtocolTest, AFileThatCannotBeCreatedIsReportedInTheList)
{
    // The subfolder does not exist, so creating the file fails.
    protocol.setFolder((folder / "missing").string());
    protocol.choose(ObjectProtocol::Signal, "3", true, limits);
    EXPECT_FALSE(protocol.switchFile(true));
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(protocol.rows()[0].rfind(text(719), 0), 0u);
    EXPECT_FALSE(protocol.fileOpen());
    // Watching goes on in the list without a file, and logging an event must not switch the
    // protocol off.
    protocol.logEvent("Signal 003");
    EXPECT_TRUE(protocol.on());
}

TEST_F(ObjectProtocolTest, StoppingClosesTheFileWithItsLastLine)
{
    protocol.choose(ObjectProtocol::Turnout, "4", true, limits);
    ASSERT_TRUE(protocol.switchFile(true));
    protocol.stop();
    EXPECT_FALSE(protocol.on());
    const std::string bytes = fileBytes(folder / ObjectProtocol::kFileName);
    EXPECT_NE(bytes.find("- Ende\r\n"), std::string::npos) << bytes;
}

} // namespace
} // namespace opsdesk
