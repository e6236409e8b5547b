#pragma once

#include "trackdraw/BlockList.h"
#include "trackdraw/BusLineChange.h"
#include "trackdraw/CommandTable.h"
#include "trackdraw/DiagramTexts.h"
#include "trackdraw/EditorBusLink.h"
#include "trackdraw/EditorDocument.h"
#include "trackdraw/EditorPreferences.h"
#include "trackdraw/EditorTexts.h"
#include "trackdraw/PrinterMetrics.h"
#include "trackdraw/RectangleSelection.h"
#include "trackdraw/SectionColours.h"
#include "trackdraw/SheetHitTest.h"
#include "trackdraw/SheetPointer.h"
#include "SheetTool.h"
#include "trackdraw/TrackDrawing.h"
#include "trackdraw/V2Import.h"

#include "common/GeneralPreferences.h"
#include "common/LanguageTexts.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"

#include <QMessageBox>
#include <QObject>
#include <QPoint>
#include <QColor>
#include <QFont>
#include <QSize>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPrinter;

namespace common::ui {
class SettingsWindow;
}

namespace trackdraw {

class AddressUsageWindow;
class BlockListWindow;
class BusLineChangeDialog;
class DetectorFlagWindow;
class EditorActions;
class EditorLinkView;
class EditorSettingsHost;
class EditorWindow;
class LedEditor;
class PaletteWindows;
class PushButtonTools;
class LevelCrossingTools;
class SheetCursor;
class SheetOverlay;
class SheetPicker;
class SheetTools;
class SectionTools;
class TurnoutEditor;
class SignalTools;
class TurntableDisplayTools;

// The track-diagram editor as a program: start-up, the commands of the shell (document,
// language, help, printing, settings) and the quit, which starts the main menu.
class EditorController : public QObject {
    Q_OBJECT
public:
    // What asks the user; tests replace it.
    struct Prompts {
        std::function<void(const QString &title, const QString &text)> message;
        std::function<void(const QString &title, const QString &text)> information;
        // A Yes/No question; true for Yes.
        std::function<bool(const QString &title, const QString &text)> askYesNo;
        // Whether to replace another existing file; Yes is the default answer when the user
        // chose that file in the requester.
        std::function<bool(const QString &title, const QString &text, bool yesIsDefault)> askOverwrite;
        // Save, Discard or Cancel for unsaved changes.
        std::function<QMessageBox::StandardButton(const QString &text)> askSave;
        // The file requesters: the chosen path, empty when cancelled.
        std::function<QString(const QString &title, const QString &preset, const QString &filter, int language)>
            chooseOpenFile;
        std::function<QString(const QString &title, const QString &preset, const QString &filter, int language)>
            chooseSaveFile;
        // Shows a help page; false when nothing could show it.
        std::function<bool(const QString &path)> openHelp;
        // The printer choice; false when none was chosen.
        std::function<bool(QPrinter &printer)> choosePrinter;
        // Whether Ctrl is held now (the start-up asks for the diagram then).
        std::function<bool()> ctrlHeld;
        // A line of text; nothing when cancelled. A character the diagram file cannot hold is
        // refused as it is typed, with the refusal text ("%1": the character).
        std::function<std::optional<QString>(const QString &title, const QString &prompt, const QString &preset,
                                             const QString &refusal)>
            askText;
        // The font and colour requesters; nothing (an invalid colour) when cancelled.
        std::function<std::optional<QFont>(const QFont &preset)> chooseFont;
        std::function<QColor(const QColor &preset)> chooseColour;
        // The import's page dialog: false when cancelled, else the settings hold the choice.
        std::function<bool(ImportSettings &settings, const std::function<QString(int)> &text)> chooseImportPages;
        // What goes with the selected track sections; nothing when the window was closed.
        std::function<std::optional<BlockDeleteOptions>(const std::function<QString(int)> &text)>
            chooseDeleteOptions;
        static Prompts interactive();
    };

    struct Options {
        std::string hubMenuPath;   // the main menu's executable, started at the quit
        bool startHubMenu = true;
        QSize screenSize;          // the screen the sheet is sized for; empty: the primary screen
        buslink::BusLink::PortFactory portFactory;   // empty: the serial ports of the system
    };

