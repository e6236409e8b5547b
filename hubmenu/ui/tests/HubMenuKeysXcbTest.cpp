// The menu's keys as the user presses them, through the X server to the focused menu window.
#include "BackupWindow.h"
#include "HubMenuFixture.h"

#include "common/ui/RealInput.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>
#include "common/ui/SettingsDialog.h"
#include <QPushButton>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace hubmenu;
using namespace hubmenu::test;
using namespace common::ui::test;

namespace {

// The key (in xdotool's names) pressed with the menu window focused.
bool press(MenuFixture &f, const char *key)
{
    return showFocused(*f.menu->window()) && pressKeys(QString::fromLatin1(key));
}

// Watches for file requesters while it lives: each one's folder is noted and it is cancelled.
struct RequesterWatch {
    QStringList folders;
    QTimer timer;
    RequesterWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *requester = qobject_cast<QFileDialog *>(w); requester && requester->isVisible()) {
                    folders << requester->directory().absolutePath();
                    requester->reject();
                }
        });
        timer.start(20);
    }
};

// The settings dialog opened from the menu and focused; its messages are collected.
common::ui::SettingsDialog *openSettings(MenuFixture &f, QStringList &messages)
{
    f.menu->window()->action(Command::Settings)->trigger();
    common::ui::SettingsDialog *d = f.menu->settingsWindow().dialog();
    if (!d)
        return nullptr;
    d->message = [&messages](const QString &, const QString &text) { messages << text; };
    return showFocused(*d) ? d : nullptr;
}

// A field of the dialog clicked into, its text replaced by typing.
bool typeInto(QWidget *dialog, const char *field, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(field));
    return edit && clickAt(edit) && waitFor([&] { return edit->hasFocus(); }) && pressKeys(QStringLiteral("ctrl+a")) &&
           typeText(text) && waitFor([&] { return edit->text() == text; });
}

} // namespace

// Return in a field of the settings dialog applies, as its Apply button does: never a file
// requester (the start-page field stands beside the diagram's "Choose" button). Esc closes it.
TEST(HubMenuKeys, ReturnInTheSettingsDialogAppliesAndEscClosesIt)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    QStringList messages;
    RequesterWatch requesters;
    common::ui::SettingsDialog *d = openSettings(f, messages);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(f.menu->core().generalPrefs().autoLoadBld, 2);
    ASSERT_TRUE(typeInto(d, "AutoLoadBld", QStringLiteral("2")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    EXPECT_TRUE(waitFor([&] { return f.menu->core().generalPrefs().autoLoadBld == 2; }));
    EXPECT_TRUE(requesters.folders.isEmpty()) << requesters.folders.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(f.menu->settingsWindow().isOpen());
    ASSERT_TRUE(showFocused(*d));
    ASSERT_TRUE(pressKeys(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor([&] {
        QApplication::processEvents();
        return !f.menu->settingsWindow().isOpen();
    }));
}

// A client name typed but not added is added by Apply (Return), at the end of the clients in
// the file; when the list is full nothing is applied and the dialog says so, naming it.
TEST(HubMenuKeys, ATypedClientNameIsAddedByApplyOrRefusedWithAWord)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    auto &clients = f.menu->core().generalPrefs().permittedClients;
    clients[0] = {1, "Pult"};
    clients[1] = {0, "Tablet"};
    QStringList messages;
    common::ui::SettingsDialog *d = openSettings(f, messages);
    ASSERT_NE(d, nullptr);
    d->pages()->setCurrentIndex(common::ui::SettingsDialog::NetworkPage);
    ASSERT_TRUE(typeInto(d, "ClientName", QStringLiteral("Stellwerk")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return clients[2].name == "Stellwerk"; }));
    EXPECT_EQ(clients[0].name, "Pult");
    EXPECT_EQ(clients[1].name, "Tablet");
    EXPECT_TRUE(messages.isEmpty());
    f.menu->settingsWindow().close();
    ASSERT_TRUE(waitFor([&] { QApplication::processEvents(); return !f.menu->settingsWindow().isOpen(); }));

    for (int n = 3; n < 8; ++n)
        clients[size_t(n)] = {1, "PC" + std::to_string(n)};
    const auto full = clients;
    d = openSettings(f, messages);
    ASSERT_NE(d, nullptr);
    d->pages()->setCurrentIndex(common::ui::SettingsDialog::NetworkPage);
    ASSERT_TRUE(typeInto(d, "ClientName", QStringLiteral("Neunter")));
    ASSERT_TRUE(pressKeys(QStringLiteral("Return")));
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Neunter"))) << messages[0].toStdString();
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_EQ(clients[i].name, full[i].name) << i;
    EXPECT_TRUE(f.menu->settingsWindow().isOpen());
    f.menu->settingsWindow().close();
}

