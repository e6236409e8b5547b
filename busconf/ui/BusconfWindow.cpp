/*
 * Builds the main window once, without captions, and fills in every visible text later, so a
 * language change only has to run retranslate again. The constructor makes the actions, menus,
 * buttons and status fields; until the first retranslate they carry no text and the port popup has
 * no entries. Status comes in through the set and show functions, which only display what they are
 * given. What the user does goes out as signals, or through the public actions and buttons, and
 * the window itself decides nothing about it. Clicks on the status fields are caught by an event
 * filter, as labels have no click signal.
 */
#include "BusconfWindow.h"

#include "BusconfTexts.h"

#include "common/LanguageTexts.h"
#include "common/ProgramVersion.h"
#include "common/ui/WindowHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {

// Draws the lamp as a filled circle with a darker rim. Lamp::None gives a null pixmap, which
// leaves the label showing no lamp.
QPixmap lampPixmap(Lamp lamp)
{
    QColor colour;
    switch (lamp) {
    case Lamp::Green: colour = QColor(0x00, 0xC0, 0x00); break;
    case Lamp::Yellow: colour = QColor(0xF0, 0xD0, 0x00); break;
    case Lamp::Red: colour = QColor(0xE0, 0x00, 0x00); break;
    case Lamp::Blue: colour = QColor(0x00, 0x40, 0xE0); break;
    case Lamp::None: return QPixmap();
    }
    // A 12 pixel circle set 1 pixel in from the edge of a 14 pixel square leaves room for the
    // smoothed rim, and the square fits the 16 pixel label.
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    painter.drawEllipse(1, 1, 12, 12);
    return p;
}

// Widths of the status fields: ports, track power, activity and mode, clock.
constexpr int kFieldWidths[4] = {150, 110, 320, 140};

} // namespace