    EditorController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                     Prompts prompts = Prompts::interactive(), QObject *parent = nullptr);
    ~EditorController() override;

    // Runs the start-up. False when the program ended during it.
    bool start();
    // Runs a command of the menus, the toolbar or the shortcut keys.
    void command(int id);
    // The orderly end: asks about unsaved changes, stores the preferences and starts the
    // main menu. False when the user chose to stay.
    bool quit();
    // SIGTERM or SIGINT: ends without asking and without starting the main menu; unsaved
    // changes are kept in a copy that the next start offers.
    void endSession();

    EditorDocument &document() { return m_document; }
    EditorBusLink &busLink() { return m_busLink; }
    EditorWindow *window() const { return m_window.get(); }
    EditorActions &actions() { return *m_actions; }
    const EditorTexts &texts() const { return m_texts; }
    const EditorPreferences &preferences() const { return m_prefs; }
    common::GeneralPreferences &generalPreferences() { return m_general; }
    common::ui::SettingsWindow &settingsWindow() { return *m_settingsWindow; }
    const PrinterMetrics &printerMetrics() const { return m_printer; }
    int language() const { return m_prefs.language; }

    // The commands of the document, as the menu runs them. Opening asks for the file
    // (the document's path preset) when ask is set; path becomes the document's path only
    // when it is opened, never when the user declines it.
    bool openDiagram(bool ask);
    bool openDiagram(bool ask, QString path);
    bool saveDiagram(bool ask);
    void newDiagram();
    bool openRecent(const QString &path);
    void printDiagramPicture();
    void switchLanguage(int language);
    // The editor's own help page, and the settings dialog's page for its help button.
    void openHelp();
    void openSettingsHelp();
    // Scrolls the sheet so that the point lies in the middle of the visible part, the
    // vertical offset taken 50 px further down; the scroll bars keep it in range.
    void centreSheetOn(int x, int y);
    // Puts the settings that the dialog applied into the sheet.
    void settingsApplied();
    // The address windows and the import of the older format.
    void openAddressUsageWindow();
    void openDetectorFlagWindow(int table);
    void importV2Layout();
    AddressUsageWindow *addressUsageWindow() const { return m_usageWindow; }
    // The element a click in the address-usage list highlights: its kind (-1: none) and number.
    struct UsageHighlight {
        int kind = -1;
        int number = 0;
    };
    UsageHighlight usageHighlight() const { return m_usageHighlight; }
    // A click on row `index` of the address-usage list: the last highlight is drawn normally
    // again, the row's element is highlighted.
    void showUsageRow(int index);
    void clearUsageHighlight();
    DetectorFlagWindow *detectorFlagWindow() const { return m_flagWindow; }
    // The test of the element dialogs before they take bit 1..8 of an address.
    bool checkAddressInUse(int line, int address, int bit, int errorOnly);
    // The track-section dialog of section n, or of a new one made of the pending segments
    // (n = 0): the new number, -1 after a change, 0 when nothing changed.
    int openBlockDialog(int number);

