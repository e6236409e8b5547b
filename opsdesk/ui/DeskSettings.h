#pragma once

#include "DeskDiagram.h"
#include "common/ui/SettingsDialog.h"
#include "opsdesk/DeskCore.h"
#include "platform/DataFolder.h"

#include <functional>

namespace opsdesk {

// The desk's side of the settings dialog: what it shows, and the apply step that puts new
// settings in force with the worker stopped, then has the worker open the ports anew.
class DeskSettings final : public common::ui::SettingsHost {
public:
    using WorkerPause = std::function<void(const std::function<void()> &work)>;

    // pause runs work with the worker stopped and joined, then lets it go on.
    DeskSettings(DeskCore &core, DeskDiagram &diagram, const platform::DataFolder &folder, WorkerPause pause,
                 std::function<bool()> timetableRunning,
                 std::function<QWidget *()> owner);

    // The desk preferences' values as the dialog shows them, and back.
    static common::DeskDialogValues dialogValues(const DeskPreferences &prefs);
    static void takeDialogValues(const common::DeskDialogValues &values, DeskPreferences &prefs);

    // ---- SettingsHost
    common::ui::SettingsContext settingsContext() override;
    std::vector<common::SettingsProblem> applySettings(const common::SettingsForm &form) override;
    void settingsClosed() override;
    void colourChanged(int entry, int32_t colour) override;
    void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) override;
    // The settings dialog's help button: the settings page.
    void openHelp() override;
    QString chooseLayoutFile(bool diagram, const QString &startPath) override;

    // The file requester's filter for track diagrams, in the desk's language.
    static QString diagramFileFilter(const common::LanguageTexts &texts);

    // The start pages the checks allow.
    static constexpr int kStartPages = 7;
    // The desk's help page of a language (operating the layout), in the resources' "Help"
    // folder: F1, the Help menu item and its toolbar button.
    static std::string helpFileName(int language);
    void openDeskHelp();

    // How a help page is shown: false when nothing could show it; tests replace it.
    std::function<bool(const QString &path)> showHelp;
    // How a missing help page or settings language file is reported; tests replace it.
    std::function<void(const QString &title, const QString &text)> showMessage;

private:
    void openHelpPage(const std::string &file);
    DeskCore &m_core;
    DeskDiagram &m_diagram;
    platform::DataFolder m_folder;
    WorkerPause m_pause;
    std::function<bool()> m_timetableRunning;
    std::function<QWidget *()> m_owner;
};

} // namespace opsdesk
