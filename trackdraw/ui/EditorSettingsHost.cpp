/*
 * Serves the settings dialog for the editor: it supplies the ports, interfaces and paths the
 * dialog starts from and takes back the filled-in form. An accepted form goes straight into the
 * editor's live general preferences and from there to the preferences file, with the bus link
 * stopped meanwhile. Failures to save are told through the replaceable message callback.
 */
#include "EditorSettingsHost.h"

#include "EditorController.h"
#include "EditorWindow.h"
#include "trackdraw/EditorSettings.h"

#include "buslink/LinkTypes.h"
#include "common/ui/WindowPlacement.h"
#include "diagram/ui/DiagramPainter.h"

#include "common/ui/FileDialog.h"
#include <QMessageBox>

#include <filesystem>

namespace trackdraw {

namespace {
// The title of a message about saving.
constexpr int kTextSave = 180;
} // namespace

// The editor, the bus link and the setup texts are held by reference and must outlive this host;
// the folder is kept as a copy.
EditorSettingsHost::EditorSettingsHost(EditorController &editor, EditorBusLink &busLink,
                                       common::LanguageTexts &setupTexts, const platform::DataFolder &folder)
    : m_editor(editor), m_busLink(busLink), m_setupTexts(setupTexts), m_folder(folder)
{
    message = [](const QString &title, const QString &text) { QMessageBox::warning(nullptr, title, text); };
}

common::ui::SettingsContext EditorSettingsHost::settingsContext()
{
    common::ui::SettingsContext c;
    common::ui::LoadSetupTextsSaying(m_setupTexts, message);
    c.portPresent = m_busLink.probePorts();
    for (const auto &type : buslink::interfaceTypes())
        c.interfaces.push_back({type.name, type.bauds});
    c.openDiagram = m_editor.document().path();
    c.dataFolder = m_folder.path();
    return c;
}

// An empty result means the form was accepted. A refused form returns its problems before anything
// is touched, so the link keeps running on the old settings. A failed save is not a refusal: it is
// shown through message, the new settings stay in force and the link starts again.
std::vector<common::SettingsProblem> EditorSettingsHost::applySettings(const common::SettingsForm &form)
{
    // Without a window the check gets a page count of 0.
    const int pages = m_editor.window() ? m_editor.window()->pages().PageCount() : 0;
    const EditorSettingsCheck check =
        checkEditorSettings(form, pages, common::storedFileSizes(m_folder.path()));
    if (check.result != SettingsValid)
        return check.problems;

    // The link runs with the ports of the new settings: stopped before, started after.
    m_busLink.stop();
    // This is the live object, so commitSettings changes the editor's preferences directly and
    // nothing has to be copied back.
    common::GeneralPreferences &prefs = m_editor.generalPreferences();
    common::DeskDialogValues desk; // the desk's own values are not the editor's
    common::commitSettings(form, prefs, desk);
    const std::string prefsPath = m_folder.filePath(std::string(common::kGeneralPreferencesFileName));
    const auto saved = common::SaveGeneralPreferences(prefs, prefsPath, common::ui::primaryScreenRect());
    if (!saved.ok)
        message(QString::fromStdString(m_editor.texts().text(kTextSave)),
                QString::fromStdString(fileNotSavedMessage(m_editor.texts(), prefsPath, saved)));
    m_editor.settingsApplied();
    m_busLink.start();
    return {};
}

void EditorSettingsHost::colourChanged(int, int32_t)
{
    // The colour stands in the general preferences; the sheet shows it now.
    m_editor.settingsApplied();
}

void EditorSettingsHost::drawTrackLine(QPainter &p, int x1, int y1, int x2, int y2, int width, int32_t colour)
{
    diagram::ui::DrawLine(p, x1, y1, x2, y2, width, colour);
}

void EditorSettingsHost::openHelp()
{
    m_editor.openSettingsHelp();
}

QString EditorSettingsHost::chooseLayoutFile(bool diagram, const QString &startPath)
{
    return common::ui::chooseLayoutFile(m_editor.window(), diagram, startPath, QString::fromStdString(m_editor.texts().text(kDiagramKindText)),
                                        QString::fromStdString(m_editor.texts().text(kTimetableKindText)), m_editor.language());
}

} // namespace trackdraw
