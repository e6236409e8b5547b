#pragma once

#include "EditorActions.h"
#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "trackdraw/EditorMenus.h"

#include <string>

namespace trackdraw {

// What every sheet command asks of the editor, for a command host interface Host.
template <typename Host>
class EditorSheetHost : public Host {
public:
    explicit EditorSheetHost(EditorToolHost &e) : m_e(e) {}
    std::string text(int number) override { return m_e.text(number).toStdString(); }
    std::string statusText() override { return m_e.statusText().toStdString(); }
    void showStatus(const std::string &message) override { m_e.showStatusMessage(QString::fromStdString(message)); }
    void redraw() override { m_e.redrawSheet(); }
    void changed() override { m_e.document().setModified(true); }
    void previewChanged() override { m_e.updateOverlay(); }
    void backToSelectTool() override { m_e.backToSelectTool(); }

protected:
    // Puts the pointer on a sheet point.
    void putPointerOn(int x, int y) { m_e.putPointerOn(x, y); }

    EditorToolHost &m_e;
};

} // namespace trackdraw
