/*
 * Creates a pseudo-terminal: this program keeps the master side, and another can open the slave by
 * its path like a terminal device. open() drops any earlier pair first, and a failure leaves both
 * descriptors closed.
 */
#include "platform/PtyPair.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

PtyPair::~PtyPair()
{
    close();
}

bool PtyPair::open()
{
    close();
    int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
        m_error = std::string("Cannot create a pseudo-terminal: ") + std::strerror(errno);
        if (m >= 0)
            ::close(m);
        return false;
    }
    char name[128] = {};
    if (ptsname_r(m, name, sizeof name) != 0) {
        m_error = std::string("Cannot name the pseudo-terminal: ") + std::strerror(errno);
        ::close(m);
        return false;
    }
    m_master = m;
    m_slavePath = name;
    // Holding the slave open as well keeps reads on the master from failing with EIO whenever no
    // other program has it open. Raw mode, set here, stops echo and line editing from altering the
    // bytes.
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveKeep >= 0) {
        termios tio{};
        if (tcgetattr(m_slaveKeep, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(m_slaveKeep, TCSANOW, &tio);
        }
    }
    int flags = fcntl(m_master, F_GETFL);
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    return true;
}

void PtyPair::close()
{
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
    m_slaveKeep = m_master = -1;
    m_slavePath.clear();
}

} // namespace platform