// Keeps a reference to the texts, not a copy, so they must outlive the window.
BusconfWindow::BusconfWindow(const common::LanguageTexts &texts, QWidget *parent)
    : QMainWindow(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("BusconfWindow"));
    setProperty("kvMainWindow", true);

    settingsAction = new QAction(this);
    settingsAction->setObjectName(QStringLiteral("Settings"));
    // An action group is exclusive by default, so ticking one language unticks the one before.
    auto *languages = new QActionGroup(this);
    for (size_t i = 0; i < languageActions.size(); ++i) {
        languageActions[i] = new QAction(this);
        // Object names count from 1, as the language number given to retranslate does: index 0 is
        // Language1.
        languageActions[i]->setObjectName(QStringLiteral("Language%1").arg(i + 1));
        languageActions[i]->setCheckable(true);
        languages->addAction(languageActions[i]);
    }
    quitAction = new QAction(this);
    quitAction->setObjectName(QStringLiteral("Quit"));
    manualWindowAction = new QAction(this);
    manualWindowAction->setObjectName(QStringLiteral("ManualWindow"));
    helpAction = new QAction(this);
    helpAction->setObjectName(QStringLiteral("Help"));
    helpAction->setShortcut(Qt::Key_F1);
    savePrefsAction = new QAction(this);
    savePrefsAction->setObjectName(QStringLiteral("SavePreferences"));
    savePrefsAction->setShortcut(Qt::Key_F2);
    // This action is in no menu, so it has to be added to the window itself; otherwise its
    // shortcut would never fire.
    addAction(savePrefsAction);

    m_programMenu = menuBar()->addMenu(QString());
    m_programMenu->addAction(settingsAction);
    m_programMenu->addSeparator();
    for (QAction *a : languageActions)
        m_programMenu->addAction(a);
    m_programMenu->addSeparator();
    m_programMenu->addAction(quitAction);
    m_toolsMenu = menuBar()->addMenu(QString());
    m_toolsMenu->addAction(manualWindowAction);
    m_helpMenu = menuBar()->addMenu(QString());
    m_helpMenu->addAction(helpAction);

    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    m_modules = new ModulePanel(texts, central);
    // The stretch of 1 hands spare height to the module panel, not to the rows below it.
    v->addWidget(m_modules, 1);

    auto *frame = new QGroupBox(central);
    m_busLineFrame = frame;
    auto *h = new QHBoxLayout(frame);
    auto *group = new QButtonGroup(this);
    for (int line = 0; line < 9; ++line) {
        auto *option = new QRadioButton(frame);
        option->setObjectName(QStringLiteral("BusLine%1").arg(line));
        // The line number serves as button id, so idClicked can be wired directly to
        // busLineChosen. That signal comes from user clicks only; ticking an option in
        // showBusLines does not report a choice.
        group->addButton(option, line);
        h->addWidget(option);
        m_lines[size_t(line)] = option;
    }
    connect(group, &QButtonGroup::idClicked, this, &BusconfWindow::busLineChosen);
    v->addWidget(frame);

    auto *buttons = new QHBoxLayout;
    auto makeButton = [central](const char *name) {
        auto *b = new QPushButton(central);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(100, 30);
        return b;
    };
    m_readButton = makeButton("ReadButton");
    m_programButton = makeButton("ProgramButton");
    m_clearButton = makeButton("ClearButton");
    m_defaultsButton = makeButton("DefaultsButton");
    buttons->addWidget(m_readButton);
    buttons->addWidget(m_programButton);
    buttons->addWidget(m_clearButton);
    buttons->addWidget(m_defaultsButton);
    m_settingsButton = new QPushButton(central);
    m_settingsButton->setObjectName(QStringLiteral("SettingsButton"));
    m_settingsButton->setFixedSize(100, 30);
    m_quitButton = new QPushButton(central);
    m_quitButton->setObjectName(QStringLiteral("QuitButton"));
    m_quitButton->setFixedSize(100, 30);
    buttons->addStretch();
    buttons->addWidget(m_settingsButton);
    buttons->addWidget(m_quitButton);
    v->addLayout(buttons);
    setCentralWidget(central);

    for (size_t i = 0; i < m_fields.size(); ++i) {
        auto *field = new QWidget(this);
        auto *fh = new QHBoxLayout(field);
        fh->setContentsMargins(2, 0, 2, 0);
        // Only fields 0 and 2 have a lamp, and i / 2 packs them into m_lamps as 0 and 1.
        if (i == 0 || i == 2) {
            auto *lamp = new QLabel(field);
            lamp->setObjectName(QStringLiteral("Lamp%1").arg(i));
            lamp->setFixedSize(16, 16);
            fh->addWidget(lamp);
            m_lamps[i / 2] = lamp;
        }
        m_fields[i] = new QLabel(field);
        m_fields[i]->setObjectName(QStringLiteral("StatusField%1").arg(i));
        if (i == 1 || i == 3)
            m_fields[i]->setAlignment(Qt::AlignCenter);
        fh->addWidget(m_fields[i], 1);
        field->setMinimumWidth(kFieldWidths[i]);
        // Both the holder and its label are watched, because a press may land on the text or on
        // the margin and lamp beside it.
        field->installEventFilter(this);
        m_fields[i]->installEventFilter(this);
        statusBar()->addWidget(field);
    }
    m_portPopup = new QMenu(this);
    m_portPopup->setObjectName(QStringLiteral("PortPopup"));

    // The window's height includes the menu bar and status bar, while kClientHeight does not, so
    // their preferred heights are added.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

// The lookup's bytes are taken as UTF-8.
QString BusconfWindow::t(int n) const
{
    return QString::fromStdString(m_texts.uiText(n));
}

