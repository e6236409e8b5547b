#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace opsdesk {

// Counts the worker pauses in progress and catches a modal window (a message box, a file
// requester, any dialog run with exec) shown during one: while the box waits for the operator
// the worker would stand still, and with it the bus, the timetable and the network. Debug
// builds end with a fatal message; tests replace the reaction.
class WorkerPauseGuard final : public QObject {
public:
    WorkerPauseGuard();
    ~WorkerPauseGuard() override;

    // A pause begins and ends (pauses nest).
    void enter() { ++m_active; }
    void leave() { --m_active; }
    bool paused() const { return m_active > 0; }

    // What a modal window shown inside a pause does; the default ends a debug build.
    std::function<void(const QString &windowTitle)> modalInPause;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_active = 0;
};

} // namespace opsdesk
