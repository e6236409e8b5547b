/*
 * Drives the settings dialog through a SettingsWindow whose program side is a fake host.
 * Preferences, texts and the host's context are filled first, then open_() opens the dialog, and
 * the tests find its widgets by object name and act on them. Results are read from three places:
 * the dialog itself, the shared preferences, which take colours and the window's place directly,
 * and the host, which records the applied forms and colour changes. Message boxes, the colour
 * chooser and the file chooser are replaced by functions, since a modal window would stop the
 * test.
 */
#include "common/ui/SettingsDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/PtyPair.h"

#include <gtest/gtest.h>

namespace common::ui {
namespace {

// A program's side that only records what the dialog asks of it.
class FakeHost final : public SettingsHost {
public:
    // Counts the calls, so a test can tell that the context is fetched anew each time the dialog
    // is asked for.
    SettingsContext settingsContext() override
    {
        ++contexts;
        SettingsContext c = context;
        return c;
    }
    // Keeps a copy of the form and answers with the problems the test has put in beforehand; an
    // empty list reports no failed check.
    std::vector<SettingsProblem> applySettings(const SettingsForm &form) override
    {
        applied.push_back(form);
        return problems;
    }
    void settingsClosed() override { ++closed; }
    void colourChanged(int entry, int32_t colour) override { colours.emplace_back(entry, colour); }
    void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) override
    {
        // The colour number holds red in its lowest byte, then green, then blue: 0x332211 gives
        // red 0x11, green 0x22 and blue 0x33.
        p.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), width));
        p.drawLine(x1, y1, x2, y2);
    }
    void openHelp() override { ++helps; }
    // A fixed answer, so no file dialog opens.
    QString chooseLayoutFile(bool, const QString &) override { return QStringLiteral("chosen.bws"); }

    SettingsContext context;
    std::vector<SettingsProblem> problems;
    std::vector<SettingsForm> applied;
    std::vector<std::pair<int, int32_t>> colours;
    int contexts = 0, closed = 0, helps = 0;
};

// Holds everything one dialog needs. The members are initialised in the order they are declared,
// so prefs, texts and host must stay above window, which is built from them.
class SettingsDialogTest : public ::testing::Test {
protected:
    SettingsDialogTest()
    {
        texts.SetupTexts[1] = "Einstellungen";
        // Rows are chosen by an index from 0, so "Row 7" with its two rates is index 6. Rows 3 to
        // 6 offer no rate at all.
        host.context.interfaces = {{"Row 1", {9600, 19200}}, {"Row 2", {57600}}, {"Row 3", {}}, {"Row 4", {}},
                                   {"Row 5", {}}, {"Row 6", {}}, {"Row 7", {230400, 460800}}};
        // Index 0 stands for Com 1, so Com 1 and Com 3 are the ports that exist.
        host.context.portPresent = {true, false, true, false, false, false, false, false};
        // Entry 13 is where the dialog's place is kept: it is read on opening and written on
        // closing.
        prefs.windows.entry(13)->x = 40;
        prefs.windows.entry(13)->y = 60;
        prefs.windows.entry(13)->width = 430;
        prefs.windows.entry(13)->height = 425;
    }

    // Opens the dialog and collects its messages in a list instead of showing them. The result is
    // null when no dialog was opened, so tests check it before use or rely on the fixture's state.
    SettingsDialog *open_()
    {
        SettingsDialog *d = window.OpenSettingsDialog(nullptr, false);
        if (d)
            d->message = [this](const QString &, const QString &text) { messages << text; };
        return d;
    }
    template <typename T>
    T *child(SettingsDialog *d, const char *name)
    {
        // Gives null when no child has both this name and this type.
        return d->findChild<T *>(QString::fromLatin1(name));
    }

    GeneralPreferences prefs;
    LanguageTexts texts;
    FakeHost host;
    SettingsWindow window{prefs, texts, host};
    QStringList messages;
};

