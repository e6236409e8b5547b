#pragma once

#include "RouteEntryDialog.h"
#include "RouteListDialogs.h"
#include "routeedit/RouteDocument.h"
#include "routeedit/RouteEditTexts.h"

#include "common/GeneralPreferences.h"
#include "common/Log.h"
#include "common/ReadProblem.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>

#include <functional>
#include <memory>

class QPrinter;

namespace routeedit {

class RouteCanvasWindow;
class RouteDiagramDisplay;
class RouteEditActions;
class RouteEditWindow;

// The route editor as a program: start-up, the two windows, the commands, the
// language switch and the end, which starts the main menu.
class RouteEditController : public QObject {
    Q_OBJECT
public:
    // What asks the user; tests replace it.
    struct Prompts {
        std::function<void(const QString &title, const QString &text)> message;
        // Save, Discard or Cancel for unsaved routes.
        std::function<QMessageBox::StandardButton(const QString &text)> askSave;
        std::function<bool(const QString &text)> askYesNo;
        // The open-file requester: the chosen path, empty when cancelled.
        std::function<QString(const QString &title, const QString &preset, const QString &filter, int language)>
            chooseFile;
        // Shows a help page; false when nothing could show it.
        std::function<bool(const QString &path)> openHelp;
        // A Yes/No question with its title; true for Yes.
        std::function<bool(const QString &title, const QString &text)> question;
        // The element dialog: the input on OK, nothing when it was closed.
        std::function<std::optional<EntryInput>(const EntryRequest &request)> editEntry;
        // The delete-parts dialog: the parts chosen, nothing for Cancel.
        std::function<std::optional<DeleteParts>()> chooseDeleteParts;
        // The printer choice; false when none was chosen.
        std::function<bool(QPrinter &printer)> choosePrinter;
        // What was not read whole from the files just opened: one line per problem.
        // The notes and problems of a read, titled problemsTitle when there is a problem.
        std::function<void(const QString &problemsTitle, const QString &notesTitle, const QStringList &notes,
                           const QStringList &problems)>
            readReport;
        static Prompts interactive();
    };

    struct Options {
        std::string hubMenuPath;   // the main menu's executable, started at the end
        bool startHubMenu = true;
        QSize screenSize;          // the screen the canvas is sized for; empty: the primary screen
    };

    RouteEditController(const platform::DataFolder &folder, platform::Clock &clock, Options options,
                        Prompts prompts = Prompts::interactive(), QObject *parent = nullptr);
    ~RouteEditController() override;

    // Runs the start-up. False when the program ended during it (the end was orderly).
    bool start();
    // Runs a command of the menus, the toolbar or the buttons.
    void command(int id, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Ends the program: asks about unsaved routes, writes the language and starts the
    // main menu. False when the user chose to stay.
    bool endProgram();
    // SIGTERM or SIGINT: ends without asking and without starting the main menu; unsaved
    // routes are kept in a copy that the next start offers.
    void endSession();

    RouteDocument &document() { return m_document; }
    RouteEditWindow *mainWindow() const { return m_window.get(); }
    RouteCanvasWindow *canvasWindow() const { return m_canvas.get(); }
    RouteEditActions &actions() { return *m_actions; }
    int language() const { return m_language; }
    const RouteEditTexts &texts() const { return m_texts; }
    // The route number in the selector, 0 when it holds none.
    int currentRoute() const;

    // A click on the diagram at surface pixel (x, y).
    void diagramClicked(int x, int y);
    // Adds the element to the current route's selected set, or removes it.
    void addOrRemoveElement(int kind, int number);
    // A trigger row's combo chose the entry with this text number.
    void triggerChosen(int set, int key, int kindText);
    // The row of the selected set's element list chosen for delete and move (-1: none).
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int row);
    // The route shown on the diagram and in the lists (0: none).
    int shownRoute() const;

Q_SIGNALS:
    void finished();

private:
    class StatusLog;

    bool loadLanguage();
    void applyTexts();
    QString text(int n) const;
    void updateTitles();
    bool openDiagram(bool ask);
    // The read report after opening: the reader's problems and the route file's signal
    // elements whose aspect the signal cannot show, under the name of the file they are about.
    void reportWhatWasNotRead(const std::vector<common::ReadProblem> &problems);
    bool askToSaveChanges();
    bool save();
    void routeSelectorEdited(const QString &text);
    void showRoute(int route);
    void fillTriggerRows(int route, int set);
    void fillElementList(int route, int set);
    void showReleaseHint(int route);
    void showRouteOne();
    void deleteSelectedElement();
    void deleteParts();
    void deleteAllRoutes();
    void sortElements();
    void moveElement(bool up);
    void printRoute();
    void redrawWholeDiagram();
    // Asks the element dialog; the entry is checked by check before it closes. shown: a
    // stored condition the dialog opens with.
    std::optional<EntryInput> askEntry(int kind, int titleText, int number, const std::string &name,
                                       std::function<QString(const EntryInput &)> check,
                                       std::optional<EntryInput> shown = std::nullopt);
    void refused(int messageText, const std::vector<int64_t> &args = {});
    QString refusalMessage(int messageText, const std::vector<int64_t> &args) const;
    void setLanguage(int language);
    void openHelp();
    void finish();
    // SIGTERM with unsaved routes: they are kept in a copy beside the route file and noted
    // for the next start, which offers them.
    void keepUnsavedRoutes();
    void offerKeptRoutes();
    void wire();

    platform::DataFolder m_folder;
    platform::Clock &m_clock;
    Options m_options;
    Prompts m_prompts;
    std::unique_ptr<StatusLog> m_log;
    RouteDocument m_document;
    RouteEditTexts m_texts;
    int m_language = 1;
    common::GeneralPreferences m_general;
    bool m_generalFound = false;
    QString m_requesterPreset;
    std::function<void()> m_startReport; // a read report waiting for the windows
    std::unique_ptr<RouteEditActions> m_actions;
    std::unique_ptr<RouteEditWindow> m_window;
    std::unique_ptr<RouteCanvasWindow> m_canvas;
    std::unique_ptr<RouteDiagramDisplay> m_display;
    int64_t m_clickGuard = 0;
    int m_selectedRow = -1;
    bool m_scrollToSelected = false;
    int m_pendingRow = -1;
    bool m_showing = false;
    // The time the field showed for the route (a stored time outside its range shows at the
    // nearest end): only a value other than that is an edit.
    int m_shownTimeTenths = 0;
    bool m_ended = false;
};

} // namespace routeedit
