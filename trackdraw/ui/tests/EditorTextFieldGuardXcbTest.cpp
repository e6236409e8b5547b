// The element dialogs' text fields typed into as the user types, through the X server: a
// character the diagram file cannot hold is refused and said at the field.
#include "EditorFixture.h"

#include "LedEditor.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TextDisplayDialog.h"
#include "TurnoutEditor.h"

#include "common/ui/RealInput.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <functional>

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

namespace {

using TextFieldGuard = Editor;

// Clicks into the field and types the text there; true once the field reads `expected`.
bool typeInto(QLineEdit *field, const QString &text, const QString &expected)
{
    return clickAt(field) && waitFor([&] { return field->hasFocus(); }) && typeText(text) &&
           waitFor([&] { return field->text() == expected; });
}

// The tip shown at the field now (empty when none is shown).
QString shownTip()
{
    return QToolTip::isVisible() ? QToolTip::text() : QString();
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
    ASSERT_TRUE(showFocused(*e.window()));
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
    const QString held = QString::fromUtf8("ód€äàßÿ0123456789012345678901234567890");
    for (const TextFieldCase &c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.field);
        bool found = false, refused = false, filled = false;
        QString tip, typed;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *field = dialog->findChild<QLineEdit *>(QLatin1String(c.field));
            if (field && showFocused(*dialog)) {
                found = true;
                field->clear();
                // The refusal is said at once; the next key takes the tip away, as tips go.
                refused = typeInto(field, QString::fromUtf8("Łódź"), held.left(std::min(2, c.maxCharacters))) &&
                          waitFor([&] { return !shownTip().isEmpty(); });
                tip = shownTip();
                filled = typeInto(field, held.mid(2), held.left(c.maxCharacters));
                typed = field->text();
            }
            dialog->reject();
        });
        c.open(e);
        ASSERT_TRUE(found);
        EXPECT_TRUE(refused);
        EXPECT_EQ(tip, refusal.arg(QString::fromUtf8("ź")));
        EXPECT_TRUE(filled) << typed.toStdString();
        QToolTip::hideText();
    }
}

TEST_F(TextFieldGuard, TheTextDisplayFieldsRefuseWhatTheFileCannotHold)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    bool name = false, text = false;
    QString typed;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TextDisplayDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (showFocused(*dialog)) {
            name = typeInto(dialog->nameField(), QString::fromUtf8("Gł 9ä12"), QString::fromUtf8("G 9ä12"));
            text = typeInto(dialog->textField(), QString::fromUtf8("RE ✓ 7 ÄÖÜäöüß"), QString::fromUtf8("RE  7 ÄÖÜä"));
            typed = dialog->nameField()->text() + QLatin1Char('|') + dialog->textField()->text();
        }
        dialog->reject();
    });
    e.command(24);
    e.sheetMouseMoved(300, 200);
    e.sheetClicked(300, 200, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(name) << typed.toStdString();
    EXPECT_TRUE(text) << typed.toStdString();
}

// A name of six characters with an umlaut is stored and saved whole, not cut by bytes.
TEST_F(TextFieldGuard, ATurnoutNameWithAnUmlautIsSavedWhole)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    const int turnout = firstUsed(e.document().layout().turnouts);
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("name"));
        name->clear();
        if (showFocused(*dialog) && typeInto(name, QString::fromUtf8("Weichä"), QString::fromUtf8("Weichä")))
            clickAt(dialog->findChild<QPushButton *>(QStringLiteral("ok")));
        if (!waitFor([&] { return !dialog->isVisible(); }))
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

// The free text's requester refuses such a character as it is typed.
TEST_F(TextFieldGuard, TheFreeTextRefusesWhatTheFileCannotHoldAsItIsTyped)
{
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        typed = showFocused(*dialog) &&
                typeInto(dialog->findChild<QLineEdit *>(), QString::fromUtf8("Łódź"), QString::fromUtf8("ód")) &&
                pressKeys(QStringLiteral("Return"));
        if (!waitFor([&] { return !dialog->isVisible(); }))
            dialog->reject();
    });
    const std::optional<QString> answer = EditorController::Prompts::interactive().askText(
        QStringLiteral("Text"), QStringLiteral("Text:"), QString(), QStringLiteral("refused %1"));
    EXPECT_TRUE(typed);
    EXPECT_EQ(answer.value_or(QStringLiteral("(none)")), QString::fromUtf8("ód"));
    QToolTip::hideText();
}
