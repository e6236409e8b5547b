#pragma once

#include "DeskActions.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

#include <functional>
#include <string>
#include <vector>

namespace opsdesk {

// The desk's main window: the menu bar, the toolbar with the route field, the six status
// fields and the diagram below the toolbar. Commands go out through DeskActions::command;
// closing the window asks the owner (the exit dialog) instead of closing.
class DeskMainWindow : public QMainWindow {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;

    explicit DeskMainWindow(DeskActions &actions, QWidget *parent = nullptr);

    // Menu bar anew from the current texts and the recent lists (at most eight each).
    void buildMainMenu(const TextLookup &uiText, const std::vector<std::string> &recentDiagrams,
                       const std::vector<std::string> &recentTimetables, int language,
                       const QString &stationMenuTitle = QString());
    void setDiagramWidget(QWidget *widget);

    QComboBox *routeField() const { return m_routeField; }
    QToolBar *toolbar() const { return m_toolbar; }
    // Status fields 0..5.
    QLabel *statusField(int n) const { return n >= 0 && n < 6 ? m_fields[n] : nullptr; }
    void setStatusIcon(const QIcon &icon);
    // Field 3: the picture and text of a port state.
    void setPortStatus(const QIcon &icon, const QString &text);
    QLabel *portImage() const { return m_portImage; }
    // The recent-file entry of a menu id 594..609: the path it opens.
    QString recentPath(int id) const { return m_recentPaths.value(id); }

Q_SIGNALS:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolbar();
    void createStatusBar();

    DeskActions &m_actions;
    QToolBar *m_toolbar = nullptr;
    QComboBox *m_routeField = nullptr;
    QLabel *m_fields[6] = {};
    QLabel *m_portImage = nullptr;
    QHash<int, QString> m_recentPaths;
};

// Status-bar icons of the worker's status tick and the port states (127..132).
QIcon statusIcon(int image);

} // namespace opsdesk
