/*
 * Opens five element dialogs in turn through the editor, enters a value that each should refuse
 * and clicks OK, then expects the dialog to stay up with that field focused and exactly one
 * message. Since opening blocks until the dialog closes, the steps run from a timer queued
 * beforehand, and the results come back in local flags.
 */
#include "EditorFixture.h"

#include "LedEditor.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TurnoutEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using ElementDialogs = Editor;

// One element dialog, opened from the editor, with a value its check of OK refuses.
struct Refusal {
    const char *dialog;
    std::function<void(EditorController &)> open;
    const char *field;
    const char *value;
};

} // namespace

TEST_F(ElementDialogs, ARefusedOkKeepsTheDialogOpenWithTheRefusedFieldFocused)
{
    EditorController &e = start();
    const auto &blocks = e.document().layout().blocks;
    // The search starts at entry 1 and passes over entries without segments, so the section dialog
    // opens on a section that has at least one.
    int section = 1;
    while (section < int(blocks.size()) && blocks[size_t(section)].segmentCount <= 0)
        ++section;
    ASSERT_LT(section, int(blocks.size()));

    const Refusal cases[] = {
        {"section", [section](EditorController &ed) { ed.openBlockDialog(section); }, "address", "300"},
        {"turnout", [](EditorController &ed) { ed.turnouts().openDialog(0, 7); }, "feedback", "200"},
        {"signal", [](EditorController &ed) { ed.signalTools().openDialog(0, 0, 1); }, "address", "300"},
        {"LED", [](EditorController &ed) { ed.leds()->openDialog(0, -1); }, "address", "300"},
        {"push button", [](EditorController &ed) { ed.pushButtonTools().openDialog(0, -1); }, "group", "100"},
    };
    for (const Refusal &c : cases) {
        // Messages of the previous case would otherwise add to the count of one expected below.
        messages.clear();
        bool stayedOpen = false, focused = false;
        // Capturing by reference works because the lambda runs inside c.open below, while the
        // locals of this pass are still alive.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *field = dialog->findChild<QWidget *>(QLatin1String(c.field));
            ASSERT_NE(field, nullptr);
            if (auto *box = qobject_cast<QComboBox *>(field))
                box->setCurrentText(QLatin1String(c.value));
            else
                qobject_cast<QLineEdit *>(field)->setText(QLatin1String(c.value));
            dialog->findChild<QPushButton *>(QStringLiteral("ok"))->click();
            // Read before the reject further down, which hides the dialog and would make the flag
            // false in each case.
            stayedOpen = dialog->isVisible();
            // An editable combo passes its focus to its edit field.
            QWidget *now = dialog->focusWidget();
            focused = now && (now == field || field->isAncestorOf(now));
            dialog->reject();
        });
        c.open(e);
        EXPECT_TRUE(stayedOpen) << c.dialog;
        EXPECT_TRUE(focused) << c.dialog;
        EXPECT_EQ(messages.size(), 1) << c.dialog << ": " << messages.join('\n').toStdString();
    }
}
