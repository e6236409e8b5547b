#include "DeskSettings.h"
#include "common/ui/QtStrings.h"

#include "buslink/LinkSettings.h"
#include "common/Cp1252.h"
#include "common/ui/HelpPage.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/ui/DiagramPainter.h"

#include "common/ui/FileDialog.h"
#include <QMessageBox>
#include <QUrl>

#include <filesystem>

namespace opsdesk {

namespace {

// "The help page cannot be opened (no program to show it):" above the page's path.
constexpr int kTextHelpNotShown = 788;

using common::ui::qs;

// The desk's fields in the dialog's order of the operating-state and automatic-run values.
using EndField = uint8_t DeskPreferences::EndSwitches::*;
using AutoloadField = uint8_t DeskPreferences::AutoloadSwitches::*;
using DriveField = uint8_t DeskPreferences::AutoDrive::*;
constexpr AutoloadField kAutoload[7] = {
    &DeskPreferences::AutoloadSwitches::block,  &DeskPreferences::AutoloadSwitches::turnout,
    &DeskPreferences::AutoloadSwitches::signal, &DeskPreferences::AutoloadSwitches::timetable,
    &DeskPreferences::AutoloadSwitches::route,  &DeskPreferences::AutoloadSwitches::button,
    &DeskPreferences::AutoloadSwitches::bus,
};
constexpr EndField kEnd[9] = {
    &DeskPreferences::EndSwitches::block,     &DeskPreferences::EndSwitches::blockOccupiedOnly,
    &DeskPreferences::EndSwitches::turnout,   &DeskPreferences::EndSwitches::signal,
    &DeskPreferences::EndSwitches::timetable, &DeskPreferences::EndSwitches::route,
    &DeskPreferences::EndSwitches::button,    &DeskPreferences::EndSwitches::bus,
    &DeskPreferences::EndSwitches::maintenance,
};
constexpr DriveField kDrive[9] = {
    &DeskPreferences::AutoDrive::waitTime,   &DeskPreferences::AutoDrive::startSpeed,
    &DeskPreferences::AutoDrive::startRoute, &DeskPreferences::AutoDrive::blockSpeed,
    &DeskPreferences::AutoDrive::blockRoute, &DeskPreferences::AutoDrive::startDelay,
    &DeskPreferences::AutoDrive::brakeDelay, &DeskPreferences::AutoDrive::routeWait,
    &DeskPreferences::AutoDrive::routeWaitTime,
};

// A file requester pattern "Name|*.ext|Name|*.*" as a Qt filter.
QString qtFilter(const std::string &pattern)
{
    const QStringList parts = qs(pattern).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i].trimmed() + QStringLiteral(" (") + parts[i + 1].trimmed() + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

} // namespace

DeskSettings::DeskSettings(DeskCore &core, DeskDiagram &diagram, const platform::DataFolder &folder,
                           WorkerPause pause, std::function<bool()> timetableRunning,
                 std::function<QWidget *()> owner)
    : m_core(core), m_diagram(diagram), m_folder(folder), m_pause(std::move(pause)),
      m_timetableRunning(std::move(timetableRunning)), m_owner(std::move(owner))
{
    showHelp = [](const QString &path) { return common::ui::openHelpPage(path); };
    showMessage = [this](const QString &title, const QString &text) { QMessageBox::warning(m_owner(), title, text); };
}

common::DeskDialogValues DeskSettings::dialogValues(const DeskPreferences &prefs)
{
    common::DeskDialogValues v;
    for (size_t i = 0; i < 7; ++i)
        v.autoload[i] = int8_t(prefs.autoload.*kAutoload[i] != 0);
    for (size_t i = 0; i < 9; ++i)
        v.end[i] = int8_t(prefs.end.*kEnd[i] != 0);
    for (size_t i = 0; i < 9; ++i)
        v.autoDrive[i] = prefs.autoDrive.*kDrive[i];
    v.strgA = int8_t(prefs.ctrlA != 0);
    v.strgZ = int8_t(prefs.ctrlZ != 0);
    return v;
}

void DeskSettings::takeDialogValues(const common::DeskDialogValues &v, DeskPreferences &prefs)
{
    for (size_t i = 0; i < 7; ++i)
        prefs.autoload.*kAutoload[i] = uint8_t(v.autoload[i] != 0);
    for (size_t i = 0; i < 9; ++i)
        prefs.end.*kEnd[i] = uint8_t(v.end[i] != 0);
    for (size_t i = 0; i < 9; ++i)
        prefs.autoDrive.*kDrive[i] = uint8_t(std::clamp(v.autoDrive[i], 0, 255));
    prefs.ctrlA = uint8_t(v.strgA != 0);
    prefs.ctrlZ = uint8_t(v.strgZ != 0);
}

common::ui::SettingsContext DeskSettings::settingsContext()
{
    common::ui::SettingsContext c;
    // The probe opens the closed ports, which the worker owns: it pauses meanwhile.
    m_pause([this] { m_core.link().ProbeComPorts(); });
    // A missing settings-dialog language file is said each time (the labels stay empty).
    common::ui::LoadSetupTextsSaying(m_core.texts(), [this](const QString &title, const QString &text) {
        showMessage(title, text);
    });
    for (int n = 1; n <= common::kComPortCount; ++n)
        c.portPresent[size_t(n - 1)] = m_core.link().comPortInfo(n).exists != 0;
    for (const auto &type : buslink::interfaceTypes())
        c.interfaces.push_back({type.name, type.bauds});
    c.dataFolder = m_folder.path();
    c.desk = dialogValues(m_core.deskPrefs());
    c.openDiagram = m_core.diagramPath;
    c.openTimetable = m_core.timetablePath;
    c.timetableRunning = m_timetableRunning && m_timetableRunning();
    return c;
}

std::vector<common::SettingsProblem> DeskSettings::applySettings(const common::SettingsForm &form)
{
    auto problems = common::checkSettings(form, kStartPages, common::storedFileSizes(m_folder.path()));
    for (common::SettingsProblem &p : buslink::busLineProblems(form))
        problems.push_back(std::move(p));
    if (!problems.empty())
        return problems; // nothing is taken over, the worker and the ports stay as they are

    m_pause([&] {
        auto &gp = m_core.generalPrefs();
        common::DeskDialogValues desk = dialogValues(m_core.deskPrefs());
        common::commitSettings(form, gp, desk);
        takeDialogValues(desk, m_core.deskPrefs());
        m_core.applyLayoutSettings();
        // Line widths, button size and colours: the surface and its hit grid anew.
        const common::ScreenRect screen = common::ui::primaryScreenRect();
        m_diagram.layoutLoaded(screen.width, screen.height);
        // The clients' activity goes to the worker that starts next.
        for (const auto &client : gp.permittedClients) {
            if (client.name.empty())
                continue;
            WorkerCommand c{cmd::SetNetClientActive, client.active};
            c.s2 = common::upperCase(client.name);
            m_core.post(c);
        }
    });
    // The worker opens the ports anew (a station's start takes most of a second): the GUI
    // goes on meanwhile, so the stop key and button reach the power lane at once. The port
    // states show in the status bar as the worker reports them.
    m_core.post(WorkerCommand{cmd::ReopenPorts});
    return {};
}

void DeskSettings::settingsClosed()
{
    // The worker is never left paused by the dialog: closing touches neither it nor the ports.
    if (auto *view = m_diagram.view())
        view->viewport()->update();
}

void DeskSettings::colourChanged(int entry, int32_t colour)
{
    // At once, also for what the worker draws afterwards. The whole diagram is redrawn from
    // the states the worker owns: it pauses meanwhile, as for reading the operating state.
    m_pause([&] {
        m_diagram.drawing().setColour(entry, colour);
        m_diagram.redrawAll();
    });
}

void DeskSettings::drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    diagram::ui::DrawLine(p, x1, y1, x2, y2, width, colour);
}

