#include "GuiHost.h"

#include "MessageBoxes.h"

#include <QThread>

namespace flasher::ui
{

GuiHost::GuiHost(QWidget *dialogParent, Hooks hooks)
    : m_parent(dialogParent)
    , m_hooks(std::move(hooks))
{
}

void GuiHost::onGui(const std::function<void()> &f)
{
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

int GuiHost::box(const Message &message, int buttons)
{
    int answer = QMessageBox::NoButton;
    onGui([&] { answer = showMessageBox(m_parent, message, QMessageBox::StandardButtons(buttons)); });
    return answer;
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
    onGui([&] { m_hooks.lockControls(locked); });
}

void GuiHost::clearDetails()
{
    QMetaObject::invokeMethod(
        this, [this] { m_hooks.clearDetails(); }, Qt::QueuedConnection);
}

void GuiHost::appendDetails(const std::string &lines)
{
    QString text = QString::fromStdString(lines);
    QMetaObject::invokeMethod(
        this, [this, text] { m_hooks.appendDetails(text); }, Qt::QueuedConnection);
}

} // namespace flasher::ui
