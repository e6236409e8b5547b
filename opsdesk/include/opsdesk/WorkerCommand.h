#pragma once

#include <cstdint>
#include <string>

namespace opsdesk {

// A request of the GUI to the worker. Fields a code does not name stay 0 or empty.
// Keyboard modifiers are captured by the GUI when the event happens and travel with
// the command: the worker never asks for the key state.
struct WorkerCommand {
    int32_t code = 0;
    int32_t a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0;
    std::string s1{}, s2{};
    bool shift = false;
    bool ctrl = false;
};

// The codes the worker knows; codes not listed do nothing.
namespace cmd {
constexpr int32_t WriteLog = 0;
constexpr int32_t QueueBusWrite = 1;
constexpr int32_t SwitchButton = 2;
constexpr int32_t ClickTurnout = 3;
constexpr int32_t ClickSignal = 4;
constexpr int32_t ToggleLed = 5;
// The timetable: a1 mode (1 on/off, 0 restart), a2 the state of the timetable button.
constexpr int32_t SwitchTimetable = 6;
// The timetable window: a1 0 show / 1 apply, a2 sequence, a3 line, a4 field index, s2 value.
constexpr int32_t TimetableField = 7;
constexpr int32_t StationPower = 8;
// A power byte (a1) already queued by the GUI: the log line, the button and the clients' "Z".
constexpr int32_t StationPowerQueued = 1008;
// New settings taken over: the ports closed, the bus-line and COM-port set-up taken into the
// link, and the ports probed and opened anew (on the worker, so that nothing on the GUI side
// waits for a port).
constexpr int32_t ReopenPorts = 1090;
// The station's power on (11) or off (12) on every bus line.
constexpr int32_t PowerAllOn = 11;
constexpr int32_t PowerAllOff = 12;
// All turnouts straight, diverging or the other way; all signals to stop, proceed or the
// other aspect (one step per cycle).
constexpr int32_t AllTurnoutsStraight = 13;
constexpr int32_t AllTurnoutsDiverging = 14;
constexpr int32_t AllTurnoutsOver = 15;
constexpr int32_t AllSignalsStop = 16;
constexpr int32_t AllSignalsProceed = 17;
constexpr int32_t AllSignalsOver = 18;
// A monitor window's row watches (36) or no longer watches (37) an address:
// a1 kind, a2 row, a3 line, a4 address, a5 bit.
constexpr int32_t AddAddressAssignment = 36;
constexpr int32_t RemoveAddressAssignment = 37;
constexpr int32_t AutomaticSignals = 9;
// The automatic-signal switch (a1) alone, without setting the signals now (the reopening at
// start while "SigSchalten" is off).
constexpr int32_t AutomaticSignalSwitch = 1009;
constexpr int32_t ResetRoutes = 19;
constexpr int32_t ReleaseRoute = 20;
constexpr int32_t SetRoute = 21;
constexpr int32_t RequestRoute = 22;
constexpr int32_t AssignRouteLoco = 23;
constexpr int32_t OpenTrace = 40;
constexpr int32_t CloseTrace = 41;
// The timetable log on (a1 1) or off.
constexpr int32_t TimetableLog = 42;
// An automatic run started from the desk: a1 route, a2 target block, s2 loco.
constexpr int32_t AutoRunToTarget = 43;
// The loco-name window's OK: a1 sequence, s2 the name typed or chosen.
constexpr int32_t LocoNameEntered = 59;
// The display-entry window's OK (a1 1) or cancel: a2 number, s1 name, s2 value; a3 1 when it
// answers the entry a timetable line waits for.
constexpr int32_t DisplayEntry = 60;
// A permitted client's active flag (a1) for the connected clients named s2 (upper-cased).
constexpr int32_t SetNetClientActive = 56;
// A flag of the flags window (a1 flag, a2 state); a sequence's program counter (a1 line,
// a2 sequence); a timetable to load (s2 path).
constexpr int32_t TimetableFlag = 46;
// The runnable-sequences panel: a1 bit s ticked for sequence s, Ctrl as held at the click.
constexpr int32_t RunnableSequences = 44;
// The timers window: timer a1 runs out.
constexpr int32_t ExpireTimer = 45;
constexpr int32_t TimetableCounter = 47;
constexpr int32_t LoadTimetable = 58;
constexpr int32_t RegisterHandshake = 57;
// The address-usage list of bus line a2 (10: all lines).
constexpr int32_t FillAddressUsage = 38;
// Clicks whose handling reads the layout state run in the worker, which owns it.
constexpr int32_t ButtonClicked = 1002;
constexpr int32_t SignalClicked = 1004;
constexpr int32_t ShowBlockInfo = 1006;
constexpr int32_t TurntableClicked = 1023;
// A left click on a block for the route selection with the mouse (a1 block), a right
// click choosing the block's loco (a1 block), Enter in the route field (a1 route).
constexpr int32_t MouseBlockClick = 1030;
constexpr int32_t MouseBlockChooseLoco = 1031;
constexpr int32_t RouteFieldEnter = 1032;
// The block request window's buttons (a1 mode 1 request / 2 release, a2 number, a3 the
// "occupied too" box, s1 short name, s2 loco), its view of a block, the block list.
constexpr int32_t BlockRequestButton = 1010;
constexpr int32_t BlockStateWanted = 1011;
constexpr int32_t FillBlockList = 1012;
// The loco list window's rows.
constexpr int32_t FillLocoList = 1063;
// The quit box is open (a1 1) or closed (a1 0): while it is open the worker reports whether a
// loco moves, at once and at every change.
constexpr int32_t WatchLocosMoving = 1064;
// The sequence monitor shows sequence a1; a2 1: it has just opened, 2: it has closed.
constexpr int32_t MonitorSequence = 1070;
// Information requests: a turnout's status line (a1 turnout), a signal's log line (a1 signal).
constexpr int32_t TurnoutInfo = 1103;
constexpr int32_t SignalInfo = 1104;
// The turnout feedback check follows toolbar button 77 (a1 pressed).
constexpr int32_t FeedbackChecking = 1077;
// The throttles (a1 the throttle 1..2 unless said otherwise).
// A key of the loco: a1 the value (a speed step, a function key's state), a2 the throttle,
// a3 the key code (16..31 functions, 49..56 direction, light, horn, stop, speed; 138 decouple).
constexpr int32_t ThrottleKey = 25;
constexpr int32_t StopThrottleRamp = 26;
constexpr int32_t ThrottleRampToZero = 27;
// The loco of the loco field s2 (empty: none).
constexpr int32_t AssignThrottle = 28;
constexpr int32_t CloseThrottle = 29;
constexpr int32_t ThrottleWhistle = 34;
constexpr int32_t ThrottleRunTimes = 49;
// The picture, the function keys, the speedometer shown (a2 the box's state).
constexpr int32_t ThrottlePicture = 50;
constexpr int32_t ThrottleFunctionKeys = 51;
constexpr int32_t ThrottleSpeedometer = 52;
// a1 the delay, a2 the throttle.
constexpr int32_t ThrottleDelay = 55;
// A ramp of the throttle's loco to step a2.
constexpr int32_t ThrottleSpeedTarget = 61;
// A throttle window opened: a2 delay, a3 delay active, a4 bits 1 picture, 2 function keys,
// 4 speedometer shown; s2 the loco.
constexpr int32_t ThrottleOpened = 1150;
// The delay-active box: a2 its state, a3 the delay, a4 the slider's step.
constexpr int32_t ThrottleDelayActive = 1151;
// A right click on a throttle chooses its loco s2 for the route selection with the mouse.
constexpr int32_t ThrottleChooseLoco = 1152;
// The direction button.
constexpr int32_t ThrottleDirection = 1153;
} // namespace cmd

} // namespace opsdesk
