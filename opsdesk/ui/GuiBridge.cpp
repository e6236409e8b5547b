#include "GuiBridge.h"

namespace opsdesk {

GuiBridge::GuiBridge(QObject *parent) : QObject(parent) {}

// Every signal is emitted from whichever thread reports; receivers in the GUI thread get
// them queued (Qt::AutoConnection across threads).
void GuiBridge::showLogLine(const std::string &line, bool toWindow)
{
    Q_EMIT logLine(QString::fromStdString(line), toWindow);
}

void GuiBridge::postDeskMessage(int value, int code)
{
    Q_EMIT deskMessage(value, code);
}

void GuiBridge::showPortStatus(int image, const std::string &text)
{
    Q_EMIT portStatus(image, QString::fromStdString(text));
}

void GuiBridge::setPowerButton(bool pressed)
{
    Q_EMIT powerButton(pressed);
}

void GuiBridge::diagramChanged()
{
    Q_EMIT diagramUpdated();
}

} // namespace opsdesk
