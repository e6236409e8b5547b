#include "LocoSettings.h"

#include "buslink/LinkSettings.h"

#include "common/ui/WindowPlacement.h"

#include <QPainter>
#include <QTabWidget>

namespace locobase::ui {

LocoSettings::LocoSettings(common::GeneralPreferences &prefs, LocoBusLink &busLink, const platform::DataFolder &folder)
    : m_prefs(prefs), m_busLink(busLink), m_folder(folder), m_texts("locobase")
{
    m_texts.setFileLocator([this](const std::string &name) { return m_folder.findResource(name); });
    m_window = std::make_unique<common::ui::SettingsWindow>(m_prefs, m_texts, *this);
}

void LocoSettings::toggle(QWidget *owner, bool ctrlHeld, int language)
{
    m_texts.setCurrentLanguage(language);
    common::ui::SettingsDialog *dialog = m_window->OpenSettingsDialog(owner, ctrlHeld);
    if (!dialog)
        return;
    // Only the pages of the bus lines and COM ports belong to the loco database; the other
    // pages stay out of sight and keep their values.
    QTabWidget *pages = dialog->pages();
    QWidget *lines = pages->widget(common::ui::SettingsDialog::BusLinePage);
    QWidget *ports = pages->widget(common::ui::SettingsDialog::ComPortPage);
    for (int i = pages->count() - 1; i >= 0; --i)
        if (pages->widget(i) != lines && pages->widget(i) != ports)
            pages->removeTab(i);
    pages->setCurrentIndex(0);
    dialog->adjustSize();
}

common::ui::SettingsContext LocoSettings::settingsContext()
{
    common::ui::SettingsContext c;
    common::ui::LoadSetupTextsSaying(m_texts, message);
    c.portPresent = m_busLink.link().probePorts();
    for (const auto &type : buslink::interfaceTypes())
        c.interfaces.push_back({type.name, type.bauds});
    return c;
}

std::vector<common::SettingsProblem> LocoSettings::applySettings(const common::SettingsForm &form)
{
    // Bus lines the link cannot serve are refused as in every program's settings dialog.
    if (auto problems = buslink::busLineProblems(form); !problems.empty())
        return problems;
    // The thread reads the link's own tables, which change only in the restart.
    common::commitPortSettings(form, m_prefs);
    const common::WriteResult saved = common::SaveGeneralPreferences(
        m_prefs, m_folder.filePath(std::string(common::kGeneralPreferencesFileName)), common::ui::primaryScreenRect());
    if (!saved.ok && saveFailed)
        saveFailed(saved);
    m_busLink.restart(m_prefs);
    return {};
}

void LocoSettings::drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    p.setPen(QPen(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), width));
    p.drawLine(x1, y1, x2, y2);
}

void LocoSettings::openHelp()
{
    if (openHelpPage)
        openHelpPage();
}

} // namespace locobase::ui
