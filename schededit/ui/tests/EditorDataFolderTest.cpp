// Started on the demo timetable and ended without a change, the editor leaves every file
// of the data folder as it was.
#include "EditorTestSupport.h"
#include "kvtest/TreeFiles.h"

#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

TEST(EditorDataFolder, StartAndExitWithoutAChangeKeepEveryFile)
{
    EditorFixture f;
    // (The main-menu stand-in and its note of its arguments are the test's own.)
    const kvtest::FolderSnapshot before = kvtest::snapshotFolder(f.dir, "hubmenu");
    f.editor->start();
    ASSERT_TRUE(f.editor->document().fileLoaded);
    bool finished = false;
    QObject::connect(f.editor.get(), &EditorController::finished, [&] { finished = true; });
    f.editor->HandleMenuCommand(cmd::Exit);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_EQ(kvtest::changedSince(before), std::vector<std::string>{});
}