// The auto-load requester opens in the data folder, not in the process's working folder, for
// an empty field and for a stored path relative to the data folder.
TEST(HubMenuKeys, TheSettingsRequesterOpensInTheDataFolder)
{
    MenuFixture f;
    fs::create_directories(f.dir.path / "Anlagen");
    std::ofstream(f.dir.file("Anlagen/Demo.bws")) << "KVA-GB-V3\r\n";
    ASSERT_NE(fs::current_path(), f.dir.path);
    ASSERT_TRUE(f.startAndShow());
    QStringList messages;
    RequesterWatch requesters;
    common::ui::SettingsDialog *d = openSettings(f, messages);
    ASSERT_NE(d, nullptr);
    auto *choose = d->findChild<QPushButton *>(QStringLiteral("ChooseDiagram"));
    ASSERT_NE(choose, nullptr);
    d->findChild<QLineEdit *>(QStringLiteral("AutoLoadBWS"))->clear();
    ASSERT_TRUE(clickAt(choose));
    ASSERT_TRUE(waitFor([&] { return requesters.folders.size() == 1; }));
    EXPECT_EQ(requesters.folders[0], QString::fromStdString(fs::canonical(f.dir.path).string()));
    d->findChild<QLineEdit *>(QStringLiteral("AutoLoadBWS"))->setText(QStringLiteral("Anlagen\\Demo.bws"));
    ASSERT_TRUE(showFocused(*d));
    ASSERT_TRUE(clickAt(choose));
    ASSERT_TRUE(waitFor([&] { return requesters.folders.size() == 2; }));
    EXPECT_EQ(requesters.folders[1], QString::fromStdString(fs::canonical(f.dir.path / "Anlagen").string()));
    f.menu->settingsWindow().close();
}

TEST(HubMenuKeys, AKeyStartsItsProgramWithTheTickAndTheDataFolderAndTheMenuEnds)
{
    MenuFixture f;
    writeStub(f.dir, "opsdesk");
    ASSERT_TRUE(f.startAndShow());
    ASSERT_TRUE(press(f, "s"));
    ASSERT_TRUE(waitFor([&] { return f.finished == 1; }));
    EXPECT_FALSE(f.menu->core().linkRunning());
    ASSERT_TRUE(waitFor([&] { return fs::exists(f.dir.file("opsdesk.args")); }));
    // The tick of the start: the link's waits move the test clock on meanwhile.
    const std::string args = f.args("opsdesk");
    const auto newline = args.find('\n');
    const long long tick = std::stoll(args.substr(0, newline));
    EXPECT_GE(tick, 777);
    EXPECT_LE(tick, f.clock.nowMs());
    EXPECT_EQ(args.substr(newline), "\n--data\n" + f.dir.path.string() + "\n");
    EXPECT_EQ(readBytes(f.dir.file(kMenuPrefFileName)), "[Sprache]\r\nSprache = 1\r\n; \r\n[Sicherung]\r\nPfad = \r\n; \r\n");
}

TEST(HubMenuKeys, AMissingOrEmptyProgramLeavesTheMenuRunning)
{
    MenuFixture f;
    std::ofstream(f.dir.file("schededit")).flush();   // empty
    ASSERT_TRUE(f.startAndShow());
    ASSERT_TRUE(press(f, "f"));   // empty file
    ASSERT_TRUE(press(f, "e"));   // no file
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.finished, 0);
    EXPECT_TRUE(f.menu->core().linkRunning());
    EXPECT_TRUE(f.messages.empty());
}

