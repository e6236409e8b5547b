#include "EditorFixture.h"

#include "BlockDialog.h"
#include "SectionTools.h"
#include "SheetCursor.h"
#include "TurnoutDialog.h"
#include "TurnoutEditor.h"
#include "trackdraw/PushButtonParts.h"
#include "trackdraw/TurnoutParts.h"

#include "diagram/ui/DiagramView.h"

#include "common/ui/RealInput.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QCursor>
#include <QScrollBar>

#include <algorithm>
#include <set>

namespace editor_pointer_xcb_test {

using namespace trackdraw;
using namespace trackdraw::test;
namespace input = common::ui::test;
using input::waitFor;

namespace {

using SheetPointers = Editor;

// The pointer shape the sheet shows now; a sheet without its own pointer shows the normal
// one of its window.
Qt::CursorShape shapeOf(EditorController &e)
{
    QWidget *canvas = e.window()->view()->canvas();
    return canvas->testAttribute(Qt::WA_SetCursor) ? canvas->cursor().shape() : Qt::ArrowCursor;
}

QWidget *canvasOf(EditorController &e) { return e.window()->view()->canvas(); }

// The editor shown and focused, large enough for the demo's elements the tests aim at.
EditorController &shown(EditorController &e)
{
    e.window()->resize(1100, 800);
    EXPECT_TRUE(input::showFocused(*e.window()));
    return e;
}

// The sheet's mouse and keys as the X server gives them. A move waits until the editor has
// seen it (the status bar shows its cell), so it also waits for every event sent before it.
bool click(EditorController &e, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    return input::clickAt(canvasOf(e), QPoint(x, y), button);
}
bool moveTo(EditorController &e, int x, int y)
{
    return input::moveTo(canvasOf(e), QPoint(x, y)) && waitFor([&] {
               return e.window()->statusText(CellXField) == QString::number(x / 5) &&
                      e.window()->statusText(CellYField) == QString::number(y / 5);
           });
}
bool escape() { return input::pressKeys(QStringLiteral("Escape")); }
bool shapeBecomes(EditorController &e, Qt::CursorShape shape)
{
    return waitFor([&] { return shapeOf(e) == shape; });
}

// A demo section and a point on its first segment.
QPoint pointOnSection(const diagram::Layout &l)
{
    for (int b = 1; b <= diagram::BlockCount; ++b) {
        const diagram::Block &block = l.blocks[size_t(b)];
        if (block.segmentCount < 1)
            continue;
        const diagram::BlockSegment &s = l.segments[size_t(block.firstSegment)];
        if (s.x1 > 0 && s.y1 > 0)
            return {(s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2};
    }
    return {-1, -1};
}

} // namespace

// Every family's pick shows the up arrow from its start and the normal pointer again after Esc.
TEST_F(SheetPointers, EveryPickShowsTheUpArrowUntilEsc)
{
    EditorController &e = shown(start());
    struct Case {
        const char *what;
        int command;
    };
    const Case cases[] = {
        {"section dialog", 431},       {"section drag", 433},   {"section copy", 437},
        {"name label move", 449},      {"turnout dialog", 467}, {"turnout part move", 471},
        {"turnout label move", 469},   {"signal move", 483},    {"signal label move", 489},
        {"push-button box move", 505}, {"LED circle move", 528}, {"text move", 537},
        {"figure move", 567},          {"text display move", 583}, {"turntable move", 599},
        {"level crossing dialog", 618},
    };
    int corner = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(shapeOf(e), Qt::ArrowCursor);
        e.command(c.command);
        EXPECT_EQ(e.sheetPointer(), SheetPointer::Pick);
        EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
        corner = corner == 3 ? 8 : 3; // a cell of its own each time, so the move is seen
        ASSERT_TRUE(moveTo(e, corner, corner));
        EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor) << "a pointer move leaves it as it is";
        ASSERT_TRUE(escape());
        EXPECT_TRUE(waitFor([&] { return e.sheetPointer() == SheetPointer::Normal; }));
        EXPECT_TRUE(shapeBecomes(e, Qt::ArrowCursor));
    }
}

