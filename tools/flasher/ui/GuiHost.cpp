/*
 * Carries calls from a run's thread to the GUI thread in two ways. Boxes and the locking of
 * controls hold the run until they are done or m_ending reports true. Progress and details are
 * only queued, so the run goes on at once.
 */
#include "GuiHost.h"

#include "MessageBoxes.h"

#include "common/ui/GuiCall.h"

namespace flasher::ui
{

GuiHost::GuiHost(QWidget *dialogParent, Hooks hooks, std::function<bool()> ending)
    : m_parent(dialogParent)
    , m_hooks(std::move(hooks))
    , m_ending(std::move(ending))
{
}

int GuiHost::box(const Message &message, int buttons)
{
    // Given up: no button, which is neither Yes nor Retry.
    return common::ui::callInGuiThread(
        this, [this, message, buttons] { return showMessageBox(m_parent, message, QMessageBox::StandardButtons(buttons)); },
        m_ending, int(QMessageBox::NoButton));
}

void GuiHost::showMessage(const Message &message)
{
    box(message, QMessageBox::Ok);
}

bool GuiHost::askYesNo(const Message &message)
{
    return box(message, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool GuiHost::askRetry(const Message &message)
{
    return box(message, QMessageBox::Retry | QMessageBox::Cancel) == QMessageBox::Retry;
}

void GuiHost::setProgress(Device device, int value)
{
    QMetaObject::invokeMethod(
        this, [this, device, value] { m_hooks.setProgress(device, value); }, Qt::QueuedConnection);
}

void GuiHost::lockControls(bool locked)
{
    // Waits, unlike the progress and details calls, so the run goes on with the controls already
    // switched, unless it is ending.
    common::ui::waitForGuiCall(this, [this, locked] { m_hooks.lockControls(locked); }, m_ending);
}

void GuiHost::clearDetails()
{
    // Queued calls run in the order posted, so lines appended after this survive the clearing.
    QMetaObject::invokeMethod(
        this, [this] { m_hooks.clearDetails(); }, Qt::QueuedConnection);
}

void GuiHost::appendDetails(const std::string &lines)
{
    // The queued call owns this copy, as lines may be gone when it runs.
    QString text = QString::fromStdString(lines);
    QMetaObject::invokeMethod(
        this, [this, text] { m_hooks.appendDetails(text); }, Qt::QueuedConnection);
}

} // namespace flasher::ui
