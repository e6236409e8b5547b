#pragma once

#include "common/ui/SettingsDialog.h"
#include "hubmenu/HubMenuCore.h"
#include "opsdesk/DeskPreferences.h"
#include "platform/DataFolder.h"

#include <functional>

namespace hubmenu {

// The menu's text "The help page cannot be opened (no program to show it):", the path follows.
inline constexpr int kTextHelpNotShown = 260;
// The title of the menu's error messages: "Fehler", "Error", "Errore", "Erreur".
inline constexpr int kTextErrorTitle = 790;
// The file kinds in the settings dialog's auto-load requesters: "Gleisbild", "Fahrplan".
inline constexpr int kTextDiagramKind = 791;
inline constexpr int kTextTimetableKind = 792;

// The menu's side of the settings dialog: on apply the link stops, the general preferences
// and the desk's file are written, and the link opens anew.
class HubMenuSettings final : public common::ui::SettingsHost {
public:
    HubMenuSettings(HubMenuCore &core, common::LanguageTexts &texts, const platform::DataFolder &folder,
                    std::function<QWidget *()> owner);

    // The desk's file as it stands at start-up.
    void loadDeskPreferences();
    opsdesk::DeskPreferences &deskPrefs() { return m_desk; }

    // ---- SettingsHost
    common::ui::SettingsContext settingsContext() override;
    std::vector<common::SettingsProblem> applySettings(const common::SettingsForm &form) override;
    void settingsClosed() override {}
    void colourChanged(int entry, int32_t colour) override;
    void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) override;
    void openHelp() override;
    QString chooseLayoutFile(bool diagram, const QString &startPath) override;

    // How a help page and a failed save are shown; tests replace them.
    std::function<bool(const QString &path)> showHelp;   // false: nothing could show the page
    std::function<void(const QString &title, const QString &text)> message;
    // Called after the settings were applied and the link started again.
    std::function<void()> linkApplied;

private:
    HubMenuCore &m_core;
    common::LanguageTexts &m_texts;
    platform::DataFolder m_folder;
    std::function<QWidget *()> m_owner;
    opsdesk::DeskPreferences m_desk;
};

} // namespace hubmenu
