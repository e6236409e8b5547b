/*
 * Drives the turnout and signal palettes through the editor's command numbers, their own buttons
 * and clicks on the sheet. Commands 17 and 18 open a palette, a symbol's command or button sets
 * the palette state, and sheet clicks then act on that state. Esc, or choosing the select tool,
 * closes the open palette, after which its accessor returns null. The tests therefore fetch a
 * palette again after each step that may close or reopen it.
 */
#include "EditorFixture.h"
#include "PaletteWindows.h"

#include <QActionGroup>
#include <QMenuBar>
#include <QShortcut>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using Palettes = Editor;

// Finds a button by its object name, so id 702 looks for "cmd702". A null palette or an unknown id
// gives null, which the callers do not check.
QAction *paletteButton(QWidget *palette, int id)
{
    return palette ? palette->findChild<QAction *>(QStringLiteral("cmd%1").arg(id)) : nullptr;
}
} // namespace

TEST_F(Palettes, TheTurnoutToolOpensItsPaletteAndTheChosenSymbolFollowsThePointer)
{
    EditorController &e = start();
    PaletteWindows &p = *e.palettes();
    e.command(17);
    ASSERT_NE(p.turnoutPalette(), nullptr);
    EXPECT_EQ(p.turnoutPalette()->findChild<QActionGroup *>()->actions().size(), 24);
    EXPECT_EQ(p.turnoutPalette()->windowTitle(), QStringLiteral("   ") + QString::fromStdString(e.texts().text(206)));
    EXPECT_EQ(paletteButton(p.turnoutPalette(), 700)->toolTip(), QString::fromStdString(e.texts().text(200)));

    paletteButton(p.turnoutPalette(), 702)->trigger();
    EXPECT_EQ(p.paletteState(), 2);
    EXPECT_TRUE(paletteButton(p.turnoutPalette(), 702)->isChecked());
    e.sheetMouseMoved(203, 307);
    EXPECT_TRUE(p.previewShown());
    // A right click steps to the next symbol.
    e.sheetClicked(203, 307, Qt::RightButton, Qt::NoModifier);
    // Button ids do not run in the order of the states: 702 gave state 2, and the step to 703
    // gives state 1.
    EXPECT_EQ(p.paletteState(), 1);
    EXPECT_TRUE(paletteButton(p.turnoutPalette(), 703)->isChecked());

    // A click off the track places nothing and says why.
    ASSERT_NE(e.window()->hitGrid().kind(203 / 5, 307 / 5), diagram::HitBlock);
    // The cell checked above is column 203 / 5 = 40, row 307 / 5 = 61. It must hold no track
    // block, or the click would not be one off the track.
    e.sheetClicked(203, 307, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QString::fromStdString(e.texts().text(270))));
}

TEST_F(Palettes, TheSignalToolClosesTheTurnoutPaletteAndEscClosesItsOwn)
{
    EditorController &e = start();
    PaletteWindows &p = *e.palettes();
    e.command(17);
    e.command(18);
    EXPECT_EQ(p.turnoutPalette(), nullptr);
    ASSERT_NE(p.signalPalette(), nullptr);
    EXPECT_EQ(p.signalPalette()->findChild<QActionGroup *>()->actions().size(), 27);
    e.command(745);
    // Signal states are the command less 710: 745 gives 35 and 771 gives 61.
    EXPECT_EQ(p.paletteState(), 35);
    e.command(771);
    EXPECT_EQ(p.paletteState(), 61);
    e.sheetClicked(100, 100, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(p.paletteState(), 61) << "the last on-track symbols are not stepped";

    // A true result means the sheet used the key. Closing also clears the state and returns to the
    // select tool.
    EXPECT_TRUE(e.sheetKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(p.signalPalette(), nullptr);
    EXPECT_EQ(p.paletteState(), 0);
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
}

TEST_F(Palettes, ChoosingATurnoutReleasesTheSignalButtonsButNotTheOnTrackOnes)
{
    EditorController &e = start();
    PaletteWindows &p = *e.palettes();
    e.command(17);
    QWidget *turnouts = p.turnoutPalette();
    paletteButton(turnouts, 700)->trigger();
    // 750 gives state 40. It is sent without the signal tool, since command 18 would close the
    // turnout palette whose buttons are checked here.
    e.command(750); // a signal 35..54: the turnout buttons are released
    EXPECT_FALSE(paletteButton(turnouts, 700)->isChecked());
    e.command(705);
    EXPECT_TRUE(paletteButton(turnouts, 705)->isChecked());
    // 766 gives state 56, so the turnout button chosen just before stays checked.
    e.command(766); // 55..61 leave them
    EXPECT_TRUE(paletteButton(turnouts, 705)->isChecked());
}

TEST_F(Palettes, APalettesPlaceIsKeptInThePreferences)
{
    EditorController &e = start();
    e.command(17);
    e.palettes()->turnoutPalette()->move(150, 120);
    // Read back from the window, so the later comparison does not depend on its landing at exactly
    // (150, 120).
    const QPoint moved = e.palettes()->turnoutPalette()->pos();
    e.command(CmdSelectTool);
    EXPECT_EQ(e.palettes()->turnoutPalette(), nullptr);
    e.command(17);
    EXPECT_EQ(e.palettes()->turnoutPalette()->pos(), moved);
}

TEST_F(Palettes, EscInThePaletteItselfClosesIt)
{
    EditorController &e = start();
    e.command(17);
    QWidget *palette = e.palettes()->turnoutPalette();
    ASSERT_NE(palette, nullptr);
    auto *escape = palette->findChild<QShortcut *>();
    ASSERT_NE(escape, nullptr);
    EXPECT_EQ(escape->key(), QKeySequence(Qt::Key_Escape));
    // Emitting the signal directly runs the shortcut's handler without the palette needing
    // keyboard focus; the key itself is checked above.
    Q_EMIT escape->activated();
    EXPECT_EQ(e.palettes()->turnoutPalette(), nullptr);
    EXPECT_EQ(e.actions().checkedTool(), CmdSelectTool);
}

// A palette never placed opens at the main window, below its menu bar, not over it.
TEST_F(Palettes, APaletteNeverPlacedOpensBelowTheMenuBar)
{
    EditorController &e = start();
    QMainWindow *main = e.window();
    main->show();
    main->move(20, 20);
    for (int tool : {17, 18}) {
        e.command(tool);
        QWidget *palette = tool == 17 ? e.palettes()->turnoutPalette() : e.palettes()->signalPalette();
        ASSERT_NE(palette, nullptr);
        // The bar's lower edge is turned into screen coordinates, because the palette's own
        // position is compared with it in those.
        const int barBottom = main->menuBar()->mapToGlobal(QPoint(0, main->menuBar()->height())).y();
        EXPECT_GT(palette->y(), barBottom) << tool;
        EXPECT_GE(palette->x(), main->x()) << tool;
    }
}