TEST_F(SettingsDialogTest, OpensWithTenPagesAndASecondCallClosesItAndStoresItsPlace)
{
    bool open = false;
    QObject::connect(&window, &SettingsWindow::openChanged, [&](bool o) { open = o; });
    SettingsDialog *d = open_();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(open);
    EXPECT_EQ(d->pages()->count(), 10);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("   KALVORA Einstellungen"));
    // A place unlike the stored one, so the values found in the preferences later can come only
    // from this dialog.
    d->move(123, 145);
    d->resize(500, 470);
    // With the dialog open the same call closes it and returns null, so the caller must not take
    // null for a failure.
    EXPECT_EQ(window.OpenSettingsDialog(nullptr, false), nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(window.isOpen());
    EXPECT_FALSE(open);
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.contexts, 2) << "ports probed and texts reloaded on every call";
    EXPECT_EQ(prefs.windows.entry(13)->width, 500);
    EXPECT_EQ(prefs.windows.entry(13)->height, 470);
    // The next opening takes that place.
    d = open_();
    ASSERT_NE(d, nullptr);
    // Shows that the stored size is used again and not the 430 by 425 of the fixture.
    EXPECT_EQ(d->size(), QSize(500, 470));
    window.close();
}

TEST_F(SettingsDialogTest, WhileTheTimetableRunsOnlyTheMessageComes)
{
    // Must be set before the call, as the context is fetched while the dialog is being asked for.
    host.context.timetableRunning = true;
    struct Case {
        int language;
        const char *title, *text;
    };
    for (const Case &c : {Case{1, "Einstellungen", "Einstellungen können nur bei ausgeschaltetem Fahrplan vorgenommen werden!"},
                          Case{2, "Settings", "The settings can only be changed while the timetable is off!"}}) {
        SCOPED_TRACE(c.language);
        // The language comes before the loading, because the file that is loaded depends on it.
        // The loaded texts also replace the title set by the fixture.
        ASSERT_TRUE(texts.setCurrentLanguage(c.language));
        // Turns the bare file name into a path in the resource folder, so the shipped texts are
        // tested and not made-up ones.
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(texts.LoadSetupLanguageFile().loaded);
        QString title, text;
        // Catches the warning in two local strings. Both live for one pass of the loop, so the
        // function is set again in the next.
        window.warn = [&](QWidget *, const QString &t, const QString &m) {
            title = t;
            text = m;
        };
        EXPECT_EQ(window.OpenSettingsDialog(nullptr, false), nullptr);
        EXPECT_FALSE(window.isOpen());
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST_F(SettingsDialogTest, TimerFieldsAreHeldAtTheirLimitsAsTheyAreTyped)
{
    SettingsDialog *d = open_();
    // One value above the upper limit, one below the lower and one just inside: 12000 becomes
    // 9000, -1500 becomes -1000, and -999 stays as it is.
    for (auto [name, typed, shown] : {std::tuple{"S-Timer", "12000", "9000"}, std::tuple{"L-Delay", "-1500", "-1000"},
                                      std::tuple{"M-Timer", "-999", "-999"}}) {
        auto *edit = child<QLineEdit>(d, name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(QString::fromLatin1(typed));
        // setText does not send textEdited, which Qt keeps for editing by the user, so the signal
        // is sent by hand to reach the dialog's limit check.
        Q_EMIT edit->textEdited(edit->text());
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown)) << name;
    }
    window.close();
}

TEST_F(SettingsDialogTest, OnlyPresentPortsCanBeUsedAndTheirListIsShown)
{
    // Index 6 is "Row 7" with the rates 230400 and 460800, and choice 1 is the second of them,
    // hence 460800 below. Set before opening, since the dialog fills its boxes from the
    // preferences.
    prefs.comPort(3)->interfaceRow = 6;
    prefs.comPort(3)->baudChoice = 1;
    SettingsDialog *d = open_();
    EXPECT_EQ(child<QComboBox>(d, "ComPort03Baud")->currentText(), QStringLiteral("460800")) << "the stored choice";
    EXPECT_TRUE(child<QLabel>(d, "PresentPorts")->text().endsWith(QStringLiteral("Com 1, Com 3")));
    for (int n = 1; n <= 8; ++n) {
        // Port numbers are padded to two digits, so port 3 gives "ComPort03" and its check box is
        // "ComPort03used".
        const QString key = QStringLiteral("ComPort%1").arg(n, 2, 10, QLatin1Char('0'));
        auto *used = d->findChild<QCheckBox *>(key + QStringLiteral("used"));
        const bool present = n == 1 || n == 3;
        EXPECT_EQ(used->isEnabled(), present) << n;
        EXPECT_EQ(d->findChild<QComboBox *>(key + QStringLiteral("Typ"))->isEnabled(), present) << n;
        // A port that does not exist must be unticked as well as disabled, or it would still count
        // as used in the form.
        if (!present)
            EXPECT_FALSE(used->isChecked()) << n;
    }
    // Another interface type offers its own rates, the first chosen.
    auto *row = child<QComboBox>(d, "ComPort01Typ");
    auto *baud = child<QComboBox>(d, "ComPort01Baud");
    row->setCurrentIndex(6);
    // A change made by the program does not send activated, so the test sends it as a user's
    // choice would.
    Q_EMIT row->activated(6);
    ASSERT_EQ(baud->count(), 2);
    EXPECT_EQ(baud->currentText(), QStringLiteral("230400"));
    window.close();
}

TEST_F(SettingsDialogTest, ClientListAddsAndRemovesByName)
{
    // The first value is the active mark, which the list shows as a tick.
    prefs.permittedClients[0] = {1, "pc1"};
    SettingsDialog *d = open_();
    auto *list = child<QListWidget>(d, "ClientList");
    auto *name = child<QLineEdit>(d, "ClientName");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    name->setText(QStringLiteral("PC1"));
    child<QPushButton>(d, "ClientAdd")->click();
    EXPECT_EQ(list->count(), 1) << "the same name in other letters is refused";
    name->setText(QStringLiteral("pc2"));
    child<QPushButton>(d, "ClientAdd")->click();
    ASSERT_EQ(list->count(), 2);
    // The new name stands above the old one, so pc2 is item 0 and pc1 has moved to item 1.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("pc2"));
    list->item(0)->setCheckState(Qt::Unchecked);
    // A click on an entry copies its name into the field, and Remove then takes out the entry
    // named there. The signal is sent by hand, with no mouse involved.
    Q_EMIT list->itemClicked(list->item(1));
    EXPECT_EQ(name->text(), QStringLiteral("pc1"));
    child<QPushButton>(d, "ClientRemove")->click();
    ASSERT_EQ(list->count(), 1);
    child<QPushButton>(d, "Apply")->click();
    ASSERT_EQ(host.applied.size(), 1u);
    const auto &rows = host.applied[0].clients.rows();
    ASSERT_EQ(rows.size(), 1u);
    // The form carries what the list shows at the moment of applying: pc1 is gone, and pc2 is
    // there with its tick taken away.
    EXPECT_EQ(rows[0].name, "pc2");
    EXPECT_FALSE(rows[0].active);
    window.close();
}

TEST_F(SettingsDialogTest, FailedChecksShowTheirMessagesInOrderAndFocusTheLastField)
{
    // Texts 101 and 102 are put around the content of the field, so "time ", "1.2.3" and " bad"
    // make one message. Text 103 stands alone.
    texts.SetupTexts[101] = "time ";
    texts.SetupTexts[102] = " bad";
    texts.SetupTexts[103] = "page";
    // Each problem pairs a text number with the name of the field it concerns; their order is the
    // order of the messages.
    host.problems = {{101, "SigZeit"}, {103, "AutoLoadBld"}};
    SettingsDialog *d = open_();
    d->show();
    QApplication::setActiveWindow(d);
    child<QLineEdit>(d, "SigZeit")->setText(QStringLiteral("1.2.3"));
    d->apply();
    EXPECT_EQ(messages, (QStringList{QStringLiteral("time 1.2.3 bad"), QStringLiteral("page")}));
    // Both problems name a field, and the page of the later one, AutoLoadBld, is the one left in
    // front.
    EXPECT_EQ(d->pages()->currentIndex(), int(SettingsDialog::AutoStartPage));
    // A refused form keeps the dialog open so that the entries can be corrected.
    EXPECT_TRUE(window.isOpen());
    window.close();
}

TEST_F(SettingsDialogTest, ColourChooserAndResetChangeTheEntryAndThePreviews)
{
    SettingsDialog *d = open_();
    // An invalid QColor is what a cancelled colour dialog returns, so this chooser plays the
    // cancelling user.
    SettingsDialog::setColourChooser([](const QColor &, QWidget *) { return QColor(); });
    const int32_t before = prefs.diagramColours[5];
    child<QPushButton>(d, "WeicheSchaltChoose")->click();
    EXPECT_EQ(prefs.diagramColours[5], before) << "cancelled";
    EXPECT_TRUE(host.colours.empty());

    SettingsDialog::setColourChooser([](const QColor &, QWidget *) { return QColor(0x11, 0x22, 0x33); });
    child<QPushButton>(d, "HintergrundChoose")->click();
    // The chosen colour is packed with red lowest: 0x11 + (0x22 << 8) + (0x33 << 16) = 0x332211.
    EXPECT_EQ(prefs.diagramColours[0], 0x332211);
    // Preview 3 belongs to another entry, so it shows the new background only if all previews are
    // drawn again and not just the changed one.
    EXPECT_EQ(d->colourPreview(3).pixelColor(25, 2), QColor(0x11, 0x22, 0x33)) << "every preview on the new background";

    // Any value other than the default will do here; written straight into the preferences, it is
    // not reported to the host.
    prefs.diagramColours[5] = 1;
    child<QPushButton>(d, "WeicheSchaltReset")->click();
    // The default of this entry, 0xE7FFCE in hexadecimal, which is red 206, green 255 and blue
    // 231.
    EXPECT_EQ(prefs.diagramColours[5], 15204302);
    // Two reports in all: the background and the reset. The cancelled choice sent none.
    ASSERT_EQ(host.colours.size(), 2u);
    EXPECT_EQ(host.colours.back(), (std::pair<int, int32_t>(5, 15204302)));
    // The chooser is static and outlives the dialog, so it must be taken back or later tests would
    // get this one.
    SettingsDialog::setColourChooser(nullptr);
    window.close();
}

// The device window's button and title and the tip of the power-off switch come from the
// shipped settings language file of each language.
TEST_F(SettingsDialogTest, DeviceManagerAndPowerOffTipAreInTheDialogsLanguage)
{
    struct Case {
        int language;
        const char *button, *tipStart;
    };
    for (const Case &c : {Case{1, "Geräte-Manager", "Häkchen, wenn die Zentrale beim Beenden"},
                          Case{2, "Device manager", "Tick to switch the command station off"},
                          Case{3, "Gestione dispositivi", "Spuntare per spegnere la centrale"},
                          Case{4, "Gestionnaire de périphériques", "Cocher pour éteindre la centrale"}}) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(texts.setCurrentLanguage(c.language));
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(texts.LoadSetupLanguageFile().loaded);
        SettingsDialog *d = open_();
        ASSERT_NE(d, nullptr);
        auto *devices = child<QPushButton>(d, "DeviceManager");
        ASSERT_NE(devices, nullptr);
        EXPECT_EQ(devices->text(), QString::fromUtf8(c.button));
        auto *powerOff = child<QCheckBox>(d, "AutoEndeZE");
        ASSERT_NE(powerOff, nullptr);
        // The tip is searched for the words and not compared whole, so further text around them
        // does not matter.
        EXPECT_TRUE(powerOff->toolTip().contains(QString::fromUtf8(c.tipStart))) << powerOff->toolTip().toStdString();

        QString title;
        // showDeviceMap returns only when its window is closed. The timer is therefore started
        // before the call, fires inside the window's own event loop, notes the title and closes
        // the window.
        QTimer::singleShot(0, d, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *map = qobject_cast<QDialog *>(w); map && w->objectName() == QStringLiteral("DeviceMap")) {
                    title = map->windowTitle();
                    map->reject();
                }
        });
        d->showDeviceMap();
        // An empty title here would mean that the timer found no window named DeviceMap.
        EXPECT_EQ(title, QString::fromUtf8(c.button));
        window.close();
        // Handles the events left by the closing before the dialog is opened in the next language.
        QApplication::processEvents();
    }
}

