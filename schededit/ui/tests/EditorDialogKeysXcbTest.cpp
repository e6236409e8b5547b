// The keys of the timetable editor's dialogs, typed through the X server: Return presses the
// dialog's OK with what was typed, wherever the focus is (a field, or Cancel reached after
// typing); Esc closes the dialog and takes nothing.
#include "EditorTestSupport.h"

#include "CopyLinesDialog.h"
#include "FindCommandDialog.h"
#include "JumpReportWindow.h"
#include "PrintDialog.h"
#include "ReplaceLocoDialog.h"
#include "common/ui/RealInput.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace schededit;
namespace ri = common::ui::test;

namespace {

// A dialog of one question, the field typed into and what OK took from it.
struct KeyedDialog {
    const char *name;
    // The caller owns the dialog returned.
    std::function<QDialog *(test::EditorFixture &)> make;
    std::function<QWidget *(QDialog &)> field;
    // Compared as text with what taken returns, so a number must be written as std::to_string
    // gives it: 5, not 05.
    const char *typed;
    // Called after the dialog has closed but while the object still exists.
    std::function<std::string(QDialog &)> taken;
};

// Finds the button by its role, not its caption, so the language of the texts does not matter.
// Returns null if no button box has a reject button.
QWidget *cancelOf(QDialog &dialog)
{
    const QList<QDialogButtonBox *> boxes = dialog.findChildren<QDialogButtonBox *>();
    for (QDialogButtonBox *box : boxes)
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::RejectRole)
                return b;
    return nullptr;
}

// The casts in a row are unchecked: field and taken must name the same dialog class that make
// creates. The typed value differs from what the dialog starts with, so a result equal to it shows
// that the keys arrived.
const KeyedDialog kKeyedDialogs[] = {
    { "print", [](test::EditorFixture &f) { return new PrintDialog(f.editor->texts(), 2); },
        [](QDialog &d) { return d.findChild<QWidget *>(QStringLiteral("firstLine")); }, "5",
        [](QDialog &d) { return std::to_string(static_cast<PrintDialog &>(d).range().firstLine); } },
    { "replace loco",
        [](test::EditorFixture &f) {
            // 150 occurs in neither loco name, so a proposed name cannot pass for the typed one.
            return new ReplaceLocoDialog(f.editor->texts(), "BR 01\nLok 9", "BR 01", "", nullptr);
        },
        [](QDialog &d) { return static_cast<QWidget *>(static_cast<ReplaceLocoDialog &>(d).toField()); }, "150",
        [](QDialog &d) { return static_cast<ReplaceLocoDialog &>(d).toField()->text().toStdString(); } },
    { "move lines",
        [](test::EditorFixture &f) {
            CopyLinesDialog::Values start;
            // None of the start values 1, 20 and 5 equals the 6 typed into Last.
            start.range = { 1, 20, 5 };
            return new CopyLinesDialog(CopyLinesDialog::Mode::MoveInside, start, f.editor->texts(), f.dialogs, nullptr);
        },
        [](QDialog &d) { return static_cast<QWidget *>(static_cast<CopyLinesDialog &>(d).field(CopyField::Last)); },
        "6", [](QDialog &d) { return std::to_string(static_cast<CopyLinesDialog &>(d).values().range.last); } },
};

struct Way {
    const char *name;
    // True moves the focus to Cancel after typing and before the key is pressed.
    bool onCancel;
    const char *keys;
    // Whether the dialog must end accepted with the typed value.
    bool takes;
};
const Way kWays[] = {
    { "Return in the field", false, "Return", true },
    { "keypad Enter in the field", false, "KP_Enter", true },
    { "Return on Cancel", true, "Return", true },
    { "Esc", false, "Escape", false },
};

} // namespace