    // The sheet's mouse and keys, in sheet pixels.
    void sheetClicked(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void sheetMouseMoved(int x, int y);
    // The view scrolled: the pointer now stands over another sheet point.
    void sheetScrolled();
    // The pointer is at p on the sheet with these buttons held: a move, or the selection's drag.
    void pointerOnSheet(QPoint p, Qt::MouseButtons buttons);
    bool sheetKey(int key, Qt::KeyboardModifiers modifiers);
    const TrackDrawing &trackDrawing() const { return m_track; }
    int currentTool() const { return m_currentTool; }
    const TextToolSettings &textTool() const { return m_textTool; }
    bool shifting() const { return m_shifting; }
    const std::vector<int> &multiSelection() const { return m_multiSelection; }
    // What the last click with the select tool hit.
    const SheetSelection &sheetSelection() const;
    SheetPicker *sheetPicker() const { return m_picker; }
    // The pointer the running command wants over the sheet, and who shows it.
    SheetPointer sheetPointer() const;
    SheetCursor *sheetCursor() const { return m_sheetCursor; }
    // The tools that take the sheet's mouse and keys while a command of theirs runs, and the
    // order in which each kind of event is offered to them (the walk through the track
    // sections among them).
    const SheetToolRoute &sheetTools() const { return m_tools; }
    const SheetToolRoute &sheetToolRoute(SheetEvent event) const;
    PaletteWindows *palettes() const { return m_palettes.get(); }
    // Where the sheet's section colours come from (the bus link's image; tests give a fake).
    void setBusImage(std::unique_ptr<BusImageReader> reader);
    // Who deletes a track section (the track-section editor; tests give a fake).
    void setBlockDeleter(std::unique_ptr<BlockDeleter> deleter) { m_blockDeleter = std::move(deleter); }
    // The right button dragged over the sheet with the select tool, and let go.
    void selectionDragged(int x, int y);
    void selectionReleased();

    // The track-section list, its walk and the bus-line change.
    BlockListWindow *blockListWindow() const { return m_blockList; }
    BusLineChangeDialog *busLineChangeDialog() const { return m_busLineDialog; }
    int blockListHighlight() const { return m_blockListHighlight; }
    int blockWalkSection() const { return m_blockWalk.current(); }

Q_SIGNALS:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openHelpPage(const std::string &file);
    class StatusLog;
    // What the element tools may use of the editor (EditorToolHost).
    class ToolHost;
    std::unique_ptr<ToolHost> m_toolHost;
    class TrackHost;
    class LinkBusImage;

    // Asked before every command while new track waits for its section: false refuses.
    bool confirmDropSelection(int id);
    void handleToolButton(int tool);
    void updateOverlay();
    // Status field 3: the picture of the segment-end code (0: none).
    void showSegmentEnd(int segmentEnd);
    // What belonged to the document before it was opened anew or emptied: the selection,
    // the track being drawn, the current text and every tool's running command.
    void dropEditingState();
    // Gives the sheet the pointer the running command wants; runs after every command and
    // every event of the sheet.
    void updatePointer();
    class PointerUpdate;
    class BlockWalkTool;
    void routeSheetEvents();
    // The text tool: asks for the text to place; false (the select tool again) when none.
    bool askTextToPlace();
    // The tool's font and colour requesters; true when one was chosen.
    bool chooseTextFont();
    void startShift();
    void endShift();
    void dropMultiSelection();
    // Deletes the selected track sections with what the user chooses to go with them.
    void deleteMultiSelection();
    // Esc: ends the text tool (back to the select tool) and drops a multi-selection.
    void cancelPlacing();
    bool chooseTextColour();
    void takeCurrentTextSettings();
    bool loadLanguage();
    QString text(int n) const;
    QString diagramFilter() const;
    void updateTitle();
    void redrawSheet();
    bool askToSaveChanges();
    // The diagram the next start opens (the general preferences' AutoLoadBWS).
    void rememberDiagram(const std::string &path);
    // SIGTERM with unsaved changes: they are kept in a copy beside the diagram and noted
    // for the next start, which offers them.
    void keepUnsavedWork();
    void offerKeptWork();
    void showStatusMessage(const QString &message);
    // Puts the mouse pointer on a point of the visible part of the sheet, given from its
    // top left corner.
    void putPointerOnVisibleSheet(SheetPoint point);
    // Shows language line `number` followed by `tail`; while it stays shown, a change of
    // language shows it again in the new language.
    void showStatusText(int number, const QString &tail = {});
    void finish(bool startHubMenu);

    platform::DataFolder m_folder;
    platform::Clock &m_clock;
    Options m_options;
    Prompts m_prompts;
    int m_sectionLine = 0;   // the bus line a new track section starts with
    std::unique_ptr<StatusLog> m_log;
    EditorBusLink m_busLink;
    EditorDocument m_document;
    EditorTexts m_texts;
    EditorPreferences m_prefs;
    common::GeneralPreferences m_general;
    common::LanguageTexts m_setupTexts{"trackdraw"};
    bool m_generalFound = false;
    PrinterMetrics m_printer;
    std::unique_ptr<EditorActions> m_actions;
    std::unique_ptr<EditorWindow> m_window;
    std::unique_ptr<EditorSettingsHost> m_settingsHost;
    std::unique_ptr<common::ui::SettingsWindow> m_settingsWindow;
    std::unique_ptr<TrackHost> m_trackHost;
    TrackDrawing m_track;
    SheetOverlay *m_overlay = nullptr;
    SheetCursor *m_sheetCursor = nullptr;
    std::unique_ptr<BlockWalkTool> m_walkTool;
    SheetToolRoute m_tools;
    std::array<SheetToolRoute, 4> m_routes;
    int m_currentTool = kFirstTool;
    TextToolSettings m_textTool;
    int m_currentText = -1;
    bool m_shifting = false;
    bool m_selecting = false;
    SheetPoint m_selectionStart, m_selectionEnd;
    std::optional<SheetPoint> m_rightPressedAt; // where a selection rectangle being dragged starts
    std::vector<int> m_multiSelection;
    QMenu *m_selectionMenu = nullptr;
    SheetPicker *m_picker = nullptr;
    std::unique_ptr<SheetTools> m_sheetTools;
    std::unique_ptr<PaletteWindows> m_palettes;
    std::unique_ptr<BusImageReader> m_busImage;
    std::unique_ptr<BlockDeleter> m_blockDeleter;
    QString m_statusBeforeShift;
    struct LanguageStatus {
        int number = 0;   // 0: the message shown is no language line
        QString tail, shown;
    } m_languageStatus;
    bool m_ended = false;
    std::unique_ptr<EditorLinkView> m_linkView;
    // Runs the address and import commands; false for other operations.
    bool runAddressCommand(const ElementCommand &command);
    bool runBlockCommand(const ElementCommand &command);
    common::LogSink &logSink();
    // Track sections: the commands that pick, move, copy and delete sections and place
    // their name labels and loco markers.
    std::unique_ptr<SectionTools> m_sectionTools;
    bool runSectionCommand(const ElementCommand &command);
    // While a command has the sheet only the sheet's mouse and keys act: menus and toolbar
    // are off and the sheet has the focus.
    void takeSheet(bool taken);

public:
    SectionTools *sectionTools() const { return m_sectionTools.get(); }

private:
    AddressUsageWindow *m_usageWindow = nullptr;   // children of the main window
    UsageHighlight m_usageHighlight;
    DetectorFlagWindow *m_flagWindow = nullptr;
    ImportSettings m_importSettings;
    // The track-section list, its walk and the bus-line change.
    bool runBlockListCommand(const ElementCommand &command);
    void openBlockList(bool create);
    void showBlockListSection(int number);
    void startBlockWalk();
    void showBlockWalkSection();
    void endBlockWalk(bool goOn);
    bool blockWalkClick(Qt::MouseButton button);
    bool blockWalkKey(int key);
    void openBusLineChange(int kind);
    void changeBusLines(BusLineChangeKind kind, const BusLineChangeRequest &request);
    BlockListWindow *m_blockList = nullptr;   // children of the main window
    BusLineChangeDialog *m_busLineDialog = nullptr;
    int m_blockListHighlight = 0;
    BlockWalk m_blockWalk;
    QString m_statusBeforeWalk;
    // Push buttons, level crossings and their barrier buttons.
    std::unique_ptr<PushButtonTools> m_buttonTools;
    std::unique_ptr<LevelCrossingTools> m_crossingTools;
    bool runPushButtonCommand(const ElementCommand &command);

public:
    PushButtonTools &pushButtonTools() { return *m_buttonTools; }
    LevelCrossingTools &levelCrossingTools() { return *m_crossingTools; }

    // Turnouts: placing, their dialog, commands, detection, walk and list.
public:
    TurnoutEditor &turnouts() { return *m_turnouts; }
private:
    bool runTurnoutCommand(const ElementCommand &command);
    std::unique_ptr<TurnoutEditor> m_turnouts;
    // Signals: placing, the dialog, the commands, the list and the walk.
    std::unique_ptr<SignalTools> m_signalTools;
    bool runSignalCommand(const ElementCommand &command);

public:
    SignalTools &signalTools() { return *m_signalTools; }
    // Turntables and text displays: their commands and the tools that place them.
    bool runTurntableCommand(const ElementCommand &command);
    bool runTextDisplayCommand(const ElementCommand &command);
    std::unique_ptr<TurntableDisplayTools> m_turntableDisplayTools;

    // LEDs: placing, commands, dialog and list.
    std::unique_ptr<LedEditor> m_leds;
    bool runLedCommand(const ElementCommand &command);

public:
    LedEditor *leds() const { return m_leds.get(); }
};

} // namespace trackdraw
