/*
 * Declares the link from the monitor sink to the monitor windows. Overrides take the sink's types,
 * and the signals carry Qt types or plain numbers, so a window that connects needs neither the
 * array nor the clock type.
 */
#pragma once

#include "opsdesk/DeskMonitors.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace opsdesk {

// The monitor windows' reports from the worker as queued Qt signals.
class MonitorBridge : public QObject, public MonitorSink {
    Q_OBJECT
public:
    using QObject::QObject;

    void busLogWaiting() override;
    void busMonitorLine(int line, const std::array<uint8_t, 112> &values, const std::string &status) override;
    void addressMonitorRow(const std::string &row) override;
    void sxMonitorBit(int gadget, bool set) override;
    void sxMonitorBits(int row, int value) override;
    void sxMonitorSwitch(int row, bool on) override;
    void clockTime(const ClockFace::Time &t) override;
    void objectProtocolChanged() override;

Q_SIGNALS:
    void busLogReady();
    // The values arrive as 112 raw bytes; QByteArray hands them out as char, so convert to uint8_t
    // before reading one as a number.
    void busMonitorLineShown(int line, const QByteArray &values, const QString &status);
    void addressMonitorRowArrived(const QString &row);
    void sxBit(int gadget, bool set);
    void sxBits(int row, int value);
    void sxSwitch(int row, bool on);
    void clockTimeArrived(int hour, int minute, int second);
    void objectProtocolRowsChanged();
};

} // namespace opsdesk
