/*
 * Assembles a Layout in which objects are indexed by number while their drawn pieces lie in lists
 * shared by all objects of a kind. A builder method fills the object, appends its pieces and
 * stores in the object where they start and how many there are; the pieces that need it carry the
 * object's number back. Since a range is a start and a count, pieces of one object must stay
 * adjacent and nothing may be inserted before them later. Routes work differently: their elements
 * and triggers go into an activation or a deactivation list and name their route.
 */
#pragma once

#include "diagram/Layout.h"

#include <initializer_list>
#include <string>

namespace diagram {

// A point of the diagram in pixels.
struct LayoutPoint {
    // Most builder methods narrow these to int16_t, so coordinates should stay between -32768 and
    // 32767.
    int x, y;
};

// Builds a layout piece by piece, keeping every block's pieces together in their lists.
// Used for the demo and for the layouts tests build from nothing.
class LayoutBuilder {
public:
    // Public so that callers can set fields the methods take no argument for. The methods use n as
    // an index without checking it.
    Layout layout;

    // labelKind 1: a level label above horizontal track, 2: an upright one beside vertical track.
    void block(int n, const char *description, int address, int bit, std::initializer_list<LayoutPoint> track,
               LayoutPoint labelAt, const char *shortName = "", int labelKind = 1)
    {
        Block &b = layout.blocks[n];
        b.busLine = 1;
        // Narrowed to eight signed bits, so 127 is the highest address a block can take; turnouts,
        // buttons and LEDs use sixteen.
        b.address = static_cast<int8_t>(address);
        b.bit = static_cast<int8_t>(bit);
        b.description = description;
        b.shortName = shortName;
        b.firstSegment = static_cast<int32_t>(layout.segments.size());
        const LayoutPoint *previous = nullptr;
        // Each point after the first ends a segment that began at the one before. Two points give
        // one segment, four give three; a single point gives none and leaves segmentCount at 0.
        for (const LayoutPoint &p : track) {
            if (previous)
                layout.segments.push_back({static_cast<int16_t>(previous->x), static_cast<int16_t>(previous->y),
                                           static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)});
            previous = &p;
        }
        b.segmentCount = static_cast<int32_t>(layout.segments.size()) - b.firstSegment;
        b.firstCell = static_cast<int32_t>(layout.cells.size());
        layout.cells.push_back({static_cast<int8_t>(labelKind), static_cast<int16_t>(n),
                                static_cast<int16_t>(labelAt.x), static_cast<int16_t>(labelAt.y)});
        b.cellCount = 1;
    }

    // Sets only the block's arrow fields, so it may be called before or after block. A second
    // arrow for the same block replaces the range, and the block then refers to the last one
    // alone.
    void arrow(int n, LayoutPoint at, int kind, int orientation)
    {
        Block &b = layout.blocks[n];
        b.firstLabel = static_cast<int32_t>(layout.labels.size());
        layout.labels.push_back({static_cast<int8_t>(kind), static_cast<int16_t>(at.x), static_cast<int16_t>(at.y),
                                 static_cast<int8_t>(orientation), static_cast<int16_t>(n)});
        b.labelCount = 1;
    }

    void turnout(int n, const char *name, int block, int address, int bit, int kind, LayoutPoint at, int feedback = 0,
                 int drive = 0)
    {
        Turnout &t = layout.turnouts[n];
        t.busLine = 1;
        t.address = static_cast<int16_t>(address);
        t.bit = static_cast<int8_t>(bit);
        t.feedbackAddress = static_cast<int16_t>(feedback);
        t.block = static_cast<int16_t>(block);
        t.driveKind = static_cast<int8_t>(drive);
        t.name = name;
        TurnoutPart p;
        p.kind = static_cast<int8_t>(kind);
        p.x = static_cast<int16_t>(at.x + 1); // parts hold the cell pixel + 1
        p.y = static_cast<int16_t>(at.y + 1);
        // For a turnout at {300, 500} the part is stored at {301, 501} and its label at {296,
        // 506}.
        p.labelX = static_cast<int16_t>(at.x - 4);
        p.labelY = static_cast<int16_t>(at.y + 6);
        p.turnout = static_cast<int16_t>(n);
        p.block = static_cast<int16_t>(block);
        // Counted from 1: with an empty list the first part gets 1 though it lands at position 0.
        // Signals and displays count the same way; blocks, buttons and LEDs count from 0.
        t.firstPart = static_cast<int32_t>(layout.turnoutParts.size()) + 1;
        t.partCount = 1;
        layout.turnoutParts.push_back(p);
    }

