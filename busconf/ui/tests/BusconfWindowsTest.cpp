// busconf's windows on fake ports: the manual SX-address window, the status bar, address
// fields, the settings dialog, the language and the exit.
#include "buslinktest/LinkAccess.h"
#include "BusconfTexts.h"
#include "BusconfUiRig.h"

#include "common/AtomicFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace busconf;
using namespace busconf::ui;
using namespace busconf::ui::test;

TEST(BusconfWindows, ManualRowWrites)
{
    StoppedRig rig;
    StellerWindow *s = rig.openManualRow(1, 30);
    s->onButton(1)->click();
    s->offButton(1)->click();
    EXPECT_EQ(rig.taken(), (std::vector<ModuleWriteRequest>{{2, 30, 255}, {2, 30, 0}}));

    s->bitButton(1, 0)->click();   // byte 0: bit 1 on gives 1
    EXPECT_EQ(rig.taken(), (std::vector<ModuleWriteRequest>{{2, 30, 1}}));
    buslink::BusLinkTestAccess::image(rig.program->core().link().link()).set(0, 30, 1);
    s->bitButton(1, 0)->click();   // released: 0, from the image
    EXPECT_EQ(rig.taken(), (std::vector<ModuleWriteRequest>{{2, 30, 0}}));
}

TEST(BusconfWindows, ManualRowsThatMustNotWrite)
{
    StoppedRig rig;
    StellerWindow *s = rig.openManualRow(2, 40);
    // Released follow box: nothing, and the bit stays as it was.
    s->followBox(2)->click();
    s->onButton(2)->click();
    s->bitButton(2, 3)->click();
    EXPECT_FALSE(s->bitButton(2, 3)->isChecked());
    EXPECT_TRUE(rig.taken().empty());
    EXPECT_TRUE(rig.messages.empty());

    // An empty row writes nothing, not even to address 0.
    s->addressChoice(3)->setCurrentIndex(-1);
    s->followBox(3)->click();
    s->onButton(3)->click();
    EXPECT_TRUE(rig.taken().empty());

    // Programming mode: the message, nothing queued.
    s->followBox(2)->click();
    buslink::BusLinkTestAccess::image(rig.program->core().link().link()).set(0, 106, 0x20);
    rig.program->core().worker().runCycle();
    s->offButton(2)->click();
    EXPECT_TRUE(rig.taken().empty());
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, rig.text(text::ManualTitle));
    EXPECT_EQ(rig.messages[0].second, rig.text(text::ManualRefused));
}

