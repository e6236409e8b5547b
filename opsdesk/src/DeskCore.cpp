#include "opsdesk/DeskCore.h"

#include "common/ProgramVersion.h"
#include "common/Val.h"
#include "platform/SerialPort.h"

#include <ctime>

namespace opsdesk {

namespace {
std::tm localNow()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string two(int v)
{
    return zeroPad(v, 2);
}

// Status icons of the port states 1..4.
constexpr int kPortStateImage[5] = {0, 130, 132, 129, 128};
} // namespace

buslink::BusLink::PortFactory DeskCore::defaultPortFactory()
{
    return [] { return std::make_unique<platform::PosixSerialPort>(); };
}

DeskCore::DeskCore(platform::Clock &clock, std::string dataFolder, buslink::BusLink::PortFactory portFactory)
    : m_clock(clock),
      m_dataFolder(std::move(dataFolder)),
      m_texts("opsdesk"),
      m_layout(std::make_unique<diagram::Layout>()),
      m_link(clock, std::move(portFactory), [this](int port) { return comDevice(port); }),
      m_log(clock, [this](int n) { return m_texts.uiText(n); }),
      m_worker(m_queue, *this, clock)
{
    m_link.setReporter(this);
    m_link.setTimeOfDay([this] { return m_log.timeText(); });
    m_queue.setWakeUp([this] { m_worker.wake(); });
}

DeskCore::~DeskCore()
{
    m_worker.stop();
}

void DeskCore::setGui(DeskGui *gui)
{
    m_gui = gui;
    m_log.setDisplay(gui);
}

std::string DeskCore::comDevice(int comPort) const
{
    const auto *info = m_general.comPort(comPort);
    std::string device = info && !info->device.empty() ? info->device : platform::defaultComDevice(comPort);
    if (!device.empty() && device[0] != '/')
        device = m_dataFolder + "/" + device;
    return device;
}

void DeskCore::applyLinkSettings()
{
    for (int line = 0; line < common::kBusLineCount; ++line) {
        const auto &src = m_general.busLineMap[size_t(line)];
        auto &dst = m_link.busLine(line);
        dst.comPort = src.comPort;
        dst.enabled = src.enabled;
        dst.sxBus = src.sxBus;
    }
    for (int port = 1; port <= common::kComPortCount; ++port) {
        const auto *src = m_general.comPort(port);
        auto &dst = m_link.comPortInfo(port);
        dst.baudChoice = src->baudChoice;
        dst.row = src->interfaceRow;
        dst.used = src->used;
    }
}

void DeskCore::PostLogText(const std::string &text)
{
    WorkerCommand c;
    c.code = cmd::WriteLog;
    c.s2 = text;
    m_queue.post(std::move(c));
}

std::string DeskCore::statusText() const
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_statusText;
}

std::string DeskCore::statusTextFor(const std::tm &tm)
{
    return "  " + two(tm.tm_mday) + "." + two(tm.tm_mon + 1) + "." + two(tm.tm_year % 100) + "  " +
           two(tm.tm_hour) + ":" + two(tm.tm_min) + ":" + two(tm.tm_sec);
}

void DeskCore::housekeeping(int64_t now)
{
    if (now >= m_nextStatusTick)
        statusTick(now);
    if (now > m_nextPortIconTick)
        portIcons(now);
}

void DeskCore::statusTick(int64_t now)
{
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        m_statusText = statusTextFor(localNow());
    }
    m_nextStatusTick = now + 500;
    const bool pending = routeStartPending.load();
    const int first = pending ? 127 : 131;
    const int second = pending ? 128 : 130;
    if (m_worker.stopped() || !m_gui)
        return;
    if (m_blinkPhase == 0) {
        m_gui->postDeskMessage(0, 11);
        m_gui->postDeskMessage(first, 12);
    } else {
        m_gui->postDeskMessage(second, 13);
    }
    m_blinkPhase ^= 1;
}

void DeskCore::portIcons(int64_t now)
{
    m_nextPortIconTick = now + 200;
    for (int port = 1; port <= 8; ++port) {
        const int state = m_link.portState(port).state;
        if (state == m_shownPortState[size_t(port)])
            continue;
        m_shownPortState[size_t(port)] = int8_t(state);
        m_link.setPortPreviousState(port, int8_t(state));
        if (state < 1 || state > 4 || !m_gui)
            return;
        std::string text = state == 4 ? m_texts.uiText(533)
                                      : "Com" + std::to_string(port) + " " + m_texts.uiText(529 + state);
        m_gui->showPortStatus(kPortStateImage[state], text);
        return;
    }
}

void DeskCore::layoutSteps(int64_t, const std::atomic<bool> &stopped)
{
    m_link.SendQueuedBusWrite();
    if (stopped.load())
        return;
    m_link.PollSerialPorts();
}

void DeskCore::execute(const WorkerCommand &c)
{
    switch (c.code) {
    case cmd::WriteLog:
        m_log.WriteOperationLog(c.s2);
        break;
    case cmd::QueueBusWrite:
        // Every number is checked before it reaches the bus.
        if (c.a1 < 0 || c.a1 > 8 || c.a2 < 0 || c.a2 > 127 || c.a3 < 0 || c.a3 > 255)
            break;
        m_link.queueWrite(buslink::BusWrite{c.a1, c.a2, c.a3, c.a4, 0, 0, 0});
        break;
    case cmd::StationPower:
        m_link.SwitchStationPower(true);
        break;
    case 11:
        m_link.SwitchMc2004PowerAll(true);
        break;
    case 12:
        m_link.SwitchMc2004PowerAll(false);
        break;
    case cmd::OpenTrace:
        m_log.openTrace(m_dataFolder, traceHeader());
        break;
    case cmd::CloseTrace:
        m_log.closeTrace(m_dataFolder);
        break;
    case cmd::RegisterHandshake:
        m_link.RunStationRegisterHandshake();
        break;
    default:
        break;
    }
}

bool DeskCore::drawOneDeferred()
{
    if (!m_drawer)
        return false;
    bool drew = m_drawer->drawOneDeferred();
    if (drew && m_gui)
        m_gui->diagramChanged();
    return drew;
}

std::vector<int> DeskCore::waitDescriptors() const
{
    return {};
}

void DeskCore::postDeskMessage(int wParam, int lParam)
{
    if (m_gui)
        m_gui->postDeskMessage(wParam, lParam);
}

void DeskCore::setPowerButton(bool pressed)
{
    m_powerButton.store(pressed);
    if (m_gui)
        m_gui->setPowerButton(pressed);
}

TraceHeader DeskCore::traceHeader() const
{
    TraceHeader h;
    h.versionText = common::versionNumberText();
    h.diagramPath = diagramPath;
    h.timetablePath = timetablePath;
    auto &link = const_cast<buslink::BusLink &>(m_link);
    for (int line = 0; line <= 8; ++line) {
        const auto &entry = link.busLine(line);
        if (!entry.enabled)
            continue;
        TracePortSection sec;
        sec.busLine = line;
        sec.comPort = entry.comPort;
        const auto &state = m_link.portState(entry.comPort);
        sec.interfaceKind = int(state.kind);
        sec.setupText = link.comPortInfo(entry.comPort).portString;
        sec.portState = state.state;
        for (int a = 0; a < 112; ++a)
            sec.image[size_t(a)] = m_link.image().get(line, a);
        h.sections.push_back(std::move(sec));
    }
    return h;
}

} // namespace opsdesk
