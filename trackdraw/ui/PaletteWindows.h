#pragma once

#include "trackdraw/SymbolPalettes.h"

#include "common/WindowGeometry.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QActionGroup;
class QPainter;
class QWidget;

namespace trackdraw {

// The turnout palette (window 28) and the signal palette (window 29) of the turnout and
// signal tools: small windows on top of the editor with one check button per symbol. The
// chosen symbol follows the pointer over the sheet as an outline until it is placed.
class PaletteWindows : public QObject {
    Q_OBJECT
public:
    PaletteWindows(QWidget *owner, common::WindowGeometryTable &geometry, QObject *parent = nullptr);
    ~PaletteWindows() override;

    void retranslate(const std::function<QString(int)> &text);
    // A palette button's command: chooses its symbol. False for other ids.
    bool choose(int id);
    // A tool was chosen: its palette opens, the other closes.
    void toolChosen(int tool);
    // Closes both palettes; with backToSelect the select tool is asked for.
    void closeAll(bool backToSelect);
    // A right click on the sheet with no track in the way steps the symbol.
    void stepSymbol();
    // The outline is not shown until the pointer moves again (a symbol was placed).
    void hidePreview()
    {
        m_previewShown = false;
        Q_EMIT previewChanged();
    }
    // Chooses signal state 35..61 as its button would (a symbol taken from the sheet).
    void setSignalState(int state);
    // The pointer moved over the sheet.
    void pointerMoved(int x, int y);
    // The outline of the chosen symbol at the pointer.
    void paintPreview(QPainter &p) const;

    int paletteState() const { return m_state.state(); }
    QWidget *turnoutPalette() const { return m_turnout; }
    QWidget *signalPalette() const { return m_signal; }
    bool previewShown() const { return m_previewShown; }

Q_SIGNALS:
    // A palette button was pressed.
    void command(int id);
    // A palette closed with its close button or Esc: the select tool again.
    void backToSelectTool();
    // The chosen symbol changed: the sheet is drawn anew.
    void redrawSheet();
    void previewChanged();

private:
    struct Palette;
    QWidget *open(bool turnouts);
    void close(bool turnouts, bool backToSelect);
    void release(bool turnouts);
    void check(int button);

    QWidget *m_owner;
    common::WindowGeometryTable &m_geometry;
    std::function<QString(int)> m_text;
    PaletteState m_state;
    QPointer<QWidget> m_turnout, m_signal;
    QPointer<QActionGroup> m_turnoutButtons, m_signalButtons;
    bool m_previewShown = false;
    int m_previewX = 0, m_previewY = 0;
};

} // namespace trackdraw
