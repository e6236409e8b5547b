#pragma once

#include "buslink/BusTables.h"
#include "buslink/ObjectWords.h"

#include <string>

// What the route logic needs of the desk shell besides the bus, the drawer and the switching
// code. Everything is called from the worker thread; every method has a harmless default.
namespace buslink
{

// A loco of the loco list as a route element drives it.
struct RouteLoco {
    std::string name;
    int position = -1; // in the loco list
    int address = 0; // decoder address
    int storedDelay = 0; // the loco record's own ramp delay
    int timetableDelay = 0; // set by timetable commands; 0 = none
    int decoderFormat = 0;
};

enum class RouteSound {
    Missing, // the file cannot be opened
    NotLoaded, // it opens but is no playable sound
    Played,
};

class RouteHost
{
public:
    virtual ~RouteHost() = default;

    virtual std::string uiText(int number) const { return {}; }
    // "hh:mm:ss" of the wall clock.
    virtual std::string timeOfDay() const { return localTimeOfDay(); }

    // The object log: whether it is switched on, and whether its filter names an object
    // (kind word "Fahrstrasse", "Block", "Weiche", "Signal", "Taster", "LED", "Drehscheibe",
    // "Schranke" with a number; "Lok" with a name) whether or not it is on.
    virtual bool objectLogOn() const { return false; }
    virtual bool objectLogSelects(const std::string &kindWord, int number) const { return false; }
    virtual bool objectLogSelectsLoco(const std::string &name) const { return false; }
    virtual void logObjectEvent(const TraceText &text) { }

    // The desk trace file; lines come whole, with their tick count in front.
    virtual bool deskTraceOn() const { return false; }
    virtual void appendDeskTrace(const std::string &line) { }
    virtual void writeOperationLog(const std::string &text) { }

    // The block-state message to the network clients.
    virtual void sendNetTextMessage(int block, int state, const std::string &text) { }
    // A text drawn into one box of a text display (fitted to the box, not stored).
    virtual void drawFittedText(int x, int y, const std::string &text, int textColour, int boxColour) { }
    // The position button of a turntable, as if pressed (drives it to its target position).
    virtual void handleTurntableInput(int button) { }

    // Finds a loco by name in the loco list; logs its own line when it is not there.
    virtual bool findRouteLoco(const std::string &name, RouteLoco &loco) { return false; }
    // Sets the loco's travel step and heads its speed ramp for step (not a throttle's ramp).
    virtual void driveRouteLoco(const RouteLoco &loco, int step, int delay) { }
    // [TimerJustage] L-Delay of the general preferences.
    virtual int locoDelaySetting() const { return 0; }

    // Plays "Sound/<file>" of the data folder once.
    virtual RouteSound playRouteSound(const std::string &file) { return RouteSound::Missing; }
};

} // namespace buslink
