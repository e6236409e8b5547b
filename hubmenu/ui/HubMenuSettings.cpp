#include "HubMenuSettings.h"
#include "common/ui/QtStrings.h"

#include "buslink/LinkSettings.h"
#include "common/SaveFailure.h"

#include "DeskSettings.h"
#include "common/ui/HelpPage.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/ui/DiagramPainter.h"
#include "hubmenu/DeskPrefsHandOver.h"

#include "common/ui/FileDialog.h"
#include <QUrl>

#include <filesystem>

namespace hubmenu {

namespace {
using common::ui::qs;
} // namespace

HubMenuSettings::HubMenuSettings(HubMenuCore &core, common::LanguageTexts &texts, const platform::DataFolder &folder,
                                 std::function<QWidget *()> owner)
    : m_core(core), m_texts(texts), m_folder(folder), m_owner(std::move(owner))
{
    showHelp = [](const QString &path) { return common::ui::openHelpPage(path); };
}

void HubMenuSettings::loadDeskPreferences()
{
    m_desk.load(m_folder.filePath(opsdesk::DeskPreferences::kFileName));
}

common::ui::SettingsContext HubMenuSettings::settingsContext()
{
    common::ui::SettingsContext c;
    // A missing settings-dialog language file is said each time (the labels stay empty).
    common::ui::LoadSetupTextsSaying(m_texts, message);
    c.portPresent = m_core.probePorts();
    for (const auto &type : buslink::interfaceTypes())
        c.interfaces.push_back({type.name, type.bauds});
    c.desk = opsdesk::DeskSettings::dialogValues(m_desk);
    c.dataFolder = m_folder.path();
    return c;
}

std::vector<common::SettingsProblem> HubMenuSettings::applySettings(const common::SettingsForm &form)
{
    auto problems = common::checkSettings(form, opsdesk::DeskSettings::kStartPages,
                                          common::storedFileSizes(m_folder.path()));
    for (common::SettingsProblem &p : buslink::busLineProblems(form))
        problems.push_back(std::move(p));
    if (!problems.empty())
        return problems;

    m_core.stopLink();
    auto &gp = m_core.generalPrefs();
    common::DeskDialogValues desk = opsdesk::DeskSettings::dialogValues(m_desk);
    common::commitSettings(form, gp, desk);
    opsdesk::DeskSettings::takeDialogValues(desk, m_desk);
    m_desk.language = uint8_t(m_core.menuPrefs().language);
    const auto general = common::SaveGeneralPreferences(
        gp, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)), common::ui::primaryScreenRect());
    if (!general.ok)
        message(qs(m_texts.uiText(kTextErrorTitle)), qs(common::saveFailureText(general, m_texts, common::kSaveTextBaseHubmenu)));
    const auto deskFile = rewriteDeskPreferences(m_folder.filePath(opsdesk::DeskPreferences::kFileName), m_desk);
    if (!deskFile.ok)
        message(qs(m_texts.uiText(kTextErrorTitle)), qs(common::saveFailureText(deskFile, m_texts, common::kSaveTextBaseHubmenu)));
    m_core.applyLinkSettings();
    // The ports may now reach a command station, or no longer: the menu offers what it finds.
    m_core.probeStation();
    m_core.startLink();
    if (linkApplied)
        linkApplied();
    return {};
}

void HubMenuSettings::colourChanged(int, int32_t)
{
    // The dialog keeps the colour in the general preferences, saved on apply; the menu
    // draws no diagram that would show it now.
}

void HubMenuSettings::drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    diagram::ui::DrawLine(p, x1, y1, x2, y2, width, colour);
}

void HubMenuSettings::openHelp()
{
    // The dialog's own page, as in every program that shows it.
    const std::string name = "Help/" + common::settingsHelpFileName(m_texts.currentLanguage());
    const std::string path = m_folder.findResource(name);
    if (path.empty()) {
        message(qs(m_texts.uiText(kTextErrorTitle)), qs(name));
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!showHelp(qs(path)))
        message(qs(m_texts.uiText(kTextErrorTitle)), qs(m_texts.uiText(kTextHelpNotShown)) + QLatin1Char('\n') + qs(path));
}

QString HubMenuSettings::chooseLayoutFile(bool diagram, const QString &startPath)
{
    return common::ui::chooseLayoutFile(m_owner(), diagram, startPath, qs(m_texts.uiText(kTextDiagramKind)),
                                        qs(m_texts.uiText(kTextTimetableKind)), m_texts.currentLanguage());
}

} // namespace hubmenu