TEST(EditorDialogKeys, ReturnIsOkWithTheTypedValueAndEscTakesNothing)
{
    // Three dialogs in four ways make twelve runs on one editor.
    test::EditorFixture f(true);
    f.editor->start();
    for (const KeyedDialog &c : kKeyedDialogs) {
        for (const Way &way : kWays) {
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            // A new dialog for every run, so no typed value or result carries over; it is also
            // freed when an ASSERT leaves the test early.
            std::unique_ptr<QDialog> dialog(c.make(f));
            ASSERT_TRUE(ri::showFocused(*dialog));
            QWidget *field = c.field(*dialog);
            QWidget *cancel = cancelOf(*dialog);
            ASSERT_TRUE(field && cancel);
            field->setFocus();
            ASSERT_TRUE(ri::waitFor([&] { return field->hasFocus(); }));
            // Selecting everything first makes the typed text replace the start value instead of
            // being added to it.
            ASSERT_TRUE(
                ri::pressKeys(QStringLiteral("ctrl+a")) && ri::typeText(QString::fromLatin1(c.typed)) && ri::settle());
            // A focused button in a QDialog is normally the one Return presses. The Cancel case
            // therefore shows that these dialogs send Return to OK even then.
            QWidget *focus = way.onCancel ? cancel : field;
            focus->setFocus();
            ASSERT_TRUE(ri::waitFor([&] { return focus->hasFocus(); }));
            ASSERT_TRUE(ri::pressKeys(QString::fromLatin1(way.keys)));
            EXPECT_TRUE(ri::waitFor([&] { return !dialog->isVisible(); }, 5000));
            EXPECT_EQ(dialog->result(), way.takes ? QDialog::Accepted : QDialog::Rejected);
            // After Esc only the result counts; the field may still hold the typed text.
            if (way.takes)
                EXPECT_EQ(c.taken(*dialog), c.typed);
        }
    }
    // Checked once after all runs: no accepted value led to a complaint.
    EXPECT_TRUE(f.dialogs.messages.empty());
}

// The find dialog stays open: Return in the line field goes to the line typed, Return anywhere
// else searches (also on Close, which Return never presses); Esc closes it.
TEST(EditorDialogKeys, TheFindDialogGoesToTheTypedLineOrSearchesOnReturn)
{
    test::EditorFixture f(true);
    f.editor->start();
    FindCommandDialog dialog(f.editor->document(), f.editor->catalogue(), f.editor->texts(), "Lok", nullptr);
    // Collects the chosen lines in order, so its size tells how often Return had an effect.
    std::vector<int> chosen;
    QObject::connect(&dialog, &FindCommandDialog::lineChosen, [&](int line) { chosen.push_back(line); });
    ASSERT_TRUE(ri::showFocused(dialog));
    QLineEdit *line = dialog.lineField();
    line->setFocus();
    ASSERT_TRUE(ri::waitFor([&] { return line->hasFocus(); }));
    ASSERT_TRUE(ri::typeText(QStringLiteral("12")) && ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    EXPECT_EQ(chosen, std::vector<int>({ 12 }));
    EXPECT_TRUE(dialog.isVisible());

    // Return in the command choice searches: the line of the match is chosen and shown.
    dialog.commandChoice()->setFocus();
    ASSERT_TRUE(ri::waitFor([&] { return dialog.commandChoice()->hasFocus(); }));
    // Set directly, not typed; only the Return that follows goes through the X server.
    dialog.commandChoice()->setEditText(QStringLiteral("fahren auf Fahrstufe"));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    ASSERT_EQ(chosen.size(), 2u);
    // The line number is not known beforehand, so the field is compared with the line the signal
    // reported.
    EXPECT_EQ(line->text(), QString::number(chosen.back()));

    // Close is found by its caption, text 165, with the blanks around it trimmed as on the button.
    QPushButton *close = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QString::fromStdString(f.editor->texts().text(165)).trimmed())
            close = b;
    ASSERT_NE(close, nullptr);
    close->setFocus();
    ASSERT_TRUE(ri::waitFor([&] { return close->hasFocus(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    // The third entry shows that Return searched again instead of pressing the focused Close.
    EXPECT_EQ(chosen.size(), 3u);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(ri::waitFor([&] { return !dialog.isVisible(); }));
}

// The jump report has no OK: Return closes nothing, Esc closes it.
TEST(EditorDialogKeys, TheJumpReportClosesOnEscOnly)
{
    test::EditorFixture f(true);
    f.editor->start();
    JumpReportWindow report(f.editor->texts(), nullptr);
    bool closed = false;
    // The signal's argument is ignored; only the closing matters here.
    QObject::connect(&report, &JumpReportWindow::closedWith, [&](bool) { closed = true; });
    report.report(12, { "0012  Sprung nach 0040" });
    ASSERT_TRUE(ri::showFocused(report));
    // Nothing is expected to happen, so there is no condition to wait for. Settling gives a wrong
    // reaction time to show before the checks.
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    EXPECT_TRUE(report.isVisible());
    EXPECT_FALSE(closed);
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Escape")));
    // Signal and hiding are awaited together, so their order does not matter.
    EXPECT_TRUE(ri::waitFor([&] { return closed && !report.isVisible(); }));
}
