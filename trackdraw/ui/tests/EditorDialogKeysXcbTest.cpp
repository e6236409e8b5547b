// The keys of every dialog of the editor, typed through the X server: Return presses OK with the
// value typed, wherever the focus is (a field, or Cancel reached after typing); Esc closes the
// dialog and takes nothing.
#include "EditorFixture.h"

#include "AddressUsageWindow.h"
#include "BlockListWindow.h"
#include "BusLineChangeDialog.h"
#include "DeleteSelectionDialog.h"
#include "DetectorFlagWindow.h"
#include "ImportPageDialog.h"
#include "LedEditor.h"
#include "LevelCrossingTools.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TextDisplayDialog.h"
#include "TurnoutEditor.h"
#include "TurntableDisplayTools.h"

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

namespace {

// Crossings count from 1 here: entry 0 is skipped, and a return of 0 means that no crossing has a
// part.
int firstCrossingOfKeys(const diagram::Layout &layout)
{
    for (int n = 1; n < int(layout.crossings.size()); ++n)
        if (layout.crossings[size_t(n)].partCount > 0)
            return n;
    return 0;
}

// Selects the crossing with clicks on the sheet, as its command works from the selection. It
// returns void because ASSERT_ macros need that; a failed one leaves this helper and not the
// calling test.
void openCrossingOfKeys(EditorController &e)
{
    const diagram::Layout &layout = e.document().layout();
    const int n = firstCrossingOfKeys(layout);
    ASSERT_GT(n, 0);
    const diagram::CrossingPart &bar = layout.crossingParts[size_t(layout.crossings[size_t(n)].firstPart)];
    e.command(CmdSelectTool);
    // Feels for the bar along a slanting line from its corner: offsets (0,0), (5,2), (10,5) and so
    // on to (60,30), stopping as soon as the selection is crossing n.
    for (int d = 0; d <= 60 && e.sheetSelection().levelCrossing != n; d += 5)
        e.sheetClicked(bar.x + d, bar.y + d / 2, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(e.sheetSelection().levelCrossing, n);
    e.command(618);
    e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
}

// A dialog opened on an element of the demo, the field typed into and where its value is kept.
struct KeyedDialog {
    const char *name;
    // Has to block until the dialog is closed, since the test types from a timer that fires while
    // this call is still running.
    std::function<void(EditorController &)> open;
    std::function<QWidget *(QDialog *)> field;
    // Gives the value as text, numbers too, so that it compares directly with what was typed.
    std::function<std::string(const diagram::Layout &)> stored;
    // Indexed by the position in kCloseWays, so both need the same length and order. The values
    // differ so that a pass cannot succeed on what the pass before it stored.
    const char *typed[3]; // one value for each way of closing
};

// The returned function keeps the bare pointer, so the name must outlive it, as a string literal
// does.
std::function<QWidget *(QDialog *)> fieldNamed(const char *name)
{
    return [name](QDialog *d) { return d->findChild<QWidget *>(QLatin1String(name)); };
}

// The turntable's field is taken by position, the second combo box found, so a box added ahead of
// it would shift the choice. "section6" counts from 1 and is kept in blocks[5]. The crossing is
// looked up again at each reading with the same search that opened it.
const KeyedDialog kKeyedDialogs[] = {
    { "section", [](EditorController &e) { e.openBlockDialog(1); }, fieldNamed("shortName"),
        [](const diagram::Layout &l) { return l.blocks[1].shortName; }, { "Ab", "Cd", "Ef" } },
    { "turnout", [](EditorController &e) { e.turnouts().openDialog(1); }, fieldNamed("name"),
        [](const diagram::Layout &l) { return l.turnouts[1].name; }, { "W1a", "W1b", "W1c" } },
    { "signal", [](EditorController &e) { e.signalTools().openDialog(1, 1); }, fieldNamed("name"),
        [](const diagram::Layout &l) { return l.signals[1].name; }, { "S1a", "S1b", "S1c" } },
    { "push button",
        [](EditorController &e) { e.pushButtonTools().openDialog(1, e.document().layout().buttons[1].firstPart); },
        fieldNamed("text"), [](const diagram::Layout &l) { return l.buttons[1].name; }, { "T1a", "T1b", "T1c" } },
    { "LED", [](EditorController &e) { e.leds()->openDialog(1, e.document().layout().leds[1].firstPart); },
        fieldNamed("name"), [](const diagram::Layout &l) { return l.leds[1].name; }, { "L1a", "L1b", "L1c" } },
    { "turntable", [](EditorController &e) { e.m_turntableDisplayTools->openTurntableDialog(1, false); },
        [](QDialog *d) { return d->findChildren<QComboBox *>().value(1); },
        [](const diagram::Layout &l) { return std::to_string(l.turntables[1].address); }, { "41", "42", "43" } },
    { "display box", [](EditorController &e) { e.m_turntableDisplayTools->openDisplayDialog(0, false); },
        [](QDialog *d) { return static_cast<QWidget *>(qobject_cast<TextDisplayDialog *>(d)->textField()); },
        [](const diagram::Layout &l) { return l.displays[size_t(l.displayParts[0].display)].text2; },
        { "Gl 7", "Gl 8", "Gl 9" } },
    { "level crossing", openCrossingOfKeys, fieldNamed("section6"),
        [](const diagram::Layout &l) { return std::to_string(l.crossings[size_t(firstCrossingOfKeys(l))].blocks[5]); },
        { "12", "13", "14" } },
};

// The ways of closing: the keys pressed after typing, with the focus on the field or on Cancel.
struct CloseWay {
    const char *name;
    bool onCancel;
    const char *keys;
    // Whether the typed value is expected in the layout afterwards.
    bool takes;
};
// The Esc row comes last, so it runs on a value already changed by the two Return rows and uses
// the third typed text.
const CloseWay kCloseWays[] = {
    { "Return in the field", false, "Return", true },
    { "Return on Cancel", true, "Return", true },
    { "Esc", false, "Escape", false },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyedDialog. Without it a failing case would print the raw bytes of the struct.
void PrintTo(const KeyedDialog &dialog, std::ostream *out)
{
    *out << dialog.name;
}

// Adds the parameter to the existing fixture; WithParamInterface is what supplies GetParam().
class DialogKeys : public Editor, public ::testing::WithParamInterface<KeyedDialog> {
};

} // namespace

TEST_P(DialogKeys, ReturnIsOkWithTheTypedValueAndEscTakesNothing)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    const KeyedDialog &c = GetParam();
    // One editor serves the three passes, so values carry over: the section is stored as "Ab",
    // then "Cd", and Esc after typing "Ef" must leave "Cd".
    for (size_t w = 0; w < std::size(kCloseWays); ++w) {
        const CloseWay &way = kCloseWays[w];
        SCOPED_TRACE(way.name);
        const std::string before = c.stored(e.document().layout());
        const QString typed = QString::fromLatin1(c.typed[w]);
        bool closed = false;
        // Queued before the dialog opens, because open() blocks in the dialog's own event loop and
        // that loop runs this function. The locals captured by reference are still alive then.
        QTimer::singleShot(0, [&] {
            // QPointer turns null if the dialog is deleted on closing, so the checks below don't
            // touch a dead object.
            QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QWidget *field = c.field(dialog);
            ASSERT_NE(field, nullptr);
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("cancel"));
            ASSERT_NE(cancel, nullptr);
            // Keys sent through the X server go to the window holding the focus, so the dialog
            // must have it before anything is typed.
            if (showFocused(*dialog)) {
                field->setFocus();
                // Ctrl+A selects the old text, so the typed text replaces it instead of being
                // added to it.
                if (waitFor([&] { return field->hasFocus(); }) && pressKeys(QStringLiteral("ctrl+a")) && typeText(typed)
                    && settle()) {
                    // Focus moves after the typing, so the Cancel pass leaves a field whose value
                    // is already changed.
                    QWidget *focus = way.onCancel ? cancel : field;
                    focus->setFocus();
                    if (waitFor([&] { return focus->hasFocus(); }) && pressKeys(QString::fromLatin1(way.keys)))
                        closed = waitFor([&] { return !dialog || !dialog->isVisible(); });
                }
            }
            // If a step above failed, the dialog is still up and open() would not return;
            // rejecting it lets the test go on and fail on closed.
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        // Returns once the timer's function has closed the dialog, so the results can be checked
        // right after it.
        c.open(e);
        EXPECT_TRUE(closed);
        EXPECT_EQ(c.stored(e.document().layout()), way.takes ? typed.toStdString() : before);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Makes one test per row of the table, named after its dialog.
INSTANTIATE_TEST_SUITE_P(ElementDialogs, DialogKeys, ::testing::ValuesIn(kKeyedDialogs),
    [](const ::testing::TestParamInfo<KeyedDialog> &info) {
        // GoogleTest takes letters, digits and underscores in a test name, so "push button"
        // becomes "pushbutton". The cast is needed as isalnum is undefined for negative values.
        std::string name;
        for (const char *c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// The dialogs of one question: the delete-selection's only button is its OK, and the page
// import's OK takes the typed page size; Esc takes nothing.
TEST_F(Editor, SelectionDeleteAndPageImportAnswerReturnAndEsc)
{
    // Texts stand as their own numbers, which lets the Cancel button be found below by its text
    // "124".
    const auto text = [](int n) { return QString::number(n); };
    for (const CloseWay &way : kCloseWays) {
        // The delete-selection dialog has no Cancel to put the focus on. The page import's Cancel
        // is covered in the Return pass.
        if (way.onCancel)
            continue;
        SCOPED_TRACE(way.name);
        std::optional<BlockDeleteOptions> options;
        bool closed = false;
        QTimer::singleShot(0, [&] {
            QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *turnouts = dialog->findChild<QWidget *>(QStringLiteral("check861"));
            if (showFocused(*dialog)) {
                turnouts->setFocus();
                // Space unticks the box, which starts ticked, so an accepted answer differs from
                // the dialog's starting state.
                if (waitFor([&] { return turnouts->hasFocus(); }) && pressKeys(QStringLiteral("space")) && settle()
                    && pressKeys(QString::fromLatin1(way.keys)))
                    closed = waitFor([&] { return !dialog || !dialog->isVisible(); });
            }
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        // Blocks like the dialogs above, hence the timer; an empty optional means the dialog was
        // left without OK.
        options = DeleteSelectionDialog::ask(nullptr, text);
        EXPECT_TRUE(closed);
        ASSERT_EQ(options.has_value(), way.takes);
        if (options) {
            EXPECT_FALSE(options->turnouts);
            EXPECT_TRUE(options->signals);
        }

        ImportSettings settings;
        settings.pageWidth = 100;
        ImportPageDialog page(settings, text, nullptr);
        // This dialog is shown without blocking, so the keys can be sent from the test itself,
        // with no timer.
        ASSERT_TRUE(showFocused(page));
        auto *width = page.findChildren<QLineEdit *>().value(0);
        ASSERT_NE(width, nullptr);
        // Cancel after typing: Return still takes the typed width.
        QPushButton *cancel = nullptr;
        for (QPushButton *b : page.findChildren<QPushButton *>())
            if (b->text() == text(124))
                cancel = b;
        ASSERT_NE(cancel, nullptr);
        width->setFocus();
        ASSERT_TRUE(waitFor([&] { return width->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")) && typeText(QStringLiteral("321")) && settle());
        // Return is pressed with the focus on Cancel, Esc with it in the field.
        QWidget *focus = way.takes ? static_cast<QWidget *>(cancel) : width;
        focus->setFocus();
        ASSERT_TRUE(waitFor([&] { return focus->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QString::fromLatin1(way.keys)));
        EXPECT_TRUE(waitFor([&] { return !page.isVisible(); }));
        EXPECT_EQ(page.result(), way.takes ? QDialog::Accepted : QDialog::Rejected);
        // The dialog writes to the caller's settings: 321 arrives there on Return, and the 100 set
        // above survives Esc.
        EXPECT_EQ(settings.pageWidth, way.takes ? 321 : 100);
    }
}

// A box of the bus-line change holding no number is refused with a message naming it and what
// it holds; nothing is asked and the window stays with the typed text. A number goes on to the
// question.
TEST_F(Editor, BusLineChangeRefusesATypedTextThatIsNoNumber)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    // The second text is a digit one followed by a capital letter O, so it begins like a number
    // and must still be refused.
    const struct {
        const char *box;
        const char *typed;
        bool refused;
    } cases[] = { { "sourceLine", "x", true }, { "lastNumber", "1O", true }, { "targetLine", "3", false } };
    e.command(48);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        // Emptied for each box, so that the counts below belong to this case alone.
        messages.clear();
        questions.clear();
        yes = false;
        e.command(461);
        BusLineChangeDialog *d = e.busLineChangeDialog();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(showFocused(*d));
        auto *box = d->findChild<QComboBox *>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        ASSERT_TRUE(waitFor([&] { return box->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QStringLiteral("ctrl+a")) && typeText(QString::fromLatin1(c.typed))
            && pressKeys(QStringLiteral("Return")) && settle());
        if (c.refused) {
            ASSERT_EQ(messages.size(), 1);
            // The quotation marks depend on the language, so the plain and the low-high pair are
            // both accepted.
            EXPECT_TRUE(messages.front().contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.typed)))
                || messages.front().contains(QStringLiteral("\u201e%1\u201c").arg(QLatin1String(c.typed))))
                << messages.front().toStdString();
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(box->currentText(), QString::fromLatin1(c.typed));
            // A refusal leaves the window open, so it is closed here before the next box is tried.
            d->close();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
            EXPECT_EQ(questions.size(), 1);
        }
    }
}

// The editor's lists close on Esc; in the detector flags Return on the list applies the ticks,
// as its button does.
TEST_F(Editor, ListsCloseOnEscAndTheDetectorFlagsApplyOnReturn)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    // Each entry gives its command and then returns the window, which is fetched after the command
    // has run.
    const std::pair<const char *, std::function<QWidget *()>> lists[] = {
        { "the section list",
            [&] {
                e.command(48);
                return static_cast<QWidget *>(e.blockListWindow());
            } },
        { "the address usage",
            [&] {
                e.command(47);
                return static_cast<QWidget *>(e.addressUsageWindow());
            } },
        { "the detector flags",
            [&] {
                e.command(459);
                return static_cast<QWidget *>(e.detectorFlagWindow());
            } },
    };
    for (const auto &[name, open] : lists) {
        SCOPED_TRACE(name);
        QWidget *list = open();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(showFocused(*list));
        int applied = 0;
        // The cast gives null for the other two lists, so Return is tried on the detector flags
        // alone.
        if (auto *flags = qobject_cast<DetectorFlagWindow *>(list)) {
            QObject::connect(flags, &DetectorFlagWindow::flagsApplied, list, [&] { ++applied; });
            ASSERT_TRUE(pressKeys(QStringLiteral("Return")) && settle());
            // Exactly one signal: a key handled by both the list and the button would count two.
            EXPECT_EQ(applied, 1);
        }
        ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
        EXPECT_TRUE(waitFor([&] { return !list->isVisible(); }));
        // Gives the focus back to the editor's window before the next list is opened.
        ASSERT_TRUE(showFocused(*e.window()));
    }
}
