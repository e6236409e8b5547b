/*
 * Builds a fixed-size main window in which menu commands, panel buttons and program keys lead to
 * one map of QActions, so a listener connects to an action once, however the user reaches it. The
 * constructor makes the actions first, then the panel and the status bar, and then calls
 * retranslate(), which refills the menu bar, has layoutPanel() make the buttons and refits the
 * status fields. The same path runs again when the language or the station on the link changes. A
 * close is only passed on as closeRequested() until allowClose() has been called.
 */
#include "HubMenuWindow.h"

#include "common/ui/Pictures.h"
#include "common/ui/WindowHelpers.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QFrame>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSysInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

namespace hubmenu {

namespace {

// Panel buttons: number, label text, y position without and with the station on the link.
struct PanelButton {
    // The key of m_buttons and panelButton(), also part of the button's object name; it is neither
    // the row's place nor the Command's value.
    int number;
    Command command;
    // The text after this one, label + 1, is the button's tooltip: 116 is shown on the button and
    // 117 as its tip.
    int label;
    int y;
    int yWithStation;
    bool needsStation;
};

// Number 12 is the one row whose two positions differ: without the station it takes 265, the place
// of the skipped number 9, and with it 325, below number 10. A new row also needs room in the
// panel heights, 304 and 364, set in layoutPanel().
constexpr PanelButton kPanelButtons[] = {
    {2, Command::StartDesk, 116, 25, 25, false},       {3, Command::StartSchedule, 118, 55, 55, false},
    {4, Command::StartRoutes, 120, 85, 85, false},     {5, Command::StartTrackDraw, 122, 115, 115, false},
    {6, Command::StartLocoBase, 124, 145, 145, false}, {7, Command::StartBusConf, 130, 175, 175, false},
    {11, Command::Settings, 126, 205, 205, false},     {8, Command::Backup, 190, 235, 235, false},
    {9, Command::StartBusWatch, 139, 265, 265, true},
    {10, Command::StartFlasher, 141, 295, 295, true},  {12, Command::Exit, 128, 265, 325, false},
};

// With a menu bar 22 pixels high the panel starts at 98 - 30 - 22 = 46 in the central widget, or
// at 68 - 30 - 22 = 16 with the station, when it is 60 pixels taller.
constexpr int kPanelX = 210, kPanelY = 98, kPanelYWithStation = 68, kPanelWidth = 330;
// The panel's offsets count from the window's outer corner; the panel lives below the title
// bar (taken as the usual 30 pixels) and the menu bar.
constexpr int kTitleBarHeight = 30;

} // namespace

HubMenuWindow::HubMenuWindow(const common::LanguageTexts &texts, bool stationOnLink)
    : m_texts(texts), m_stationOnLink(stationOnLink)
{
    setProperty("kvMainWindow", true);
    setWindowTitle(QStringLiteral(" KALVORA Vanto   V4.06B3"));
    // The keys are only noted in m_keys and not set as QAction shortcuts, so setKeysEnabled() can
    // silence them while the actions themselves stay enabled.
    makeAction(Command::StartDesk, Qt::Key_S);
    makeAction(Command::StartSchedule, Qt::Key_F);
    makeAction(Command::StartRoutes, Qt::Key_E);
    makeAction(Command::StartTrackDraw, Qt::Key_G);
    makeAction(Command::StartLocoBase, Qt::Key_L);
    makeAction(Command::StartBusConf, Qt::Key_M);
    makeAction(Command::StartBusWatch);
    makeAction(Command::StartFlasher);
    makeAction(Command::Settings, Qt::Key_T);
    makeAction(Command::Backup, Qt::Key_D);
    makeAction(Command::Exit, Qt::Key_X);
    makeAction(Command::Help, Qt::Key_F1);
    // The group is exclusive by default: checking one language unchecks the one before, so
    // retranslate() only has to check the current one.
    auto *languages = new QActionGroup(this);
    for (Command c : {Command::LanguageGerman, Command::LanguageEnglish, Command::LanguageItalian,
                      Command::LanguageFrench}) {
        auto *a = makeAction(c);
        a->setCheckable(true);
        languages->addAction(a);
    }
    makeAction(Command::MakerPage);
    makeAction(Command::UpgradePage);
    makeAction(Command::ChangeLog);
    makeAction(Command::LinkConfig);
    makeAction(Command::ChangeFormat)->setText(QStringLiteral("ändern"));
    makeAction(Command::StationVersion)->setEnabled(false);

    // The pictures of the language items and the help item.
    const std::pair<Command, const char *> pictures[] = {
        {Command::LanguageGerman, "flag-german"},   {Command::LanguageEnglish, "flag-english"},
        {Command::LanguageItalian, "flag-italian"}, {Command::LanguageFrench, "flag-french"},
        {Command::Help, "help"},
    };
    for (const auto &[c, name] : pictures)
        m_actions[c]->setIcon(common::ui::pictureIcon(QString::fromLatin1(name)));

    auto *central = new QWidget(this);
    setCentralWidget(central);
    // The background picture fills the window below the menu bar; the panel floats over it
    // with its grey shadow 9 pixels lower right.
    m_background = new QLabel(central);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setScaledContents(true);
    buildPanel();
    buildStatusBar();
    setFixedSize(750, 450);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    retranslate();
    // Measured after retranslate(), because until then the menu bar holds no menus and its height
    // hint would not be the final one.
    const QSize area(750, 450 - menuBar()->sizeHint().height() - statusBar()->sizeHint().height());
    m_background->setGeometry(QRect(QPoint(0, 0), area));
    m_background->setPixmap(common::ui::picture(QStringLiteral("main-menu-background"), area));
    m_background->lower();
}

void HubMenuWindow::setPortStateIcon(int state)
{
    // Indexed by the state itself, so state 3 gives "lamp-opened"; slot 0 is a filler that the
    // range check never lets through.
    static const char *const kPictures[5] = {nullptr, "lamp-failed", "lamp-dark", "lamp-opened", "lamp-answering"};
    if (state < 1 || state > 4) {
        m_portIcon->clear();
        return;
    }
    m_portIcon->setPixmap(common::ui::picture(QString::fromLatin1(kPictures[state]), m_portIcon->size()));
}

void HubMenuWindow::setPortLegend(const QStringList &items)
{
    const QList<QAction *> actions = m_portMenu->actions();
    // The menu's last action is the LinkConfig item, so the loop stops short of it: of six actions
    // at most five get a new text. Surplus texts are dropped, and with too few the remaining
    // entries keep theirs.
    for (int i = 0; i < items.size() && i < actions.size() - 1; ++i)
        actions[i]->setText(items[i]);
}

void HubMenuWindow::setStaysOnTop(bool on)
{
    if (staysOnTop() == on)
        return;
    const Qt::WindowFlags flags = on ? windowFlags() | Qt::WindowStaysOnTopHint : windowFlags() & ~Qt::WindowStaysOnTopHint;
    QWindow *native = windowHandle();
    if (!native) {
        setWindowFlags(flags);
        return;
    }
    // The native window takes the new stacking as it stands; changing the widget's flags would
    // hide and show the window again.
    overrideWindowFlags(flags);
    // overrideWindowFlags() changes only what the widget records, which is what staysOnTop()
    // reads; the window on the desktop learns of the change from this call.
    native->setFlags(flags);
}

void HubMenuWindow::stepBackForOutsideWindow()
{
    setStaysOnTop(false);
    m_topOnReturn = true;
    // If the window is active now, it must lose the activation before gaining it counts as a
    // return. If another window is already active, the very next activation is the return.
    m_leftSinceStepBack = !isActiveWindow();
}

void HubMenuWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && m_topOnReturn) {
        if (!isActiveWindow()) {
            m_leftSinceStepBack = true;
        } else if (m_leftSinceStepBack) {
            // Cleared before the stacking changes, so an activation change caused by that call is
            // not taken for another return.
            m_topOnReturn = false;
            setStaysOnTop(true);
        }
    }
    QMainWindow::changeEvent(event);
}

