#include "EditorFixture.h"

#include "SheetCursor.h"
#include "trackdraw/PushButtonParts.h"

#include "diagram/ui/DiagramView.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using SheetPointers = Editor;

// The pointer shape the sheet shows now; a sheet without its own pointer shows the normal
// one of its window.
Qt::CursorShape shapeOf(EditorController &e)
{
    QWidget *canvas = e.window()->view()->canvas();
    return canvas->testAttribute(Qt::WA_SetCursor) ? canvas->cursor().shape() : Qt::ArrowCursor;
}

// The sheet's mouse and keys as the window system gives them.
void click(EditorController &e, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *canvas = e.window()->view()->canvas();
    const QPointF at(x, y), global = canvas->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
}
void moveTo(EditorController &e, int x, int y)
{
    QWidget *canvas = e.window()->view()->canvas();
    const QPointF at(x, y);
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
}
void press(EditorController &e, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(e.window()->view(), &down);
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
    EditorController &e = start();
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(shapeOf(e), Qt::ArrowCursor);
        e.command(c.command);
        EXPECT_EQ(e.sheetPointer(), SheetPointer::Pick);
        EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
        moveTo(e, 3, 3); // a pointer move leaves it as it is
        EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
        press(e, Qt::Key_Escape);
        EXPECT_EQ(e.sheetPointer(), SheetPointer::Normal);
        EXPECT_EQ(shapeOf(e), Qt::ArrowCursor);
    }
}

// Picking, moving (pointer hidden), a cancelled move that picks again, and the end.
TEST_F(SheetPointers, ASectionDragHidesThePointerWhileTheOutlineMoves)
{
    EditorController &e = start();
    const QPoint on = pointOnSection(e.document().layout());
    ASSERT_GT(on.x(), 0);
    e.command(433);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, 1, 1); // nothing there: the pick waits
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, on.x(), on.y());
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    moveTo(e, on.x() + 10, on.y() + 5);
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    press(e, Qt::Key_Escape); // the move is cancelled, the next pick waits
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, on.x(), on.y());
    moveTo(e, on.x() + 10, on.y() + 5);
    click(e, on.x() + 10, on.y() + 5); // placed, the next pick waits
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, 1, 1, Qt::RightButton);
    EXPECT_EQ(shapeOf(e), Qt::ArrowCursor);
    EXPECT_FALSE(e.window()->view()->canvas()->testAttribute(Qt::WA_SetCursor));
}

TEST_F(SheetPointers, AMovedTextHidesThePointerUntilItIsPlaced)
{
    EditorController &e = start();
    textAnswers = {"Lager", ""};
    e.command(21);
    click(e, 300, 300);
    ASSERT_EQ(e.document().layout().texts.back().text, "Lager");
    EXPECT_EQ(shapeOf(e), Qt::ArrowCursor) << "the text tool is no pick";

    e.command(537);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, 302, 310);
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    moveTo(e, 400, 350);
    click(e, 400, 350);
    EXPECT_EQ(e.document().layout().texts.back().x, 400);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor) << "the next text is picked";
    press(e, Qt::Key_Escape);
    EXPECT_EQ(shapeOf(e), Qt::ArrowCursor);
}

TEST_F(SheetPointers, AMovedPushButtonBoxHidesThePointer)
{
    EditorController &e = start();
    appendPushButtonPart(e.document().layout(), 1, 600, 400, 0, 0);
    e.command(CmdSelectTool);
    e.command(505);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, 600, 400);
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    click(e, 803, 504);
    EXPECT_EQ(shapeOf(e), Qt::UpArrowCursor);
    click(e, 0, 0, Qt::RightButton);
    EXPECT_EQ(shapeOf(e), Qt::ArrowCursor);
}

// A new figure follows the hidden pointer at once; a right click drops it.
TEST_F(SheetPointers, TheGraphicToolHidesThePointerAndARightClickShowsItAgain)
{
    EditorController &e = start();
    e.command(22);
    EXPECT_EQ(e.sheetPointer(), SheetPointer::Hidden);
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    moveTo(e, 200, 100);
    EXPECT_EQ(shapeOf(e), Qt::BlankCursor);
    click(e, 200, 100, Qt::RightButton);
    EXPECT_EQ(shapeOf(e), Qt::ArrowCursor);
}

// While a pick or move runs, a pointer that leaves the visible sheet comes back to the
// nearest point on it; without one it goes where it likes.
TEST_F(SheetPointers, APickOrMoveKeepsThePointerOnTheVisibleSheet)
{
    EditorController &e = start();
    QWidget *canvas = e.window()->view()->canvas();
    ASSERT_TRUE(canvas->isVisible());
    const QRect sheet = e.sheetCursor()->visibleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    const QPoint outside(sheet.right() + 40, sheet.top() - 30);
    const QPoint nearest(sheet.right(), sheet.top());
    auto leaveTo = [&](QPoint at) {
        QCursor::setPos(at);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(canvas, &leave);
        return QCursor::pos();
    };

    EXPECT_EQ(leaveTo(outside), outside) << "no command: the pointer is free";
    e.command(433);
    EXPECT_EQ(leaveTo(outside), nearest);
    press(e, Qt::Key_Escape);
    EXPECT_EQ(leaveTo(outside), outside);

    // A move that starts with the pointer off the sheet brings it onto the sheet.
    QCursor::setPos(QPoint(sheet.left() - 50, sheet.center().y()));
    e.command(22);
    EXPECT_TRUE(sheet.contains(QCursor::pos()));
    EXPECT_EQ(leaveTo(QPoint(sheet.center().x(), sheet.bottom() + 9)), QPoint(sheet.center().x(), sheet.bottom()));
    // A move reported outside the visible sheet (a button held down) is brought back too.
    QMouseEvent away(QEvent::MouseMove, QPointF(canvas->mapFromGlobal(outside)), QPointF(outside), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &away);
    EXPECT_EQ(QCursor::pos(), nearest);
    click(e, 200, 100, Qt::RightButton);
    EXPECT_EQ(leaveTo(outside), outside);
}

// The push-button, LED and level-crossing tools start with the pointer on the sheet where
// their element is placed from.
TEST_F(SheetPointers, ThePlacingToolsPutThePointerOnTheSheet)
{
    EditorController &e = start();
    QWidget *canvas = e.window()->view()->canvas();
    const struct {
        int tool;
        QPoint at;
    } cases[] = {{19, {340, 50}}, {20, {390, 50}}, {26, {580, 50}}};
    for (const auto &c : cases) {
        QCursor::setPos(QPoint(3, 3));
        e.command(c.tool);
        EXPECT_EQ(canvas->mapFromGlobal(QCursor::pos()), c.at) << "tool " << c.tool;
        press(e, Qt::Key_Escape);
        e.command(CmdSelectTool);
    }
}
