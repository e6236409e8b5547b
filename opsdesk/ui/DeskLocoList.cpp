/*
 * Connects the core's loco data with the windows and message boxes that show it. The core reads
 * the database and calls back through askYesNo() and showMessage(), which decide by the quiet flag
 * and the worker's state whether a box may open. Messages that cannot be shown yet are collected
 * and come out in showCouplingMessages(), so that call has to follow takeLayout() once the worker
 * runs again. The list window gets its rows from the worker: opening it posts a request, and the
 * answer returns through the bridge.
 */
#include "DeskLocoList.h"
#include "common/ui/QtStrings.h"

#include "MaintenanceWindow.h"
#include "buslink/LinkTypes.h"
#include "platform/ProgramStarter.h"

#include <QMessageBox>

#include <filesystem>

namespace opsdesk {

namespace {

using common::ui::qs;

// A missing file gives false without an exception, and an empty file counts as not found. The size
// is asked only after the path has proved to be a regular file.
bool programFileFound(platform::Program program)
{
    std::error_code ec;
    const std::string path = platform::programPath(program);
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0;
}

} // namespace

DeskLocoList::DeskLocoList(DeskCore &core, GuiBridge &bridge) : m_core(core)
{
    locoBaseFound = [] { return programFileFound(platform::Program::LocoBase); };
    connect(&bridge, &GuiBridge::locoListFilled, this, [this](const std::vector<automation::LocoListRow> &rows) {
        // Rows that arrive after the window was closed are dropped; the next opening asks for a
        // new filling.
        if (m_window && m_window->isOpen())
            m_window->setRows(rows);
    });
}

void DeskLocoList::setBlockRequestWindow(BlockRequestWindow *window)
{
    m_blockRequest = window;
    // The names are handed over at once, because the locos may have been read before this window
    // was set.
    updateNames();
}

void DeskLocoList::updateNames()
{
    if (!m_blockRequest)
        return;
    QStringList names;
    for (const std::string &name : m_core.locos().names())
        names << qs(name);
    m_blockRequest->setLocoNames(names);
}

void DeskLocoList::loadAtStart()
{
    const auto &texts = m_core.texts();
    m_core.loadLocoDatabase(texts.uiText(630) + m_core.locoDatabasePath() + texts.uiText(631), *this);
}

void DeskLocoList::takeLayout(const std::string &path, diagram::Layout &&layout)
{
    // Questions and messages that come up during the reading arrive at this object while the call
    // runs. The names are refreshed afterwards, since the reading may have changed the locos.
    m_couplingMessages = m_core.takeLayout(path, std::move(layout), *this);
    updateNames();
}

void DeskLocoList::showCouplingMessages()
{
    // Both lists are emptied before their first box opens: a box runs its own event loop, and
    // showMessage() may append to m_heldMessages again if the worker is paused meanwhile.
    const auto held = std::move(m_heldMessages);
    m_heldMessages.clear();
    for (const auto &[title, text] : held)
        showMessage(title, text);
    const std::vector<std::string> messages = std::move(m_couplingMessages);
    m_couplingMessages.clear();
    for (const std::string &text : messages)
        showMessage(m_core.texts().uiText(automation::kCouplingConflictTitleText), text);
}

void DeskLocoList::stopSx1Locos()
{
    constexpr int kEmergencyStopOrigin = 13;
    for (const automation::LocoEntry &loco : m_core.locos().entries()) {
        if (loco.sxAddress < 1)
            continue;
        const int value = m_core.link().image().get(0, loco.sxAddress);
        // The mask keeps the upper three bits and clears the five speed bits: 0x4F becomes 0x40.
        // Locos that already stand get no write.
        if (buslink::locoSpeedOfByte(value, 0).moving())
            m_core.post(WorkerCommand{cmd::QueueBusWrite, 0, loco.sxAddress, value & 0xE0, kEmergencyStopOrigin});
    }
}

void DeskLocoList::toggleWindow()
{
    // Created at the first use and then kept, so the signals are connected once. They are
    // connected before the window opens, so the first opening requests its rows too.
    if (!m_window) {
        m_window = new automation::LocoListWindow(m_core.texts(), m_mainWindow);
        connect(m_window, &automation::LocoListWindow::opened, this,
                [this] { m_core.post(WorkerCommand{cmd::FillLocoList}); });
        connect(m_window, &automation::LocoListWindow::locoClicked, this, [this](const QString &name) {
            // The throttles take a clicked loco first; else the block request window's loco
            // field takes it when it is open.
            if (throttlesTakeLoco && throttlesTakeLoco(name))
                return;
            if (m_blockRequest && m_blockRequest->isOpen())
                m_blockRequest->setLocoText(name);
        });
    }
    m_window->OpenLocoListWindow(!m_window->isOpen());
}

std::optional<std::string> DeskLocoList::atExit(bool maintenanceList)
{
    if (m_window)
        m_window->close();
    // The run times are updated before the checks below, so they are brought up to date even when
    // no maintenance list is wanted or the desk is quiet.
    const automation::RunTimeUpdate update = m_core.UpdateLocoRunTimes();
    if (update.due.empty() || !maintenanceList || m_quiet)
        return std::nullopt;
    automation::MaintenanceWindow window(m_core.texts(), update.due, locoBaseFound, m_mainWindow);
    return window.run();
}

bool DeskLocoList::askYesNo(const std::string &title, const std::string &text)
{
    // Without a workerPaused function the worker counts as running. No is also the default button,
    // so the file changes only on an explicit Yes.
    if (m_quiet || (workerPaused && workerPaused()))
        return false;
    return QMessageBox::question(m_mainWindow, qs(title), qs(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DeskLocoList::showMessage(const std::string &title, const std::string &text)
{
    // Quiet goes before paused: while the desk quits, a message is dropped and not held for later.
    if (!m_quiet && workerPaused && workerPaused()) {
        m_heldMessages.emplace_back(title, text);
        return;
    }
    if (!m_quiet)
        QMessageBox::warning(m_mainWindow, qs(title), qs(text));
}

} // namespace opsdesk
