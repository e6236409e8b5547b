// The desk's log window.
#include "DeskController.h"
#include "common/ui/InputModifiers.h"
#include "common/ui/QtStrings.h"

#include "common/ui/WindowPlacement.h"

#include <QGuiApplication>


namespace opsdesk {

namespace {
using common::ui::qs;
} // namespace

void insertLogRow(QTreeWidget &window, const QString &line)
{
    // The newest line first; an empty text adds no row. The oldest rows go, so a log that
    // never stops keeps the window's memory bounded.
    if (line.isEmpty())
        return;
    window.insertTopLevelItem(0, new QTreeWidgetItem(QStringList{line}));
    while (window.topLevelItemCount() > kLogWindowRows)
        delete window.takeTopLevelItem(window.topLevelItemCount() - 1);
}

void DeskController::showLogLine(const QString &line, bool toWindow)
{
    if (m_window)
        m_window->statusField(5)->setText(line);
    if (toWindow && m_logWindow)
        insertLogRow(*m_logWindow, line);
}

namespace {
// The log window closes itself by its close box too: its geometry is kept either way.
class LogWindow final : public QTreeWidget {
public:
    LogWindow(common::WindowGeometryTable &windows, int number, QWidget *parent)
        : QTreeWidget(parent), m_windows(windows), m_number(number)
    {
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        common::ui::StoreWindowGeometry(this, m_windows, m_number);
        QTreeWidget::closeEvent(event);
    }

private:
    common::WindowGeometryTable &m_windows;
    int m_number;
};
} // namespace

void DeskController::toggleLogWindow()
{
    if (m_logWindow) {
        closeLogWindow();
        return;
    }
    auto &core = *m_core;
    auto *w = new LogWindow(core.generalPrefs().windows, kLogWindow, m_window.get());
    w->setWindowFlag(Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(qs(core.texts().uiText(392)));
    w->setStyleSheet(QStringLiteral("QTreeWidget { background: #FFFFE0; }"));
    QFont f(QStringLiteral("Arial"), 9);
    w->setFont(f);
    // One column with its header, and 101 empty rows below the lines to come.
    w->setColumnCount(1);
    w->setHeaderLabels({qs(core.texts().uiText(393))});
    w->setColumnWidth(0, 999);
    w->setRootIsDecorated(false);
    w->setUniformRowHeights(true);
    for (int i = 0; i < 101; ++i)
        w->addTopLevelItem(new QTreeWidgetItem(QStringList{QString()}));
    common::ui::restoreWindowGeometry(w, core.generalPrefs().windows, kLogWindow);
    // Ctrl held while it opens puts it in the middle of the screen.
    if (common::ui::ctrlWithInput()) {
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        w->move(screen.x + (screen.width - w->width()) / 2, screen.y + (screen.height - w->height()) / 2);
    }
    connect(w, &QObject::destroyed, this, [this] {
        if (QAction *a = m_actions.action(63))
            a->setChecked(false);
        m_core->deskPrefs().windowFlags[6] = 0;
    });
    m_logWindow = w;
    w->show();
    m_actions.action(63)->setChecked(true);
    core.deskPrefs().windowFlags[6] = 1;
}

void DeskController::closeLogWindow()
{
    if (m_logWindow)
        m_logWindow->close();
}

} // namespace opsdesk
