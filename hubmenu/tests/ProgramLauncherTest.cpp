/*
 * Checks the start rules with small shell scripts in place of the programs and a recording object
 * in place of the station link. A script writes its arguments to a file beside it, which shows
 * both that it ran and what it was given. A normal start stops the link before the program runs
 * and leaves it stopped, while linkconfig is waited for and the link is then opened again. The
 * table tests cover the lookup by slot and key and the text made from the clock.
 */
#include "HubMenuTestSupport.h"
#include "hubmenu/ProgramLauncher.h"

#include <gtest/gtest.h>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace hubmenu;
using namespace hubmenu::test;

namespace {

// Records what the launcher asks of the link; at the stop it notes whether a program had
// already written its arguments (it must not have).
struct FakeLink final : LinkControl {
    std::vector<std::string> calls;
    // Answers false until a test sets it, so a stop counts as early enough by default.
    std::function<bool()> programRan = [] { return false; };
    bool stoppedBeforeProgram = false;
    void stopLink() override
    {
        calls.push_back("stop");
        // Has to be asked during the stop itself; afterwards the program may have run and the
        // order could no longer be told.
        stoppedBeforeProgram = !programRan();
    }
    void startLink() override { calls.push_back("start"); }
    void reloadGeneralPreferences() override { calls.push_back("reload"); }
};

enum class StubFile { Missing, Empty, Good };

// The launcher is declared last because it is built from the link and the clock. Its path function
// captures this, so a fixture must not be copied or moved.
struct LaunchFixture {
    TempFolder dir;
    FakeLink link;
    platform::FakeClock clock{123456};
    ProgramLauncher launcher{link, clock, "/data/folder",
                             [this](platform::Program p) { return dir.file(platform::programExecutableName(p)); }};

    void place(platform::Program p, StubFile kind)
    {
        // A Missing program falls through both branches and leaves no file at all.
        const std::string name = platform::programExecutableName(p);
        if (kind == StubFile::Good)
            writeStub(dir, name);
        else if (kind == StubFile::Empty)
            std::ofstream(dir.file(name)).flush();
    }
    std::string argsOf(platform::Program p) { return dir.file(std::string(platform::programExecutableName(p)) + ".args"); }
};

// The argument is compared only when launched is true, so the refused cases leave it empty.
struct StartCase {
    int slot;
    StubFile file;
    bool launched;
    const char *argument;
};

class StartRuleTest : public ::testing::TestWithParam<StartCase> {};

} // namespace

TEST_P(StartRuleTest, StartsOnlyAnExistingNonEmptyProgram)
{
    const auto c = GetParam();
    LaunchFixture f;
    const auto program = programSlot(c.slot)->program;
    f.place(program, c.file);
    // Set before the start, since the link asks it while the launcher is still stopping it.
    f.link.programRan = [&] { return fs::exists(f.argsOf(program)); };

    EXPECT_EQ(f.launcher.startSlot(c.slot), c.launched);
    if (!c.launched) {
        EXPECT_TRUE(f.link.calls.empty()) << "the link stays untouched when nothing starts";
        return;
    }
    EXPECT_EQ(f.link.calls, std::vector<std::string>{"stop"});
    EXPECT_TRUE(f.link.stoppedBeforeProgram);
    // The script renames its finished output into place, so once the file exists it is complete
    // and can be read at once.
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.argsOf(program)); }));
    EXPECT_EQ(readBytes(f.argsOf(program)), std::string(c.argument) + "\n--data\n/data/folder\n");
}

// Slot 1 gets the fake clock's 123456 as text, slot 5 gets the fixed word instead, and slot 8
// shows that a program without a key or preference file starts the same way.
INSTANTIATE_TEST_SUITE_P(Slots, StartRuleTest,
                         ::testing::Values(StartCase{1, StubFile::Missing, false, ""},
                                           StartCase{1, StubFile::Empty, false, ""},
                                           StartCase{1, StubFile::Good, true, "123456"},
                                           StartCase{5, StubFile::Empty, false, ""},
                                           StartCase{5, StubFile::Good, true, "KVAMenu"},
                                           StartCase{8, StubFile::Good, true, "123456"}));

