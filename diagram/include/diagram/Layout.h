#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "diagram/Held.h"

// The track diagram and its routes in memory: one model shared by the operating desk
// and the three editors. Every table is indexed by object number; entry 0 exists and is
// never used. A zeroed record means "not defined". Texts are UTF-8.
//
// Lists refer to their elements in one of three forms, named at each field:
//  - a 0-based position in the list;
//  - a 1-based position, 0 = none;
//  - a direct reference, held here as a 1-based position with 0 = none (a list never
//    moves its elements' positions, so the position is as good as a pointer).
namespace diagram {

constexpr int BlockCount = 800;
// Whether n names a block (1 .. BlockCount).
constexpr bool validBlockNumber(int n) { return n >= 1 && n <= BlockCount; }
constexpr int TurnoutCount = 800;
constexpr int SignalCount = 800;
constexpr int ButtonEntries = 567;        // 1..511 buttons, 512..531 turntable positions, 533..566 barriers
constexpr int LastPlainButton = 511;
constexpr int FirstTurntableButton = 512; // 5 per turntable
constexpr int FirstBarrierButton = 533;
constexpr int LastBarrierButton = 566;
constexpr int LedEntries = 512;           // 0..511
constexpr int LevelCrossingEntries = 33;  // 1..32
constexpr int TextDisplayEntries = 128;   // 1..127
constexpr int TurntableEntries = 5;       // 1..4
constexpr int RouteEntries = 1000;        // 1..999 (entry 0 exists)
constexpr int BusLines = 9;               // 0 loco line, 1..8 SX buses
constexpr int SxAddresses = 128;          // 0..127
constexpr int DrmAddresses = 129;         // 0..128 in the detector-flag tables
constexpr uint32_t DefaultButtonOnColour = 0x0FF000;
// Coupled signals (types 6 and 7) of older files code a partner p as p x 1024 plus a plain value.
constexpr int SignalPartnerCode = 1024;

// The barrier output of a level crossing is a push button of its own.
constexpr int barrierButton(int crossing) { return FirstBarrierButton + crossing; }
// The first of the five position buttons of a turntable.
constexpr int turntableButton(int turntable, int k) { return FirstTurntableButton + 5 * (turntable - 1) + k; }

// Types 3, 4 and 6 take the signal's bit and the next higher one.
int SignalUsesTwoBits(int type);

struct Block {
    int32_t firstSegment = 0;     // 0-based, with segmentCount
    int32_t firstCell = 0;        // 0-based, with cellCount
    int32_t firstLabel = 0;       // 0-based, with labelCount
    int32_t firstTurnoutPart = 0; // 1-based, 0 = none; chained by TurnoutPart::nextOnBlock
    int32_t firstButtonLink = 0;  // heads of the BlockObjectLink chains (built with the hit grid)
    int32_t firstLedLink = 0;
    int32_t firstSignalLink = 0;
    int16_t extraValue = 0;       // dialog value, carried unchanged
    int16_t speedStep = 0;        // km/h of an automatic run in this block
    int16_t signal = 0;           // a signal guarding this block (last read wins)
    int8_t busLine = 0;
    int8_t address = 0;
    int8_t bit = 0;               // 1..8; address or bit 0 = no detector
    Held<int8_t> state;             // BlockState 0..5
    int32_t segmentCount = 0;
    int32_t cellCount = 0;
    int32_t labelCount = 0;
    int8_t locoDetection = 0;
    int8_t showLocoMarker = 0;
    Held<int8_t> releaseWhenFree;
    int8_t autoStop = 0;
    int8_t detectionPhase = 0;
    int8_t detectedDirection = 0;
    int8_t autoRunSpeedFlag = 0;
    Held<int16_t> route;
    Held<uint32_t> reservation;     // counts the reservations made and ended (run time only)
    // Run time only: the reservation holds a request made for requestLoco by hand, over the
    // network or by the timetable (a route of the same loco may have taken the block over
    // since). Its end by anything but the requester's own release is logged.
    Held<int8_t> byRequest;
    // The reservation during which a train was last seen in the block (run time only; -1 none):
    // a block is released behind its train only once the train was seen in it.
    Held<int64_t, -1> seenOccupiedIn;
    std::string description;
    std::string shortName;        // at most 3 characters
    Held<std::string> requestLoco;
    std::string detectedLoco;
    int16_t detectedAddress = 0;
    std::string occupantLoco;
    // Run time only: the requester whose train stood in the block when a route's check
    // reserved it for that requester; cleared when the block becomes free. A train that
    // entered later is not taken for it.
    Held<std::string> standingLoco;
};

struct Turnout {
    int8_t busLine = 0;
    int16_t address = 0;
    int8_t bit = 0;               // 1..8
    int16_t feedbackAddress = 0;  // 0 = no feedback; same bit
    int16_t block = 0;
    int8_t inverted = 0;
    int16_t coupledTurnout = 0;
    int16_t couplingPending = 0;
    int8_t driveKind = 0;         // 1 motor, other coil
    int8_t shownPosition = 0;     // 0 straight, 1 diverging
    int8_t commandedPosition = 0;
    int32_t firstPart = 0;        // 1-based position of the first TurnoutPart, 0 = none
    int32_t partCount = 0;
    int32_t commandValue = 0;
    int16_t signal = 0;
    int32_t pendingCheck = 0;
    std::string name;
    Held<std::string> requestLoco;
};

struct Signal {
    int8_t busLine = 0;
    int8_t address = 0;
    int8_t bit = 0;               // 1..8
    int8_t type = 0;              // 1..7
    int16_t block = 0;
    // The second block. Types 6 and 7 may code a partner in the file's ninth field; the
    // reader takes it out and keeps the plain rest here.
    int16_t secondBlock = 0;
    int16_t turnout = 0;          // types 1..5 only
    int16_t turnoutField = 0;     // types 6 and 7: the file's eighth field without a coded partner, kept for saving
    uint8_t inverted = 0;         // 0 or 0x80
    int16_t partnerSignal = 0;
    int16_t partnerSignal2 = 0;
    Held<int8_t> aspect;
    int32_t firstPart = 0;        // 1-based position of the first SignalPart, 0 = none
    int32_t partCount = 0;
    std::string name;
    Held<std::string> requestLoco;
};

// The bus addresses turnouts and signals are switched at, for every path that writes or judges
// them: 1..111, the bytes of the bus itself (112..127 are the interface's and the station's own:
// 127 carries the track power). Any other address means the object has no bus address: a
// signal is then only drawn (its partner repeats it), a turnout only shown. Files keep such
// addresses as they were written.
constexpr int HighestObjectAddress = 111;
inline bool turnoutHasBusAddress(const Turnout &t) { return t.address >= 1 && t.address <= HighestObjectAddress; }
inline bool signalHasBusAddress(const Signal &s) { return s.address >= 1 && s.address <= HighestObjectAddress; }

struct PushButton {
    int8_t busLine = 0;
    int16_t address = 0;
    int8_t bit = 0;               // 1..8; 0 = pattern button
    int16_t resetTime = 0;        // ms, 0 = latching
    std::string onPattern;        // 8 characters, bit 8 first
    std::string offPattern;
    std::string stateMask;
    int16_t group = 0;
    std::string name;
    int8_t state = 0;
    int32_t firstPart = 0;        // 0-based position of the first ButtonPart
    int32_t partCount = 0;
    int32_t pendingReset = 0;
    int8_t turntableNumber = 0;   // position buttons 512..531 only
};

struct Led {
    int16_t busLine = 0;
    int16_t address = 0;
    int16_t bit = 0;
    int8_t state = 0;
    int32_t firstPart = 0;        // 0-based position of the first LedPart
    int32_t partCount = 0;
    std::string name;
};

struct LevelCrossing {
    int32_t firstPart = 0;        // 0-based position of the first CrossingPart
    int32_t partCount = 0;
    int8_t enabled = 0;
    int32_t closeCounter = 0;
    std::array<int16_t, 6> blocks{}; // block1..block6
};

struct TextDisplay {
    int32_t firstPart = 0;        // direct reference: 1-based position of the first DisplayPart
    int32_t partCount = 0;
    std::string text1;            // the name, drawn as the label
    std::string text2;            // the text in the box
    int16_t timer = 0;            // SequenceTimer shown, 0 = none
    int32_t displayValue = 0;
};

struct Turntable {
    int8_t address = 0;
    int8_t busLine = 0;
    int32_t x = 0;
    int32_t y = 0;
    int16_t extraValue = 0;       // dialog value, carried unchanged
    int16_t position = 0;
    int16_t targetPosition = 0;
    int16_t boxSize = 0;          // disc radius
    int32_t drawParam1 = 0;       // disc colour
    int32_t drawParam2 = 0;       // caption x
    int32_t drawParam3 = 0;       // caption y
    int16_t pressedButton = 0;
    int8_t polled = 0;
};

// RouteState values the readers set; the rest belong to the route state machine.
constexpr int8_t RouteIdle = 0;
constexpr int8_t RouteNotDefined = 12;

struct Route {
    int32_t firstActivationElement = 0;   // direct reference into activationElements
    int32_t firstDeactivationElement = 0; // direct reference into deactivationElements
    Held<int32_t> activationCursor;
    int32_t firstCheckEntry = 0;          // direct reference into checkEntries
    Held<int32_t> deactivationCursor;
    int32_t firstActivationTrigger = 0;   // direct reference into activationTriggers
    int32_t activationKeyMask = 0;        // bit key-1 for every key used
    int32_t firstDeactivationTrigger = 0;
    int32_t deactivationKeyMask = 0;
    int16_t firstBlock = 0;
    int16_t lastBlock = 0;
    std::string name;
    int32_t time = 0;                     // milliseconds
    int8_t shuntingFlag = 0;
    Held<int8_t> state;
    Held<int8_t> requestedFlag;
    Held<int8_t> releaseWhenFree;
    int8_t autoRunSpeedFlag = 0;
    Held<int64_t> dueTick;                  // platform::Clock milliseconds
    Held<std::string> requester;
    // Run time only: the route's check passed and it has not been released since, so it holds
    // what its check list names.
    Held<int8_t> holdsObjects;
    // Run time only: the blocks it gave back behind its train since its check passed. It no
    // longer holds them, nor the turnouts and signals in them.
    Held<std::vector<int16_t>> letGo;
    // Run time only: the signals held at stop for it into its blocks since its check passed
    // (which signals lead into a block follows the turnouts, which may move meanwhile).
    Held<std::vector<int16_t>> guarded;
};

struct BlockSegment { int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; };
struct BlockCell { int8_t kind = 0; int16_t block = 0; int16_t x = 0, y = 0; };
struct BlockLabel { int8_t kind = 0; int16_t x = 0, y = 0; int8_t orientation = 0; int16_t block = 0; };
struct TurnoutPart {
    int8_t kind = 0;
    int16_t x = 0, y = 0;         // cell pixel + 1
    int16_t labelX = 0, labelY = 0;
    int8_t style = 0;             // label direction: 0 horizontal, else vertical
    int16_t turnout = 0;
    int16_t block = 0;
    int32_t nextOnBlock = 0;      // 0-based position of the next part on the block, 0 = end
};
struct SignalPart {
    int16_t x = 0, y = 0, labelX = 0, labelY = 0;
    int8_t kind = 0;              // symbol 1..5
    int8_t orientation = 0;       // label direction
    int8_t variant = 0;
    int16_t signal = 0;
};
struct ButtonPart {
    int32_t x = 0, y = 0, labelDx = 0, labelDy = 0;
    int32_t offColour = 0, onColour = 0;
    int16_t button = 0;
};
struct LedPart {
    int16_t x = 0, y = 0, labelDx = 0, labelDy = 0;
    int32_t offColour = 0, onColour = 0;
    int16_t led = 0;
};
struct CrossingPart {
    int32_t x = 0, y = 0;
    int32_t spacing = 0, length = 0, lineWidth = 0;
    int16_t crossing = 0;
    int8_t orientation = 0;       // 1..4
    int32_t extra1 = 0, extra2 = 0; // position of the barrier button part
};
struct DisplayPart {
    uint8_t display = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t textX = 0, textY = 0; // where the label (text1) is drawn
    int32_t boxColour = 0, labelColour = 0, textColour = 0;
};
struct BlockObjectLink { int16_t object = 0; int16_t block = 0; int32_t next = 0; };

constexpr int32_t StyleBold = 0x100;
constexpr int32_t StyleItalic = 0x200;
constexpr int32_t StyleStrikeOut = 8;
constexpr int32_t StyleUnderline = 4;

struct DiagramText {
    int16_t x = 0, y = 0;
    int32_t colour = 0;
    int32_t style = 0;
    float size = 0;
    std::string font;
    std::string text;
};
struct FreeGraphic {
    int8_t kind = 0;
    int16_t x = 0, y = 0;
    int32_t colour = 0;
    int16_t width = 0;
    int8_t lineWidth = 0;
    int16_t height = 0;
};

enum RouteElementKind : uint8_t {
    KindBlock = 1, KindTurnout = 4, KindSignal = 7, KindPushButton = 9, KindLed = 12,
    KindOtherRoute = 16, KindTextDisplay = 17, KindSxBit = 18, KindPause = 19, KindLoco = 20,
    KindTurntable = 23, KindSound = 34, KindLevelCrossing = 35,
};

struct RouteElement {
    int16_t route = 0;
    uint8_t kind = 0;
    int32_t element = 0;          // object number, or milliseconds for a pause
    std::string state;
};
struct RouteCheckEntry { int16_t route = 0; uint8_t kind = 0; int16_t element = 0; };
struct RouteStep { int16_t route = 0; };
struct RouteTrigger {
    int16_t route = 0;
    int16_t key = 0;              // condition row 1..16
    int16_t element = 0;
    int16_t locoAddress = 0;
    uint8_t kind = 0;
    uint8_t state = 0;
    uint8_t bit = 0;
    uint8_t busLine = 0;
    std::string text;
    // A line of the route file the reader could not take, as it was written (route number
    // first): a condition that never holds, so its group never fires on the others alone,
    // and is written back as it was. key is its condition row when that could be read, else 0.
    std::string unreadLine;
};

// AddressKind values the diagram reader registers.
enum AddressKind : int16_t {
    AddrBlock = 1, AddrTurnout = 4, AddrTurnoutFeedback = 6, AddrSignal = 7, AddrPushButton = 9,
    AddrMultiButton = 10, AddrLed = 12, AddrTurntable = 23,
};

// One bus bit an object is bound to; the address index is built from these.
struct AddressSource {
    int16_t address = 0;
    int16_t bit = 0;              // 0..7 (file bit - 1)
    int16_t kind = 0;
    int16_t number = 0;
    uint8_t line = 0;
};

// The whole diagram with its routes. Tables are sized once in the constructor and never
// resized; clearDiagram() zeroes them and empties the lists.
class LayoutLinks;

class Layout {
public:
    Layout();