// Picking, moving (pointer hidden), a cancelled move that picks again, and the end.
TEST_F(SheetPointers, ASectionDragHidesThePointerWhileTheOutlineMoves)
{
    EditorController &e = shown(start());
    const QPoint on = pointOnSection(e.document().layout());
    ASSERT_GT(on.x(), 0);
    e.command(433);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    ASSERT_TRUE(click(e, 1, 1));
    ASSERT_TRUE(moveTo(e, 12, 12));
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor) << "nothing there: the pick waits";
    ASSERT_TRUE(click(e, on.x(), on.y()));
    EXPECT_TRUE(shapeBecomes(e, Qt::BlankCursor));
    ASSERT_TRUE(moveTo(e, on.x() + 10, on.y() + 5));
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    ASSERT_TRUE(escape());
    EXPECT_TRUE(shapeBecomes(e, Qt::UpArrowCursor)) << "the move is cancelled, the next pick waits";
    ASSERT_TRUE(click(e, on.x(), on.y()));
    EXPECT_TRUE(shapeBecomes(e, Qt::BlankCursor));
    ASSERT_TRUE(moveTo(e, on.x() + 10, on.y() + 5));
    ASSERT_TRUE(click(e, on.x() + 10, on.y() + 5));
    EXPECT_TRUE(shapeBecomes(e, Qt::UpArrowCursor)) << "placed, the next pick waits";
    ASSERT_TRUE(click(e, 1, 1, Qt::RightButton));
    EXPECT_TRUE(shapeBecomes(e, Qt::ArrowCursor));
    EXPECT_FALSE(canvasOf(e)->testAttribute(Qt::WA_SetCursor));
}

TEST_F(SheetPointers, AMovedTextHidesThePointerUntilItIsPlaced)
{
    EditorController &e = shown(start());
    textAnswers = {"Lager", ""};
    const size_t texts = e.document().layout().texts.size();
    e.command(21);
    ASSERT_TRUE(click(e, 300, 300));
    ASSERT_TRUE(waitFor([&] { return e.document().layout().texts.size() > texts; }));
    ASSERT_EQ(e.document().layout().texts.back().text, "Lager");
    EXPECT_EQ(shapeOf(e), Qt::ArrowCursor) << "the text tool is no pick";

    e.command(537);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    ASSERT_TRUE(click(e, 302, 310));
    EXPECT_TRUE(shapeBecomes(e, Qt::BlankCursor));
    ASSERT_TRUE(moveTo(e, 400, 350));
    ASSERT_TRUE(click(e, 400, 350));
    EXPECT_TRUE(shapeBecomes(e, Qt::UpArrowCursor)) << "the next text is picked";
    EXPECT_EQ(e.document().layout().texts.back().x, 400);
    ASSERT_TRUE(escape());
    EXPECT_TRUE(shapeBecomes(e, Qt::ArrowCursor));
}

TEST_F(SheetPointers, AMovedPushButtonBoxHidesThePointer)
{
    EditorController &e = shown(start());
    appendPushButtonPart(e.document().layout(), 1, 600, 400, 0, 0);
    e.command(CmdSelectTool);
    e.command(505);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    ASSERT_TRUE(click(e, 600, 400));
    EXPECT_TRUE(shapeBecomes(e, Qt::BlankCursor));
    ASSERT_TRUE(click(e, 803, 504));
    EXPECT_TRUE(shapeBecomes(e, Qt::UpArrowCursor));
    ASSERT_TRUE(click(e, 0, 0, Qt::RightButton));
    EXPECT_TRUE(shapeBecomes(e, Qt::ArrowCursor));
}

// A new figure follows the hidden pointer at once; a right click drops it.
TEST_F(SheetPointers, TheGraphicToolHidesThePointerAndARightClickShowsItAgain)
{
    EditorController &e = shown(start());
    e.command(22);
    EXPECT_EQ(e.sheetPointer(), SheetPointer::Hidden);
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    ASSERT_TRUE(moveTo(e, 200, 100));
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    ASSERT_TRUE(click(e, 200, 100, Qt::RightButton));
    EXPECT_TRUE(shapeBecomes(e, Qt::ArrowCursor));
}

