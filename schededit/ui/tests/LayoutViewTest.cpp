#include "EditorTestSupport.h"

#include "LayoutViewWindow.h"
#include "TimetableGridWindow.h"

#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace schededit;
using namespace schededit::test;

namespace {

// A cell of the view's hit grid that holds a block: its pixel and the block.
struct BlockCell {
    int x = -1, y = -1, block = 0;
};
BlockCell findBlock(const diagram::HitGrid &grid)
{
    for (int cx = 0; cx < diagram::HitGridSize; ++cx)
        for (int cy = 1; cy < diagram::HitGridSize; ++cy)
            if (grid.kind(cx, cy) == diagram::HitBlock && grid.slot(cx, cy, 0) > 0)
                return {cx * 5 + 2, cy * 5 + 2, grid.slot(cx, cy, 0)};
    return {};
}

void click(QWidget *w, int x, int y)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(LayoutView, ABlockClickedAndRequestedIsInTheLineAfterSaveAndOpen)
{
    EditorFixture f;
    f.editor->start();
    f.editor->gridWindow()->goToLine(100);
    // No diagram yet: the view asks for one first.
    f.dialogs.fileNames.push_back(QStringLiteral("Demo.bws"));
    f.editor->HandleMenuCommand(cmd::LayoutView);
    LayoutViewWindow *view = f.editor->layoutView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Gleisbild: ") + QString::fromStdString(f.file("Demo.bws")));
    EXPECT_TRUE(view->findChild<QLabel *>(QStringLiteral("zoomField"))->text().startsWith(QStringLiteral("Seite 1 von")));
    // The route menu of the grid has the demo's routes now.
    EXPECT_FALSE(f.editor->layout().routeNames().empty());

    const BlockCell cell = findBlock(view->hitGrid());
    ASSERT_GT(cell.block, 0);
    f.choosePopup = [](const auto &entries) { return entries.front().first; };
    click(view->view()->canvas(), cell.x, cell.y);
    ASSERT_EQ(f.popups.size(), 1u);
    EXPECT_EQ(f.popups[0].front().first, 902 + 'A');
    EXPECT_EQ(f.popups[0].front().second, "Block " + std::to_string(cell.block) + ": anfordern für Lok");
    const TimetableAction *picked = f.editor->document().at(1, 100);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->value1, std::to_string(cell.block));
    EXPECT_EQ(f.editor->gridWindow()->grid().currentColumn(), col::Value2);

    // A click on empty ground offers nothing.
    click(view->view()->canvas(), 1, 1);
    EXPECT_EQ(f.popups.size(), 1u);

    f.editor->HandleMenuCommand(cmd::Save);
    f.dialogs.fileNames.push_back(QStringLiteral("Fahrplan/DEMO.FP3"));
    f.editor->HandleMenuCommand(cmd::Open);
    ASSERT_NE(f.editor->document().at(1, 100), nullptr);
    EXPECT_EQ(f.editor->document().at(1, 100)->value1, std::to_string(cell.block));
    EXPECT_EQ(f.editor->document().at(1, 100)->label2, "Lok") << "the loco's label is saved with the line";
    EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(LayoutView, ItsMenuLoadsADiagramAndClosesTheViewWithoutTouchingTheTimetable)
{
    EditorFixture f;
    f.editor->start();
    f.dialogs.fileNames.push_back(QStringLiteral("Demo.bws"));
    f.editor->HandleMenuCommand(cmd::LayoutView);
    QPointer<LayoutViewWindow> view = f.editor->layoutView();
    ASSERT_TRUE(view);
    const std::string before = f.bytes("Fahrplan/DEMO.FP3");
    std::ofstream(f.file("Zwei.bws"), std::ios::binary) << "KVA-GB-V3\r\n1235, 5, 1, 6, 8, 0, 0, 0, 0, 0,W,\r\n\r\n";
    f.dialogs.fileNames.push_back(QStringLiteral("Zwei.bws"));
    view->loadAction()->trigger();
    EXPECT_EQ(f.editor->layout().path(), f.file("Zwei.bws"));
    EXPECT_EQ(f.editor->layout().defaultBusLine(), 5);
    EXPECT_TRUE(view->windowTitle().endsWith(QStringLiteral("Zwei.bws")));
    EXPECT_EQ(findBlock(view->hitGrid()).block, 0);
    view->endAction()->trigger();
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
    for (const std::string &name : f.editor->locoNames())
        joined += (joined.empty() ? "" : "\n") + name;
    EXPECT_EQ(f.editor->valueLists().list(ValueListKind::Locomotive), joined);

    std::filesystem::remove(f.file("RorOD_V3.dat"));
    EditorFixture without(false);
    std::filesystem::remove(without.file("RorOD_V3.dat"));
    without.editor->start();
    EXPECT_TRUE(without.editor->locoNames().empty());
    ASSERT_EQ(without.dialogs.messages.size(), 1u);
    EXPECT_EQ(without.dialogs.messages[0].title, QStringLiteral("KALVORA"));
}