    // Returns the stored signal so that the caller can set further fields, such as the partner
    // signal, in the same statement.
    Signal &signal(int n, const char *name, int type, int block, int address, int bit, LayoutPoint at, int symbol,
                   int variant)
    {
        Signal &s = layout.signals[n];
        s.busLine = 1;
        s.type = static_cast<int8_t>(type);
        s.block = static_cast<int16_t>(block);
        s.address = static_cast<int8_t>(address);
        s.bit = static_cast<int8_t>(bit);
        s.name = name;
        SignalPart p;
        p.x = static_cast<int16_t>(at.x);
        p.y = static_cast<int16_t>(at.y);
        p.labelX = static_cast<int16_t>(at.x + 10);
        p.labelY = static_cast<int16_t>(at.y - 12);
        p.kind = static_cast<int8_t>(symbol);
        p.variant = static_cast<int8_t>(variant);
        p.signal = static_cast<int16_t>(n);
        s.firstPart = static_cast<int32_t>(layout.signalParts.size()) + 1;
        s.partCount = 1;
        layout.signalParts.push_back(p);
        return s;
    }

    PushButton &button(int n, const char *name, int address, int bit, LayoutPoint at, int offColour, int onColour,
                       LayoutPoint label)
    {
        PushButton &b = layout.buttons[n];
        b.busLine = 1;
        b.address = static_cast<int16_t>(address);
        b.bit = static_cast<int8_t>(bit);
        b.name = name;
        b.firstPart = static_cast<int32_t>(layout.buttonParts.size());
        b.partCount = 1;
        layout.buttonParts.push_back({at.x, at.y, label.x, label.y, offColour, onColour, static_cast<int16_t>(n)});
        return b;
    }

    void led(int n, const char *name, int address, int bit, LayoutPoint at, int onColour)
    {
        Led &l = layout.leds[n];
        l.busLine = 1;
        l.address = static_cast<int16_t>(address);
        l.bit = static_cast<int16_t>(bit);
        l.name = name;
        l.firstPart = static_cast<int32_t>(layout.ledParts.size());
        l.partCount = 1;
        LedPart p;
        p.x = static_cast<int16_t>(at.x);
        p.y = static_cast<int16_t>(at.y);
        // Full diagram positions, not offsets: an LED at {720, 660} gets its label at {730, 655}.
        p.labelDx = static_cast<int16_t>(at.x + 10);
        p.labelDy = static_cast<int16_t>(at.y - 5);
        p.onColour = onColour;
        p.offColour = 0x404040;
        p.led = static_cast<int16_t>(n);
        layout.ledParts.push_back(p);
    }

    // A text display with one box of 120 x 20 pixels at `at`, its texts at `textAt`.
    void display(int n, const char *text1, const char *text2, LayoutPoint at, LayoutPoint textAt)
    {
        TextDisplay &display = layout.displays[n];
        display.text1 = text1;
        display.text2 = text2;
        display.firstPart = static_cast<int32_t>(layout.displayParts.size()) + 1;
        display.partCount = 1;
        DisplayPart box;
        // Only eight bits wide: display number 256 would be stored as 0.
        box.display = static_cast<uint8_t>(n);
        box.x = static_cast<int16_t>(at.x);
        box.y = static_cast<int16_t>(at.y);
        box.width = 120;
        box.height = 20;
        box.textX = static_cast<int16_t>(textAt.x);
        box.textY = static_cast<int16_t>(textAt.y);
        box.boxColour = 0x202020;
        box.textColour = 0x00FFFF;
        box.labelColour = 0;
        layout.displayParts.push_back(box);
    }

    // Appends to the end of the chosen list, so the order of calls is the order of a route's
    // elements. The route number is not checked against the layout's routes.
    void element(bool setA, int route, RouteElementKind kind, int number, const char *state = "")
    {
        RouteElement e;
        e.route = static_cast<int16_t>(route);
        e.kind = kind;
        e.element = number;
        e.state = state;
        (setA ? layout.activationElements : layout.deactivationElements).push_back(e);
    }

    RouteTrigger &trigger(bool setA, int route, RouteElementKind kind, int number, int state, int key)
    {
        RouteTrigger t;
        t.route = static_cast<int16_t>(route);
        t.kind = kind;
        t.element = static_cast<int16_t>(number);
        t.state = static_cast<uint8_t>(state);
        t.key = static_cast<int16_t>(key);
        // The reference matters: a plain auto would copy the list, and the new entry would never
        // reach the layout.
        auto &list = setA ? layout.activationTriggers : layout.deactivationTriggers;
        list.push_back(t);
        // Use the result before adding another trigger to the same list, since adding an entry can
        // move the stored ones.
        return list.back();
    }
};

// The demo layout of examples/demo, built in code: a station with a passing loop.
Layout demoLayout();

} // namespace diagram