// The dialog's help page, in each language its own, describes every tab under the tab's name.
TEST_F(SettingsDialogTest, TheHelpPageDescribesEveryTabInEachLanguage)
{
    for (const auto &[language, code] : {std::pair{1, "de"}, std::pair{2, "en"}, std::pair{3, "it"}, std::pair{4, "fr"}}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(texts.setCurrentLanguage(language));
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(texts.LoadSetupLanguageFile().loaded);
        // The file name depends on the language number alone, so each language must have its page
        // in the Help folder.
        QFile file(QStringLiteral(KV_RESOURCE_DIR "/Help/") + QString::fromStdString(settingsHelpFileName(language)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString page = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(page.contains(QStringLiteral("<html lang=\"%1\">").arg(QLatin1String(code))));
        SettingsDialog *d = open_();
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < d->pages()->count(); ++i) {
            // A tab cut to fit a small screen keeps its whole text as its tip.
            const QTabBar *bar = d->pages()->tabBar();
            const QString whole = bar->tabToolTip(i).isEmpty() ? bar->tabText(i) : bar->tabToolTip(i);
            // The blanks around a tab's text are layout and not part of its name. The name is
            // escaped because the page is HTML, where an & is written as &amp;.
            const QString tab = whole.trimmed().toHtmlEscaped();
            EXPECT_TRUE(page.contains(QStringLiteral("<h2>") + tab + QStringLiteral("</h2>"))) << tab.toStdString();
        }
        window.close();
        QApplication::processEvents();
    }
}

// Tabs show whole while their row fits the screen; a tab text of 200 characters (as long as
// the setup file allows) elides instead of widening the dialog past the screen, and every
// button stays on it.
TEST_F(SettingsDialogTest, ALongTabTextKeepsTheDialogOnTheScreen)
{
    // The available area leaves out panels and docks, so a button behind one of them counts as off
    // the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool longText : {false, true}) {
        SCOPED_TRACE(longText ? "long" : "short");
        const std::string first = longText ? std::string(200, 'W') : std::string("Autostart");
        // Text 6 is the name of the first tab and text 23 that of the second. Both are set before
        // opening, when the dialog takes its texts.
        texts.SetupTexts[6] = first;
        texts.SetupTexts[23] = "Farben";
        SettingsDialog *d = open_();
        ASSERT_NE(d, nullptr);
        QApplication::processEvents();
        QTabBar *bar = d->pages()->tabBar();
        // The other tabs stay whole; the long one is cut and tells its whole text as its tip.
        EXPECT_EQ(bar->tabText(1), QStringLiteral("Farben"));
        // A tab at least as wide as its text has room to show it uncut.
        EXPECT_GE(bar->tabRect(1).width(), bar->fontMetrics().horizontalAdvance(QStringLiteral("Farben")));
        // Covers both passes at once: the short text must appear unchanged, the long one must
        // differ from what was set.
        EXPECT_EQ(bar->tabText(0) == QString::fromStdString(first), !longText);
        if (longText)
            EXPECT_EQ(bar->tabToolTip(0), QString::fromStdString(first));
        // The frame is measured with its borders, not the inner area alone.
        EXPECT_LE(d->frameGeometry().width(), screen.width());
        for (const char *name : {"Apply", "Close", "Help", "DeviceManager"}) {
            auto *button = child<QPushButton>(d, name);
            ASSERT_NE(button, nullptr);
            // A button's position is relative to its parent, so it is turned into screen
            // coordinates before the comparison.
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(screen.contains(onScreen)) << name;
        }
        window.close();
        QApplication::processEvents();
    }
}

