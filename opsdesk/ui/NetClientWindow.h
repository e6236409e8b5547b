#pragma once

#include "common/LanguageTexts.h"
#include "common/WindowGeometry.h"
#include "opsdesk/NetServer.h"

#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QTreeWidget;

namespace opsdesk {

// The network client window (window 4): the connected clients with their names and
// connection handles, each ticked while it is active. Closing it hands the ticks back.
class NetClientWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 4;

    NetClientWindow(const common::LanguageTexts &texts, common::WindowGeometryTable &geometry,
                    QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    // Opens the window at its stored place (centred while Ctrl is held) or, when it is
    // open, takes the ticks back and closes it.
    void OpenClientWindow(bool ctrl);
    void CloseClientWindow();
    // The clients as the server last listed them; the open window shows them at once.
    void FillClientList(const std::vector<NetClientRow> &rows);

    // For each listed client (in list order) with a name: the tick of the first row of
    // that name.
    std::vector<std::pair<std::string, bool>> ticks() const;
    QTreeWidget *list() const { return m_list; }

Q_SIGNALS:
    void openChanged(bool open);
    // The window is closing: each client's active flag as its row shows it.
    void ticksTaken(const std::vector<std::pair<std::string, bool>> &ticks);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refill();

    const common::LanguageTexts &m_texts;
    common::WindowGeometryTable &m_geometry;
    std::vector<NetClientRow> m_rows;
    QTreeWidget *m_list = nullptr;
    bool m_open = false;
};

} // namespace opsdesk
