#include "DeskMainWindow.h"
#include "DeskIcons.h"
#include "common/ui/WindowHelpers.h"

#include <algorithm>

#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

#include <map>

namespace opsdesk {

DeskMainWindow::DeskMainWindow(DeskActions &actions, QWidget *parent) : QMainWindow(parent), m_actions(actions)
{
    setProperty("kvMainWindow", true);
    createToolbar();
    createStatusBar();
}

void DeskMainWindow::createToolbar()
{
    m_toolbar = addToolBar(QString());
    m_toolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolbar->setIconSize(QSize(19, 19));
    m_toolbar->setMovable(false);
    // Toolbar buttons in order; 0 is a separator, -1 the route field.
    static const int order[] = {3, 4, 0, 27, 0, 5, 6, 14, 0, 7, 8, 58, 0, 28, 0, 59, 60, 61, 62, 63, 64, 65, 0,
                                18, 0, 75, 76, 0, 77, 0, 78, -1, 80, 81, 0, 82, 66, 425, 83, 84};
    for (int id : order) {
        if (id == 0) {
            m_toolbar->addSeparator();
        } else if (id == -1) {
            m_routeField = new QComboBox(m_toolbar);
            m_routeField->setObjectName(QStringLiteral("routeField"));
            // Its first three characters are the route number the user typed or picked.
            common::ui::makeValueCombo(m_routeField, common::ui::ComboTyping::KeepTyped);
            m_routeField->setFixedWidth(158);
            m_toolbar->addWidget(m_routeField);
        } else if (QAction *a = m_actions.action(id)) {
            m_toolbar->addAction(a);
        }
    }
}

void DeskMainWindow::createStatusBar()
{
    static const int widths[6] = {90, 90, 26, 140, 115, 0};
    for (int n = 0; n < 6; ++n) {
        m_fields[n] = new QLabel(this);
        m_fields[n]->setObjectName(QStringLiteral("statusField%1").arg(n));
        // The fields keep their widths, but never cut what they are made for (the fonts
        // here may be wider than those the widths were chosen for).
        if (n == 4)
            m_fields[n]->setFixedWidth(
                std::max(widths[n], m_fields[n]->fontMetrics().horizontalAdvance(QStringLiteral("  00.00.00  00:00:00")) + 8));
        else if (n == 2)
            m_fields[n]->setFixedWidth(widths[n]);
        else if (widths[n]) {
            // Texts of any length (the page, the server's state with the host name, the port):
            // the field grows with its text from its usual width.
            m_fields[n]->setMinimumWidth(widths[n]);
            m_fields[n]->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        } else {
            // The log field takes the room that is left; a long line never narrows the others.
            m_fields[n]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        if (n == 3) {
            // The port state shows its picture in front of its text.
            m_portImage = new QLabel(this);
            m_portImage->setObjectName(QStringLiteral("portImage"));
            m_portImage->setFixedWidth(20);
            statusBar()->addWidget(m_portImage);
        }
        statusBar()->addWidget(m_fields[n], n == 5 ? 1 : 0);
    }
}

void DeskMainWindow::setStatusIcon(const QIcon &icon)
{
    m_fields[2]->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
}

void DeskMainWindow::setPortStatus(const QIcon &icon, const QString &text)
{
    m_portImage->setPixmap(icon.pixmap(QSize(16, 16), devicePixelRatioF()));
    m_fields[3]->setText(text);
    m_fields[3]->setToolTip(text);
}

void DeskMainWindow::setDiagramWidget(QWidget *widget)
{
    setCentralWidget(widget);
}

void DeskMainWindow::buildMainMenu(const TextLookup &uiText, const std::vector<std::string> &recentDiagrams,
                                   const std::vector<std::string> &recentTimetables, int language,
                                   const QString &stationMenuTitle)
{
    auto text = [&](int n) { return QString::fromStdString(uiText(n)); };
    auto add = [&](QMenu *menu, int id) {
        if (QAction *a = m_actions.action(id))
            menu->addAction(a);
    };
    QMenuBar *bar = menuBar();
    bar->clear();
    m_recentPaths.clear();

    QMenu *file = bar->addMenu(text(801));
    add(file, 3);
    add(file, 4);
    file->addSeparator();
    add(file, 27);
    QMenu *lang = file->addMenu(text(820));
    for (int id : {29, 30, 31, 32}) {
        add(lang, id);
        m_actions.action(id)->setChecked(id == 28 + language);
    }
    file->addSeparator();
    add(file, 84);
    auto addRecent = [&](const std::vector<std::string> &list, int firstId) {
        if (list.empty())
            return;
        file->addSeparator();
        int k = 0;
        for (const auto &path : list) {
            QString p = QString::fromStdString(path);
            if (p.trimmed().isEmpty())
                continue;
            if (k == 8)
                break;
            ++k;
            const int id = firstId + k - 1;
            QAction *a = file->addAction(QString::number(k) + QStringLiteral("   ") + p);
            a->setData(id);
            m_recentPaths.insert(id, p);
            connect(a, &QAction::triggered, &m_actions, [this, id] { Q_EMIT m_actions.command(id); });
        }
    };
    addRecent(recentDiagrams, 594);
    addRecent(recentTimetables, 602);

    QMenu *windows = bar->addMenu(text(806));
    for (int id : {63, 58, 65, 60, 59, 64, 66, 62, 61})
        add(windows, id);
    windows->addSeparator();
    for (int id : {630, 623, 85, 587, 86})
        add(windows, id);
    windows->addSeparator();
    add(windows, 87);

    QMenu *objects = bar->addMenu(text(825));
    for (int id : {67, 68, 69})
        add(objects, id);
    objects->addSeparator();
    for (int id : {70, 71, 72})
        add(objects, id);

    QMenu *timetable = bar->addMenu(text(832));
    add(timetable, 97);
    timetable->addSeparator();
    add(timetable, 73);
    add(timetable, 74);

    QMenu *help = bar->addMenu(text(840) + QStringLiteral("     "));
    add(help, 83);

    if (!stationMenuTitle.isEmpty()) {
        QMenu *station = bar->addMenu(stationMenuTitle);
        add(station, 619);
        station->addSeparator();
        add(station, 620);
        m_actions.action(620)->setEnabled(false);
    }
}

void DeskMainWindow::closeEvent(QCloseEvent *event)
{
    // The window stays until the owner's shut-down closes it for good.
    if (!common::ui::acceptCloseFromOwner(this, event))
        Q_EMIT closeRequested();
}

QIcon statusIcon(int image)
{
    // The status icon blinks twice a second: each picture is read and rendered once.
    static std::map<int, QIcon> icons;
    auto it = icons.find(image);
    if (it == icons.end()) {
        QIcon icon = deskIcon(image);
        // Rendered now at the status bar's size, so a blink shows a cached pixmap.
        (void)icon.pixmap(QSize(16, 16));
        it = icons.emplace(image, icon).first;
    }
    return it->second;
}

} // namespace opsdesk
