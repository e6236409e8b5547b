#pragma once

#include "DeskActions.h"
#include "TractionWindow.h"
#include "opsdesk/DeskCore.h"

#include <QObject>
#include <QPointer>

namespace opsdesk {

// The multiple-traction window on the desk (toolbar button and menu item 66): Apply hands the
// sets to the bus evaluation and keeps them for the preferences; closing discards the rest.
class DeskTractionUi : public QObject {
    Q_OBJECT
public:
    DeskTractionUi(DeskCore &core, DeskActions &actions);

    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // Opens window 10, or closes it when it is open; toolbar button 66 follows it.
    void ToggleTractionWindow();
    TractionWindow *window() const { return m_window; }

private:
    DeskCore &m_core;
    DeskActions &m_actions;
    QWidget *m_mainWindow = nullptr;
    QPointer<TractionWindow> m_window;
};

} // namespace opsdesk