TEST(BusconfWindows, ManualWindowListsAddressesAndRemembersRows)
{
    StoppedRig rig;
    StellerWindow *s = rig.openManualRow(1, 17);
    QComboBox *list = s->addressChoice(1);
    ASSERT_EQ(list->count(), 112);
    EXPECT_EQ(list->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("1"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("10"));
    EXPECT_EQ(list->itemText(3), QStringLiteral("100"));
    EXPECT_EQ(rig.program->core().prefs().stellerAddresses[0], 17);
    // Another address releases the row; it is taken with the next click on the follow box.
    list->setCurrentIndex(list->findText(QStringLiteral("18")));
    Q_EMIT list->activated(list->currentIndex());
    EXPECT_FALSE(s->following(1));
    EXPECT_EQ(rig.program->core().prefs().stellerAddresses[0], 17);
    s->followBox(1)->click();
    EXPECT_EQ(rig.program->core().prefs().stellerAddresses[0], 18);
    EXPECT_EQ(s->busLineField()->text(), QStringLiteral("0"));
}

TEST(BusconfWindows, ManualWindowPlaceIsStoredByItsCloseBoxOnly)
{
    StoppedRig rig;
    auto &prefs = rig.program->core().prefs();
    rig.program->window()->manualWindowAction->trigger();
    StellerWindow *s = rig.program->stellerWindow();
    ASSERT_NE(s, nullptr);
    s->move(120, 140);
    const QPoint moved = s->pos();
    rig.program->window()->manualWindowAction->trigger();   // the menu closes it without storing
    EXPECT_TRUE(waitFor([&] { return rig.program->stellerWindow() == nullptr; }));
    EXPECT_NE(QPoint(prefs.stellerX, prefs.stellerY), moved);

    rig.program->window()->manualWindowAction->trigger();
    s = rig.program->stellerWindow();
    s->move(160, 180);
    const QPoint closedAt = s->pos();
    s->close();   // the close box
    EXPECT_EQ(QPoint(prefs.stellerX, prefs.stellerY), closedAt);
    rig.program->savePreferences();
    const auto file = common::readFileBytes(rig.dir.file("QX_PREF_busconf_V3.pref"));
    EXPECT_NE(file.bytes.find("StellerOffen = 0"), std::string::npos);
}

TEST(BusconfWindows, AddressFieldsAndProgrammingModeCheck)
{
    StoppedRig rig;
    QLineEdit field;
    for (const char *bad : {"112", "-1"}) {
        field.setText(QString::fromLatin1(bad));
        EXPECT_FALSE(rig.program->CheckAddressField(&field)) << bad;
        EXPECT_TRUE(field.text().isEmpty());
    }
    EXPECT_EQ(rig.messages.size(), 2u);
    EXPECT_EQ(rig.messages[0].first, rig.text(text::AddressTitle));
    for (const char *good : {"111", "0", "", "abc"}) {
        field.setText(QString::fromLatin1(good));
        EXPECT_TRUE(rig.program->CheckAddressField(&field)) << good;
        EXPECT_EQ(field.text(), QString::fromLatin1(good));
    }
    EXPECT_EQ(rig.messages.size(), 2u);

    EXPECT_FALSE(rig.program->CheckProgrammingMode());
    EXPECT_EQ(rig.messages.back().second, rig.text(text::NotInProgrammingMode));
    buslink::BusLinkTestAccess::image(rig.program->core().link().link()).set(0, 106, 0x20);
    rig.program->core().worker().runCycle();
    EXPECT_TRUE(rig.program->CheckProgrammingMode());
}

TEST(BusconfWindows, SettingsDialogShowsThePortPagesAndApplies)
{
    BusconfUiRig rig;
    rig.peer(1);
    // COM 1 a two-bus interface: line 3 on its other SX bus is served beside line 0.
    rig.dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, 3, "/fake/com1", {0}));
    rig.start();
    rig.program->window()->settingsButton()->click();
    common::ui::SettingsDialog *d = rig.program->settingsWindow().dialog();
    ASSERT_NE(d, nullptr);
    int visible = 0;
    for (int i = 0; i < d->pages()->count(); ++i)
        visible += d->pages()->isTabVisible(i) ? 1 : 0;
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(d->pages()->currentIndex(), int(common::ui::SettingsDialog::BusLinePage));

    // Line 3 on COM 1 as well: apply writes the general file and reopens the port once.
    auto *enabled = d->findChild<QCheckBox *>(QStringLiteral("Bus3Akt"));
    auto *com = d->findChild<QComboBox *>(QStringLiteral("Bus3Com"));
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(com, nullptr);
    enabled->setChecked(true);
    com->setCurrentIndex(com->findData(1));
    d->findChild<QCheckBox *>(QStringLiteral("Bus3SX1"))->setChecked(true);
    const int opens = rig.peer(1).opens;
    d->apply();
    EXPECT_EQ(rig.peer(1).opens, opens + 1);
    EXPECT_TRUE(rig.program->core().worker().running());
    const auto file = common::readFileBytes(rig.dir.file("QX_PREF_Alle_V3.pref"));
    EXPECT_NE(file.bytes.find("Bus3Akt = 1"), std::string::npos);
    EXPECT_TRUE(rig.program->window()->busLineOption(3)->isEnabled());
    EXPECT_FALSE(rig.program->window()->busLineOption(4)->isEnabled());
    EXPECT_TRUE(rig.program->settingsWindow().isOpen());
}

