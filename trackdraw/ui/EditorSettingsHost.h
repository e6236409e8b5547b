#pragma once

#include "common/ui/SettingsDialog.h"
#include "platform/DataFolder.h"

#include <functional>

namespace trackdraw {

class EditorBusLink;
class EditorController;

// The file kinds in the settings dialog's auto-load requesters: "Gleisbild", "Fahrplan".
constexpr int kDiagramKindText = 1384;
constexpr int kTimetableKindText = 1385;

// The editor's side of the settings dialog: on apply the checks run; when they pass the
// bus link stops, the settings are put in force and saved, the sheet is drawn anew and
// the link starts again.
class EditorSettingsHost final : public common::ui::SettingsHost {
public:
    EditorSettingsHost(EditorController &editor, EditorBusLink &busLink, common::LanguageTexts &setupTexts,
                       const platform::DataFolder &folder);

    common::ui::SettingsContext settingsContext() override;
    std::vector<common::SettingsProblem> applySettings(const common::SettingsForm &form) override;
    void settingsClosed() override {}
    void colourChanged(int entry, int32_t colour) override;
    void drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour) override;
    void openHelp() override;
    QString chooseLayoutFile(bool diagram, const QString &startPath) override;

    // How a failed save is shown; tests replace it.
    std::function<void(const QString &title, const QString &text)> message;

private:
    EditorController &m_editor;
    EditorBusLink &m_busLink;
    common::LanguageTexts &m_setupTexts;
    platform::DataFolder m_folder;
};

} // namespace trackdraw
