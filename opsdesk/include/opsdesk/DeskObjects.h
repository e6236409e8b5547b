/*
 * Gives the timetable's object commands their way to the desk: the owned command object is reached
 * through one accessor, and the overrides offer it the layout, bus, interlocking, drawing and
 * logs. Both parts belong to the worker thread, and no member here is a lock or an atomic.
 */
#pragma once

#include "automation/TimetableObjects.h"

#include <atomic>
#include <memory>
#include <string>

namespace opsdesk {

class DeskCore;

// The timetable's object commands on the desk's layout, bus link and interlocking
// (worker thread).
class DeskObjects final : public automation::ObjectCommandHost {
public:
    explicit DeskObjects(DeskCore &core);
    ~DeskObjects() override;

    // The reference is good only as long as this object lives, which owns the commands.
    automation::TimetableObjects &commands() { return *m_commands; }

    // ---- ObjectCommandHost
    buslink::Interlocking &interlocking() override;
    int busValue(int line, int address) const override;
    // The gate's answer goes back to the caller, whereas DeskLocos::writeTimetableByte returns
    // nothing.
    buslink::GateAnswer timetableBusWrite(int line, int address, int value, int sequence, int programCounter,
                                          const buslink::GateRequester &who) override;
    void drawBlock(int block, int colour) override;
    void drawLed(int led) override;
    void sendNetTextMessage(int number, int state, const std::string &text) override;
    bool objectLogFollows(const std::string &kindWord, int number) const override;
    void logObjectEvent(const buslink::TraceText &text) override;
    void writeOperationLog(const std::string &text) override;
    std::string uiText(int number) const override;
    bool traceOn() const override;
    void appendTrace(const std::string &line) override;
    std::string timeOfDay() const override;
    // Returns no result, unlike DeskLocos::requestRoute, so a caller cannot tell from the call
    // whether the route was accepted.
    void requestRoute(int route, bool activate, const std::string &requester) override;
    void switchButtonOutput(int button, bool on) override;
    bool setSignalAspect(int signal) override;
    void signalHoldEnded(int signal) override;
    void signalHoldBegan(int signal) override;
    buslink::GateAnswer switchTurnout(int turnout, int mode, const buslink::GateRequester &who) override;
    void switchLed(int led, bool on) override;
    void drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour) override;
    void showDiagramPage(int page) override;
    void openDisplayEntryWindow() override;

private:
    DeskCore &m_core;
    // Declared after m_core, so it is destroyed while that reference is still usable.
    std::unique_ptr<automation::TimetableObjects> m_commands;
};

} // namespace opsdesk