// A device chosen in the device window shows at once: the COM numbers that exist, the
// rows that can be used and the window's marks follow the new devices before any apply.
TEST_F(SettingsDialogTest, ADeviceChangedInTheDeviceWindowShowsAtOnce)
{
    // A pseudo terminal stands in for a serial device. Its path exists only while the pair is
    // open, so it must live until the end of the test.
    platform::PtyPair pty;
    ASSERT_TRUE(pty.open()) << pty.errorText();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A device named relative to the data folder is taken from there.
    ASSERT_TRUE(QFile::link(QString::fromStdString(pty.slavePath()), folder.filePath(QStringLiteral("station"))));
    // Set before opening, because the name "station" is looked up in this folder.
    host.context.dataFolder = folder.path().toStdString();
    SettingsDialog *d = open_();
    ASSERT_NE(d, nullptr);
    auto *presentOnBusPage = child<QLabel>(d, "PresentPorts");
    auto *presentOnComPage = child<QLabel>(d, "PresentComPorts");
    ASSERT_NE(presentOnBusPage, nullptr);
    ASSERT_NE(presentOnComPage, nullptr);
    EXPECT_TRUE(presentOnComPage->text().endsWith(QStringLiteral("Com 1, Com 3")));
    EXPECT_FALSE(child<QCheckBox>(d, "ComPort02used")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "ComPort05used")->isEnabled());

    // Com 2 gets the station, Com 5 the device beside it by its full path, Com 3 one that
    // is gone; Com 1 keeps its device.
    auto chooseDevices = [&](const std::vector<std::pair<int, QString>> &devices, QStringList *marks) {
        // Acts from within the device window's event loop: it reads the marks if they are wanted,
        // enters the devices and accepts. The marks are read first, so they show the state at
        // opening and not the new entries.
        QTimer::singleShot(0, d, [&, devices, marks] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *map = qobject_cast<QDialog *>(w); map && w->objectName() == QStringLiteral("DeviceMap")) {
                    if (marks)
                        for (QLabel *label : map->findChildren<QLabel *>())
                            if (label->objectName().isEmpty()
                                && (label->text() == QStringLiteral("✓") || label->text() == QStringLiteral("–")))
                                *marks << label->text();
                    // Port 2 gives the box "ComPort02Device". Ports missing from the list keep the
                    // device they have.
                    for (const auto &[n, device] : devices)
                        map->findChild<QComboBox *>(QStringLiteral("ComPort%1Device").arg(n, 2, 10, QLatin1Char('0')))
                            ->setCurrentText(device);
                    map->accept();
                }
        });
        d->showDeviceMap();
    };
    // Com 3 is moved to a path that does not exist, to show that a port can be lost as well as
    // gained.
    chooseDevices({{2, QStringLiteral("station")},
                   {3, folder.filePath(QStringLiteral("gone"))},
                   {5, QString::fromStdString(pty.slavePath())}},
                  nullptr);
    for (QLabel *present : {presentOnBusPage, presentOnComPage})
        EXPECT_TRUE(present->text().endsWith(QStringLiteral("Com 1, Com 2, Com 5"))) << present->text().toStdString();
    EXPECT_TRUE(child<QCheckBox>(d, "ComPort02used")->isEnabled());
    EXPECT_TRUE(child<QComboBox>(d, "ComPort02Typ")->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(d, "ComPort05used")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "ComPort03used")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(d, "ComPort03used")->isChecked());
    // Com 2 is index 1. The name is kept as it was entered, relative, and not replaced by the full
    // path.
    EXPECT_EQ(d->form().portDevice[1], "station");
    // Nothing has been applied yet, so the changes above come from the dialog alone.
    EXPECT_TRUE(host.applied.empty());

    // The device window opened again marks the ports by the new devices.
    QStringList marks;
    // With no devices to enter, the window is opened, read and accepted unchanged. Ticks are
    // expected for Com 1, 2 and 5 and dashes for the other five.
    chooseDevices({}, &marks);
    EXPECT_EQ(marks, (QStringList{QStringLiteral("✓"), QStringLiteral("✓"), QStringLiteral("–"), QStringLiteral("–"),
                                  QStringLiteral("✓"), QStringLiteral("–"), QStringLiteral("–"), QStringLiteral("–")}));
    window.close();
}

} // namespace
} // namespace common::ui
