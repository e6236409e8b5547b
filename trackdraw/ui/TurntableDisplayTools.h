#pragma once

#include "SheetTool.h"
#include "trackdraw/TextDisplayTool.h"
#include "trackdraw/TurntableTool.h"

#include "diagram/ui/DiagramFonts.h"

#include <memory>

class QPainter;

namespace trackdraw {

class EditorToolHost;

// The turntable and text-display commands of the editor: runs them, routes the sheet's
// events to the one that runs, keeps the menus disabled meanwhile, opens their dialogs and
// paints the deck, box or label being moved over the sheet.
class TurntableDisplayTools : public SheetTool {
public:
    explicit TurntableDisplayTools(EditorToolHost &editor);
    ~TurntableDisplayTools();

    // Tool button 24 (a new text display) or 25 (a new turntable); false for others.
    bool toolChosen(int tool);
    // The commands run on these; updateMode() after each.
    TurntableTool &turntables() { return *m_turntables; }
    TextDisplayTool &displays() { return *m_displays; }
    // Menus and toolbar off while a command has the sheet, on again after it.
    void updateMode();

    bool click(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
    bool mouseMoved(int x, int y) override;
    bool key(int key) override;
    bool active() const override;
    // The pointer the running command wants over the sheet.
    SheetPointer pointer() const override;
    void reset() override;
    void paintPreview(QPainter &p) const override;

    // The dialogs, as the commands open them.
    bool openTurntableDialog(int t, bool isNew);
    int openDisplayDialog(int box, bool isNew);

    int32_t currentTurntableColour() const { return m_turntableColour; }

private:
    bool clickAt(int x, int y, bool left);
    template <typename Host>
    class CommonHost;
    class TurntableHostImpl;
    class DisplayHostImpl;

    EditorToolHost &m_editor;
    std::unique_ptr<TurntableHostImpl> m_turntableHost;
    std::unique_ptr<DisplayHostImpl> m_displayHost;
    std::unique_ptr<TurntableTool> m_turntables;
    std::unique_ptr<TextDisplayTool> m_displays;
    diagram::ui::QtTextMetrics m_metrics;
    int32_t m_turntableColour = 0;
    bool m_wasActive = false;
};

} // namespace trackdraw
