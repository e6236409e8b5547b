/*
 * Forwards the worker's desk reports to Qt: a DeskGui override converts its arguments to Qt types
 * and emits one signal, keeping no state of its own. Strings become QString, block columns become
 * a QStringList, and the two row vectors pass through unchanged. That last group depends on the
 * meta types the constructor registers.
 */
#include "GuiBridge.h"

namespace opsdesk {

GuiBridge::GuiBridge(QObject *parent) : QObject(parent)
{
    // Queued delivery copies the arguments by their meta type, so the row vectors are registered
    // in the constructor, before this object can emit a signal that carries them.
    qRegisterMetaType<std::vector<automation::LocoListRow>>();
    qRegisterMetaType<std::vector<buslink::AddressUsageRow>>();
}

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

void GuiBridge::locosMovingChanged(bool moving)
{
    Q_EMIT locosMoving(moving);
}

void GuiBridge::traceStateChanged(bool open)
{
    Q_EMIT traceState(open);
}

void GuiBridge::diagramChanged()
{
    Q_EMIT diagramUpdated();
}

void GuiBridge::showBlockState(int block, int state, const std::string &requestLoco, int route)
{
    Q_EMIT blockState(block, state, QString::fromStdString(requestLoco), route);
}

void GuiBridge::blockRequestRefused(const std::string &title, const std::string &text, int gadget)
{
    Q_EMIT blockRefused(QString::fromStdString(title), QString::fromStdString(text), gadget);
}

void GuiBridge::blockListRow(int block, const BlockListColumns &columns, int mode)
{
    // The order of the columns is kept: an index into the list is the same index into
    // BlockListColumns.
    QStringList list;
    for (const auto &c : columns)
        list << QString::fromStdString(c);
    Q_EMIT blockListRowChanged(block, list, mode);
}

void GuiBridge::locoListRows(const std::vector<automation::LocoListRow> &rows)
{
    Q_EMIT locoListFilled(rows);
}

void GuiBridge::addressUsageRows(const std::vector<buslink::AddressUsageRow> &rows)
{
    Q_EMIT addressUsageFilled(rows);
}

void GuiBridge::busChangesWaiting()
{
    Q_EMIT busChangesReady();
}

void GuiBridge::showDiagramPage(int page)
{
    Q_EMIT diagramPage(page);
}

void GuiBridge::runtimeError(const RuntimeError &error)
{
    // The namespace must be written out: inside the class the plain name finds the signal of the
    // same name, which hides the function that makes the text.
    Q_EMIT runtimeErrorText(QString::fromStdString(opsdesk::runtimeErrorText(error)));
}

} // namespace opsdesk