// While a pick or move runs, a pointer that leaves the visible sheet comes back to the
// nearest point on it; without one it goes where it likes.
TEST_F(SheetPointers, APickOrMoveKeepsThePointerOnTheVisibleSheet)
{
    EditorController &e = shown(start());
    QWidget *canvas = canvasOf(e);
    ASSERT_TRUE(canvas->isVisible());
    const QRect sheet = e.sheetCursor()->visibleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    const QPoint outside(sheet.right() + 40, sheet.top() - 30);
    const QPoint nearest(sheet.right(), sheet.top());
    // The pointer goes from the middle of the sheet to `at`; where it is once the sheet has
    // seen it leave.
    auto leaveTo = [&](QPoint at) {
        EXPECT_TRUE(input::moveTo(canvas, canvas->mapFromGlobal(sheet.center())));
        EXPECT_TRUE(waitFor([&] { return canvas->underMouse(); }));
        EXPECT_TRUE(input::moveTo(canvas, canvas->mapFromGlobal(at)));
        EXPECT_TRUE(waitFor([&] { return !canvas->underMouse() || QCursor::pos() != at; }));
        return QCursor::pos();
    };
    auto comesBackTo = [&](QPoint at, QPoint back) {
        leaveTo(at);
        return waitFor([&] { return QCursor::pos() == back; });
    };

    EXPECT_EQ(leaveTo(outside), outside) << "no command: the pointer is free";
    e.command(433);
    EXPECT_TRUE(comesBackTo(outside, nearest));
    ASSERT_TRUE(escape());
    ASSERT_TRUE(waitFor([&] { return e.sheetPointer() == SheetPointer::Normal; }));
    EXPECT_EQ(leaveTo(outside), outside);

    // A move that starts with the pointer off the sheet brings it onto the sheet.
    QCursor::setPos(QPoint(sheet.left() - 50, sheet.center().y()));
    e.command(22);
    EXPECT_TRUE(sheet.contains(QCursor::pos()));
    EXPECT_TRUE(comesBackTo(QPoint(sheet.center().x(), sheet.bottom() + 9), QPoint(sheet.center().x(), sheet.bottom())));
    // A move outside the visible sheet with a button held (the sheet keeps getting the moves)
    // is brought back too.
    ASSERT_TRUE(input::moveTo(canvas, canvas->mapFromGlobal(sheet.center())));
    ASSERT_TRUE(input::pressButton(Qt::MiddleButton));
    ASSERT_TRUE(input::moveTo(canvas, canvas->mapFromGlobal(outside)));
    EXPECT_TRUE(waitFor([&] { return QCursor::pos() == nearest; }));
    ASSERT_TRUE(input::releaseButton(Qt::MiddleButton));
    ASSERT_TRUE(click(e, 200, 100, Qt::RightButton));
    ASSERT_TRUE(waitFor([&] { return e.sheetPointer() == SheetPointer::Normal; }));
    EXPECT_EQ(leaveTo(outside), outside);
}

// The push-button, LED and level-crossing tools start with the pointer on the sheet where
// their element is placed from.
TEST_F(SheetPointers, ThePlacingToolsPutThePointerOnTheSheet)
{
    EditorController &e = shown(start());
    QWidget *canvas = canvasOf(e);
    const struct {
        int tool;
        QPoint at;
    } cases[] = {{19, {340, 50}}, {20, {390, 50}}, {26, {580, 50}}};
    for (const auto &c : cases) {
        QCursor::setPos(QPoint(3, 3));
        e.command(c.tool);
        EXPECT_EQ(canvas->mapFromGlobal(QCursor::pos()), c.at) << "tool " << c.tool;
        ASSERT_TRUE(escape());
        ASSERT_TRUE(moveTo(e, 13, 13)); // the Esc is seen before the next tool starts
        e.command(CmdSelectTool);
    }
}

// With the sheet scrolled, the push-button and LED tools put the pointer on the visible
// part of the sheet, at the same place as on an unscrolled sheet.
TEST_F(SheetPointers, WithTheSheetScrolledTheButtonAndLedToolsPutThePointerOnTheVisibleSheet)
{
    EditorController &e = shown(start());
    diagram::ui::DiagramView *view = e.window()->view();
    view->horizontalScrollBar()->setValue(300);
    view->verticalScrollBar()->setValue(400);
    ASSERT_EQ(view->verticalScrollBar()->value(), 400);
    const QRect window = e.window()->frameGeometry();
    const std::pair<int, QPoint> cases[] = {{19, {340, 50}}, {20, {390, 50}}};
    for (const auto &[tool, at] : cases) {
        QCursor::setPos(QPoint(3, 3));
        e.command(tool);
        EXPECT_EQ(view->viewport()->mapFromGlobal(QCursor::pos()), at) << "tool " << tool;
        EXPECT_EQ(canvasOf(e)->mapFromGlobal(QCursor::pos()), at + QPoint(300, 400)) << "tool " << tool;
        EXPECT_TRUE(window.contains(QCursor::pos())) << "tool " << tool;
        ASSERT_TRUE(escape());
        ASSERT_TRUE(moveTo(e, 313, 413)); // the Esc is seen before the next tool starts
        e.command(CmdSelectTool);
    }
}

