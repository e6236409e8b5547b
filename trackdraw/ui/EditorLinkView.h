#pragma once

#include "trackdraw/EditorBusLink.h"

#include "diagram/Layout.h"

#include <QObject>
#include <QString>

#include <functional>

class QTimer;

namespace trackdraw {

class EditorWindow;

// Shows the editor's bus link in the window: the port states in the status bar and the
// occupancy of the track sections on the sheet as the layout reports it. The link thread's
// reports reach the window through queued signals.
class EditorLinkView final : public QObject, public EditorLinkSink {
    Q_OBJECT
public:
    EditorLinkView(EditorBusLink &link, EditorWindow &window, diagram::Layout &layout,
                   std::function<QString(int)> text, QObject *parent = nullptr);
    // Stops the link first: its thread reports here.
    ~EditorLinkView() override;

    // The status text of a port state; empty for a closed port.
    // The picture of a port state in front of its text; empty for none.
    static QString portStatePicture(int state);
    static QString portStateText(int port, int state, const std::function<QString(int)> &text);

    // EditorLinkSink, link thread.
    void portStateChanged(int port, int state) override;
    void busByteChanged(int line, int address, int value) override;

Q_SIGNALS:
    void portStateReported(int port, int state);
    void byteReported(int line, int address, int value);

private:
    void showPortState(int port, int state);
    void showByte(int line, int address, int value);

    EditorBusLink &m_link;
    EditorWindow &m_window;
    diagram::Layout &m_layout;
    std::function<QString(int)> m_text;
    QTimer *m_flush = nullptr;
    int m_shownPort = 0, m_shownState = 0; // the port state in the status bar (0: none yet)
};

} // namespace trackdraw