// Apply refuses bus lines the link cannot serve, as every program's settings dialog does: the
// message names the line and port, and nothing is written or taken.
TEST(BusconfWindows, ApplyRefusesBusLinesTheLinkCannotServe)
{
    BusconfUiRig rig;
    rig.peer(1);
    const std::string prefs = generalPrefs(1, 5, "/fake/com1", {0});   // one SX bus
    rig.dir.write("QX_PREF_Alle_V3.pref", prefs);
    rig.start();
    rig.program->window()->settingsButton()->click();
    common::ui::SettingsDialog *d = rig.program->settingsWindow().dialog();
    ASSERT_NE(d, nullptr);
    QStringList messages;
    d->message = [&messages](const QString &, const QString &text) { messages << text; };
    d->findChild<QCheckBox *>(QStringLiteral("Bus3Akt"))->setChecked(true);
    auto *com = d->findChild<QComboBox *>(QStringLiteral("Bus3Com"));
    com->setCurrentIndex(com->findData(1));
    d->apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Bus 3 an Com 1 liest denselben SX-Bus wie Bus 0")))
        << messages[0].toStdString();
    EXPECT_EQ(common::readFileBytes(rig.dir.file("QX_PREF_Alle_V3.pref")).bytes, prefs);
    EXPECT_EQ(rig.program->core().generalPrefs().busLineMap[3].enabled, 0);
    EXPECT_TRUE(rig.program->settingsWindow().isOpen());
}

// Bus lines the link cannot serve, read from the preferences at the start: each is named in the
// log and in a message, and the preferences keep them as the file has them.
TEST(BusconfWindows, BusLinesTheLinkCannotServeAreNamedWhenReadAndKept)
{
    BusconfUiRig rig;
    rig.peer(1);
    // The command station on COM 1 carries bus 0 and 1 only.
    const std::string prefs = generalPrefs(1, 6, "/fake/com1", {0, 1, 2});
    rig.dir.write("QX_PREF_Alle_V3.pref", prefs);
    rig.start();
    const QString line = QStringLiteral(
        "Einstellungen: Bus 2 an Com 1 wird nicht bedient, die Zentrale führt nur Bus 0 und 1 (in der Datei belassen)");
    int shown = 0;
    for (const auto &[title, text] : rig.messages)
        shown += text == line ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(rig.log.contains(line.toStdString()));
    const auto &lines = rig.program->core().generalPrefs().busLineMap;
    EXPECT_EQ(lines[2].comPort, 1);
    EXPECT_EQ(lines[2].enabled, 1);
    EXPECT_EQ(common::readFileBytes(rig.dir.file("QX_PREF_Alle_V3.pref")).bytes, prefs);
}

TEST(BusconfWindows, LanguageSwitchTicksOneItem)
{
    StoppedRig rig;
    BusconfWindow *w = rig.program->window();
    EXPECT_TRUE(w->languageActions[0]->isChecked());
    w->languageActions[1]->trigger();
    EXPECT_EQ(rig.program->language(), 2);
    EXPECT_EQ(w->quitAction->text(), QStringLiteral("Quit"));
    int ticked = 0;
    for (QAction *a : w->languageActions)
        ticked += a->isChecked() ? 1 : 0;
    EXPECT_EQ(ticked, 1);
    EXPECT_TRUE(w->languageActions[1]->isChecked());
    EXPECT_EQ(rig.program->core().prefs().language, 2);
}

TEST(BusconfWindows, QuitAsksThenSavesAndStartsTheMainMenu)
{
    BusconfUiRig rig;
    rig.peer(1);
    rig.dir.write("QX_PREF_Alle_V3.pref", generalPrefs(1, 5, "/fake/com1", {0}));
    const std::string stub = rig.dir.file("hubmenu");
    rig.dir.write("hubmenu", "#!/bin/sh\necho \"$@\" > \"" + rig.dir.file("hubmenu.args") + "\"\n");
    fs::permissions(stub, fs::perms::owner_all);
    rig.start(true, stub);
    rig.program->window()->manualWindowAction->trigger();

    rig.answerYes = false;
    rig.program->window()->quitButton()->click();
    EXPECT_EQ(rig.questions.size(), 1u);
    EXPECT_FALSE(rig.finished);
    EXPECT_TRUE(rig.program->core().worker().running());

    rig.answerYes = true;
    rig.program->window()->close();   // the close box asks the same
    EXPECT_EQ(rig.questions.size(), 2u);
    EXPECT_TRUE(rig.finished);
    EXPECT_FALSE(rig.program->core().worker().running());
    const auto prefs = common::readFileBytes(rig.dir.file("QX_PREF_busconf_V3.pref"));
    EXPECT_NE(prefs.bytes.find("StellerOffen = 1"), std::string::npos);
    ASSERT_TRUE(waitFor([&] { return fs::exists(rig.dir.file("hubmenu.args")); }));
    std::string args;
    ASSERT_TRUE(waitFor([&] {
        std::ifstream in(rig.dir.file("hubmenu.args"));
        std::getline(in, args);
        return !args.empty();
    }));
    EXPECT_NE(args.find("--data " + rig.dir.path.string()), std::string::npos);
    EXPECT_GT(std::stoll(args), 0);
}

