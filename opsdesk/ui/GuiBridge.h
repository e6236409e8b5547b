/*
 * Declares the object that stands between the worker and the widgets: DeskGui's virtual methods on
 * one side, Qt signals on the other. Each override has its own signal under a different name, and
 * the signal's arguments carry the whole report, because the bridge keeps nothing that a receiver
 * could ask for later.
 */
#pragma once

#include "opsdesk/DeskCore.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace opsdesk {

// The worker's reports as queued Qt signals: the worker thread calls the DeskGui methods,
// the GUI thread receives the signals. Nothing on the worker side touches a widget.
class GuiBridge : public QObject, public DeskGui {
    Q_OBJECT
public:
    explicit GuiBridge(QObject *parent = nullptr);

    // The parameters here are plain C++ types, so a caller needs only the DeskGui interface and no
    // Qt string type.
    void showLogLine(const std::string &line, bool toWindow) override;
    void postDeskMessage(int value, int code) override;
    void showPortStatus(int image, const std::string &text) override;
    void setPowerButton(bool pressed) override;
    void diagramChanged() override;
    void showBlockState(int block, int state, const std::string &requestLoco, int route) override;
    void blockRequestRefused(const std::string &title, const std::string &text, int gadget) override;
    void blockListRow(int block, const BlockListColumns &columns, int mode) override;
    void runtimeError(const RuntimeError &error) override;
    void locoListRows(const std::vector<automation::LocoListRow> &rows) override;
    void busChangesWaiting() override;
    void showDiagramPage(int page) override;
    void addressUsageRows(const std::vector<buslink::AddressUsageRow> &rows) override;
    void traceStateChanged(bool open) override;
    void locosMovingChanged(bool moving) override;

Q_SIGNALS:
    void logLine(const QString &line, bool toWindow);
    void deskMessage(int value, int code);
    void portStatus(int image, const QString &text);
    void powerButton(bool pressed);
    // Carries no data: it says only that the diagram has changed, and a receiver must get the new
    // content elsewhere.
    void diagramUpdated();
    void blockState(int block, int state, const QString &requestLoco, int route);
    void blockRefused(const QString &title, const QString &text, int gadget);
    void blockListRowChanged(int block, const QStringList &columns, int mode);
    // The runtime-error message's text.
    void runtimeErrorText(const QString &text);
    void locoListFilled(const std::vector<automation::LocoListRow> &rows);
    // A bare notice like diagramUpdated: the waiting changes themselves are not in the signal.
    void busChangesReady();
    void diagramPage(int page);
    void addressUsageFilled(const std::vector<buslink::AddressUsageRow> &rows);
    void traceState(bool open);
    void locosMoving(bool moving);
};

} // namespace opsdesk
