/*
 * Exercises locks, program starts, the key store, data folder lookups and the return to the main
 * menu with real files and processes. Several InstanceLock objects in one process play the part of
 * several programs, which works because flock treats separately opened descriptors as rivals even
 * within a process. The programs started are small shell scripts that write down the argument they
 * got, so a test can read back what arrived.
 */
#include "common/Log.h"
#include "platform/DataFolder.h"
#include "platform/InstanceLock.h"
#include "platform/KeyStore.h"
#include "platform/ProgramStarter.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {
// The destructor removes the folder even when a failed ASSERT leaves the test early. Locks and
// streams declared after it are destroyed first, so they are closed by the time the folder goes.
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = kvtest::makeTempFolder("kvtest");
    }
    ~TempDir() { kvtest::removeTempFolder(path); }
};
} // namespace

TEST(InstanceLock, SecondHolderIsRefusedUntilRelease)
{
    TempDir dir;
    auto file = (dir.path / "hubmenu.lock").string();
    InstanceLock first, second;
    ASSERT_TRUE(first.acquire(file));
    EXPECT_FALSE(second.acquire(file));
    EXPECT_EQ(second.errorText(), "Another instance is running");
    // Releasing unlocks the file but leaves it on disk, so the second acquire succeeds on an
    // existing file.
    first.release();
    EXPECT_TRUE(second.acquire(file));
}

TEST(InstanceLock, UnwritableFolderIsAnError)
{
    InstanceLock lock;
    // O_CREAT makes the file but not its parent folders, so the open itself fails and the message
    // carries the path.
    EXPECT_FALSE(lock.acquire("/no/such/folder/x.lock"));
    EXPECT_NE(lock.errorText().find("/no/such/folder"), std::string::npos);
}

TEST(ProgramStarter, StartsAndWaits)
{
    TempDir dir;
    auto script = (dir.path / "prog").string();
    {
        // The inner scope flushes and closes the script before it is started.
        std::ofstream f(script);
        // The script writes its first argument to "out" and exits with 3, a value that neither
        // success nor the -1 for a signal could produce.
        f << "#!/bin/sh\necho \"$1\" > \"" << (dir.path / "out").string() << "\"\nexit 3\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    auto r = startProgram(script, {"12345"}, true);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exitStatus, 3);
    // The file is complete by now, because the start waited for the script to end.
    std::ifstream in(dir.path / "out");
    std::string word;
    in >> word;
    EXPECT_EQ(word, "12345");
}

TEST(ProgramStarter, MissingOrEmptyProgramIsNotStarted)
{
    TempDir dir;
    auto r = startProgram((dir.path / "none").string(), {});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.error.empty());
    auto empty = (dir.path / "empty").string();
    std::ofstream(empty).close();
    // The execute permission is set so that only the size of zero can be the reason for the
    // refusal.
    fs::permissions(empty, fs::perms::owner_all);
    EXPECT_FALSE(startProgram(empty, {}).started);
}

TEST(ProgramStarter, ProgramTableNamesOurExecutables)
{
    // The first and last entries of the table are checked, then the joining of folder and name.
    EXPECT_STREQ(programExecutableName(Program::HubMenu), "hubmenu");
    EXPECT_STREQ(programExecutableName(Program::LinkConfig), "linkconfig");
    EXPECT_EQ(programPath(Program::OpsDesk), ownExecutableFolder() + "/opsdesk");
}

TEST(KeyStore, RoundTripAndMissingFile)
{
    TempDir dir;
    auto file = (dir.path / "registry.keys").string();
    KeyStore store(file);
    EXPECT_TRUE(store.load());   // missing file: empty store
    EXPECT_FALSE(store.value("Kalvora\\Dir"));
    store.setValue("Kalvora\\Dir", "/opt/kalvora");
    store.setValue("FTDI\\LatencyTimer", "2");
    ASSERT_TRUE(store.save()) << store.errorText();
    // A second store has to get the values from the file, since it shares no memory with the
    // first. The backslashes in the keys must come through unchanged.
    KeyStore again(file);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.value("Kalvora\\Dir"), "/opt/kalvora");
    EXPECT_EQ(again.value("FTDI\\LatencyTimer"), "2");
}

