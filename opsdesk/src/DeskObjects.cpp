/*
 * Gives the timetable's object commands their access to the desk: the constructor hands this
 * object to TimetableObjects, and the methods pass each call on to the part of DeskCore that does
 * the work. Bus writes, buttons, signal aspects, turnouts and LEDs carry the timetable's origin.
 * Where the gate decides, its answer goes back to the caller unchanged. Drawer and GUI may be
 * absent, and drawing is then skipped without notice.
 */
#include "opsdesk/DeskObjects.h"

#include "opsdesk/DeskCore.h"

namespace opsdesk {

namespace {
constexpr int kOriginTimetable = buslink::OriginTimetable;
// Buttons and LEDs use different numbers for on and off, 1 and 2 against 99 and 98, so the two
// pairs must not be mixed.
constexpr int kButtonOn = 1, kButtonOff = 2;
constexpr int kLedOn = 99, kLedOff = 98;
} // namespace

// TimetableObjects is built from the core's timetable model, locos, ramps and clock, so the core
// must be able to hand these out before this object is made.
DeskObjects::DeskObjects(DeskCore &core) : m_core(core)
{
    m_commands = std::make_unique<automation::TimetableObjects>(core.timetable().runner().model(), core.locos(),
                                                                core.deskLocos().ramps(), *this, core.clock());
}

// Defined here because deleting m_commands needs the complete type TimetableObjects.
DeskObjects::~DeskObjects() = default;

buslink::Interlocking &DeskObjects::interlocking() { return m_core.interlocking(); }

int DeskObjects::busValue(int line, int address) const { return m_core.link().image().get(line, address); }

// The sequence and program counter travel inside the write, while the requester goes to the gate
// separately, which decides on its behalf.
buslink::GateAnswer DeskObjects::timetableBusWrite(int line, int address, int value, int sequence, int programCounter,
                                                   const buslink::GateRequester &who)
{
    return m_core.outputs().writeGatedByte(
        buslink::BusWrite{line, address, value, kOriginTimetable, sequence, programCounter}, who);
}

void DeskObjects::drawBlock(int block, int colour)
{
    if (DeferredDrawer *d = m_core.drawer())
        d->drawBlock(block, colour, 1);
}

void DeskObjects::drawLed(int led)
{
    if (DeferredDrawer *d = m_core.drawer())
        d->updateLedImage(led);
}

void DeskObjects::sendNetTextMessage(int block, int state, const std::string &text)
{
    m_core.netServer().SendNetTextMessage(block, state, text);
}

// Asks the same object protocol that logObjectEvent writes to, the one DeskMonitors owns.
bool DeskObjects::objectLogFollows(const std::string &kindWord, int number) const
{
    return m_core.monitors().objectProtocol().follows(kindWord, number);
}

void DeskObjects::logObjectEvent(const buslink::TraceText &text) { m_core.monitors().objectProtocol().logEvent(text); }

void DeskObjects::writeOperationLog(const std::string &text) { m_core.log().WriteOperationLog(text); }

std::string DeskObjects::uiText(int number) const { return m_core.texts().uiText(number); }

bool DeskObjects::traceOn() const { return m_core.log().traceOpen(); }

// Does not test for an open trace itself; traceOn gives that answer.
void DeskObjects::appendTrace(const std::string &line) { m_core.log().writeTraceRaw(line); }

std::string DeskObjects::timeOfDay() const { return m_core.log().timeText(); }

void DeskObjects::requestRoute(int route, bool activate, const std::string &requester)
{
    m_core.routes().RequestRouteActivation(route, activate ? 1 : 0, 1, requester, 0);
}

void DeskObjects::switchButtonOutput(int button, bool on)
{
    m_core.outputs().buttons.SwitchButtonOutput(button, on ? kButtonOn : kButtonOff, kOriginTimetable, 1);
}

bool DeskObjects::setSignalAspect(int signal) { return m_core.outputs().signals.SetSignalAspect(signal, kOriginTimetable); }

void DeskObjects::signalHoldEnded(int signal) { m_core.outputs().signals.holdEnded(signal, false); }
void DeskObjects::signalHoldBegan(int signal) { m_core.outputs().signals.holdBegan(signal); }

// The caller must look at the answer to learn whether the turnout was allowed to move.
buslink::GateAnswer DeskObjects::switchTurnout(int turnout, int mode, const buslink::GateRequester &who)
{
    return m_core.outputs().turnouts.throwTurnout(turnout, mode, kOriginTimetable, who);
}

void DeskObjects::switchLed(int led, bool on)
{
    m_core.outputs().buttons.SwitchLed(led, on ? kLedOn : kLedOff, kOriginTimetable);
}

void DeskObjects::drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour)
{
    if (DeferredDrawer *d = m_core.drawer())
        d->drawFittedText(x, y, text, textColour, boxColour);
}

void DeskObjects::showDiagramPage(int page)
{
    if (DeskGui *gui = m_core.gui())
        gui->showDiagramPage(page);
}

void DeskObjects::openDisplayEntryWindow() { m_core.timetable().displayEntryWanted(); }

} // namespace opsdesk
