#pragma once

#include "SheetDrawing.h"

#include "diagram/DiagramState.h"
#include "diagram/ui/DiagramView.h"

#include <QMainWindow>

#include <array>
#include <functional>

class QLabel;
class QMenu;
class QTimer;
class QToolBar;

namespace trackdraw {

class EditorActions;

// The status bar's fields: page, cell x, cell y, cursor state, ports, clock, message.
enum StatusField { PageField = 0, CellXField, CellYField, CursorField, PortField, ClockField, MessageField };

// The editor's main window (window 0): the menu bar, the toolbar with the tool group and
// its drop-down menus, the status bar of seven fields with its clock, and the sheet: the
// whole diagram drawn into one 16-bit image shown in a scroll area.
class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    EditorWindow(diagram::Layout &layout, EditorActions &actions, QWidget *parent = nullptr);
    ~EditorWindow() override;

    // Makes the sheet for the screen size; false (nothing made) when the size is 0 or
    // the image cannot be had.
    bool createSheet(int screenWidth, int screenHeight, const diagram::ui::DiagramStyle &style);
    // Fills the sheet with the background and draws every element anew, the track sections
    // in the colours of a new snapshot of the bus image.
    void redrawSheet();
    // Where the section colours come from (nothing: no section is occupied).
    void setBusImage(const BusImageReader *reader) { m_sheet.setBusImage(reader); }
    void setStyle(const diagram::ui::DiagramStyle &style);
    // The grid dots under the diagram, on or off (the next redraw shows it).
    void setGridDots(bool on) { m_sheet.setGridDots(on); }
    bool gridDots() const { return m_sheet.gridDots(); }
    // One track section drawn highlighted (colour 255) or, with 0, in its normal colours.
    void drawBlock(int block, int32_t colour);

    // Menu bar, drop-down menus and status texts in the language of text.
    void retranslate(const std::function<QString(int)> &text);
    void showStatusMessage(const QString &message);
    QString statusText(StatusField field) const;

    // Shows page 1..page count; false for others.
    bool showPage(int page);
    // The visible part of the sheet as an image.
    QImage visibleSheet();

    diagram::ui::DiagramView *view() const { return m_view; }
    diagram::ui::DiagramSurface &surface() { return m_sheet.surface(); }
    const diagram::PageFormatTable &pages() const { return m_sheet.pages(); }
    const diagram::HitGrid &hitGrid() const { return m_sheet.hitGrid(); }
    const BlockCellMap &blockCellMap() const { return m_sheet.blockCellMap(); }
    const diagram::ui::DiagramStyle &style() const { return m_sheet.style(); }
    void setStatusText(StatusField field, const QString &text);
    // The picture in front of the pointer field (whether the pointer may end the segment
    // being drawn) and the port field (the port's state); name as the picture files are
    // named, empty for none.
    void setStatusPicture(StatusField field, const QString &name);
    QString statusPicture(StatusField field) const;
    // Redraws one section in the colours its detector bit gives in a fresh snapshot.
    void showSectionOccupancy(int block);
    QToolBar *toolbar() const { return m_toolbar; }
    QMenu *pageMenu() const { return m_pageMenu; }
    // The pop-up of the port and clock fields: the legend of the port states, items
    // without a command.
    QMenu *portLegendMenu() const { return m_portLegendMenu; }

Q_SIGNALS:
    void closeRequested();
    // The texts are in a new language: what shows a text of its own shows it anew.
    void retranslated();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createToolbar();
    void createStatusBar();
    void updateClock();

    EditorActions &m_actions;
    SheetDrawing m_sheet;
    diagram::ui::DiagramView *m_view = nullptr;
    QToolBar *m_toolbar = nullptr;
    std::array<QLabel *, 7> m_fields{};
    std::array<QLabel *, 7> m_pictures{};   // CursorField and PortField only
    QMenu *m_pageMenu = nullptr;
    QMenu *m_portLegendMenu = nullptr;
    std::vector<QMenu *> m_dropMenus;
    QTimer *m_clock = nullptr;
    QString m_clockText;
    std::function<QString(int)> m_text;
};

} // namespace trackdraw
