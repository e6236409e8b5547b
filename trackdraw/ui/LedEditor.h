#pragma once

#include "SheetTool.h"
#include "trackdraw/CommandTable.h"
#include "trackdraw/LedCommands.h"

#include <Qt>

#include <memory>

class QPainter;

namespace trackdraw {

class EditorToolHost;
class LedListWindow;

// The LEDs in the editor: placing with the LED tool, the LED commands of the menus and
// context menus, the property dialog, the list window, and the highlight and preview
// painted over the sheet.
class LedEditor : public SheetTool {
public:
    explicit LedEditor(EditorToolHost &editor);
    ~LedEditor();

    // Runs an LED operation; false for other operations.
    bool run(const ElementCommand &command);
    // A left click with the LED tool: the dialog, then a circle at the snapped point and
    // its label.
    void place(int x, int y);
    // The dialog of LED n (0: a new one) opened on circle `circle`: the LED stored, or 0.
    int openDialog(int n, int circle);
    void openListWindow();
    // Shows LED n as the list's row click and the address-usage list do: every circle ringed.
    void showLed(int n);
    void clearHighlight();
    // A pick on the sheet: the picked element's row is selected in the open list.
    void sheetPicked() override;

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override { return m_commands.active(); }
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override { return m_commands.pointer(); }
    // A new or opened document: nothing runs, nothing is highlighted.
    void reset() override;
    void paintPreview(QPainter &p) const override;

    LedCommands &commands() { return m_commands; }
    LedListWindow *listWindow() const { return m_list; }

private:
    bool leftClick(int x, int y);
    bool rightClick();
    class Host;
    void updateMode();
    void refreshList();

    EditorToolHost &m_editor;
    std::unique_ptr<Host> m_host;
    LedCommands m_commands;
    LedListWindow *m_list = nullptr;   // a child of the main window
    int m_rememberedLine = 0;          // the bus line of the LED stored new last
    bool m_wasActive = false;
};

} // namespace trackdraw
