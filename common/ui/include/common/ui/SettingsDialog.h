#pragma once

#include "common/LanguageTexts.h"
#include "common/SettingsModel.h"

#include <QDialog>
#include <QPointer>
#include <QColor>
#include <QStringList>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QSpinBox;
class QTabWidget;

namespace common::ui {

// One interface type as the COM-port page offers it.
struct InterfaceChoice {
    std::string name;
    std::vector<int32_t> bauds;
};

// What the dialog shows besides the preferences, gathered by the program each time the
// dialog opens (the ports are probed anew then).
struct SettingsContext {
    std::array<bool, kComPortCount> portPresent {};
    std::vector<InterfaceChoice> interfaces;
    DeskDialogValues desk;
    std::string openDiagram, openTimetable;
    bool timetableRunning = false;
    // The program's data folder: a file chosen inside it is kept relative to it.
    std::string dataFolder;
};

// The program's side of the settings dialog: its apply step and what the pages need.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;
    // Probes the ports, reloads the setup texts and gathers what the dialog shows.
    virtual SettingsContext settingsContext() = 0;
    // Apply: checks the form and, when every check passes, puts it in force. Returns the
    // failed checks in their order (empty: applied).
    virtual std::vector<SettingsProblem> applySettings(const SettingsForm &form) = 0;
    // The dialog was closed without applying (close button, close box, second call).
    virtual void settingsClosed() = 0;
    // A diagram colour changed in the dialog; it takes effect at once.
    virtual void colourChanged(int entry, int32_t colour) = 0;
    // The diagram's track line, for the previews.
    virtual void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) = 0;
    // The help page of the current language.
    virtual void openHelp() = 0;
    // A file requester: the diagram (true) or timetable for auto-loading; empty when cancelled.
    virtual QString chooseLayoutFile(bool diagram, const QString &startPath) = 0;
};

// Reads the settings-dialog texts of the current language anew, as every program does when
// its settings dialog opens. A missing file is said through `message` (title "Error", the
// file named); the dialog's texts then stay as they were.
void LoadSetupTextsSaying(common::LanguageTexts &texts,
                          const std::function<void(const QString &title, const QString &text)> &message,
                          common::LogSink &log = common::NullLog::instance());

// The colour chooser as the dialog calls it: the start colour and the program's custom
// colours; an invalid colour when cancelled. Tests replace it.
using ColourChooser = std::function<QColor(const QColor &start, QWidget *owner)>;
// The serial devices the device window offers, as its list shows them. Tests replace it.
using SerialDeviceLister = std::function<QStringList()>;

// The settings dialog (window 13): ten tab pages over the general preferences and the
// desk's own values; its widgets are named by their preference keys.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 13;
    // Setup texts of the device window's button and title, and of the power-off switch's tip.
    static constexpr int kDeviceManagerText = 208;
    static constexpr int kPowerOffAtExitTip = 209;
    // The message instead of the dialog while the timetable runs.
    static constexpr int kTimetableRunningText = 210;
    // A typed client name the full list could not take (%1 the name).
    static constexpr int kClientNotAddedText = 213;
    // Page indexes the callers choose.
    enum Page { AutoStartPage = 0, ColourPage = 1, DrawingPage = 2, TurnoutPage = 3, SignalPage = 4,
                BusLinePage = 5, ComPortPage = 6, AutoRunPage = 7, NetworkPage = 8, ExitPage = 9 };

    SettingsDialog(GeneralPreferences &prefs, const LanguageTexts &texts, SettingsHost &host,
                   const SettingsContext &context, QWidget *owner);

    QTabWidget *pages() const { return m_tabs; }
    // The fields' values as they stand.
    SettingsForm form() const;
    // The preview images of the colour rows, by entry, and the line-width preview.
    QImage colourPreview(int entry) const;
    QImage lineWidthPreview() const;

    // The reactions of the buttons.
    void apply();
    void chooseStateColour(int entry);
    void resetStateColour(int entry);
    void addClient();
    void removeClient();
    // The device window: the serial devices present and the device each COM number opens.
    void showDeviceMap();

    // How a failed check's message is shown (default: a warning box); tests replace it.
    std::function<void(const QString &title, const QString &text)> message;

    // Replaces the chooser; an empty one brings back QColorDialog, whose custom colours
    // stay for the program's run.
    static void setColourChooser(ColourChooser chooser);
    // Replaces the look for serial devices in /dev; an empty one brings it back.
    static void setSerialDeviceLister(SerialDeviceLister lister);

Q_SIGNALS:
    // The dialog closed without applying.
    void closedWithoutApply();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildAutoStartPage();
    QWidget *buildColourPage();
    QWidget *buildDrawingPage();
    QWidget *buildTurnoutPage();
    QWidget *buildSignalPage();
    QWidget *buildBusLinePage();
    QWidget *buildComPortPage();
    QWidget *buildAutoRunPage();
    QWidget *buildNetworkPage();
    QWidget *buildExitPage();
    void ClientServerMode(bool server);
    void fitTabsToScreen();
    // After the device window: probes the ports whose device changed and shows which exist.
    void showPortsOfDevices(const std::array<std::string, kComPortCount> &before);
    void DrawColourPreview();
    void drawLineWidthPreview();
    // "Dicke" and "WDicke" as the spin boxes show them (the form's before they exist).
    std::pair<int, int> lineWidths() const;
    void fillBauds(int port, int row, int choice);
    void fillClientList();
    QString text(int n) const;
    QCheckBox *check(const QString &key, int label, int tip, bool on);
    QLineEdit *field(const QString &key, const std::string &value, int tip, bool digitsOnly, int maxLength = 0);

    GeneralPreferences &m_prefs;
    const LanguageTexts &m_texts;
    SettingsHost &m_host;
    SettingsContext m_context;
    SettingsForm m_form;   // the values the fields started with; the clients' list lives here
    QTabWidget *m_tabs = nullptr;
    std::array<QLabel *, 8> m_previews {};
    QLabel *m_lineWidthPreview = nullptr;
    QListWidget *m_clients = nullptr;
    bool m_applied = false;
};

// Opens and closes the settings dialog as the toolbar button does: a second call closes
// it. The stored geometry of window 13 places it (centred instead while Ctrl is held).
class SettingsWindow : public QObject {
    Q_OBJECT
public:
    SettingsWindow(GeneralPreferences &prefs, const LanguageTexts &texts, SettingsHost &host);

    // OpenSettingsDialog. Returns the dialog when it is open afterwards.
    SettingsDialog *OpenSettingsDialog(QWidget *owner, bool ctrlHeld);
    // Closes the dialog (it stores its geometry) when it is open.
    void close();
    SettingsDialog *dialog() const { return m_dialog; }
    bool isOpen() const { return m_dialog; }

    // How the refusal while the timetable runs is shown; tests replace it.
    std::function<void(QWidget *owner, const QString &title, const QString &text)> warn;

Q_SIGNALS:
    // The dialog opened (true) or closed (false): the toolbar button follows.
    void openChanged(bool open);

private:
    GeneralPreferences &m_prefs;
    const LanguageTexts &m_texts;
    SettingsHost &m_host;
    QPointer<SettingsDialog> m_dialog;
};

} // namespace common::ui
