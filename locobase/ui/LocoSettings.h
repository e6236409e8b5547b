#pragma once

#include "LocoBusLink.h"
#include "common/AtomicFile.h"
#include "common/LanguageTexts.h"
#include "common/ui/SettingsDialog.h"
#include "platform/DataFolder.h"

#include <functional>
#include <memory>

namespace locobase::ui {

// The settings window of the loco database: the common dialog's two port pages. Applying
// stops the link, takes the ports and bus lines, saves the general preferences and starts
// the link again.
class LocoSettings final : public common::ui::SettingsHost {
public:
    LocoSettings(common::GeneralPreferences &prefs, LocoBusLink &busLink, const platform::DataFolder &folder);

    // Opens the window, or closes it when it is open (menu item "settings").
    void toggle(QWidget *owner, bool ctrlHeld, int language);
    common::ui::SettingsWindow &window() { return *m_window; }

    std::function<void(const QString &title, const QString &text)> message;
    // The general preferences could not be written (told in the program's language).
    std::function<void(const common::WriteResult &failed)> saveFailed;
    std::function<void()> openHelpPage;

    common::ui::SettingsContext settingsContext() override;
    std::vector<common::SettingsProblem> applySettings(const common::SettingsForm &form) override;
    void settingsClosed() override {}
    void colourChanged(int, int32_t) override {}
    void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) override;
    void openHelp() override;
    QString chooseLayoutFile(bool, const QString &) override { return {}; }

private:
    common::GeneralPreferences &m_prefs;
    LocoBusLink &m_busLink;
    platform::DataFolder m_folder;
    common::LanguageTexts m_texts;
    std::unique_ptr<common::ui::SettingsWindow> m_window;
};

} // namespace locobase::ui
