/*
 * Carries reports from the bus link to the editor window. The sink methods only emit signals; the
 * slots behind them run later in this object's thread and do the work on the window and the
 * layout. The port state shown last is remembered so that it can be worded again after a change of
 * language. A timer retries messages the link could not hand over at once.
 */
#include "EditorLinkView.h"

#include "EditorWindow.h"

#include "buslink/LinkTypes.h"

#include <QTimer>

namespace trackdraw {

namespace {
constexpr int kFlushPeriodMs = 200;
// Status texts of the port states.
constexpr int kTextPortOpen = 744;
constexpr int kTextPortOpenFailed = 745;
constexpr int kTextPortNoAnswer = 746;
constexpr int kTextPortAnswering = 747;
} // namespace

EditorLinkView::EditorLinkView(EditorBusLink &link, EditorWindow &window, diagram::Layout &layout,
                               std::function<QString(int)> text, QObject *parent)
    : QObject(parent), m_link(link), m_window(window), m_layout(layout), m_text(std::move(text))
{
    // Queued explicitly because the signals are emitted on the link thread, while widgets may only
    // be touched from the GUI thread.
    connect(this, &EditorLinkView::portStateReported, this, &EditorLinkView::showPortState, Qt::QueuedConnection);
    connect(this, &EditorLinkView::byteReported, this, &EditorLinkView::showByte, Qt::QueuedConnection);
    // The port state's text follows a change of the language.
    connect(&m_window, &EditorWindow::retranslated, this, [this] {
        if (m_shownPort != 0)
            showPortState(m_shownPort, m_shownState);
    });
    // Learning messages that found the message lock busy are moved over on the next tick;
    // the timer runs only while some wait.
    m_flush = new QTimer(this);
    m_flush->setInterval(kFlushPeriodMs);
    connect(m_flush, &QTimer::timeout, this, [this] {
        if (m_link.flushMessages())
            m_flush->stop();
    });
    m_link.setMessagesWaiting([this] {
        // Starting an active QTimer restarts its interval, so without this test frequent messages
        // could keep postponing the tick.
        if (!m_flush->isActive())
            m_flush->start();
    });
    // Set last, so that the connections and the timer exist before the first report can arrive.
    m_link.setSink(this);
}

EditorLinkView::~EditorLinkView()
{
    // Must precede the two resets: once the link has stopped, its thread no longer uses the sink
    // or the callback, which captures this object.
    m_link.stop();
    m_link.setSink(nullptr);
    m_link.setMessagesWaiting({});
}

QString EditorLinkView::portStateText(int port, int state, const std::function<QString(int)> &text)
{
    const QString com = QStringLiteral("Com %1: ").arg(port);
    switch (state) {
    case buslink::PortOpenFailed: return com + text(kTextPortOpenFailed);
    case buslink::PortNoAnswer: return com + text(kTextPortNoAnswer);
    case buslink::PortOpen: return com + text(kTextPortOpen);
    // The only text without the port prefix: port 3 gives "Com 3: " and a text for the other
    // states, but just the text here.
    case buslink::PortAnswering: return text(kTextPortAnswering);
    default: return {};
    }
}

void EditorLinkView::portStateChanged(int port, int state)
{
    Q_EMIT portStateReported(port, state);
}

void EditorLinkView::busByteChanged(int line, int address, int value)
{
    Q_EMIT byteReported(line, address, value);
}

QString EditorLinkView::portStatePicture(int state)
{
    switch (state) {
    case buslink::PortOpenFailed: return QStringLiteral("lamp-failed");
    case buslink::PortNoAnswer: return QStringLiteral("lamp-dark");
    case buslink::PortOpen: return QStringLiteral("lamp-opened");
    case buslink::PortAnswering: return QStringLiteral("lamp-answering");
    default: return {};
    }
}

void EditorLinkView::showPortState(int port, int state)
{
    const QString shown = portStateText(port, state, m_text);
    // A state without a text leaves the status bar and the remembered state as they were.
    if (shown.isEmpty())
        return;
    m_shownPort = port;
    m_shownState = state;
    m_window.setStatusText(PortField, shown);
    m_window.setStatusPicture(PortField, portStatePicture(state));
}

// Each section whose detector sits on the byte is drawn again from the image; its
// occupancy memory follows the sheet's colour rule.
void EditorLinkView::showByte(int line, int address, int)
{
    for (int n = 1; n <= diagram::BlockCount; ++n) {
        const diagram::Block &b = m_layout.blocks[size_t(n)];
        // Several sections can match, one per bit: bits 2 and 5 of the same line and address are
        // both redrawn.
        if (b.segmentCount == 0 || b.busLine != line || b.address != address || b.bit < 1 || b.bit > 8)
            continue;
        m_window.showSectionOccupancy(n);
    }
}

} // namespace trackdraw