std::string DeskSettings::helpFileName(int language)
{
    switch (language) {
    case common::LanguageEnglish: return "opsdeskV3_EN.html";
    case common::LanguageItalian: return "opsdeskV3_IT.html";
    case common::LanguageFrench: return "opsdeskV3_FR.html";
    default: return "opsdeskV3.html";
    }
}

void DeskSettings::openHelp()
{
    openHelpPage(common::settingsHelpFileName(m_core.texts().currentLanguage()));
}

void DeskSettings::openDeskHelp()
{
    openHelpPage(helpFileName(m_core.texts().currentLanguage()));
}

void DeskSettings::openHelpPage(const std::string &file)
{
    const std::string name = "Help/" + file;
    const std::string path = m_folder.findResource(name);
    if (path.empty()) {
        // "Datei Help/... nicht gefunden", titled "Hilfe", in the desk's language.
        auto &texts = m_core.texts();
        showMessage(qs(texts.uiText(840)), qs(texts.uiText(19) + " " + name + texts.uiText(18)));
        return;
    }
    // Without a program that shows it, the user is told where the page is.
    if (!showHelp(qs(path))) {
        auto &texts = m_core.texts();
        showMessage(qs(texts.uiText(840)), qs(texts.uiText(kTextHelpNotShown)) + QLatin1Char('\n') + qs(path));
    }
}

QString DeskSettings::diagramFileFilter(const common::LanguageTexts &texts)
{
    return qs(texts.uiText(44)).trimmed() + QStringLiteral(" (*.bws *.BWS);;") + qs(texts.uiText(45)) +
           QStringLiteral(" (*)");
}

QString DeskSettings::chooseLayoutFile(bool diagram, const QString &startPath)
{
    auto &texts = m_core.texts();
    if (diagram) {
        const QString start = startPath.isEmpty() ? qs(m_core.diagramPath) : startPath;
        return common::ui::chooseFileName(m_owner(), false, qs(texts.uiText(42)), start, diagramFileFilter(texts),
                                          texts.currentLanguage());
    }
    const QString start = startPath.isEmpty() ? qs(m_core.timetablePath) : startPath;
    return common::ui::chooseFileName(m_owner(), false, qs(texts.uiText(440)), start, qtFilter(texts.uiText(441)),
                                      texts.currentLanguage());
}

} // namespace opsdesk