// May be run as often as the language changes. The language counts from 1 in menu order, so 4
// ticks the French item. The tooltips of the bus-line options are not renewed here but in
// showBusLines, which has to be called again after a change of language.
void BusconfWindow::retranslate(int language)
{
    setWindowTitle(QStringLiteral("   ")
                   + QString::fromStdString(common::BuildMainWindowTitle(m_texts.uiText(text::ProgramName))));
    m_programMenu->setTitle(t(text::ProgramMenu));
    settingsAction->setText(t(text::Settings));
    // The numbers have a gap, French being 8 after Italian 4, so they can't be computed from the
    // index.
    const int names[4] = {text::LanguageGerman, text::LanguageEnglish, text::LanguageItalian, text::LanguageFrench};
    for (size_t i = 0; i < languageActions.size(); ++i) {
        languageActions[i]->setText(t(names[i]));
        languageActions[i]->setChecked(int(i) + 1 == language);
    }
    quitAction->setText(t(text::Quit));
    m_toolsMenu->setTitle(t(text::ToolsMenu));
    manualWindowAction->setText(t(text::ManualWindowItem));
    m_helpMenu->setTitle(t(text::HelpMenu));
    helpAction->setText(t(text::HelpItem));
    // The cast holds because the constructor stores a QGroupBox in this QWidget pointer.
    static_cast<QGroupBox *>(m_busLineFrame)->setTitle(t(text::BusLineFrame));
    for (int line = 0; line < 9; ++line)
        m_lines[size_t(line)]->setText(line == 0 ? t(text::BusLineZero) : t(text::BusLinePrefix) + QString::number(line));
    m_readButton->setText(t(text::ReadButton));
    common::ui::SetGadgetToolTip(this, m_readButton, t(text::ReadButtonTip));
    m_programButton->setText(t(text::ProgramButton));
    common::ui::SetGadgetToolTip(this, m_programButton, t(text::ProgramButtonTip));
    m_clearButton->setText(t(text::ClearButton));
    common::ui::SetGadgetToolTip(this, m_clearButton, t(text::ClearButtonTip));
    m_defaultsButton->setText(t(text::DefaultsButton));
    common::ui::SetGadgetToolTip(this, m_defaultsButton, t(text::DefaultsButtonTip));
    m_modules->retranslate();
    m_settingsButton->setText(t(text::SettingsButton));
    common::ui::SetGadgetToolTip(this, m_settingsButton, t(text::SettingsButtonTip));
    m_quitButton->setText(t(text::QuitButton));
    common::ui::SetGadgetToolTip(this, m_quitButton, t(text::QuitButtonTip));
    // Emptied first, or each further call would append another five entries. The old actions go
    // with it, so no pointer to a popup entry may be kept across this call.
    m_portPopup->clear();
    for (int n = text::PortPopupFirst; n <= text::PortPopupLast; ++n)
        m_portPopup->addAction(t(n));
}

// All three arguments are indexed by line, 0 to 8. The tooltip joins the line and its port, each
// number following its own text, in the language in force at the time of the call.
void BusconfWindow::showBusLines(int current, const std::array<bool, 9> &enabled, const std::array<int, 9> &ports)
{
    for (int line = 0; line < 9; ++line) {
        QRadioButton *option = m_lines[size_t(line)];
        // Qt ignores unticking the ticked button of an exclusive group; the mark moves when the
        // current line's option is ticked. A current value outside 0 to 8 therefore leaves the old
        // mark standing.
        option->setChecked(line == current);
        option->setEnabled(enabled[size_t(line)]);
        common::ui::SetGadgetToolTip(this, option,
                                     t(text::BusLinePrefix) + QString::number(line) + t(text::BusLineTipPort)
                                         + QString::number(ports[size_t(line)]));
    }
}

void BusconfWindow::setPortStatus(const QString &text, Lamp lamp)
{
    m_fields[0]->setText(text);
    m_lamps[0]->setPixmap(lampPixmap(lamp));
}

// The mode's text is field 2 but its lamp is number 1, as only two fields have lamps.
void BusconfWindow::setModeStatus(const QString &text, Lamp lamp)
{
    m_fields[2]->setText(text);
    m_lamps[1]->setPixmap(lampPixmap(lamp));
}

void BusconfWindow::setPowerStatus(const QString &text)
{
    m_fields[1]->setText(text);
}

// Touches the label only when the text differs, so frequent calls with an unchanged time cost
// little.
void BusconfWindow::setClockText(const QString &text)
{
    if (m_fields[3]->text() != text)
        m_fields[3]->setText(text);
}

// A left press on field 0 opens the port popup at the mouse, and one on field 1 emits
// powerFieldClicked. Returning true ends the handling of that press; everything else goes on to
// the base class.
bool BusconfWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which only holds for mouse events. It also keeps events
    // that arrive during construction away from the field pointers, some of which are still null
    // then.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == m_fields[0] || watched == m_fields[0]->parentWidget()) {
            m_portPopup->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (watched == m_fields[1] || watched == m_fields[1]->parentWidget()) {
            Q_EMIT powerFieldClicked();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// If the helper returns true, the close is dealt with and nothing is emitted. Otherwise the window
// only passes the wish on and leaves the exit to whoever receives the signal.
void BusconfWindow::closeEvent(QCloseEvent *event)
{
    if (common::ui::acceptCloseFromOwner(this, event))
        return;
    Q_EMIT closeRequested();
}

} // namespace busconf::ui