    // Empties every list and zeroes every table and flag, the detector flags included.
    void clearDiagram();

    std::vector<Block> blocks;             // BlockCount + 1
    std::vector<Turnout> turnouts;         // TurnoutCount + 1
    std::vector<Signal> signals;           // SignalCount + 1
    std::vector<PushButton> buttons;       // ButtonEntries
    std::vector<Led> leds;                 // LedEntries
    std::vector<LevelCrossing> crossings;  // LevelCrossingEntries
    std::vector<TextDisplay> displays;     // TextDisplayEntries
    std::vector<Turntable> turntables;     // TurntableEntries
    std::vector<Route> routes;             // RouteEntries

    std::vector<BlockSegment> segments;
    std::vector<BlockCell> cells;
    std::vector<BlockLabel> labels;
    std::vector<TurnoutPart> turnoutParts;
    std::vector<SignalPart> signalParts;
    std::vector<ButtonPart> buttonParts;
    std::vector<LedPart> ledParts;
    std::vector<CrossingPart> crossingParts;
    std::vector<DisplayPart> displayParts;
    std::vector<BlockObjectLink> buttonLinks, ledLinks, signalLinks;
    std::vector<DiagramText> texts;
    std::vector<FreeGraphic> graphics;

    std::vector<RouteElement> activationElements;   // set A
    std::vector<RouteElement> deactivationElements; // set B
    std::vector<RouteCheckEntry> checkEntries;
    std::vector<RouteStep> routeSteps;
    std::vector<RouteTrigger> activationTriggers;
    std::vector<RouteTrigger> deactivationTriggers;