// The settings dialog's help opens the settings page, not busconf's own.
TEST(BusconfWindows, TheSettingsHelpOpensTheSettingsPage)
{
    StoppedRig rig;
    rig.program->openHelp();
    ASSERT_EQ(rig.messages.size(), 1u);
    EXPECT_EQ(rig.messages[0].first, QStringLiteral("help"));
    EXPECT_TRUE(rig.messages[0].second.endsWith(QStringLiteral("Help/EinstellungenV3.html")))
        << rig.messages[0].second.toStdString();
}

// Every language has its page, and the page describes the module pages' buttons by the names
// the window gives them.
TEST(BusconfWindows, HelpPageOfTheLanguage)
{
    StoppedRig rig;
    const char *pages[] = {"Help/busconfV3.html", "Help/busconfV3_EN.html", "Help/busconfV3_IT.html",
                           "Help/busconfV3_FR.html"};
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        rig.program->switchLanguage(language, true);
        rig.messages.clear();
        rig.program->window()->helpAction->trigger();
        ASSERT_EQ(rig.messages.size(), 1u);
        EXPECT_EQ(rig.messages[0].first, QStringLiteral("help"));
        EXPECT_TRUE(rig.messages[0].second.endsWith(QLatin1String(pages[language - 1])))
            << rig.messages[0].second.toStdString();
        QFile file(rig.messages[0].second);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(file.readAll());
        for (int button : {text::ReadButton, text::ProgramButton, text::ClearButton, text::DefaultsButton,
                           text::CancelLabel})
            EXPECT_TRUE(page.contains(rig.text(button))) << rig.text(button).toStdString();
        EXPECT_TRUE(page.contains(rig.text(791))) << "the note of a read that did not run through";
    }
}

// With nothing on the system that shows a page, Help says so, naming the page's path.
TEST(BusconfWindows, HelpWithoutALauncherSaysWhereThePageIs)
{
    StoppedRig rig;
    rig.helpShown = false;
    rig.program->window()->helpAction->trigger();
    ASSERT_EQ(rig.messages.size(), 2u);
    EXPECT_EQ(rig.messages[0].first, QStringLiteral("help"));
    EXPECT_EQ(rig.messages[1].first, QStringLiteral("Error"));
    EXPECT_EQ(rig.messages[1].second, QStringLiteral("Die Hilfeseite kann nicht geöffnet werden (kein Programm zum "
                                                     "Anzeigen gefunden):\n") + rig.messages[0].second);
}

// A damaged copy of busconf's language file in the data folder (a garbled line, the file cut
// short) gives way to the shipped file: the program has all its texts and the user is told
// which file and line.
TEST(BusconfWindows, ADamagedLanguageFileInTheDataFolderFallsBackToTheShippedOne)
{
    BusconfUiRig rig;
    const std::string shipped = common::readFileBytes(std::string(KV_RESOURCE_DIR) + "/busconf_V4.Lang_DE").bytes;
    const size_t thirdLine = shipped.find("\r\n", shipped.find("\r\n") + 2) + 2;
    const std::string own = (rig.dir.path / "busconf_V4.Lang_DE").string();
    std::ofstream(own, std::ios::binary) << shipped.substr(0, thirdLine) + "\x01\xFE\xFF kaputt\r\n";
    rig.start();
    common::LanguageTexts expected("busconf");
    expected.storeProgramLanguageBytes(shipped, "busconf_V4.Lang_DE", common::NullLog::instance());
    EXPECT_TRUE(rig.program->texts().UiTexts == expected.UiTexts);
    const std::pair<QString, QString> told{
        QStringLiteral("KALVORA"),
        QStringLiteral("Zeile 3 der Sprachdatei %1 ist besch\u00E4digt; die mitgelieferte wird verwendet.")
            .arg(QString::fromStdString(own))};
    EXPECT_EQ(std::count(rig.messages.begin(), rig.messages.end(), told), 1);
}