// "Detect turnouts" scrolls the sheet to each proposal; once its dialog is done, the label
// waits beside its turnout with the pointer on it and the status line says what a click does:
// a click without a move puts the label next to the turnout.
TEST_F(SheetPointers, ADetectedTurnoutsLabelWaitsBesideItsTurnout)
{
    EditorController &e = shown(start());
    diagram::Layout &layout = e.document().layout();
    addForkAtCell300x250(layout);
    e.command(CmdSelectTool);
    e.turnouts().setDialogRunner([](TurnoutDialog &d) { d.accept(); });   // the offered number
    const size_t parts = layout.turnoutParts.size();
    std::set<int> known;
    for (const diagram::TurnoutPart &p : layout.turnoutParts)
        known.insert(p.turnout);
    QCursor::setPos(QPoint(3, 3));
    e.command(463);
    int placed = 0;
    while (e.turnouts().active() && placed < 100) {
        ASSERT_EQ(layout.turnoutParts.size(), parts + size_t(placed) + 1);
        // The newest part: the one of a turnout not there before.
        const auto it = std::find_if(layout.turnoutParts.begin(), layout.turnoutParts.end(),
                                     [&](const diagram::TurnoutPart &p) { return !known.count(p.turnout); });
        ASSERT_NE(it, layout.turnoutParts.end());
        const int turnout = it->turnout;
        known.insert(turnout);
        const QPoint partAt(it->x, it->y);
        EXPECT_TRUE(e.window()->statusText(MessageField).contains(QString::fromStdString(e.texts().text(508))))
            << e.window()->statusText(MessageField).toStdString();
        const QPoint pointer = canvasOf(e)->mapFromGlobal(QCursor::pos());
        EXPECT_LT((pointer - partAt).manhattanLength(), 30) << "the pointer waits beside the turnout";
        ASSERT_TRUE(click(e, pointer.x(), pointer.y()));
        ASSERT_TRUE(waitFor([&] {
            const int p = turnoutPartPosition(layout, turnout, 0);
            return p >= 0 && layout.turnoutParts[size_t(p)].labelX != 0;
        }));
        const diagram::TurnoutPart &part = layout.turnoutParts[size_t(turnoutPartPosition(layout, turnout, 0))];
        EXPECT_LT((QPoint(part.labelX, part.labelY) - partAt).manhattanLength(), 30) << "turnout " << turnout;
        ++placed;
        ASSERT_TRUE(waitFor([&] { return !e.turnouts().active() || layout.turnoutParts.size() > parts + size_t(placed); }));
    }
    EXPECT_GT(placed, 0);
}

