/*
 * Exercises the section dialog that a Ctrl+right-click opens over freshly drawn track segments: a
 * completed entry, a refused one and a refused attempt at learning. The dialog is modal, so that
 * click does not return until it closes; each test therefore queues a zero-delay timer first,
 * which fires inside the dialog's own event loop, finds the dialog as the active modal widget and
 * operates it. Segments have to be drawn beforehand, since the section is made from the pending
 * ones. Afterwards the tests look at the layout, the address index, the pending segments and the
 * collected messages.
 */
#include "EditorFixture.h"

#include "BlockDialog.h"
#include "SectionTools.h"

#include "diagram/LayoutFiles.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

namespace block_dialog_test {

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using Sections = Editor;

// Answers the section dialog, once it is open, with these typed values and OK.
void answerDialog(const QString &number, const QString &address, const QString &bit)
{
    // The captures are copies because the timer fires after this function has returned, when
    // temporaries passed as arguments are already gone.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<BlockDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox *>(QStringLiteral("number"))->setCurrentText(number);
        dialog->findChild<QComboBox *>(QStringLiteral("line"))->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QComboBox *>(QStringLiteral("address"))->setCurrentText(address);
        dialog->findChild<QComboBox *>(QStringLiteral("bit"))->setCurrentText(bit);
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        // A refused OK keeps the dialog open: close it so that the test goes on.
        if (dialog->isVisible())
            dialog->reject();
    });
}

int firstFreeSection(const diagram::Layout &layout)
{
    // Section 0 is skipped, which leaves 0 free to mean that no section is unused.
    for (size_t b = 1; b < layout.blocks.size(); ++b)
        if (layout.blocks[b].segmentCount <= 0)
            return int(b);
    return 0;
}

void drawTwoSegments(EditorController &e)
{
    // Three left clicks give two segments, (400,300) to (450,300) and (450,300) to (480,330). The
    // tests make their Ctrl+right-click at the same last point.
    e.command(CmdTrackTool);
    e.sheetClicked(400, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(450, 300, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(480, 330, Qt::LeftButton, Qt::NoModifier);
    e.sheetClicked(480, 330, Qt::RightButton, Qt::NoModifier);
}

} // namespace

TEST_F(Sections, CtrlRightClickMakesASectionThatIsSavedAndReadBack)
{
    EditorController &e = start();
    drawTwoSegments(e);
    const int number = firstFreeSection(e.document().layout());
    ASSERT_GT(number, 0);
    answerDialog(QString::number(number), QStringLiteral("97"), QStringLiteral("4"));
    e.sheetClicked(480, 330, Qt::RightButton, Qt::ControlModifier);

    const diagram::Block &b = e.document().layout().blocks[size_t(number)];
    EXPECT_EQ(b.segmentCount, 2);
    EXPECT_EQ(b.address, 97);
    EXPECT_TRUE(e.trackDrawing().pending().empty());
    // The index counts bits from 0 and the dialog from 1, so the typed bit 4 is found under 3.
    EXPECT_EQ(e.document().addressIndex().count(1, 97, 3), 1);
    // Its name label is offered next; O goes on without it, back to the track tool.
    ASSERT_TRUE(e.sectionTools()->active());
    e.sheetKey(Qt::Key_O, Qt::NoModifier);
    EXPECT_FALSE(e.sectionTools()->active());

    e.command(CmdSave);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    diagram::Layout reread;
    common::NullLog log;
    diagram::readTrackDiagram(file("Demo.bws"), reread, log);
    EXPECT_EQ(reread.blocks[size_t(number)].segmentCount, 2);
    EXPECT_EQ(reread.blocks[size_t(number)].bit, 4);
}

TEST_F(Sections, ARefusedDialogKeepsThePendingSegments)
{
    EditorController &e = start();
    drawTwoSegments(e);
    // Address 300 is the value refused here; the free section number and bit 1 leave it as the one
    // difference that matters.
    answerDialog(QString::number(firstFreeSection(e.document().layout())), QStringLiteral("300"),
                 QStringLiteral("1"));
    e.sheetClicked(480, 330, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(messages.size(), 1);
    // The drawn segments stay; the chain goes on from the last end.
    const auto &pending = e.trackDrawing().pending();
    EXPECT_EQ(std::count_if(pending.begin(), pending.end(), [](const PendingSegment &p) { return p.ended; }), 2);
    EXPECT_TRUE(e.trackDrawing().drawing());
}

TEST_F(Sections, LearningOnALineWithoutAnAnsweringPortIsRefused)
{
    EditorController &e = start();
    drawTwoSegments(e);
    bool released = false;
    // Capturing by reference works here because the click below returns only after the dialog has
    // closed, so the variable is still alive when the timer runs.
    QTimer::singleShot(0, [&released] {
        auto *dialog = qobject_cast<BlockDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *learn = dialog->findChild<QPushButton *>(QStringLiteral("learn"));
        learn->click();
        // A refused start has to leave the dialog usable: the learn button is up again and OK is
        // enabled.
        released = !learn->isChecked() && dialog->findChild<QPushButton *>(QStringLiteral("ok"))->isEnabled();
        dialog->reject();
    });
    e.sheetClicked(480, 330, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(released);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(e.busLink().learning());
}

} // namespace block_dialog_test
