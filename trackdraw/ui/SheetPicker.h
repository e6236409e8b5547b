#pragma once

#include "trackdraw/SheetHitTest.h"

#include <QObject>

#include <deque>
#include <functional>
#include <map>

class QMenu;

namespace trackdraw {

class EditorWindow;

// A left click on the sheet with the select tool: finds the element under it, highlights
// a track section, and shows the element's context menus one after the other. Their items
// give their command ids to the editor's command dispatch; the operations read the
// selection afterwards.
class SheetPicker : public QObject {
    Q_OBJECT
public:
    SheetPicker(EditorWindow &window, diagram::Layout &layout, QObject *parent = nullptr);

    // Builds the menus in the language of text.
    void retranslate(const std::function<QString(int)> &text);
    // Hit test at sheet pixel (x, y), with the menus.
    void pick(int x, int y);
    // Ends the highlight of the last selection.
    void cancelEditOperation();
    // A level-crossing command ran: the next one picks its crossing anew.
    void clearLevelCrossing() { m_selection.levelCrossing = 0; }

    const SheetSelection &selection() const { return m_selection; }
    // How labels and diagram texts are measured on the sheet.
    const SheetMeasure &measure() const { return m_measure; }
    int highlightedBlock() const { return m_highlightedBlock; }
    QMenu *menu(int number) const;

Q_SIGNALS:
    void command(int id);

private:
    void showNextMenu();
    void highlightGraphic(const diagram::FreeGraphic &g);

    EditorWindow &m_window;
    diagram::Layout &m_layout;
    std::function<QString(int)> m_text;
    SheetMeasure m_measure;
    SheetSelection m_selection;
    int m_highlightedBlock = 0;
    std::map<int, QMenu *> m_menus;
    std::deque<SheetMenu> m_waiting;
};

} // namespace trackdraw