// While a detected turnout's label waits, the wheel (down and to the right) does not move the
// sheet: the label stays beside its turnout and a click without a move puts it there. Once it
// is down, the wheel scrolls the sheet again.
TEST_F(SheetPointers, AWaitingLabelKeepsTheSheetStillUnderTheWheel)
{
    EditorController &e = shown(start());
    diagram::Layout &layout = e.document().layout();
    addForkAtCell300x250(layout);
    e.command(CmdSelectTool);
    e.turnouts().setDialogRunner([](TurnoutDialog &d) { d.accept(); });
    std::set<int> known;
    for (const diagram::TurnoutPart &p : layout.turnoutParts)
        known.insert(p.turnout);
    QCursor::setPos(QPoint(3, 3));
    e.command(463);
    ASSERT_TRUE(e.turnouts().active());
    const auto it = std::find_if(layout.turnoutParts.begin(), layout.turnoutParts.end(),
                                 [&](const diagram::TurnoutPart &p) { return !known.count(p.turnout); });
    ASSERT_NE(it, layout.turnoutParts.end());
    const int turnout = it->turnout;
    const QPoint partAt(it->x, it->y);
    QWidget *canvas = canvasOf(e);
    const QPoint before = canvas->mapFromGlobal(QCursor::pos());
    EXPECT_LT((previewNear(e.turnouts(), before) - before).manhattanLength(), 40) << "shown at the pointer";

    QScrollBar *across = e.window()->view()->horizontalScrollBar();
    QScrollBar *down = e.window()->view()->verticalScrollBar();
    const QPoint bars(across->value(), down->value());
    // Wheel steps down or up and right or left, where the sheet has room.
    const QString vertical = bars.y() + 100 <= down->maximum() ? QStringLiteral("5") : QStringLiteral("4");
    const QString horizontal = bars.x() + 100 <= across->maximum() ? QStringLiteral("7") : QStringLiteral("6");
    ASSERT_GE(std::max(bars.y(), down->maximum() - bars.y()), 100) << "room to scroll";
    for (const QString &button : {vertical, horizontal})
        ASSERT_TRUE(input::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"), button}));
    ASSERT_TRUE(input::settle());
    EXPECT_EQ(QPoint(across->value(), down->value()), bars) << "the sheet stays where the proposal put it";
    const QPoint now = canvas->mapFromGlobal(QCursor::pos());
    EXPECT_EQ(now, before);
    EXPECT_LT((previewNear(e.turnouts(), now) - now).manhattanLength(), 40) << "the label waits at the pointer";

    // A click without a move puts the label beside its turnout.
    ASSERT_TRUE(input::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    const auto label = [&] {
        const int p = turnoutPartPosition(layout, turnout, 0);
        return p < 0 ? QPoint() : QPoint(layout.turnoutParts[size_t(p)].labelX, layout.turnoutParts[size_t(p)].labelY);
    };
    ASSERT_TRUE(waitFor([&] { return label().x() != 0; }));
    EXPECT_EQ(label(), before + QPoint(0, 6));
    EXPECT_LT((label() - partAt).manhattanLength(), 40) << "the label lands beside its turnout";

    // The detection has ended (its last message answered); the wheel scrolls again.
    ASSERT_TRUE(waitFor([&] { return !e.turnouts().active(); }));
    const int from = down->value();
    ASSERT_TRUE(input::xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("4"), vertical}));
    EXPECT_TRUE(waitFor([&] { return down->value() != from; }));
}

// A new section drawn with real clicks: Ctrl and the right button end the track, the section
// dialog gives it its number, and its name label goes where the user clicks next. After that
// the clicks are the track tool's again, as the tool bar shows: the next one starts new track.
TEST_F(SheetPointers, AfterANewSectionsNameLabelTheNextClickDrawsTrack)
{
    EditorController &e = shown(start());
    diagram::Layout &layout = e.document().layout();
    int number = 0;
    for (int b = 1; b <= diagram::BlockCount && !number; ++b)
        if (layout.blocks[size_t(b)].segmentCount <= 0)
            number = b;
    ASSERT_GT(number, 0);
    e.command(CmdTrackTool);
    ASSERT_TRUE(click(e, 300, 330));
    ASSERT_TRUE(click(e, 400, 330));
    ASSERT_TRUE(waitFor([&] { return e.trackDrawing().pending().size() == 2u; }));

    // The section dialog, once it is open, takes the number and OK.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<BlockDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(QString::number(number));
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(QStringLiteral("97"));
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(QStringLiteral("4"));
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    answer.start();
    ASSERT_TRUE(moveTo(e, 400, 330));
    ASSERT_TRUE(input::xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"),
                                QStringLiteral("3"), QStringLiteral("keyup"), QStringLiteral("ctrl")}));
    const diagram::Block &made = layout.blocks[size_t(number)];
    ASSERT_TRUE(waitFor([&] { return made.segmentCount == 1 && e.sectionTools()->active(); }))
        << made.segmentCount << " pending " << e.trackDrawing().pending().size() << " dialog answered "
        << !answer.isActive() << " " << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(e.trackDrawing().pending().empty());

    // The name label where the user clicks.
    ASSERT_TRUE(moveTo(e, 350, 315));
    ASSERT_TRUE(click(e, 350, 315));
    ASSERT_TRUE(waitFor([&] { return made.cellCount == 1; }));
    EXPECT_TRUE(waitFor([&] { return !e.sectionTools()->active(); })) << "no other step follows unasked";
    EXPECT_EQ(e.window()->statusText(MessageField), QString::fromStdString(e.texts().text(112)))
        << "the status line names the track tool's next step: "
        << e.window()->statusText(MessageField).toStdString();
    EXPECT_EQ(e.actions().checkedTool(), CmdTrackTool);

    // The next click starts new track; no loco marker appears.
    ASSERT_TRUE(click(e, 300, 400));
    EXPECT_TRUE(waitFor([&] { return e.trackDrawing().drawing() && e.trackDrawing().pending().size() == 1u; }));
    EXPECT_EQ(made.labelCount, 0);
}

} // namespace editor_pointer_xcb_test