TEST(HubMenuKeys, KeysStartNothingWhileTheSettingsDialogIsOpen)
{
    MenuFixture f;
    writeStub(f.dir, "opsdesk");
    ASSERT_TRUE(f.startAndShow());
    f.menu->window()->action(Command::Settings)->trigger();
    ASSERT_TRUE(f.menu->settingsWindow().isOpen());
    ASSERT_TRUE(press(f, "s"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.finished, 0);
    f.menu->settingsWindow().close();
    ASSERT_TRUE(waitFor([&] {
        QApplication::processEvents();
        return !f.menu->settingsWindow().isOpen();
    }));
    ASSERT_TRUE(press(f, "s"));
    EXPECT_TRUE(waitFor([&] { return f.finished == 1; }));
}

TEST(HubMenuKeys, TheBackupWindowCopiesToTheChosenFolderWhichTheMenuFileKeeps)
{
    MenuFixture f;
    TempFolder target;
    fs::create_directories(f.dir.path / "Stellwerk");
    std::ofstream(f.dir.file("Stellwerk/Anlage.bws")) << "diagram";
    ASSERT_TRUE(f.startAndShow());
    ASSERT_TRUE(press(f, "d"));
    BackupWindow *backup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (backup = f.menu->window()->findChild<BackupWindow *>()) != nullptr; }));
    ASSERT_EQ(backup->list(0)->count(), 1);
    EXPECT_EQ(backup->list(0)->item(0)->checkState(), Qt::Checked);
    QString asked;
    backup->ask = [&](const QString &q) {
        asked = q;
        return true;
    };
    backup->targetField()->setText(QString::fromStdString(target.path.string()));
    backup->start();
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Gleisbilder nach\t")));
    EXPECT_EQ(readBytes(target.file("Stellwerk/Anlage.bws")), "diagram");
    EXPECT_EQ(backup->list(0)->item(0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(backup->logView()->toPlainText().contains(QStringLiteral("----->   1 Gleisbild(er) gesichert   <-----")));
    f.menu->window()->action(Command::Exit)->trigger();
    EXPECT_NE(readBytes(f.dir.file(kMenuPrefFileName)).find("Pfad = " + target.path.string() + "/\r\n"), std::string::npos);
}


// The restore copies from the folder the restore tab shows, even after a backup went to
// another folder; a folder typed but not confirmed copies nothing.
TEST(HubMenuKeys, TheRestoreCopiesFromTheFolderItsTabShows)
{
    MenuFixture f;
    TempFolder a, b;
    fs::create_directories(f.dir.path / "Fahrplan");
    fs::create_directories(a.path / "Fahrplan");
    std::ofstream(f.dir.file("Fahrplan/DEMO.FP3")) << "current";
    std::ofstream(a.file("Fahrplan/DEMO.FP3")) << "copy in A";
    ASSERT_TRUE(f.startAndShow());
    ASSERT_TRUE(press(f, "d"));
    BackupWindow *backup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (backup = f.menu->window()->findChild<BackupWindow *>()) != nullptr; }));
    QStringList warned;
    backup->warn = [&](const QString &t) { warned << t; };
    backup->ask = [](const QString &) { return true; };
    backup->sourceField()->setText(QString::fromStdString(a.path.string()));
    Q_EMIT backup->sourceField()->editingFinished();
    ASSERT_EQ(backup->list(3)->count(), 1);
    // A backup to B in between.
    backup->targetField()->setText(QString::fromStdString(b.path.string()));
    backup->start();
    ASSERT_EQ(readBytes(b.file("Fahrplan/DEMO.FP3")), "current");
    std::ofstream(f.dir.file("Fahrplan/DEMO.FP3")) << "spoilt";

    backup->tabs()->setCurrentIndex(1);
    backup->list(3)->item(0)->setCheckState(Qt::Checked);
    backup->start();
    EXPECT_EQ(readBytes(f.dir.file("Fahrplan/DEMO.FP3")), "copy in A");

    // B typed but not confirmed: its lists are shown, nothing chosen, nothing copied.
    std::ofstream(f.dir.file("Fahrplan/DEMO.FP3")) << "kept";
    backup->list(3)->item(0)->setCheckState(Qt::Checked);
    backup->sourceField()->setText(QString::fromStdString(b.path.string()));
    backup->start();
    EXPECT_EQ(readBytes(f.dir.file("Fahrplan/DEMO.FP3")), "kept");
    EXPECT_EQ(warned.size(), 1);
    EXPECT_EQ(backup->list(3)->item(0)->checkState(), Qt::Unchecked);
}


