// The editor's keys as the X server delivers them to whichever of its windows has the focus.
#include "EditorFixture.h"

#include "AddressUsageWindow.h"
#include "BusLineChangeDialog.h"
#include "BlockListWindow.h"
#include "DetectorFlagWindow.h"
#include "PaletteWindows.h"

#include "common/ui/RealInput.h"
#include "common/ui/SettingsDialog.h"

#include <QComboBox>
#include <QTabWidget>

namespace editor_keys_xcb_test {

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

using Keys = Editor;

// Help (F1), the page keys (Ctrl, Alt or Shift with a digit) and R (the address labels) reach
// the editor from each of its windows: the main window, the palettes, the lists, the detector
// flags and the settings dialog with the focus in a combo box or a spin box.
TEST_F(Keys, HelpAndPageKeysWorkFromEveryWindowOfTheEditor)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    QList<int> commands;
    QObject::connect(&e.actions(), &EditorActions::command, [&](int id) { commands << id; });
    // A field of the settings dialog, its tab shown.
    const auto settingsField = [&](const QString &name) -> QWidget * {
        if (!e.settingsWindow().isOpen())
            e.command(CmdSettings);
        QWidget *dialog = e.settingsWindow().dialog();
        auto *tabs = dialog ? dialog->findChild<QTabWidget *>() : nullptr;
        auto *field = dialog ? dialog->findChild<QWidget *>(name) : nullptr;
        if (!tabs || !field)
            return nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(field))
                tabs->setCurrentIndex(i);
        return field;
    };
    struct Place {
        const char *name;
        std::function<QWidget *()> open;   // the widget that is to have the focus
        bool typesText;                    // Shift+1 and R type into it, as in any field
    };
    const std::vector<Place> places = {
        {"the main window", [&] { return e.window(); }, false},
        {"the turnout palette", [&] { e.command(CmdTurnoutTool); return e.palettes()->turnoutPalette(); }, false},
        {"the signal palette", [&] { e.command(CmdSignalTool); return e.palettes()->signalPalette(); }, false},
        {"the section list", [&] { e.command(48); return static_cast<QWidget *>(e.blockListWindow()); }, false},
        {"the address usage", [&] { e.command(47); return static_cast<QWidget *>(e.addressUsageWindow()); }, false},
        {"the detector flags", [&] { e.command(459); return static_cast<QWidget *>(e.detectorFlagWindow()); }, false},
        {"a combo box of the settings", [&] { return settingsField(QStringLiteral("Size")); }, false},
        {"a spin box of the settings", [&] { return settingsField(QStringLiteral("Dicke")); }, true},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        QWidget *target = p.open();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(showFocused(*target->window()));
        target->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitFor([&] { return target == target->window() || target->hasFocus(); }));

        helpOpened.clear();
        ASSERT_TRUE(pressKeys(QStringLiteral("F1")));
        EXPECT_TRUE(waitFor([&] { return !helpOpened.isEmpty(); }, 5000));

        std::vector<std::pair<QString, int>> keys = {{QStringLiteral("ctrl+2"), 318}, {QStringLiteral("alt+3"), 329}};
        if (!p.typesText)
            keys.insert(keys.end(), {{QStringLiteral("shift+1"), 338}, {QStringLiteral("r"), 354}});
        for (const auto &[key, id] : keys) {
            commands.clear();
            ASSERT_TRUE(pressKeys(key));
            EXPECT_TRUE(waitFor([&, id = id] { return commands.contains(id); }, 5000)) << key.toStdString();
        }
        ASSERT_TRUE(showFocused(*e.window()));
    }
}

// The bus-line change has no close button of its own: Esc closes it, and Return in any of its
// boxes (or on its button after Tab) asks for the change of the lines shown, as its button does.
TEST_F(Keys, BusLineChangeClosesOnEscAndChangesOnReturn)
{
    EditorController &e = start();
    ASSERT_TRUE(showFocused(*e.window()));
    e.command(48);
    e.command(461);
    BusLineChangeDialog *d = e.busLineChangeDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(showFocused(*d));
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] { return !d->isVisible(); }));
    EXPECT_TRUE(questions.isEmpty());

    yes = false;
    for (const char *keys : {"Return", "Tab Return"}) {
        SCOPED_TRACE(keys);
        questions.clear();
        e.command(461);
        ASSERT_TRUE(showFocused(*d));
        d->sourceBox()->setCurrentText(QStringLiteral("1"));
        d->targetBox()->setCurrentText(QStringLiteral("2"));
        d->lastBox()->setFocus();
        ASSERT_TRUE(waitFor([&] { return d->lastBox()->hasFocus(); }));
        ASSERT_TRUE(pressKeys(QString::fromLatin1(keys)) && settle());
        EXPECT_TRUE(waitFor([&] { return questions.size() == 1; })) << questions.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(waitFor([&] { return !d->isVisible(); }));
    }
}

} // namespace editor_keys_xcb_test
