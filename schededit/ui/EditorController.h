#pragma once

#include "CopyLinesDialog.h"
#include "EditorActions.h"
#include "EditorDialogs.h"
#include "EditorMainWindow.h"
#include "LayoutViewWindow.h"
#include "TimetableGridWindow.h"
#include "common/GeneralPreferences.h"
#include "common/Log.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "schededit/CommandCatalogue.h"
#include "schededit/EditorLayout.h"
#include "schededit/EditorPreferences.h"
#include "schededit/EditorTexts.h"
#include "schededit/TimetableDocument.h"
#include "schededit/ValueLists.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QPrinter;

namespace schededit {

// The timetable editor's spine: start-up in its order, the dispatch of every menu and
// toolbar command, the timetable file commands and the exit, which starts the main menu.
class EditorController : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool startHubMenu = true;
        std::string hubMenuPath; // empty: the main menu beside our own executable
        EditorDialogs *dialogs = nullptr;  // nullptr: the real requesters
        common::LogSink *log = nullptr;    // nullptr: standard error
        platform::Clock *clock = nullptr;  // nullptr: the system clock
        // Runs one of the editor's own dialogs; true when it was accepted. Empty: exec().
        std::function<bool(QDialog &)> runDialog;
        // Shows a popup menu of (id, text) at the mouse; the chosen id or -1. Empty: a QMenu.
        std::function<int(const std::vector<std::pair<int, std::string>> &)> popupMenu;
        // Sets up the printer; withDialog: the user chooses it. False cancels the printout.
        // Empty: the print dialog, or the printer of the last printout (the default one
        // before the first).
        std::function<bool(QPrinter &, bool withDialog)> choosePrinter;
    };

    EditorController(const platform::DataFolder &folder, Options options);
    ~EditorController() override;

    // Runs the start-up and shows the main window.
    void start();

    EditorMainWindow *mainWindow() const { return m_window.get(); }
    TimetableGridWindow *gridWindow() const { return m_gridWindow; }
    EditorActions &actions() { return m_actions; }
    TimetableDocument &document() { return m_doc; }
    const CommandCatalogue &catalogue() const { return m_catalogue; }
    const CommandCatalogue::IdTable &idTable() const { return m_ids; }
    const ValueLists &valueLists() const { return m_valueLists; }
    const EditorTexts &texts() const { return m_texts; }
    const EditorPreferences &preferences() const { return m_prefs; }
    const std::vector<std::string> &recentFiles() const { return m_prefs.recentFiles; }
    const EditorLayout &layout() const { return m_layout; }
    LayoutViewWindow *layoutView() const { return m_layoutView; }
    // The locos of the loco database, in file order.
    const std::vector<std::string> &locoNames() const { return m_locoNames; }
    // The current timetable file name, empty when the timetable has none yet.
    const std::string &fileName() const { return m_fileName; }
    // Whether a plain save writes to fileName() without asking for a name.
    bool savesToFileName() const { return m_fileNameIsTimetables && !m_fileName.empty(); }
    QString windowTitle() const;

    // Menu, toolbar and group-button commands by id.
    void HandleMenuCommand(int id);
    // Asks when the timetable is modified; on Yes (or unmodified) writes the preferences,
    // closes the main window and ends the editor.
    void RequestEditorExit();
    // Ends without starting the main menu (the session is ending).
    void endSession();
    void SetEditorLanguage(int language);
    void OpenRecentTimetable(int index);

    // A diagram chosen in the requester (the preferences' start diagram proposed) is read.
    void ChooseLayoutForView();
    // Opens the layout view, asking for a diagram first while none is loaded.
    void OpenLayoutView();
    // A left click at image pixel (x, y) of the layout view: the popup of the object's
    // commands; the chosen one goes into the current line.
    void pickInLayoutView(int x, int y);

Q_SIGNALS:
    // The exit has finished ("schededit.dat" written, the main menu started).
    void finished();

private:
    QString menuText(int n) const { return QString::fromStdString(m_texts.text(n)); }
    std::string path(const std::string &name) const;
    void LoadEditorLanguage();
    void loadCatalogue();
    void buildValueLists();
    // The group buttons below the grid from the catalogue.
    void buildGroupButtons();
    void rebuildMenu();
    void updateTitle();
    bool loadTimetableFile(const std::string &name);
    // What a reader skipped or changed in the file, in a window the user can read.
    void showReadProblems(const std::string &name, const std::vector<common::ReadProblem> &problems);
    bool confirmDiscard();
    bool OpenTimetableWithRequester();
    // The save commands; false when nothing was written.
    bool SaveTimetable(bool askName);
    bool ChooseTimetableFileName(bool forNew);
    void NewTimetable(bool fromToolbar);
    void ShowEditorHelp();
    // The copy and move dialogs and the copy they start.
    void CopyLinesWithDialog(CopyLinesDialog::Mode mode, const std::string &file = {});
    void CopyFromFileMenu();
    bool runDialog(QDialog &dialog);
    void ReplaceLocoWithDialog(const std::string &proposal);
    // The loco field was left: another loco is offered for replacing the current one, the
    // same one stays, a first one gives the sequence its header; it becomes the current loco.
    void locoFieldLeft(const std::string &typed);
    void RenameSequence();
    void FindCommand();
    // Shows the current sequence anew when the document was rebuilt.
    void refreshGrid();
    void finishExit();
    // SIGTERM with unsaved changes: they are kept in a copy beside the timetable and noted
    // for the next start, which offers them. False when the copy could not be written.
    bool keepUnsavedTimetable();
    void offerKeptTimetable();
    void loadLocoNames();
    bool openLayout(const std::string &name);
    void ImportOldTimetable();
    void PrintTimetableWithDialog(bool choosePrinter);
    int popupMenu(const std::vector<std::pair<int, std::string>> &entries);

    platform::DataFolder m_folder;
    Options m_options;
    std::unique_ptr<EditorDialogs> m_ownDialogs;
    EditorDialogs *m_dialogs = nullptr;
    std::unique_ptr<common::LogSink> m_ownLog;
    common::LogSink *m_log = nullptr;

    EditorActions m_actions;
    std::unique_ptr<EditorMainWindow> m_window;
    QPointer<QWidget> m_startWindow;
    TimetableGridWindow *m_gridWindow = nullptr; // owned by the main window

    EditorPreferences m_prefs;
    common::GeneralPreferences m_general;
    EditorTexts m_texts;
    CommandCatalogue m_catalogue;
    CommandCatalogue::IdTable m_ids;
    ValueLists m_valueLists;
    std::vector<std::string> m_locoNames;
    EditorLayout m_layout;
    QPointer<LayoutViewWindow> m_layoutView;
    int m_pickedNumber = 0;
    QString m_printerName; // the printer of the last printout
    TimetableDocument m_doc;
    // The name offered for the timetable; it is where a plain save writes only once the
    // timetable was read from or saved to that file or the user chose the name for it.
    std::string m_fileName;
    bool m_fileNameIsTimetables = false;
    // The timetable a copy kept at a session's end was taken back for: kept again under
    // its name while the file name still is that one.
    std::string m_takenBackFor;
    int m_copySource = 0; // the sequence last copied from another file
    bool m_quit = false;
};

} // namespace schededit
