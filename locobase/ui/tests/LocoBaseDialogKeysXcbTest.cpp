// The keys of the loco database's dialogs and lists, typed through the X server: Return presses
// the default button with what was typed wherever the focus is (never Cancel, Print or a
// decoder command); a window without a default button takes no Return; Esc closes.
#include "LocoBaseStartFixture.h"

#include "CategoryWindow.h"
#include "LocoBaseTools.h"
#include "LocoListWindow.h"
#include "ParameterTableWindow.h"
#include "common/ui/RealInput.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace locobase::ui {
namespace {

namespace ri = common::ui::test;

// The entry of one parameter: Return in the entry or on Cancel takes the typed value, Esc
// takes nothing.
TEST(LocoBaseDialogKeys, TheParameterEntryTakesTheTypedValueOnReturn)
{
    const LocoTexts ui;
    const ProgTexts prog;
    const ParameterDef row { "Anfahrverzoegerung", "255", "3", "5" };
    const struct {
        const char *name;
        bool onCancel;
        const char *keys;
        std::optional<QString> taken;
    } ways[] = {
        { "Return in the entry", false, "Return", QStringLiteral("42") },
        { "Return on Cancel", true, "Return", QStringLiteral("42") },
        { "Esc", false, "Escape", std::nullopt },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !ri::showFocused(*dialog))
                return;
            auto *entry = dialog->findChild<QLineEdit *>(QStringLiteral("ParameterEntry"));
            QPushButton *cancel = nullptr;
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() != QLatin1String("Ok"))
                    cancel = b;
            if (entry && cancel) {
                entry->setFocus();
                QWidget *focus = way.onCancel ? static_cast<QWidget *>(cancel) : entry;
                if (ri::waitFor([&] { return entry->hasFocus(); }) && ri::typeText(QStringLiteral("42"))
                    && ri::settle()) {
                    focus->setFocus();
                    if (ri::waitFor([&] { return focus->hasFocus(); }))
                        ri::pressKeys(QString::fromLatin1(way.keys));
                    ri::waitFor([&] { return !dialog->isVisible(); }, 5000);
                }
            }
            if (dialog->isVisible())
                dialog->reject();
        });
        EXPECT_EQ(askParameterEntry(nullptr, ui, prog, 3, row), way.taken);
    }
}

// The decoder's parameter table and function map: Return presses none of their buttons, Esc
// closes them.
TEST(LocoBaseDialogKeys, TheDecoderWindowsTakeNoReturnAndCloseOnEsc)
{
    const LocoTexts ui;
    const ProgTexts prog;
    Sx2ParameterTable table;
    ParameterTableWindow parameters(ui, prog, nullptr);
    FunctionMapWindow functions(ui, prog, table, nullptr);
    int asked = 0;
    QObject::connect(&parameters, &ParameterTableWindow::actionRequested, [&] { ++asked; });
    QObject::connect(&functions, &FunctionMapWindow::writeRequested, [&] { ++asked; });
    for (QWidget *window : { static_cast<QWidget *>(&parameters), static_cast<QWidget *>(&functions) }) {
        SCOPED_TRACE(window->objectName().toStdString());
        ASSERT_TRUE(ri::showFocused(*window));
        // Every button in turn has the focus when Return is pressed.
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            b->setFocus();
            ASSERT_TRUE(ri::waitFor([&] { return b->hasFocus(); }));
            ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
        }
        EXPECT_EQ(asked, 0);
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("Escape")));
        EXPECT_TRUE(ri::waitFor([&] { return !window->isVisible(); }));
    }
}

// The loco list has no default button: Return on the list or on Print prints nothing and
// closes nothing; Esc closes it.
TEST_F(LocoBaseStart, TheLocoListTakesNoReturnAndClosesOnEsc)
{
    startWith("KVAMenu");
    program->window()->printAction->trigger();
    LocoListWindow *list = program->tools().listWindow();
    ASSERT_NE(list, nullptr);
    // A print would wait in the printer's dialog: only its request is counted.
    QObject::disconnect(list, &LocoListWindow::printRequested, nullptr, nullptr);
    int printed = 0;
    QObject::connect(list, &LocoListWindow::printRequested, [&] { ++printed; });
    ASSERT_TRUE(ri::showFocused(*list));
    list->table()->setFocus();
    ASSERT_TRUE(ri::waitFor([&] { return list->table()->hasFocus(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    for (QPushButton *b : list->findChildren<QPushButton *>()) {
        b->setFocus();
        ASSERT_TRUE(ri::waitFor([&] { return b->hasFocus(); }));
        ASSERT_TRUE(ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    }
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(list->isVisible());
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(ri::waitFor([&] { return !list->isVisible(); }));
}

// The category window: Return in the name field applies the typed name to the chosen row;
// Esc closes it.
TEST_F(LocoBaseStart, TheCategoryWindowAppliesTheTypedNameOnReturn)
{
    startWith("KVAMenu");
    program->window()->categoryAction->trigger();
    CategoryWindow *window = program->tools().categoryWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ri::showFocused(*window));
    window->findChild<QTableWidget *>()->selectRow(2);
    window->nameEdit()->setFocus();
    ASSERT_TRUE(ri::waitFor([&] { return window->nameEdit()->hasFocus(); }));
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("ctrl+a")) && ri::typeText(QStringLiteral("Neu 3"))
        && ri::pressKeys(QStringLiteral("Return")) && ri::settle());
    EXPECT_EQ(window->names()[3], "Neu 3");
    ASSERT_TRUE(ri::pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(ri::waitFor([&] { return !window->isVisible(); }));
}

} // namespace
} // namespace locobase::ui