    std::vector<AddressSource> addressSources;

    // Detector-module marks: [line][address][0] from the detector-flag file, [..][1] run time.
    std::array<std::array<std::array<uint8_t, 2>, DrmAddresses>, BusLines> drmFlags{};
    std::array<std::array<uint8_t, DrmAddresses>, BusLines> drmFlags2{};

    uint8_t diagramLoaded = 0;
    uint8_t crossingsPresent = 0;

    // The lookup lists of which routes and signals name each object (LayoutLinks) are built on
    // first use after a change. Readers and clearDiagram call this; so must whoever changes a
    // signal's blocks, turnout or type, or a route's entries, in place.
    void linksChanged() const { ++m_linksVersion; }
    uint64_t linksVersion() const { return m_linksVersion; }

private:
    friend const LayoutLinks &layoutLinks(const Layout &layout);
    mutable uint64_t m_linksVersion = 0;
    mutable std::shared_ptr<const LayoutLinks> m_links;
};

// The places of text display n (1..127) in the diagram; empty for a number outside the
// table, and cut where a stored reference runs past the list of places.
std::span<const DisplayPart> displayPlaces(const Layout &layout, int display);

// Appends the five position buttons of turntable t (1..4), one part each around its
// centre, as the reader does for every turntable record.
void AddTurntableButtons(Layout &layout, int turntable);

// The square a push-button part is drawn as, in pixels: its centre and half its side, so
// that it covers x - half .. x + half and y - half .. y + half. The drawing and the hit grid
// both take it, so a click hits a button wherever it is drawn.
// Where a push button's part is drawn and hit: the centre, the side (size) and half of it. A
// turntable's position buttons stand 15 pixels apart, so their side stays below that at every
// button size.
struct ButtonSquare {
    int x = 0, y = 0, half = 0, size = 0;
};
inline constexpr int TurntableButtonMaxSize = 14;
ButtonSquare buttonSquare(int button, const ButtonPart &part, int buttonSize);

// An LED is drawn in the box x - LedHalfSide .. x + LedHalfSide - 1 (the same in y) around
// its part; the hit grid covers that box.
constexpr int LedHalfSide = 5;

} // namespace diagram
