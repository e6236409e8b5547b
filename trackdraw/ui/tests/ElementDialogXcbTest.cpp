// Typing into the element dialogs as the user does, through the X server.
#include "EditorFixture.h"

#include "LedEditor.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TextDisplayDialog.h"
#include "TurnoutEditor.h"

#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

using ElementDialogs = Editor;

// The number field keeps what is typed: "1" with 1 in use stays "1" (so "add a part to 1?"
// can be asked), where a completing field would show "10". No field has Qt's own completer,
// which would put its first item over a selected text on Return.
TEST_F(ElementDialogs, TheNumberFieldKeepsWhatIsTypedAndNoFieldHasQtsCompleter)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    const std::pair<const char *, std::function<void(EditorController &)>> cases[] = {
        {"turnout", [](EditorController &ed) { ed.turnouts().openDialog(0, 7); }},
        {"signal", [](EditorController &ed) { ed.signalTools().openDialog(0, 0, 1); }},
        {"LED", [](EditorController &ed) { ed.leds()->openDialog(0, -1); }},
        {"push button", [](EditorController &ed) { ed.pushButtonTools().openDialog(0, -1); }},
    };
    for (const auto &[name, open] : cases) {
        QString typed;
        bool numberCompletes = true, bindingCompletes = true;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *number = dialog->findChild<QComboBox *>(QStringLiteral("number"));
            ASSERT_NE(number, nullptr);
            EXPECT_TRUE(showFocused(*dialog));
            EXPECT_TRUE(clickAt(number->lineEdit()));
            EXPECT_TRUE(pressKeys(QStringLiteral("ctrl+a")));
            EXPECT_TRUE(typeText(QStringLiteral("1")));
            waitFor([&] { return number->currentText().startsWith(QLatin1Char('1')); });
            typed = number->currentText();
            numberCompletes = number->completer() != nullptr;
            bindingCompletes = dialog->findChild<QComboBox *>(QStringLiteral("address"))->completer() != nullptr ||
                               dialog->findChild<QComboBox *>(QStringLiteral("line"))->completer() != nullptr ||
                               dialog->findChild<QComboBox *>(QStringLiteral("bit"))->completer() != nullptr;
            dialog->reject();
        });
        open(e);
        EXPECT_EQ(typed, QStringLiteral("1")) << name;
        EXPECT_FALSE(numberCompletes) << name;
        EXPECT_FALSE(bindingCompletes) << name;
    }
}

// The text display's number keeps what is typed: "1" names display 1 and shows its texts;
// "10", a free number, shows the new box's own empty fields again, so OK never copies
// display 1's texts to display 10.
TEST_F(ElementDialogs, TheDisplayNumberKeepsWhatIsTypedAndTheTextsFollowIt)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    const diagram::Layout &layout = e.document().layout();
    ASSERT_EQ(layout.displays[1].text1, "Anzeige");
    ASSERT_EQ(layout.displays[10].partCount, 0);
    QString afterOne, afterTen;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TextDisplayDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QComboBox *number = dialog->numberBox();
        const auto shown = [&] { return number->currentText() + '|' + dialog->nameField()->text() + '|' +
                                        dialog->textField()->text(); };
        if (showFocused(*dialog) && clickAt(number->lineEdit()) && pressKeys(QStringLiteral("ctrl+a")) &&
            typeText(QStringLiteral("1"))) {
            waitFor([&] { return shown() == QStringLiteral("1|Anzeige|Gleis 1"); });
            afterOne = shown();
            typeText(QStringLiteral("0"));
            waitFor([&] { return shown() == QStringLiteral("10||"); });
            afterTen = shown();
            clickAt(dialog->okButton());
        }
        if (!waitFor([&] { return !dialog->isVisible(); }))
            dialog->reject();
    });
    e.command(24);
    e.sheetMouseMoved(300, 200);
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier); // no label
    EXPECT_EQ(afterOne, QStringLiteral("1|Anzeige|Gleis 1"));
    EXPECT_EQ(afterTen, QStringLiteral("10||"));
    EXPECT_EQ(layout.displays[10].partCount, 1);
    EXPECT_EQ(layout.displays[10].text1, "");
    EXPECT_EQ(layout.displays[10].text2, "");
    EXPECT_EQ(layout.displays[1].text1, "Anzeige");
}

// Return in a field of the turnout and text-display dialogs is one OK: an address or number
// the dialog refuses is refused with one message, and the dialog stays open.
TEST_F(ElementDialogs, ReturnOnARefusedValueSaysItOnce)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    struct Case {
        const char *what;
        const char *field;
        const char *typed;
        std::function<void(EditorController &)> open;
    };
    const Case cases[] = {
        {"turnout", "address", "200", [](EditorController &ed) { ed.turnouts().openDialog(0, 7); }},
        {"text display", "number", "999",
         [](EditorController &ed) {
             ed.command(24);
             ed.sheetMouseMoved(300, 200);
             ed.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
             ed.sheetKey(Qt::Key_Escape, Qt::NoModifier);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        int shownAfterReturn = -1;
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *display = qobject_cast<TextDisplayDialog *>(dialog.data());
            QComboBox *field = display ? display->numberBox() : dialog->findChild<QComboBox *>(QString::fromLatin1(c.field));
            ASSERT_NE(field, nullptr);
            if (showFocused(*dialog) && clickAt(field->lineEdit()) && pressKeys(QStringLiteral("ctrl+a")) &&
                typeText(QString::fromLatin1(c.typed)) && pressKeys(QStringLiteral("Return")) && settle()) {
                shownAfterReturn = int(messages.size());
                stayedOpen = dialog && dialog->isVisible();
            }
            if (dialog)
                dialog->reject();
        });
        c.open(e);
        EXPECT_EQ(shownAfterReturn, 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(stayedOpen);
    }
}

// Return typed in the turnout dialog's number field is OK: the new turnout is stored.
TEST_F(ElementDialogs, ReturnInTheTurnoutNumberFieldIsOk)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    QTimer::singleShot(0, [&] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *number = dialog->findChild<QComboBox *>(QStringLiteral("number"));
        ASSERT_NE(number, nullptr);
        if (showFocused(*dialog) && clickAt(number->lineEdit()) && pressKeys(QStringLiteral("ctrl+a")) &&
            typeText(QStringLiteral("345")) && pressKeys(QStringLiteral("Return")))
            waitFor([&] { return !dialog || !dialog->isVisible(); });
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    EXPECT_EQ(e.turnouts().openDialog(0, 7), 345);
}
