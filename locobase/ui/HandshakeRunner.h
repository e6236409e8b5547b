#pragma once

#include "locobase/RegisterHandshake.h"

#include <QObject>
#include <QTimer>

namespace locobase::ui {

// The command station's register handshake stepped on a timer, for the buttons that start it
// (the main window's and the throttle's): one run at a time.
class HandshakeRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kStepMs = 20;

    HandshakeRunner(ThrottleBus &bus, const platform::Clock &clock, QObject *parent = nullptr);

    // Starts a run; false while one runs.
    bool run();
    // Ends a run where it is (a closing window).
    void stop();
    bool running() const { return m_handshake.running(); }
    RegisterHandshake::State state() const { return m_handshake.state(); }

Q_SIGNALS:
    // The run ended: done (the station took the registers) or timed out.
    void finished(bool done);

private:
    void step();

    RegisterHandshake m_handshake;
    QTimer m_timer;
};

} // namespace locobase::ui
