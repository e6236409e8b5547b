#pragma once

#include "EditorActions.h"
#include "EditorController.h"
#include "EditorWindow.h"
#include "trackdraw/EditorMenus.h"

#include <QCursor>

#include <string>

namespace trackdraw {

// What every sheet command asks of the editor, for a command host interface Host.
template <typename Host>
class EditorSheetHost : public Host {
public:
    explicit EditorSheetHost(EditorController &e) : m_e(e) {}
    std::string text(int number) override { return m_e.text(number).toStdString(); }
    std::string statusText() override { return m_e.m_window->statusText(MessageField).toStdString(); }
    void showStatus(const std::string &message) override { m_e.showStatusMessage(QString::fromStdString(message)); }
    void redraw() override { m_e.redrawSheet(); }
    void changed() override { m_e.m_document.setModified(true); }
    void previewChanged() override { m_e.updateOverlay(); }
    void backToSelectTool() override
    {
        m_e.m_currentTool = CmdSelectTool;
        m_e.m_actions->checkTool(CmdSelectTool);
    }

protected:
    // Puts the pointer on a sheet point.
    void putPointerOn(int x, int y) { QCursor::setPos(m_e.m_window->view()->canvas()->mapToGlobal(QPoint(x, y))); }

    EditorController &m_e;
};

} // namespace trackdraw