// The menu's language is written into the started program's own preference file, whatever
// else the file holds; the German-only programs get none.
TEST(ProgramLauncherTest, TheMenusLanguageGoesToTheStartedProgram)
{
    struct Case {
        int slot;
        const char *file;
        std::string before, after;
    };
    // The rows cover the states a preference file can be in. Slot 4 has the entry, and just its
    // value changes. Slot 3 has no file, so one is created. Slot 6 lacks the group, which is added
    // at the end. Slot 5 spells group and entry in small letters: the group line stays as it is,
    // and the entry line is replaced whole. Slot 2 has the group without an entry, which is put
    // right below it.
    const Case cases[] = {
        {4, "QX_PREF_trackdraw_V3.pref", "[Sprache]\r\nSprache = 1\r\n; \r\n[ActIcon]\r\nGBE-ActIcon = 17\r\n; \r\n",
         "[Sprache]\r\nSprache = 2\r\n; \r\n[ActIcon]\r\nGBE-ActIcon = 17\r\n; \r\n"},
        {3, "QX_PREF_routeedit_V3.pref", "", "[Sprache]\r\nSprache = 2\r\n; \r\n"},
        {6, "QX_PREF_busconf_V3.pref", "[Bus]\r\nBus = 1\r\n", "[Bus]\r\nBus = 1\r\n[Sprache]\r\nSprache = 2\r\n; \r\n"},
        {5, "RorOD_V3.pref", "[sprache]\r\n  sprache=4\r\n[Messen]\r\nx = 1\r\n",
         "[sprache]\r\nSprache = 2\r\n[Messen]\r\nx = 1\r\n"},
        {2, "QX_PREF_schededit_V3.pref", "[WinPos]\r\nH = 700\r\n[Sprache]\r\n", "[WinPos]\r\nH = 700\r\n[Sprache]\r\nSprache = 2\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder dir;
        FakeLink link;
        platform::FakeClock clock{1};
        ProgramLauncher launcher{link, clock, dir.path.string(),
                                 [&dir](platform::Program p) { return dir.file(platform::programExecutableName(p)); }};
        const auto program = programSlot(c.slot)->program;
        writeStub(dir, platform::programExecutableName(program));
        // An empty text stands for a missing file, not for an empty one.
        if (!c.before.empty())
            std::ofstream(dir.file(c.file), std::ios::binary) << c.before;
        ASSERT_TRUE(launcher.startSlot(c.slot, 2));
        // Read without waiting, so the language must be in the file by the time startSlot returns.
        EXPECT_EQ(readBytes(dir.file(c.file)), c.after);
        ASSERT_TRUE(waitFor([&] { return fs::exists(dir.file(std::string(platform::programExecutableName(program)) + ".args")); }));
    }
    // The bus monitor is German only: no file of its own is written.
    TempFolder dir;
    FakeLink link;
    platform::FakeClock clock{1};
    ProgramLauncher launcher{link, clock, dir.path.string(),
                             [&dir](platform::Program p) { return dir.file(platform::programExecutableName(p)); }};
    writeStub(dir, platform::programExecutableName(platform::Program::BusWatch));
    ASSERT_TRUE(launcher.startSlot(7, 2));
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir.file(std::string(platform::programExecutableName(platform::Program::BusWatch)) + ".args")); }));
    // Counts by extension because the script and its .args file are in the same folder.
    size_t files = 0;
    for (const auto &entry : fs::directory_iterator(dir.path))
        files += entry.path().extension() == ".pref" ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

