/*
 * Drives a polled handshake from a timer: run() starts it, each tick advances it one step, and the
 * tick that ends it stops the timer before reporting whether the handshake reached Done.
 */
#include "HandshakeRunner.h"

namespace locobase::ui {

HandshakeRunner::HandshakeRunner(ThrottleBus &bus, const platform::Clock &clock, QObject *parent)
    : QObject(parent), m_handshake(bus, clock)
{
    connect(&m_timer, &QTimer::timeout, this, &HandshakeRunner::step);
}

bool HandshakeRunner::run()
{
    if (!m_handshake.start())
        return false;
    m_timer.start(kStepMs);
    return true;
}

void HandshakeRunner::stop()
{
    m_timer.stop();
}

void HandshakeRunner::step()
{
    const RegisterHandshake::State state = m_handshake.step();
    if (m_handshake.running())
        return;
    m_timer.stop();
    Q_EMIT finished(state == RegisterHandshake::State::Done);
}

} // namespace locobase::ui