QAction *HubMenuWindow::makeAction(Command c, int key)
{
    auto *a = new QAction(this);
    m_actions[c] = a;
    if (key)
        m_keys[key] = c;
    return a;
}

// The program keys act when released, F1 when pressed.
void HubMenuWindow::keyPressEvent(QKeyEvent *event)
{
    // F1 also works while setKeysEnabled(false) holds, since only the released keys look at
    // m_keysEnabled.
    if (event->key() == Qt::Key_F1 && !event->isAutoRepeat()) {
        m_actions[Command::Help]->trigger();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void HubMenuWindow::keyReleaseEvent(QKeyEvent *event)
{
    auto it = m_keys.find(event->key());
    // A held key can send repeated releases, which must not start a program again and again, and a
    // key with a modifier down is not a menu key. Help is in the map through makeAction() but has
    // acted on the press, so its release must not trigger it a second time.
    if (it == m_keys.end() || event->isAutoRepeat() || event->modifiers() != Qt::NoModifier ||
        it->second == Command::Help) {
        QMainWindow::keyReleaseEvent(event);
        return;
    }
    if (m_keysEnabled)
        m_actions[it->second]->trigger();
}

QString HubMenuWindow::text(int n) const
{
    return QString::fromStdString(m_texts.uiText(n));
}

// Null for a number that is not on the panel now, such as 9 and 10 without the station. The
// pointer holds only until the next retranslate(), which deletes the buttons and makes new ones.
QPushButton *HubMenuWindow::panelButton(int number) const
{
    auto it = m_buttons.find(number);
    return it == m_buttons.end() ? nullptr : it->second;
}

void HubMenuWindow::buildPanel()
{
    // Made before the panel, because siblings stack in the order of creation and the shadow has to
    // lie underneath.
    m_shadow = new QFrame(centralWidget());
    m_shadow->setObjectName(QStringLiteral("panelShadow"));
    m_shadow->setAutoFillBackground(true);
    QPalette grey = m_shadow->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_shadow->setPalette(grey);
    m_panel = new QFrame(centralWidget());
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    QPalette pal = m_panel->palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    m_panel->setPalette(pal);
    m_header = new QLabel(m_panel);
    m_header->setGeometry(10, 5, 310, 20);
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setFont(QFont(QStringLiteral("Verdana"), 9));
    m_header->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255);"));
}

// The panel's buttons, size and place: the station's monitors are offered only while a
// command station is on the link.
void HubMenuWindow::layoutPanel()
{
    for (auto &[number, button] : m_buttons)
        delete button;
    m_buttons.clear();
    m_panel->resize(kPanelWidth, m_stationOnLink ? 364 : 304);
    const QFont panelFont(QStringLiteral("Verdana"), 9);
    for (const auto &b : kPanelButtons) {
        if (b.needsStation && !m_stationOnLink)
            continue;
        auto *button = new QPushButton(m_panel);
        button->setObjectName(QStringLiteral("panelButton%1").arg(b.number));
        button->setGeometry(10, m_stationOnLink ? b.yWithStation : b.y, 310, 30);
        if (!b.needsStation)
            button->setFont(panelFont);
        // A click leaves the keyboard focus where it was, so the space bar cannot press the last
        // clicked button again.
        button->setFocusPolicy(Qt::NoFocus);
        QAction *a = m_actions[b.command];
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        m_buttons[b.number] = button;
        // A child added to a parent already on screen stays hidden until shown itself, as happens
        // when the language changes in the open window.
        button->show();
    }
    const int top = (m_stationOnLink ? kPanelYWithStation : kPanelY) - kTitleBarHeight - menuBar()->sizeHint().height();
    // A menu bar higher than 68 pixels, or 38 with the station, would give a negative position; 0
    // keeps the panel's top edge in view.
    m_panel->move(kPanelX, std::max(0, top));
    m_shadow->setGeometry(m_panel->geometry().translated(9, 9));
}

void HubMenuWindow::setStationOnLink(bool on)
{
    if (on == m_stationOnLink)
        return;
    m_stationOnLink = on;
    retranslate();
}

void HubMenuWindow::buildStatusBar()
{
    for (int i = 0; i < 3; ++i) {
        m_status[size_t(i)] = new QLabel(this);
        m_status[size_t(i)]->setFixedWidth(kStatusWidths[i]);
        statusBar()->addWidget(m_status[size_t(i)]);
    }
    m_status[2]->setAlignment(Qt::AlignCenter);
    // The port state's icon stands at the left of field 0, its text after it.
    m_portIcon = new QLabel(m_status[0]);
    m_portIcon->setGeometry(2, 1, 16, 16);
    m_status[0]->setIndent(22);
    // A click on the port field opens the legend of the port states and the interface search.
    m_portMenu = new QMenu(this);
    // These five texts are taken once, at construction. retranslate() leaves them alone, so a
    // language change has to be followed by setPortLegend().
    for (int n = 145; n <= 149; ++n)
        m_portMenu->addAction(text(n));
    m_portMenu->addAction(m_actions[Command::LinkConfig]);
    m_status[0]->installEventFilter(this);
    auto *clock = new QTimer(this);
    auto tick = [this] {
        m_status[2]->setText(QLatin1Char(' ') +
                             QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy  HH:mm:ss")));
    };
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(200);
    tick();
}

void HubMenuWindow::retranslate()
{
    const int language = m_texts.currentLanguage();
    const std::pair<Command, int> labels[] = {
        {Command::LanguageGerman, 101}, {Command::LanguageEnglish, 102}, {Command::LanguageItalian, 103},
        {Command::LanguageFrench, 133}, {Command::MakerPage, 106},       {Command::UpgradePage, 107},
        {Command::ChangeLog, 113},      {Command::Help, 112},
    };
    for (const auto &[c, n] : labels)
        m_actions[c]->setText(text(n));
    // Languages count from 1 in the order of the enum's four language commands: language 2 gives
    // LanguageGerman + 1, which is LanguageEnglish. Reordering either side breaks this.
    m_actions[Command(int(Command::LanguageGerman) + language - 1)]->setChecked(true);
    m_actions[Command::LinkConfig]->setText(QStringLiteral("Nach ORBA Zentrale suchen"));

    menuBar()->clear();
    QMenu *languageMenu = menuBar()->addMenu(text(100));
    for (Command c : {Command::LanguageGerman, Command::LanguageEnglish, Command::LanguageItalian,
                      Command::LanguageFrench})
        languageMenu->addAction(m_actions[c]);
    QMenu *info = menuBar()->addMenu(text(104));
    info->addAction(m_actions[Command::MakerPage]);
    info->addAction(m_actions[Command::UpgradePage]);
    info->addSeparator();
    info->addAction(m_actions[Command::ChangeLog]);
    menuBar()->addMenu(text(111))->addAction(m_actions[Command::Help]);
    // The bar has just been emptied, so setStationFormat() must not go on titling the former menu.
    m_formatMenu = nullptr;
    if (m_stationOnLink) {
        m_formatMenu = menuBar()->addMenu(QStringLiteral("   ") + m_formatName);
        m_formatMenu->addAction(m_actions[Command::ChangeFormat]);
        m_formatMenu->addSeparator();
        m_formatMenu->addAction(m_actions[Command::StationVersion]);
    }

    layoutPanel();
    for (const auto &b : kPanelButtons) {
        auto *button = panelButton(b.number);
        if (!button)
            continue;
        const QString label = text(b.label).remove(QLatin1Char('&'));
        button->setText(label);
        m_actions[b.command]->setText(label);
        common::ui::SetGadgetToolTip(this, button, text(b.label + 1).trimmed(), label);
    }
    m_header->setText(QStringLiteral("KALVORA  ") + text(115));
    const QString host = QSysInfo::machineHostName();
    m_status[1]->setText(QStringLiteral("   ") + text(115) + QString(20, QLatin1Char(' ')) + text(135) +
                         (host.isEmpty() ? QStringLiteral(" ") + text(136) : host));
    // Comes last because the middle field is measured by the text just set.
    fitStatusFields();
}

// The port field holds its longest text of this language whole, the clock its widest time;
// the middle field gives up what they take, down to its own text, so the status bar keeps
// the window's width.
void HubMenuWindow::fitStatusFields()
{
    const QFontMetrics metrics(m_status[0]->font());
    int port = 0;
    for (int s = 1; s <= 3; ++s)
        port = std::max(port, metrics.horizontalAdvance(QStringLiteral("Com 8") + text(249 + s)));
    port = std::max(port, metrics.horizontalAdvance(text(253)));
    const int first = std::max(kStatusWidths[0], m_status[0]->indent() + port + 6);
    const int clock = std::max(kStatusWidths[2],
                               m_status[2]->fontMetrics().horizontalAdvance(QStringLiteral(" 00.00.0000  00:00:00")) + 8);
    const int middleNeeds = m_status[1]->fontMetrics().horizontalAdvance(m_status[1]->text()) + 6;
    m_status[0]->setFixedWidth(first);
    m_status[2]->setFixedWidth(clock);
    // A port text of 140 pixels makes the first field 22 + 140 + 6 = 168; with the clock at 130
    // the middle gets 750 - 168 - 130 = 452 instead of 470.
    m_status[1]->setFixedWidth(std::max(middleNeeds, kStatusWidths[0] + kStatusWidths[1] + kStatusWidths[2] - first - clock));
}

void HubMenuWindow::setStationFormat(const QString &name, const QString &firmware)
{
    // Kept even while there is no format menu, since retranslate() takes the name from here when
    // it makes one.
    m_formatName = name;
    m_actions[Command::StationVersion]->setText(QStringLiteral("ORBA Version ") + firmware);
    if (m_formatMenu)
        m_formatMenu->setTitle(name);
}

bool HubMenuWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_status[0] && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // popup() returns at once, so the filter does not block; returning true then keeps the
            // press from the label.
            m_portMenu->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void HubMenuWindow::closeEvent(QCloseEvent *event)
{
    if (m_allowClose) {
        event->accept();
        return;
    }
    // The window stays open here. To let it go, allowClose() has to be called before the next
    // close.
    event->ignore();
    Q_EMIT closeRequested();
}

} // namespace hubmenu
