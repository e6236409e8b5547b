/*
 * Passes the monitor reports on as signals, one for each MonitorSink method, and holds no state.
 * Values are converted to types that Qt can queue without registration.
 */
#include "MonitorBridge.h"

namespace opsdesk {

void MonitorBridge::busLogWaiting() { Q_EMIT busLogReady(); }

void MonitorBridge::busMonitorLine(int line, const std::array<uint8_t, 112> &values, const std::string &status)
{
    // This QByteArray constructor copies all 112 bytes, so the caller may reuse its array as soon
    // as the call returns.
    Q_EMIT busMonitorLineShown(line, QByteArray(reinterpret_cast<const char *>(values.data()), int(values.size())),
                               QString::fromStdString(status));
}

void MonitorBridge::addressMonitorRow(const std::string &row)
{
    Q_EMIT addressMonitorRowArrived(QString::fromStdString(row));
}

void MonitorBridge::sxMonitorBit(int gadget, bool set) { Q_EMIT sxBit(gadget, set); }

void MonitorBridge::sxMonitorBits(int row, int value) { Q_EMIT sxBits(row, value); }

void MonitorBridge::sxMonitorSwitch(int row, bool on) { Q_EMIT sxSwitch(row, on); }

void MonitorBridge::clockTime(const ClockFace::Time &t) { Q_EMIT clockTimeArrived(t.hour, t.minute, t.second); }

void MonitorBridge::objectProtocolChanged() { Q_EMIT objectProtocolRowsChanged(); }

} // namespace opsdesk
