/*
 * Checks the layout view's life beside the timetable, the refusal of unreadable diagrams and empty
 * images, and the loco names offered for parameters. File names are queued before the command or
 * action that asks for them. The view is reached through the editor, which gives null once it has
 * closed.
 */
#include "EditorTestSupport.h"

#include "LayoutTestSupport.h"
#include "LayoutViewWindow.h"
#include "TimetableGridWindow.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

TEST(LayoutView, ItsMenuLoadsADiagramAndClosesTheViewWithoutTouchingTheTimetable)
{
    EditorFixture f;
    f.editor->start();
    f.dialogs.fileNames.push_back(QStringLiteral("Demo.bws"));
    f.editor->HandleMenuCommand(cmd::LayoutView);
    // QPointer turns null when the view is destroyed, which makes the closing visible below
    // without touching a dangling pointer.
    QPointer<LayoutViewWindow> view = f.editor->layoutView();
    ASSERT_TRUE(view);
    // Taken while the view is open, to be compared byte for byte after loading and closing.
    const std::string before = f.bytes("Fahrplan/DEMO.FP3");
    std::ofstream(f.file("Zwei.bws"), std::ios::binary) << "KVA-GB-V3\r\n1235, 5, 1, 6, 8, 0, 0, 0, 0, 0,W,\r\n\r\n";
    f.dialogs.fileNames.push_back(QStringLiteral("Zwei.bws"));
    view->loadAction()->trigger();
    EXPECT_EQ(f.editor->layout().path(), f.file("Zwei.bws"));
    EXPECT_EQ(f.editor->layout().defaultBusLine(), 5);
    EXPECT_TRUE(view->windowTitle().endsWith(QStringLiteral("Zwei.bws")));
    // findBlock gives block 0 when no cell of the hit grid holds one.
    EXPECT_EQ(findBlock(view->hitGrid()).block, 0);
    view->endAction()->trigger();
    // The view need not be gone when trigger() returns, so the test waits for its destruction.
    EXPECT_TRUE(waitFor([&] { return view.isNull(); }));
    EXPECT_EQ(f.editor->layoutView(), nullptr);
    EXPECT_TRUE(f.editor->mainWindow()->isVisible());
    EXPECT_EQ(f.bytes("Fahrplan/DEMO.FP3"), before);
}

TEST(LayoutView, ADiagramThatCannotBeReadIsReportedAndNotLoaded)
{
    EditorFixture f(false);
    f.editor->start();
    std::ofstream(f.file("Kaputt.bws")) << "kein Gleisbild\r\n";
    f.dialogs.fileNames.push_back(QStringLiteral("Kaputt.bws"));
    f.editor->HandleMenuCommand(cmd::LoadLayout);
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_EQ(f.dialogs.messages[0].text, QStringLiteral("Das Gleisbild kann nicht gelesen werden: Kaputt.bws"));
    EXPECT_FALSE(f.editor->layout().loaded());
    // A cancelled requester opens an empty view with the caption alone.
    f.editor->HandleMenuCommand(cmd::LayoutView);
    ASSERT_NE(f.editor->layoutView(), nullptr);
    EXPECT_EQ(f.editor->layoutView()->windowTitle(), QStringLiteral("Gleisbild: "));
}

TEST(LayoutView, AnImageOfSizeZeroIsRefused)
{
    // Declared before the view that is built on it, so it is destroyed after it.
    diagram::Layout layout;
    LayoutViewWindow view(layout);
    EXPECT_FALSE(view.createDiagram(0, 0, diagram::ui::DiagramStyle()));
    EXPECT_EQ(view.view(), nullptr);
}

TEST(LocoNames, TheDemoLocosAreOfferedForLocoParameters)
{
    EditorFixture f(false);
    f.editor->start();
    ASSERT_FALSE(f.editor->locoNames().empty());
    std::string joined;
    // The separator goes in front of each name but the first: two names A and B give "A\nB", with
    // no line break at the end.
    for (const std::string &name : f.editor->locoNames())
        joined += (joined.empty() ? "" : "\n") + name;
    EXPECT_EQ(f.editor->valueLists().list(ValueListKind::Locomotive), joined);

    std::filesystem::remove(f.file("RorOD_V3.dat"));
    EditorFixture without(false);
    // Has to happen before start(), after which the names are expected to be empty and one message
    // to be there.
    std::filesystem::remove(without.file("RorOD_V3.dat"));
    without.editor->start();
    EXPECT_TRUE(without.editor->locoNames().empty());
    ASSERT_EQ(without.dialogs.messages.size(), 1u);
    EXPECT_EQ(without.dialogs.messages[0].title, QStringLiteral("KALVORA"));
}
