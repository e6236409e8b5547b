#pragma once

#include "common/GeneralPreferences.h"
#include "locobase/LocoLink.h"

#include <QObject>

namespace locobase::ui {

// The program's bus link: the link thread and its reports as queued signals, so the thread
// never touches a widget. Exit leaves the station's programming mode first (two writes of 0
// to register 106), then stops the thread by its flag and joins it.
class LocoBusLink : public QObject, private LocoLinkSink {
    Q_OBJECT
public:
    LocoBusLink(platform::Clock &clock, buslink::BusLink::PortFactory factory, buslink::BusLink::DeviceMap deviceMap);
    ~LocoBusLink() override;

    LocoLink &link() { return m_link; }
    // Applies the preferences' lines and ports, opens them and starts the thread.
    void start(const common::GeneralPreferences &prefs);
    void stop();
    // Settings applied: the thread stops, the ports close and open with the new settings.
    void restart(const common::GeneralPreferences &prefs);
    int restarts() const { return m_restarts; }

Q_SIGNALS:
    void portStateChanged(int port, int state);
    void clockDue();
    void slotTablesChanged();
    void systemFormatChanged();
    void slotRegistered(int slot);

private:
    // LocoLinkSink, on the link thread: each report becomes a queued signal.
    void reportPortState(int port, int state) override { Q_EMIT portStateChanged(port, state); }
    void reportClock() override { Q_EMIT clockDue(); }
    void reportSlotTables() override { Q_EMIT slotTablesChanged(); }
    void reportSystemFormat() override { Q_EMIT systemFormatChanged(); }
    void reportSlotRegistered(int slot) override { Q_EMIT slotRegistered(slot); }

    LocoLink m_link;
    int m_restarts = 0;
};

} // namespace locobase::ui