TEST(DataFolder, ArgumentAndCaseInsensitiveLookup)
{
    TempDir dir;
    std::ofstream((dir.path / "Anlage.FS").string()) << "x";
    std::vector<std::string> args{"--data", dir.path.string(), "12345"};
    DataFolder folder;
    std::string error;
    ASSERT_TRUE(DataFolder::fromArguments(args, folder, error)) << error;
    // The option and its value are gone, and the argument that followed them remains.
    EXPECT_EQ(args, std::vector<std::string>{"12345"});
    EXPECT_EQ(folder.path(), dir.path.string());
    // The lower-case name is found by the folder scan, the next one by the exact match that comes
    // before it. Both return the spelling on disk.
    EXPECT_EQ(findFileCaseInsensitive(folder.path(), "anlage.fs"), (dir.path / "Anlage.FS").string());
    EXPECT_EQ(findFileCaseInsensitive(folder.path(), "Anlage.FS"), (dir.path / "Anlage.FS").string());
    EXPECT_TRUE(findFileCaseInsensitive(folder.path(), "other.fs").empty());

    // Two ways to fail: a folder that does not exist, whose path the message must name, and an
    // option without a value.
    std::vector<std::string> bad{"--data", (dir.path / "missing").string()};
    EXPECT_FALSE(DataFolder::fromArguments(bad, folder, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    std::vector<std::string> noValue{"--data"};
    EXPECT_FALSE(DataFolder::fromArguments(noValue, folder, error));
}

TEST(DataFolder, ResourceLookupPrefersDataFolder)
{
    TempDir data, res;
    std::ofstream((res.path / "opsdesk_V4.Lang_DE").string()) << "ship";
    DataFolder folder(data.path.string());
    // Replaces the folder beside the executable, so the lookup sees only what this test puts
    // there.
    folder.setResourcePath(res.path.string());
    EXPECT_EQ(folder.findResource("opsdesk_V4.Lang_DE"), (res.path / "opsdesk_V4.Lang_DE").string());
    // The new file differs in case from the name asked for and still wins, because the data folder
    // is searched in any case before the resources are tried.
    std::ofstream((data.path / "OPSDESK_V4.LANG_DE").string()) << "own";
    EXPECT_EQ(folder.findResource("opsdesk_V4.Lang_DE"), (data.path / "OPSDESK_V4.LANG_DE").string());
}

// A file shipped per language: the user's own copy wins in every language, then the
// language's copy, then the common one (which also serves a language without a copy).
TEST(DataFolder, LanguageCopyOfAResourceAfterTheDataFolder)
{
    TempDir data, res;
    std::filesystem::create_directories(res.path / "EN");
    std::ofstream((res.path / "KALVORA.htx").string()) << "de";
    std::ofstream((res.path / "EN" / "KALVORA.htx").string()) << "en";
    DataFolder folder(data.path.string());
    folder.setResourcePath(res.path.string());
    EXPECT_EQ(folder.findResource("KALVORA.htx", "EN"), (res.path / "EN" / "KALVORA.htx").string());
    // There is no FR folder, so scanning it finds nothing and the common copy is returned. An
    // empty language skips that step altogether.
    EXPECT_EQ(folder.findResource("KALVORA.htx", "FR"), (res.path / "KALVORA.htx").string());
    EXPECT_EQ(folder.findResource("KALVORA.htx", ""), (res.path / "KALVORA.htx").string());
    EXPECT_TRUE(folder.findResource("other.htx", "EN").empty());
    std::ofstream((data.path / "kalvora.HTX").string()) << "own";
    EXPECT_EQ(folder.findResource("KALVORA.htx", "EN"), (data.path / "kalvora.HTX").string());
}

// A program that ends hands back to the main menu only when no menu runs yet and no desk
// runs (the desk owns the ports the menu would open); a refused start changes nothing.
TEST(MainMenuStart, NotWhileAMenuOrADeskRuns)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    // The stub finds its folder from its own path and adds its first argument, the tick, to
    // "starts". Each call below passes a different tick, so the record shows which of them started
    // it.
    const std::string stub = (dir.path / "hubmenu-stub").string();
    // Each start adds one line, written aside and renamed so no half line is read.
    std::ofstream(stub) << "#!/bin/sh\nd=\"$(dirname \"$0\")\"\n{ cat \"$d/starts\" 2>/dev/null; echo \"$1\"; } > "
                           "\"$d/starts.tmp\" && mv \"$d/starts.tmp\" \"$d/starts\"\n";
    fs::permissions(stub, fs::perms::owner_all);
    // Joins the recorded ticks into one string, so a single start with tick 4 reads "4;". A file
    // that does not exist yet gives an empty string.
    const auto starts = [&] {
        std::ifstream in(dir.path / "starts");
        std::string all, line;
        while (std::getline(in, line))
            all += line + ";";
        return all;
    };
    // startMainMenu() returns before the stub has done its work, so the record is read every 10 ms
    // for up to 10 seconds. The whole record must match, so an additional start would not pass.
    const auto waitForStarts = [&](const std::string &want) {
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             std::chrono::steady_clock::now() < end;) {
            if (starts() == want)
                return true;
            usleep(10000);
        }
        return false;
    };
    common::CollectingLog log;
    const std::string menuLock = (dir.path / kMainMenuLockFile).string();
    const std::string deskLock = (dir.path / kDeskRunningFile).string();

    {
        InstanceLock menu;
        ASSERT_TRUE(menu.acquire(menuLock));
        EXPECT_EQ(startMainMenu(stub, 1, folder, log), MainMenuStart::AlreadyRunning);
    }
    {
        // Two desks run; the one that ends lets its hold go, the other still keeps the menu away.
        InstanceLock desk1, desk2;
        ASSERT_TRUE(desk1.acquireShared(deskLock));
        ASSERT_TRUE(desk2.acquireShared(deskLock));
        EXPECT_EQ(startMainMenu(stub, 2, folder, log), MainMenuStart::DeskRunning);
        desk1.release();
        EXPECT_EQ(startMainMenu(stub, 3, folder, log), MainMenuStart::DeskRunning);
    }
    // Nothing runs (the lock files are still there): the menu starts, once.
    EXPECT_EQ(startMainMenu(stub, 4, folder, log), MainMenuStart::Started);
    // Ticks 1 to 3 must be missing here, which shows that the refused calls started nothing.
    EXPECT_TRUE(waitForStarts("4;")) << starts();
    EXPECT_TRUE(log.lines().empty());
    // A path that does not exist fails before any process is created. Its error is the one line in
    // the log, which the successful start left empty.
    EXPECT_EQ(startMainMenu((dir.path / "missing").string(), 5, folder, log), MainMenuStart::Failed);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(InstanceLock, ASharedHoldIsSeenAndKeepsNoOtherSharedHolderOut)
{
    TempDir dir;
    const std::string file = (dir.path / "opsdesk.lock").string();
    EXPECT_FALSE(InstanceLock::heldElsewhere(file)) << "no file, no holder";
    InstanceLock a, b, exclusive;
    ASSERT_TRUE(a.acquireShared(file));
    EXPECT_TRUE(b.acquireShared(file));
    // The refused attempt closes its own descriptor, so it leaves no hold that could disturb the
    // checks below.
    EXPECT_FALSE(exclusive.acquire(file));
    EXPECT_TRUE(InstanceLock::heldElsewhere(file));
    // Both shared holds have to go before the file counts as free.
    a.release();
    b.release();
    EXPECT_FALSE(InstanceLock::heldElsewhere(file));
}