TEST(HubMenuKeys, HelpOpensThePageOfTheLanguageAndFrenchHasNone)
{
    MenuFixture f;
    ASSERT_TRUE(f.startAndShow());
    ASSERT_TRUE(press(f, "F1"));
    ASSERT_TRUE(waitFor([&] { return f.urls.size() == 1u; }));
    EXPECT_TRUE(f.urls[0].toLocalFile().endsWith(QStringLiteral("Help/HauptmenueV3.html")));
    f.menu->window()->action(Command::LanguageFrench)->trigger();
    ASSERT_TRUE(press(f, "F1"));
    ASSERT_TRUE(waitFor([&] { return f.messages.size() == 1u; }));
    EXPECT_EQ(f.urls.size(), 1u);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Help/"));
}


// The settings dialog's Help button, clicked, opens the settings page of the menu's language
// (French has none and gets the English one); without a program that shows it the message
// is titled in the menu's language.
TEST(HubMenuKeys, TheSettingsDialogsHelpOpensTheSettingsPage)
{
    struct Case {
        Command language;
        const char *page;
        const char *errorTitle;
    };
    const Case cases[] = {
        {Command::LanguageGerman, "Help/EinstellungenV3.html", "Fehler"},
        {Command::LanguageEnglish, "Help/EinstellungenV3_EN.html", "Error"},
        {Command::LanguageItalian, "Help/EinstellungenV3_IT.html", "Errore"},
        {Command::LanguageFrench, "Help/EinstellungenV3_FR.html", "Erreur"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        MenuFixture f;
        f.pageShown = false;
        ASSERT_TRUE(f.startAndShow());
        f.menu->window()->action(c.language)->trigger();
        f.menu->window()->action(Command::Settings)->trigger();
        ASSERT_TRUE(f.menu->settingsWindow().isOpen());
        QWidget *dialog = f.menu->settingsWindow().dialog();
        ASSERT_TRUE(showFocused(*dialog));
        auto *help = dialog->findChild<QPushButton *>(QStringLiteral("Help"));
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(clickAt(help));
        ASSERT_TRUE(waitFor([&] { return f.messages.size() == 1u; }));
        ASSERT_EQ(f.urls.size(), 1u);
        EXPECT_TRUE(f.urls[0].toLocalFile().endsWith(QString::fromUtf8(c.page))) << f.urls[0].toString().toStdString();
        EXPECT_TRUE(QFileInfo::exists(f.urls[0].toLocalFile()));
        EXPECT_EQ(f.messages[0].title, QString::fromUtf8(c.errorTitle));
        f.menu->settingsWindow().close();
        ASSERT_TRUE(waitFor([&] {
            QApplication::processEvents();
            return !f.menu->settingsWindow().isOpen();
        }));
    }
}

// With nothing on the system that shows a page, Help says so, naming the page's path.
TEST(HubMenuKeys, HelpWithoutALauncherSaysWhereThePageIs)
{
    MenuFixture f;
    f.pageShown = false;
    ASSERT_TRUE(f.startAndShow());
    ASSERT_TRUE(press(f, "F1"));
    ASSERT_TRUE(waitFor([&] { return f.messages.size() == 1u; }));
    ASSERT_EQ(f.urls.size(), 1u);
    EXPECT_EQ(f.messages[0].text, QStringLiteral("Die Hilfeseite kann nicht geöffnet werden (kein Programm zum "
                                                 "Anzeigen gefunden):\n") + f.urls[0].toLocalFile());
}

