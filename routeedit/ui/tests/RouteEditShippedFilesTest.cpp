// Started on the demo and quit without a change, the route editor leaves every file of the
// data folder as it was; started again, the files it wrote at its first end stay too.
#include "RouteEditFixture.h"
#include "kvtest/TreeFiles.h"

using namespace routeedit;
using namespace routeedit::test;

TEST_F(RouteEditStart, StartAndQuitWithoutAChangeKeepEveryFileOfTheDataFolder)
{
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // (The main-menu stand-in's note of its arguments is the test's own.)
        const kvtest::FolderSnapshot before = kvtest::snapshotFolder(m_dir, "hubmenu");
        finished = false;
        RouteEditController &e = start();
        e.command(CmdQuit);
        ASSERT_TRUE(finished);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_EQ(kvtest::changedSince(before), std::vector<std::string>{});
    }
    EXPECT_TRUE(std::filesystem::exists(file("QX_PREF_routeedit_V3.pref")));
}
