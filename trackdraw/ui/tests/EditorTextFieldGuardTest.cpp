#include "EditorFixture.h"

#include "LedEditor.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TextDisplayDialog.h"
#include "TurnoutEditor.h"

#include "common/Cp1252.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <functional>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using TextFieldGuard = Editor;

// Types the text into the field key by key, as the user does.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// The first section, turnout, signal, LED and push button of the demo.
template <typename List>
int firstUsed(const List &list)
{
    for (size_t n = 1; n < list.size(); ++n)
        if (list[n].partCount > 0)
            return int(n);
    return 0;
}

struct TextFieldCase {
    const char *dialog;
    std::function<void(EditorController &)> open;
    const char *field;
    int maxCharacters;
};

} // namespace

// Each text field of each element dialog refuses a character the diagram file cannot hold,
// says so at the field, and takes its full length of characters the file can hold.
TEST_F(TextFieldGuard, EveryTextFieldOfTheElementDialogsRefusesWhatTheFileCannotHold)
{
    EditorController &e = start();
    const diagram::Layout &layout = e.document().layout();
    int section = 1;
    while (section < int(layout.blocks.size()) && layout.blocks[size_t(section)].segmentCount <= 0)
        ++section;
    const int turnout = firstUsed(layout.turnouts), signal = firstUsed(layout.signals);
    const TextFieldCase cases[] = {
        {"section", [section](EditorController &ed) { ed.openBlockDialog(section); }, "shortName", 3},
        {"section", [section](EditorController &ed) { ed.openBlockDialog(section); }, "description", 30},
        {"turnout", [turnout](EditorController &ed) { ed.turnouts().openDialog(turnout); }, "name", 6},
        {"signal", [signal](EditorController &ed) { ed.signalTools().openDialog(signal, 0); }, "name", 6},
        {"LED", [](EditorController &ed) { ed.leds()->openDialog(0, -1); }, "name", 6},
        {"push button", [](EditorController &ed) { ed.pushButtonTools().openDialog(0, -1); }, "text", 6},
        {"push button", [](EditorController &ed) { ed.pushButtonTools().openDialog(0, -1); }, "onPattern", 8},
        {"push button", [](EditorController &ed) { ed.pushButtonTools().openDialog(0, -1); }, "offPattern", 8},
        {"push button", [](EditorController &ed) { ed.pushButtonTools().openDialog(0, -1); }, "statePattern", 8},
    };
    const QString refusal = QString::fromStdString(e.texts().text(1180));
    ASSERT_TRUE(refusal.contains(QLatin1String("%1")));
    for (const TextFieldCase &c : cases) {
        QString typed, tip;
        bool found = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *field = dialog->findChild<QLineEdit *>(QLatin1String(c.field));
            if (field) {
                found = true;
                field->clear();
                typeInto(field, QString::fromUtf8("Łódź€äàßÿ0123456789012345678901234567890"));
                typed = field->text();
                tip = QToolTip::text();
            }
            dialog->reject();
        });
        c.open(e);
        ASSERT_TRUE(found) << c.dialog << " " << c.field;
        EXPECT_FALSE(typed.contains(QString::fromUtf8("Ł")) || typed.contains(QString::fromUtf8("ź")))
            << c.dialog << " " << c.field;
        EXPECT_EQ(typed, QString::fromUtf8("ód€äàßÿ0123456789012345678901234567890").left(c.maxCharacters))
            << c.dialog << " " << c.field;
        EXPECT_EQ(tip, refusal.arg(QString::fromUtf8("ź"))) << c.dialog << " " << c.field;
        QToolTip::hideText();
    }
}

TEST_F(TextFieldGuard, TheTextDisplayFieldsRefuseWhatTheFileCannotHold)
{
    EditorController &e = start();
    QString name, text;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TextDisplayDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog->nameField(), QString::fromUtf8("Gł 9ä12"));
        typeInto(dialog->textField(), QString::fromUtf8("RE ✓ 7 ÄÖÜäöüß"));
        name = dialog->nameField()->text();
        text = dialog->textField()->text();
        dialog->reject();
    });
    e.command(24);
    e.sheetMouseMoved(300, 200);
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(name, QString::fromUtf8("G 9ä12"));
    EXPECT_EQ(text, QString::fromUtf8("RE  7 ÄÖÜä"));
}

// A name of six characters with an umlaut is stored and saved whole, not cut by bytes.
TEST_F(TextFieldGuard, ATurnoutNameWithAnUmlautIsSavedWhole)
{
    EditorController &e = start();
    const int turnout = firstUsed(e.document().layout().turnouts);
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name"));
        name->clear();
        typeInto(name, QString::fromUtf8("Weichä"));
        dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
        if (dialog->isVisible())
            dialog->reject();
    });
    e.turnouts().openDialog(turnout);
    EXPECT_EQ(e.document().layout().turnouts[size_t(turnout)].name, "Weichä");
    saveAsAnswer = QString::fromStdString(file("Umlaut.bws"));
    e.command(CmdSaveAs);
    EXPECT_NE(bytesOf(file("Umlaut.bws")).find(",Weich\xE4,"), std::string::npos);
    openAnswer = saveAsAnswer;
    e.command(CmdOpen);
    EXPECT_EQ(e.document().layout().turnouts[size_t(turnout)].name, "Weichä");
}

// The free text's requester refuses such a character as it is typed; a text that holds
// one anyway (pasted past the guard) is refused with the same message.
TEST_F(TextFieldGuard, TheFreeTextRefusesWhatTheFileCannotHold)
{
    QString typed;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        typeInto(dialog->findChild<QLineEdit *>(), QString::fromUtf8("Łódź"));
        typed = dialog->textValue();
        dialog->accept();
    });
    const std::optional<QString> answer = EditorController::Prompts::interactive().askText(
        QStringLiteral("Text"), QStringLiteral("Text:"), QString(), QStringLiteral("refused %1"));
    EXPECT_EQ(typed, QString::fromUtf8("ód"));
    EXPECT_EQ(answer.value_or(QStringLiteral("(none)")), QString::fromUtf8("ód"));
    QToolTip::hideText();

    EditorController &e = start();
    textAnswers = {QString::fromUtf8("Łódź"), QString::fromUtf8("Lodz")};
    e.command(21);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromUtf8("Ł"))) << messages[0].toStdString();
}
