/*
 * Tests the text display tool, command 24, from placing a box to saving, reopening, copying and
 * deleting it. A modal dialog blocks the call that opens it, so its answers are queued as a zero
 * timer beforehand and run inside the dialog's own event loop. The clicks on the sheet then place
 * the box and, unless Esc leaves it out, its label. The results are read from the document's
 * layout, where several boxes can share one numbered display and its two texts.
 */
#include "EditorFixture.h"

#include "TextDisplayDialog.h"

#include "diagram/ui/DiagramSurface.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace editor_text_display_test {

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using SheetDisplays = Editor;

QColor sheetPixel(EditorController &e, int x, int y)
{
    return e.window()->surface().snapshot().pixelColor(x, y);
}

// Answers the display dialog, once it is open, with these values and OK; what the number
// field offered first goes to `offered`.
void answerDialog(const QString &number, const QString &name, const QString &text, QString *offered = nullptr,
                  bool chooseBackground = false)
{
    // The lambda captures by copy because this function has returned by the time it runs. Only the
    // pointer `offered` is copied, so the string behind it must outlive the dialog.
    QTimer::singleShot(0, [=] {
        auto *dialog = qobject_cast<TextDisplayDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (offered)
            *offered = dialog->numberBox()->currentText();
        // The number goes in before the texts: picking the number of an existing display loads
        // that display's texts into the fields and would replace what was typed.
        dialog->numberBox()->setCurrentText(number);
        dialog->nameField()->setText(name);
        dialog->textField()->setText(text);
        // The click asks for a colour, so the caller has to set colourAnswer first.
        if (chooseBackground)
            dialog->colourButton(2)->click();
        dialog->okButton()->click();
        // If OK did not close the dialog, rejecting it ends the modal loop, so the test fails on
        // its checks instead of hanging.
        if (dialog->isVisible())
            dialog->reject();
    });
}

} // namespace

TEST_F(SheetDisplays, TheToolPlacesABoxWithItsLabelThatIsSavedAndReadBack)
{
    EditorController &e = start();
    const auto &layout = e.document().layout();
    const size_t before = layout.displayParts.size();
    QString offered;
    colourAnswer = QColor(255, 0, 0);
    answerDialog(QStringLiteral("40"), QStringLiteral("Gl 9"), QStringLiteral("RE 7"), &offered, true);
    e.command(24);
    EXPECT_FALSE(e.window()->menuBar()->isEnabled());
    e.sheetMouseMoved(300, 200);
    EXPECT_TRUE(e.sheetKey(Qt::Key_Right, Qt::NoModifier));
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(offered.isEmpty()) << "the lowest free number is offered";
    e.sheetMouseMoved(301, 181);
    e.sheetClicked(301, 181, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(e.window()->menuBar()->isEnabled());
    ASSERT_EQ(layout.displayParts.size(), before + 1);
    // This reference points into the vector, so it is read only before the file is opened again.
    const diagram::DisplayPart &box = layout.displayParts.back();
    EXPECT_EQ(box.display, 40);
    EXPECT_EQ(box.width, 67);
    // The label was clicked at x 301 and is stored at 300.
    EXPECT_EQ(box.textX, 300);
    // Colours are stored with red in the lowest byte, so QColor(255, 0, 0) becomes 0x0000FF.
    EXPECT_EQ(box.boxColour, 0x0000FF);
    EXPECT_EQ(layout.displays[40].partCount, 1);
    EXPECT_EQ(sheetPixel(e, 360, 210), QColor(255, 0, 0)) << "drawn in its background colour";
    EXPECT_EQ(e.generalPreferences().diagramColours[11], 0x0000FF) << "the next new box starts red";

    saveAsAnswer = QString::fromStdString(file("Anzeige.bws"));
    e.command(CmdSaveAs);
    openAnswer = saveAsAnswer;
    e.command(CmdOpen);
    // `layout` was bound before the file was reopened; this relies on the document reading into
    // the same Layout object.
    EXPECT_EQ(layout.displays[40].text1, "Gl 9");
    EXPECT_EQ(layout.displays[40].text2, "RE 7");
    EXPECT_EQ(layout.displays[40].partCount, 1);
}

TEST_F(SheetDisplays, TheContextMenuCopiesAndDeletesTheBoxItWasOpenedOn)
{
    EditorController &e = start();
    answerDialog(QStringLiteral("41"), QString(), QStringLiteral("x"));
    e.command(24);
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier); // no label
    const auto &layout = e.document().layout();
    // Counted after the first box is in, so the copy alone makes it before + 1.
    const size_t before = layout.displayParts.size();

    e.command(CmdSelectTool);
    e.sheetClicked(310, 205, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.sheetSelection().textDisplay, 41);
    e.command(590); // copy
    // No dialog answer is queued here: the copy takes over display 41 and just needs a place.
    e.sheetMouseMoved(300, 250);
    e.sheetClicked(300, 250, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(layout.displayParts.size(), before + 1);
    EXPECT_EQ(layout.displays[41].partCount, 2);

    // Selects the original again, since (310, 205) lies inside the box placed at (300, 200) and
    // not in the copy at y 250.
    e.sheetClicked(310, 205, Qt::LeftButton, Qt::NoModifier);
    e.command(586); // delete this box
    EXPECT_EQ(layout.displayParts.size(), before);
    EXPECT_EQ(layout.displays[41].partCount, 1);
    EXPECT_EQ(layout.displayParts.back().y, 250) << "the copy stays";
}

TEST_F(SheetDisplays, ANewBoxGivenAnExistingNumberShowsAndKeepsThatDisplaysTexts)
{
    EditorController &e = start();
    answerDialog(QStringLiteral("42"), QStringLiteral("Anzeig"), QStringLiteral("Gleis 1"));
    e.command(24);
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    const auto &layout = e.document().layout();
    ASSERT_EQ(layout.displays[42].partCount, 1);

    // A second box: the number of the first names its display, whose texts the fields show;
    // a free number afterwards leaves them as they were.
    QStringList shown;
    // Capturing by reference works here because the lambda runs during the click below, while the
    // test's locals still exist.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TextDisplayDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown << dialog->nameField()->text();
        dialog->numberBox()->setCurrentText(QStringLiteral("42"));
        shown << dialog->nameField()->text() << dialog->textField()->text() << dialog->timerField()->text();
        dialog->okButton()->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    e.command(24);
    e.sheetClicked(300, 250, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    // The first entry is the empty name seen under the offered number; the other three appear once
    // 42 is chosen.
    EXPECT_EQ(shown, QStringList({QString(), QStringLiteral("Anzeig"), QStringLiteral("Gleis 1"), QStringLiteral("0")}));
    EXPECT_EQ(layout.displays[42].partCount, 2);
    EXPECT_EQ(layout.displays[42].text1, "Anzeig");
    EXPECT_EQ(layout.displays[42].text2, "Gleis 1");
}

} // namespace editor_text_display_test
