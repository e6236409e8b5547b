#include "EditorFixture.h"

#include "EditorLinkView.h"

#include "buslink/LinkTypes.h"
#include "common/ui/Pictures.h"

using namespace trackdraw;
using namespace trackdraw::test;

// While track is drawn, the pointer field shows whether a click may end the segment there
// and which way the segment would run.
TEST_F(Editor, ThePointerFieldShowsWhetherTheSegmentMayEndThere)
{
    EditorController &e = start();
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    const struct {
        int x, y;
        const char *picture;
    } moves[] = {
        {450, 300, "segment-end-horizontal"}, {400, 350, "segment-end-vertical"},
        {450, 350, "segment-end-diagonal-down"}, {350, 250, "segment-end-diagonal-down"},
        {450, 250, "segment-end-diagonal-up"}, {430, 320, "segment-end-none"},
    };
    for (const auto &m : moves) {
        e.sheetMouseMoved(m.x, m.y);
        EXPECT_EQ(e.window()->statusPicture(CursorField), QLatin1String(m.picture)) << m.x << "," << m.y;
        EXPECT_FALSE(common::ui::picturePath(QLatin1String(m.picture)).isEmpty()) << m.picture;
    }
}

// A right click ends the drawing: the pointer field shows no segment end any more.
TEST_F(Editor, ARightClickClearsThePointerField)
{
    EditorController &e = start();
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetMouseMoved(450, 300);
    ASSERT_EQ(e.window()->statusPicture(CursorField), QStringLiteral("segment-end-horizontal"));
    e.sheetClicked(450, 300, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(e.window()->statusPicture(CursorField), QStringLiteral("segment-end-none"));
}

// Each port state has its picture beside its text; every language its flag.
TEST_F(Editor, PortStatesAndLanguagesHaveTheirPictures)
{
    EditorController &e = start();
    for (int state : {buslink::PortOpenFailed, buslink::PortNoAnswer, buslink::PortOpen, buslink::PortAnswering}) {
        const QString name = EditorLinkView::portStatePicture(state);
        EXPECT_FALSE(name.isEmpty()) << state;
        EXPECT_FALSE(common::ui::picturePath(name).isEmpty()) << state;
    }
    for (int id = CmdGerman; id <= CmdFrench; ++id)
        EXPECT_FALSE(e.actions().action(id)->icon().isNull()) << id;
}
