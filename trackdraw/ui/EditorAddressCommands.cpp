// The editor's address windows, its address check and the import of the older format.
#include "EditorController.h"
#include "TurnoutEditor.h"

#include "AddressUsageWindow.h"
#include "DetectorFlagWindow.h"
#include "PushButtonTools.h"
#include "EditorWindow.h"
#include "SignalTools.h"
#include "LedEditor.h"
#include "trackdraw/EditorAddresses.h"

#include "common/AtomicFile.h"
#include "common/ui/QtStrings.h"
#include "diagram/LayoutFiles.h"

#include <filesystem>

namespace trackdraw {

namespace {
constexpr int kImportTitle = 770;
constexpr int kImportPatternName = 1383;
constexpr int kConvertRoutes = 771;
constexpr int kImportedStatus = 41;

using common::ui::qs;

// Used both for the kind of a usage row and for the kind in m_usageHighlight; the other kinds
// appear as plain numbers.
constexpr int AddressKindBlock = 1;
constexpr int32_t kHighlightColour = 255;

} // namespace

// Returns true when the operation was one of these and has been run, and false when it is left to
// another handler. A true result does not tell whether an import was completed or cancelled.
bool EditorController::runAddressCommand(const ElementCommand &command)
{
    switch (command.operation) {
    case ElementOperation::OpenAddressUsageWindow: openAddressUsageWindow(); return true;
    case ElementOperation::OpenDetectorFlagWindow: openDetectorFlagWindow(command.args[0]); return true;
    case ElementOperation::ImportV2Layout: importV2Layout(); return true;
    default: return false;
    }
}

void EditorController::openAddressUsageWindow()
{
    if (!m_window)
        return;
    // The window is made at the first call and reused afterwards. The connection belongs in this
    // branch: made at every opening, it would run showUsageRow several times for one click.
    if (!m_usageWindow)
    {
        m_usageWindow = new AddressUsageWindow(m_document, [this](int n) { return text(n); }, m_general.windows,
                                               m_prompts.choosePrinter, m_window.get());
        connect(m_usageWindow->table(), &common::ui::ListTable::rowClicked, this, &EditorController::showUsageRow);
    }
    m_usageWindow->open();
}

// Takes back the mark that showUsageRow recorded, through the tool that drew it, and then forgets
// it. A kind added to showUsageRow needs its branch here too, or its mark would stay on the sheet.
void EditorController::clearUsageHighlight()
{
    if (m_usageHighlight.kind == AddressKindBlock)
        m_window->drawBlock(m_usageHighlight.number, 0);
    else if (m_usageHighlight.kind == 9)
        m_buttonTools->clearHighlight();
    else if (m_usageHighlight.kind == 4)
        m_turnouts->clearHighlight();
    else if (m_usageHighlight.kind == 7)
        m_signalTools->clearHighlight();
    else if (m_usageHighlight.kind == 12)
        m_leds->clearHighlight();
    m_usageHighlight = {};
}

// The kinds a row click highlights: sections, turnouts (kinds 4 and 6), signals, push
// buttons (kind 9, a barrier button by its stored number 533 and up, and the multi buttons
// of kind 10) and LEDs. The row keeps the element's own number, so a barrier button is found
// whatever the language calls it.
void EditorController::showUsageRow(int index)
{
    // The index counts in rows() of the usage window, so it is checked against that list before
    // use.
    if (!m_window || !m_usageWindow || index < 0 || size_t(index) >= m_usageWindow->rows().size())
        return;
    // Cleared before the kind of the new row is known, so a click on a row of an unhandled kind
    // still removes the old mark.
    clearUsageHighlight();
    const AddressUsageEntry &row = m_usageWindow->rows()[size_t(index)];
    // Kinds handled by the same tool are folded into one, so that clearing needs one branch for
    // each tool: a row of kind 10 is recorded as 9, a row of kind 6 as 4.
    int kind = -1;
    switch (row.kind) {
    case AddressKindBlock: kind = AddressKindBlock; break;
    case 4:
    case 6: kind = 4; break;
    case 7: kind = 7; break;
    case 9:
    case 10: kind = 9; break;
    case 12: kind = 12; break;
    default: return;
    }
    // Recorded before anything is drawn, so that the next click knows what to clear.
    m_usageHighlight = {kind, row.element};
    if (kind == AddressKindBlock) {
        // A section number outside 1 to BlockCount is not drawn, and the record is emptied so that
        // clearUsageHighlight does not draw it either.
        if (row.element >= 1 && row.element <= diagram::BlockCount)
            m_window->drawBlock(row.element, kHighlightColour);
        else
            m_usageHighlight = {};
        return;
    }
    if (kind == 9) {
        m_buttonTools->highlight(row.element, -1, false);
        return;
    }
    if (kind == 4) {
        m_turnouts->highlight(row.element, -1, true);
        return;
    }
    if (kind == 7) {
        // Every part of the signal is marked.
        const auto &signals_ = m_document.layout().signals;
        // firstPart counts from 1, and a signal without parts has none above 0. The call takes an
        // index from 0, so a firstPart of 5 is passed as 4.
        if (row.element >= 1 && size_t(row.element) < signals_.size() && signals_[size_t(row.element)].firstPart > 0)
            m_signalTools->highlight(row.element, signals_[size_t(row.element)].firstPart - 1, true);
        return;
    }
    m_leds->showLed(row.element);   // kind 12, the last one a row can have
}

void EditorController::openDetectorFlagWindow(int table)
{
    if (!m_window)
        return;
    // Made once and then reused for both flag tables; open switches between them.
    if (!m_flagWindow) {
        m_flagWindow = new DetectorFlagWindow(m_document, [this](int n) { return text(n); }, m_general.windows,
                                              m_window.get());
        connect(m_flagWindow, &DetectorFlagWindow::statusMessage, this, &EditorController::showStatusMessage);
        // The flags are saved with the diagram: a change is a change of the document.
        connect(m_flagWindow, &DetectorFlagWindow::flagsApplied, this, [this] {
            m_document.setModified(true);
            updateTitle();
        });
    }
    m_flagWindow->open(table);
}

// Wraps the controller's prompts, which take QString, for a check that works with std::string, and
// returns the result of the check unchanged. The lambdas capture this, so the prompts must not
// outlive the controller.
bool EditorController::checkAddressInUse(int line, int address, int bit, int errorOnly)
{
    AddressCheckPrompts prompts;
    prompts.error = [this](const std::string &title, const std::string &message) {
        m_prompts.message(qs(title), qs(message));
    };
    prompts.askYesNo = [this](const std::string &title, const std::string &message) {
        return m_prompts.askYesNo(qs(title), qs(message));
    };
    return CheckAddressInUse(m_document.addressIndex(), m_document.layout(),
                             [this](int n) { return m_texts.text(n); }, line, address, bit, errorOnly, prompts);
}

// Replaces the current diagram by one read from the old format, saves it under a new path and then
// offers to convert the route file that lies with the old diagram. The questions that can cancel
// the import come before newDiagram, so until then the open diagram is untouched.
void EditorController::importV2Layout()
{
    // Unsaved changes are not replaced without asking.
    if (!askToSaveChanges())
        return;
    const QString oldPath = m_prompts.chooseOpenFile(text(kImportTitle), qs(m_folder.filePath("Stellwerk/")),
                                                     text(kImportPatternName) + QStringLiteral(" (*.BWS *.bws)"),
                                                     language());
    if (oldPath.isEmpty())
        return;
    // A missing page chooser counts as a cancelled one.
    if (!m_prompts.chooseImportPages || !m_prompts.chooseImportPages(m_importSettings, [this](int n) { return text(n); }))
        return;

    // The selections and the current text refer to elements of the old diagram, so they are
    // dropped before it is replaced.
    m_multiSelection.clear();
    m_track.clear();
    m_currentText = -1;
    m_document.newDiagram();   // the detector flags too: the old format has none
    diagram::Layout &layout = m_document.layout();
    const common::ReadResult old = common::readFileBytes(oldPath.toStdString());
    if (old.ok)
        ReadV2LayoutFile(old.bytes, std::filesystem::path(oldPath.toStdString()).filename().string(), m_importSettings,
                         kSheetPageFormat, layout, logSink());
    else
        logSink().log(old.error);
    layout.diagramLoaded = 1;
    m_document.setModified(true);
    // The index is derived from the layout, so it is rebuilt after the file was read; the address
    // windows and checkAddressInUse work from it.
    m_document.rebuildAddressIndex();
    // The new path has to be set before saving, because saveDiagram comes after it and the new
    // route file name is derived from it too.
    m_document.setPath(v2ImportTargetPath(m_folder.path(), oldPath.toStdString()));
    std::error_code ec;
    // With the error code given, a folder that cannot be created does not throw here.
    std::filesystem::create_directories(std::filesystem::path(m_document.path()).parent_path(), ec);
    updateOverlay();
    redrawSheet();
    updateTitle();
    showStatusText(kImportedStatus, qs(m_document.path()));

    const bool saved = saveDiagram(true);
    const std::string oldRoutes = diagram::routeFilePath(oldPath.toStdString());
    // Without a saved diagram the converted routes would have no diagram to belong to.
    if (!saved || !std::filesystem::is_regular_file(oldRoutes, ec))
        return;
    if (!m_prompts.askYesNo(text(kImportTitle), text(kConvertRoutes)))
        return;
    const std::string newRoutes = diagram::routeFilePath(m_document.path());
    // An existing route file is replaced only after a yes. A no keeps that file and the imported
    // diagram.
    if (std::filesystem::exists(newRoutes, ec)) {
        const QString question = text(20) + QStringLiteral("\n\n") + qs(newRoutes) + QStringLiteral("\n\n") +
                                 text(21) + QStringLiteral(". ") + text(22);
        if (!m_prompts.askYesNo(text(19), question))
            return;
    }
    const common::WriteResult converted = ConvertV2RouteFile(oldRoutes, newRoutes, m_importSettings);
    // A failed conversion is logged and shown, but the imported diagram stays open and saved.
    if (!converted.ok) {
        logSink().log(converted.error);
        m_prompts.message(text(kImportTitle), qs(fileNotSavedMessage(m_texts, newRoutes, converted)));
    }
}

} // namespace trackdraw
