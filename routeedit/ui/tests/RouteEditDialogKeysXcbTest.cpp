// The keys of the route editor's dialogs, typed through the X server: Return presses the
// dialog's OK with what was typed, wherever the focus is (a field, an option, or another button
// reached after typing); Esc closes the dialog and takes nothing.
#include "RouteEntryDialog.h"
#include "RouteListDialogs.h"

#include "common/ui/RealInput.h"
#include "diagram/Layout.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace routeedit;

namespace {

namespace input = common::ui::test;

QString numberText(int n)
{
    return QString::number(n);
}

// Runs `open` (a modal dialog) while the keys are typed into it: `typed` (text, or with
// `asKeys` key names) into the gadget `field` finds, then `keys` with the focus on the gadget
// `focus` finds (none: the field). True when the dialog closed on the keys.
bool typeIntoModal(const std::function<void()> &open, const std::function<QWidget *(QDialog *)> &field,
    const QString &typed, const std::function<QWidget *(QDialog *)> &focus, const QString &keys, bool asKeys = false)
{
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !input::showFocused(*dialog))
            return;
        QWidget *into = field(dialog);
        QWidget *then = focus ? focus(dialog) : into;
        if (into && then) {
            into->setFocus();
            if (input::waitFor([&] { return into->hasFocus(); })
                && (asKeys ? input::pressKeys(typed)
                           : input::pressKeys(QStringLiteral("ctrl+a")) && input::typeText(typed))
                && input::settle()) {
                then->setFocus();
                if (input::waitFor([&] { return then->hasFocus(); }) && input::pressKeys(keys))
                    closed = input::waitFor([&] { return !dialog || !dialog->isVisible(); }, 5000);
            }
        }
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    open();
    return closed;
}

std::function<QWidget *(QDialog *)> named(const char *name)
{
    return [name](QDialog *d) { return d->findChild<QWidget *>(QLatin1String(name)); };
}

struct Way {
    const char *name;
    std::function<QWidget *(QDialog *)> focus; // none: the field typed into
    const char *keys;
    bool takes;
};

} // namespace

TEST(RouteEditDialogKeys, TheElementDialogTakesTheTypedValueOnReturnAndNothingOnEsc)
{
    const struct {
        const char *name;
        int kind;
        const char *field;
        const char *typed;
        std::function<std::string(const EntryInput &)> taken;
    } dialogs[] = {
        { "block", diagram::KindBlock, "entryField1", "12", [](const EntryInput &in) { return in.field1; } },
        { "pause", diagram::KindPause, "entryField1", "30", [](const EntryInput &in) { return in.field1; } },
        { "SX bit", diagram::KindSxBit, "entryField1", "77", [](const EntryInput &in) { return in.field1; } },
    };
    const Way ways[] = {
        { "Return in the field", nullptr, "Return", true },
        { "keypad Enter in the field", nullptr, "KP_Enter", true },
        { "Esc", nullptr, "Escape", false },
    };
    for (const auto &d : dialogs) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(d.name) + ", " + way.name);
            EntryRequest request;
            request.kind = d.kind;
            request.title = QStringLiteral("Element");
            std::optional<EntryInput> entered;
            const bool closed = typeIntoModal([&] { entered = RouteEntryDialog::ask(request, numberText, nullptr); },
                named(d.field), QString::fromLatin1(d.typed), way.focus, QString::fromLatin1(way.keys));
            EXPECT_TRUE(closed);
            ASSERT_EQ(entered.has_value(), way.takes);
            if (entered)
                EXPECT_EQ(d.taken(*entered), d.typed);
        }
    }
}

// The parts to delete: Space unticks the first box, and Return on a box deletes with the boxes
// as ticked; Return on a focused Cancel and Esc delete nothing.
TEST(RouteEditDialogKeys, TheDeletePartsDialogDeletesOnReturnAndNothingOnEsc)
{
    auto cancel = [](QDialog *d) -> QWidget * {
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->objectName() != QLatin1String("deletePartsOk"))
                return b;
        return nullptr;
    };
    const Way ways[] = {
        { "Return on a box", nullptr, "Return", true },
        { "Return on Cancel", cancel, "Return", false },
        { "Esc", nullptr, "Escape", false },
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        std::optional<DeleteParts> parts;
        const bool closed = typeIntoModal([&] { parts = DeletePartsDialog::ask(numberText, nullptr); },
            named("deletePart0"), QStringLiteral("space"), way.focus, QString::fromLatin1(way.keys), true);
        EXPECT_TRUE(closed);
        ASSERT_EQ(parts.has_value(), way.takes);
        if (parts) {
            EXPECT_FALSE((*parts)[0]);
            EXPECT_TRUE((*parts)[1]);
        }
    }
}
