#pragma once

#include "SheetTool.h"
#include "trackdraw/DiagramTextCommands.h"
#include "trackdraw/FreeGraphics.h"

#include <memory>

class QPainter;

namespace trackdraw {

class EditorToolHost;

// The commands of diagram texts and free graphics that take the sheet's mouse and keys
// for a while (picking, moving, shaping): runs them, routes the sheet's events to the one
// that runs, keeps the menus disabled meanwhile and paints its preview over the sheet.
class SheetTools : public SheetTool {
public:
    explicit SheetTools(EditorToolHost &editor);
    ~SheetTools();

    // Runs the command when it is one of these; false for other ids.
    bool command(int id);
    // Tool button 22: figures of lines one after another.
    void startGraphicTool();
    // The select tool hit something: a figure becomes current and gives the tool its colour.
    void sheetPicked() override;

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override;
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;
    // A new or opened document: nothing runs, nothing is current.
    void reset() override;
    // The preview of the figure or text being moved, in sheet pixels.
    void paintPreview(QPainter &p) const override;

    const FreeGraphicTool &graphics() const { return m_graphics; }
    const DiagramTextCommands &texts() const { return m_texts; }

private:
    bool leftClick(int x, int y);
    bool rightClick();
    class GraphicHost;
    class TextHost;
    void updateMode();

    EditorToolHost &m_editor;
    std::unique_ptr<GraphicHost> m_graphicHost;
    std::unique_ptr<TextHost> m_textHost;
    FreeGraphicTool m_graphics;
    DiagramTextCommands m_texts;
    bool m_wasActive = false;
};

} // namespace trackdraw