TEST(ProgramTableTest, KeysAndSlots)
{
    // The small letter must find the row stored with 'S'.
    EXPECT_EQ(programSlotForKey('s')->program, platform::Program::OpsDesk);
    EXPECT_EQ(programSlotForKey('F')->program, platform::Program::SchedEdit);
    EXPECT_EQ(programSlotForKey('E')->program, platform::Program::RouteEdit);
    EXPECT_EQ(programSlotForKey('G')->program, platform::Program::TrackDraw);
    EXPECT_EQ(programSlotForKey('L')->program, platform::Program::LocoBase);
    EXPECT_EQ(programSlotForKey('M')->program, platform::Program::BusConf);
    EXPECT_EQ(programSlotForKey('T'), nullptr);
    EXPECT_EQ(programSlot(0), nullptr);
    EXPECT_EQ(programSlot(9), nullptr);
}

TEST(ProgramTableTest, TickTextWrapsAsSigned32Bit)
{
    EXPECT_EQ(startTickText(1), "1");
    EXPECT_EQ(startTickText(2147483647), "2147483647");
    // One past the largest signed 32-bit value turns into the smallest one. A whole turn of
    // 4294967296 plus 5 leaves 5.
    EXPECT_EQ(startTickText(2147483648LL), "-2147483648");
    EXPECT_EQ(startTickText(4294967296LL + 5), "5");
}

TEST(ProgramLauncherTest, LinkConfigIsWaitedForThenPreferencesReadAndLinkReopened)
{
    LaunchFixture f;
    f.place(platform::Program::LinkConfig, StubFile::Good);
    const int64_t before = f.clock.nowMs();
    EXPECT_TRUE(f.launcher.runLinkConfig());
    // Waited for: its arguments are there the moment the run returns.
    EXPECT_EQ(readBytes(f.argsOf(platform::Program::LinkConfig)), "--data\n/data/folder\n");
    // The preferences are read again before the link starts, so it opens with whatever linkconfig
    // has changed.
    EXPECT_EQ(f.link.calls, (std::vector<std::string>{"stop", "reload", "start"}));
    // Measured on the fake clock, so the difference can be compared exactly.
    EXPECT_EQ(f.clock.nowMs() - before, 300);
}

// While linkconfig runs the menu keeps handling its events; when the menu is to end meanwhile
// (SIGTERM), linkconfig is asked to end as well and the run returns without waiting for it,
// the link left stopped.
TEST(ProgramLauncherTest, AnEndingMenuDoesNotWaitForLinkConfig)
{
    LaunchFixture f;
    const std::string started = f.dir.file("started"), ended = f.dir.file("ended");
    // A linkconfig that runs until it is asked to end (20 s at most).
    const std::string path = f.dir.file(platform::programExecutableName(platform::Program::LinkConfig));
    // The trap is set before the started file is written, so a request to end that follows this
    // file always meets the handler. The loop of 200 rounds of 0.1 s ends the script by itself if
    // nobody asks.
    std::ofstream(path) << "#!/bin/sh\ntrap 'echo x > \"" << ended << "\"; exit 0' TERM\necho x > \"" << started
                        << "\"\ni=0\nwhile [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n";
    ::chmod(path.c_str(), 0755);
    int calls = 0;
    // The callback's result says whether the menu goes on: true until the started file appears,
    // then false, which makes the run stop waiting.
    EXPECT_TRUE(f.launcher.runLinkConfig([&] {
        ++calls;
        // The menu is told to end once linkconfig runs.
        return !std::filesystem::exists(started);
    }));
    EXPECT_GT(calls, 0) << "the menu handled no events while linkconfig ran";
    EXPECT_EQ(f.link.calls, (std::vector<std::string>{"stop"}));
    // The run has returned without waiting, so the script may need a moment more to write its
    // file.
    EXPECT_TRUE(waitFor([&] { return std::filesystem::exists(ended); }, 20000)) << "linkconfig was not asked to end";
}

TEST(ProgramLauncherTest, MissingLinkConfigLeavesTheLinkRunning)
{
    LaunchFixture f;
    // No script was placed, so the path leads to no file. The run must find this out before it
    // touches the link.
    EXPECT_FALSE(f.launcher.runLinkConfig());
    EXPECT_TRUE(f.link.calls.empty());
    EXPECT_NE(f.launcher.lastError().find("linkconfig"), std::string::npos);
}
