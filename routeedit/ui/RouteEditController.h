#pragma once

#include "routeedit/RouteDocument.h"
#include "routeedit/RouteEditTexts.h"

#include "common/GeneralPreferences.h"
#include "common/Log.h"
#include "platform/Clock.h"
#include "platform/DataFolder.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>

#include <functional>
#include <memory>

namespace routeedit {

class RouteCanvasWindow;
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
        std::function<QString(const QString &title, const QString &preset, const QString &filter)> chooseFile;
        std::function<void(const QString &path)> openHelp;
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
    // SIGTERM or SIGINT: ends without asking and without starting the main menu.
    void endSession();

    RouteDocument &document() { return m_document; }
    RouteEditWindow *mainWindow() const { return m_window.get(); }
    RouteCanvasWindow *canvasWindow() const { return m_canvas.get(); }
    RouteEditActions &actions() { return *m_actions; }
    int language() const { return m_language; }
    const RouteEditTexts &texts() const { return m_texts; }
    // The route number in the selector, 0 when it holds none.
    int currentRoute() const;

Q_SIGNALS:
    void finished();

private:
    class StatusLog;

    bool loadLanguage();
    void applyTexts();
    QString text(int n) const;
    void updateTitles();
    bool openDiagram(bool ask);
    bool askToSaveChanges();
    bool save();
    void routeSelectorEdited(const QString &text);
    void showRoute(int route);
    void showRouteOne();
    void setLanguage(int language);
    void openHelp();
    void notBuiltYet(const QString &feature);
    void finish();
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
    std::unique_ptr<RouteEditActions> m_actions;
    std::unique_ptr<RouteEditWindow> m_window;
    std::unique_ptr<RouteCanvasWindow> m_canvas;
    QSet<QString> m_notBuiltLogged;
    bool m_showing = false;
    bool m_ended = false;
};

} // namespace routeedit
