/*
 * Supplies the vocabulary from which lines about layout objects are put together, as constants
 * that pair a text number with its German form, plus two functions that turn a word into a
 * two-form TraceText. A line needs the pair because its window form is looked up by number through
 * the caller's uiText, while the German form is compiled in. Words named in code are picked by
 * constant; words that depend on a route or block state are picked by array index, and those
 * arrays check no range, so the caller must have a valid state first. The constants hold no
 * mutable state and need no order of calls.
 */
#pragma once

#include "buslink/RouteTrace.h"

#include <functional>
#include <string>
#include <vector>

// The fixed words of the object protocol's lines. A line is a TraceText: the protocol window and
// the file "KALVORA_Objekt_Protokoll.txt" show it in the desk's language. As for the route
// trace, each word is a UI text of the desk's language files whose German entry is the word's
// German form, byte for byte; numbers, names and labels go into both forms.
namespace buslink
{

namespace object_word
{
// The kinds, as the object protocol's kind list names them.
inline constexpr TraceWord Block { 702, "Block" };
inline constexpr TraceWord Turntable { 703, "Drehscheibe" };
inline constexpr TraceWord Route { 704, "Fahrstrasse" };
inline constexpr TraceWord Led { 705, "LED" };
inline constexpr TraceWord Loco { 706, "Lok" };
inline constexpr TraceWord Crossing { 707, "Schranke" };
inline constexpr TraceWord Signal { 708, "Signal" };
inline constexpr TraceWord Button { 709, "Taster" };
// Shares its German form with ReleasedTurnout, which has number 203 instead of 710. The German
// text alone therefore doesn't tell which entry was meant, and a translation may word the two
// differently, so don't swap one constant for the other.
inline constexpr TraceWord Turnout { 710, "Weiche" };
// The kind words a route's release names its turnouts and signals with.
inline constexpr TraceWord ReleasedTurnout { 203, "Weiche" };
// The same pairing as with the turnouts: "Signal" is both 205 here and 708 in the kind list.
inline constexpr TraceWord ReleasedSignal { 205, "Signal" };
// Its number lies outside the run 702..710 of the kinds above, so code that walks that run doesn't
// meet it.
inline constexpr TraceWord MultiButton { 1213, "Taster-Multi" };
inline constexpr TraceWord Pause { 131, "Pause" };
inline constexpr TraceWord Occupied { 394, "belegt" };
inline constexpr TraceWord Free { 395, "frei" };
// A finished state, "freigegeben"; the action is Release, "freigeben", with number 1483. Requested
// and Request differ in the same way, and the constants' names are as easy to mix up as the German
// words.
inline constexpr TraceWord Released { 330, "freigegeben" };
inline constexpr TraceWord Requested { 1185, "angefordert" };
inline constexpr TraceWord Sound { 1481, "Sound" };
inline constexpr TraceWord Play { 1482, "abspielen" };
inline constexpr TraceWord Release { 1483, "freigeben" };
inline constexpr TraceWord Request { 1484, "anfordern" };
// The colon is part of the word, unlike in Loco (706). Code that appends its own colon would print
// two.
inline constexpr TraceWord LocoColon { 1487, "Lok:" };
// Means closed, as the constant says. "zu" and "auf" are also German prepositions, and "auf" has
// that other sense in TimerAt and ToPosition, so a translator can't take the meaning from the
// German entry alone.
inline constexpr TraceWord BarriersClosed { 1476, "zu" };
inline constexpr TraceWord BarriersOpen { 1477, "auf" };

// A route asked, checked, set, taken back and released.
inline constexpr TraceWord Activate { 1400, "aktiveren" };
// Holds a letter outside ASCII, so its bytes depend on the encoding this header is saved in and on
// the compiler's character set. Saving the file in another encoding would break the byte-for-byte
// match with the German language file, here and in each later word with an umlaut or ß.
inline constexpr TraceWord RunActivation { 1401, "ausführen (aktivieren)" };
inline constexpr TraceWord RunDeactivation { 1402, "ausführen (deaktivieren)" };
// Differs from RunDeactivation by "bei": that one names the deactivation itself as what is run,
// this one something run on the occasion of a deactivation.
inline constexpr TraceWord RunAtDeactivation { 1403, "ausführen (bei deaktivieren)" };
// The arrows on both sides belong to the text, here and in the four words that follow. A
// translated entry has to bring its own arrows, and code that adds some would double them.
inline constexpr TraceWord RouteIsSet { 1404, "----> Strasse ist gestellt <----" };
inline constexpr TraceWord RouteTakenBack { 1405, "----> Strasse wurde zurückgestellt <----" };
inline constexpr TraceWord RouteReleased { 1406, "----> Strasse wurde freigegeben <----" };
inline constexpr TraceWord CheckOk { 1407, "----> Anforderung OK, Strasse kann gestellt werden <----" };
inline constexpr TraceWord CheckNotOk { 1408, "----> Anforderung NICHT OK! <----" };
inline constexpr TraceWord CanActivate { 1409, "ist aktivierbar" };
// Ends in a colon and is no full statement by itself: what stands in the way has to follow it.
// CanActivate, its counterpart, is complete as it stands.
inline constexpr TraceWord CannotActivate { 1410, "ist nicht aktivierbar da auf:" };
inline constexpr TraceWord ActivateManual { 1411, "aktivieren - manuell" };
inline constexpr TraceWord ActivateTimetable { 1412, "aktiveren - Fahrplan" };
// The name stands in the middle of the phrase, so this goes through filledWord rather than being
// joined from pieces. With the value "V 200" the German form reads "ist schon von V 200
// angefordert", and a translation can put %1 where its own grammar wants it.
inline constexpr TraceWord AlreadyRequestedBy { 1413, "ist schon von %1 angefordert" };
inline constexpr TraceWord RequestNotOk { 1414, "-> Anforderung NICHT ok" };
inline constexpr TraceWord RequestOk { 1415, "-> Anforderung ok" };
inline constexpr TraceWord IsFree { 1416, "ist frei" };
// Close to RequestedByThisLoco (1317), which says "dieser Lok" where this says "eigener Lok". They
// are separate entries, so changing the text of one leaves the other as it was.
inline constexpr TraceWord RequestedByOwnLoco { 1417, "ist schon von eigener Lok angefordert" };
inline constexpr TraceWord OccupiedShunting { 1418, "ist belegt: Rangierblock" };
inline constexpr TraceWord OccupiedBy { 1419, "ist belegt von:" };
// Has no colon at its end, while OccupiedBy has one. The name that follows reads on from "von"
// directly.
inline constexpr TraceWord OccupiedRequestedBy { 1420, "ist belegt + angefordert von" };
inline constexpr TraceWord AlreadyHeldBy { 1421, "schon angefordert von" };
inline constexpr TraceWord PhysicallyFree { 1422, "phy. FREI" };
inline constexpr TraceWord PhysicallyOccupied { 1423, "phy. BELEGT" };
inline constexpr TraceWord RequestedByLoco { 1424, "ist von Lok %1 angefordert" };
inline constexpr TraceWord NotReleased { 1425, "NICHT freigegeben" };
inline constexpr TraceWord WasRequested { 1426, "wurde angefordert" };
// A route's elements.
inline constexpr TraceWord AlreadyIs { 1428, "ist schon" };
inline constexpr TraceWord Switch { 1429, "schalten" };
inline constexpr TraceWord Straight { 1430, "gerade" };
// Only the constant's name tells the sense: "ab" is the diverging position, the opposite of
// "gerade". As a bare German particle it can't be translated without that.
inline constexpr TraceWord Diverging { 1431, "ab" };
inline constexpr TraceWord On { 1432, "ein" };
inline constexpr TraceWord Off { 1433, "aus" };
inline constexpr TraceWord TextDisplay { 1434, "VAnzeige" };
inline constexpr TraceWord SxAddress { 1435, "SX-Adresse" };
inline constexpr TraceWord SetBits { 1436, "setzen" };
inline constexpr TraceWord ClearBits { 1437, "löschen" };
// Names no subject although the constant speaks of a loco, so the line has to name the loco before
// it. LocoNotFoundShort (1329) carries "Lok" itself, and NotFound (1441) is this text without the
// exclamation mark.
inline constexpr TraceWord LocoNotFound { 1438, "nicht gefunden!" };
inline constexpr TraceWord RunAtStep { 1439, "fahren auf Fs" };
inline constexpr TraceWord Position { 1440, "Position" };
inline constexpr TraceWord NotFound { 1441, "nicht gefunden" };
inline constexpr TraceWord NotPossible { 1442, "nicht möglich" };
// What the bus reports of an object, and a click on the diagram.
inline constexpr TraceWord WasSet { 1443, "wurde gestellt" };
inline constexpr TraceWord PhysicalBit { 1444, "phy. Bit" };
inline constexpr TraceWord Feedback { 1445, "Rückmeldung" };
inline constexpr TraceWord ByDiagramClick { 1446, "Gleisbild" };
inline constexpr TraceWord Manual { 1447, "manuell" };
inline constexpr TraceWord Toggle { 1448, "umschalten" };
inline constexpr TraceWord Timetable { 1449, "Fahrplan" };
// Differs from PhysicalBit (1444, "phy. Bit") only by the small b. Merging the two would change
// the German text of the lines that use one of them.
inline constexpr TraceWord PhysicalBitLower { 1312, "phy. bit" };
inline constexpr TraceWord ResetTime { 1313, "Rückstellzeit" };
// The timetable's commands.
inline constexpr TraceWord Counter { 1175, "Zähler" };
// Takes three values in the order of the placeholders. Given "2", "5" and "V 200", the German form
// becomes "anfordern (FP S: 2, A: 5) von V 200".
inline constexpr TraceWord TimetableBlockRequest { 1314, "anfordern (FP S: %1, A: %2) von %3" };
inline constexpr TraceWord BlockWasFree { 1315, "Block war frei" };
inline constexpr TraceWord NotFree { 1316, "nicht frei" };
inline constexpr TraceWord RequestedByThisLoco { 1317, "ist schon von dieser Lok angefordert" };
// The two blanks before %1 are part of the text. Tidying them to one here, but not in the German
// language file, would break the match between the two.
inline constexpr TraceWord ByLocoInBrackets { 1318, "(von Lok  %1)" };
inline constexpr TraceWord BelongsToRoute { 1319, "gehört einer Fahrstraße" };
inline constexpr TraceWord FromRequestedBy { 1320, "von %1 ist angefordert von %2" };
inline constexpr TraceWord StillOccupied { 1321, "ist noch belegt" };
inline constexpr TraceWord Name { 1322, "Name" };
inline constexpr TraceWord MarkingBack { 1323, "Markierung zurück" };
inline constexpr TraceWord RequestAndWait { 1324, "anfordern + warte" };
inline constexpr TraceWord RequestDirectly { 1325, "direkt anfordern" };
inline constexpr TraceWord ReleaseDirectly { 1326, "direkt freigeben" };
inline constexpr TraceWord ByLoco { 1327, "von Lok" };
inline constexpr TraceWord ForLoco { 1328, "für Lok" };
inline constexpr TraceWord LocoNotFoundShort { 1329, "Lok nicht gefunden!" };
inline constexpr TraceWord By { 1330, "von" };
inline constexpr TraceWord For { 1331, "für" };
inline constexpr TraceWord IsInactive { 1332, "ist inaktiv" };
inline constexpr TraceWord IsRequestedBy { 1333, "ist angefordet von" };
inline constexpr TraceWord NotOk { 1334, "nicht ok" };
inline constexpr TraceWord NotExecutable { 1335, "nicht ausführbar" };
inline constexpr TraceWord NoSuchRoute { 1336, "FS gibt es nicht" };
inline constexpr TraceWord SetByHand { 1337, "ist manuell gestellt" };
inline constexpr TraceWord Inactive { 1338, "inaktiv" };
inline constexpr TraceWord AccelerateTo { 1339, "beschleunigen auf" };
inline constexpr TraceWord SlowDown { 1340, "abbremsen" };
inline constexpr TraceWord NotSwitched { 1341, "nicht geschaltet" };
inline constexpr TraceWord RequestByLocoColon { 1342, "anfordern von Lok:" };
// Begins with a capital and has two blanks after %1, so it is not interchangeable with
// AlreadyRequestedBy, which has neither and does not mention a loco.
inline constexpr TraceWord AlreadyRequestedByLoco { 1343, "Ist schon von Lok: %1  angefordert" };
inline constexpr TraceWord NotOkCapitals { 1344, "-> NICHT OK" };
inline constexpr TraceWord ReleaseByLocoColon { 1345, "freigenen von Lok:" };
inline constexpr TraceWord RequestByLoco { 1346, "anfordern von Lok" };
inline constexpr TraceWord IsRequestedByLoco { 1347, "ist anfordert von Lok" };
// The negation is inside the phrase, as in NotReleaseBy. Don't build it by putting a word for
// "not" before RequestByLoco, since other languages place the negation elsewhere.
inline constexpr TraceWord NotRequestBy { 1348, "NICHT anfordern von" };
inline constexpr TraceWord ReleaseByLoco { 1349, "freigeben von Lok" };
inline constexpr TraceWord NotReleaseBy { 1350, "NICHT freigeben von" };
inline constexpr TraceWord TimerAt { 1351, "Timer auf" };
inline constexpr TraceWord TurnHalfCircle { 1352, "180 Grad drehen" };
inline constexpr TraceWord Stop { 1353, "stopp" };
inline constexpr TraceWord ToPosition { 1354, "auf Position" };
inline constexpr TraceWord AlreadyClosed { 1355, "ist schon zu" };
inline constexpr TraceWord StaysClosed { 1356, "bleibt zu" };
// The timetable's loco commands.
inline constexpr TraceWord LocoLightOff { 1357, "Licht aus" };
inline constexpr TraceWord LocoDropAcceleration { 1358, "Beschleunigung absetzen" };
inline constexpr TraceWord LocoHornOn { 1359, "Horn ein" };
inline constexpr TraceWord LocoRunAtBlockStep { 1360, "fahren auf Block-Fs" };
inline constexpr TraceWord LocoRunAtMaxStep { 1361, "fahren auf Max-Fs" };
inline constexpr TraceWord LocoEmergencyStop { 1362, "Nothalt" };
inline constexpr TraceWord LocoLightOn { 1363, "Licht ein" };
// A reversal together with its result, "um" standing for the change and the arrow for the new
// direction. LocoBackward and LocoForward name a direction without a change. LocoLightToOff and
// LocoLightToOn follow the same pattern beside LocoLightOff and LocoLightOn.
inline constexpr TraceWord LocoTurnToBackward { 1364, "Lok um -> Rückwärts" };
inline constexpr TraceWord LocoTurnToForward { 1365, "Lok um -> Vorwärts" };
inline constexpr TraceWord LocoHornOff { 1366, "Horn aus" };
inline constexpr TraceWord LocoWhistleNoSound { 1367, "Pfiff - Kein Sound-System vorhanden..." };
inline constexpr TraceWord LocoWhistle { 1368, "Pfiff" };
inline constexpr TraceWord LocoWhistleActivate { 1369, "aktivieren" };
inline constexpr TraceWord LocoBackward { 1370, "Lok -> Rückwärts" };
inline constexpr TraceWord LocoForward { 1371, "Lok -> Vorwärts" };
inline constexpr TraceWord LocoHornToggle { 1372, "Horn um" };
inline constexpr TraceWord LocoLightToOff { 1373, "Licht um -> Aus" };
inline constexpr TraceWord LocoLightToOn { 1374, "Licht um -> Ein" };
inline constexpr TraceWord LocoSusiFunction { 1375, "SUSI Funktion" };
inline constexpr TraceWord LocoUncouplingDone { 1376, "entkuppeln beendet" };
inline constexpr TraceWord LocoUncouple { 1377, "entkuppeln" };
// %1 is the throttle ("Regler") that the loco is still on, which is the reason the log-off failed.
// Without that value the line would show no usable reason.
inline constexpr TraceWord LocoSx2LogOffFailed { 1378, "SX2-Lok abmelden fehlgeschlagen: Lok liegt auf Regler %1" };
inline constexpr TraceWord LocoSx2LogOff { 1379, "SX2-Lok abmelden" };
// Why a route cannot be requested or taken back, as the route's own texts say it.
inline constexpr TraceWord RouteWithBlank { 604, "Fahrstrasse " };
// Has no blank at its start. RouteWithBlank ends in one, so a line that puts a route's number
// between the two has to add the second gap itself.
inline constexpr TraceWord DoesNotExist { 608, "gibt es nicht!" };
inline constexpr TraceWord NotActivatable { 607, "Nicht aktivierbar" };
inline constexpr TraceWord TakeBackManual { 323, "Auflösung (manuell)" };
inline constexpr TraceWord TakeBackLoco { 324, "Auflösung (Lok)" };
inline constexpr TraceWord SetByHandLocoRefused { 325, "von Hand gestellt - Auflösung durch Lok abgelehnt" };
// "Strg" is the Ctrl key as German keyboards label it; a translation should use the key's name in
// its own language.
inline constexpr TraceWord SetForLocoCtrlOnly { 327, "für eine Lok gestellt - Auflösung nur mit Strg" };
// A block requested or released in the block request window.
inline constexpr TraceWord ManualRequestWasFree { 1386, "von Lok %1 (war frei - über manuelle Anforderung)" };
inline constexpr TraceWord ManualRequestWasOccupied { 1387, "von Lok %1 (war belegt - über manuelle Anforderung)" };
inline constexpr TraceWord ManualRelease { 1388, "Freigabe (über manuelle Anforderung)" };
inline constexpr TraceWord ManualReleaseOccupied { 1389, "ist belegt" };
// Same German form as IsFree (1416) under another number, so a change to the text of one does not
// reach the other.
inline constexpr TraceWord ManualReleaseFree { 1390, "ist frei" };
} // namespace object_word

// The state a route's request finds it in (1..11), by state - 1.
inline constexpr TraceWord kRouteStateWords[11] = { { 311, "manuell angefordert" }, { 312, "von Lok angefordert" },
    { 313, "wird gestellt (manuell)" }, { 314, "wird gestellt (Lok)" }, { 315, "ist gestellt (manuell)" },
    { 316, "ist gestellt (Lok)" }, { 317, "wird aufgelöst (manuell)" }, { 318, "wird aufgelöst (Lok)" },
    { 319, "wird sofort freigegeben" }, { 320, "Freigabe steht an (manuell)" }, { 321, "Freigabe steht an (Lok)" } };

// The state a route's activation leaves a block in, by the block's state (0..5).
inline constexpr TraceWord kBlockStateWords[6] = { { 1380, "(Block-Zustand-Frei)" }, { 1381, "(Block-Zustand-Belegt)" }, { 1382, "(Block-Zustand-Angefordert)" }, { 1383, "(Block-Zustand-Angefordert-Belegt)" }, { 1384, "(Block-Zustand-Angefordert-Request)" }, { 1385, "(Block-Zustand-Angefordert-Request-Belegt)" } };

// What a block's detector bit did to the block, by the block's state before (0..5): the bit
// went to occupied, or to free.
inline constexpr TraceWord kBlockOccupiedWords[6] = { { 1300, "Block: frei      -> belegt" },
    { 1301, "Block: belegt -> belegt" }, { 1302, "Block: angefordert -> belegt + angefordert" },
    { 1303, "Block: belegt + angefordert -> belegt + angefordert" },
    { 1304, "Block: anfordert-req -> anfordert-req-belegt" },
    { 1305, "Block: anfordert-req-belegt -> anfordert-req-belegt" } };
// The index is the state before the bit changed, and the text names the state after it. Odd states
// are the occupied ones, so freeing takes 1 to 0, 3 to 2 and 5 to 4, while an even state stays:
// index 3 gives "Block: angef + belegt -> angefordert", index 2 "angefordert -> angefordert". The
// request thus outlives the freeing. kBlockOccupiedWords runs the other way, from 0 to 1, 2 to 3
// and 4 to 5. An index outside 0..5 reads past the array.
inline constexpr TraceWord kBlockFreedWords[6] = { { 1306, "Block: frei -> frei" }, { 1307, "Block: belegt -> frei" },
    { 1308, "Block: angefordert -> angefordert" }, { 1309, "Block: angef + belegt -> angefordert" },
    { 1310, "Block: angefordert-req -> anforder-req" }, { 1311, "Block: anforder-req-belegt -> anforder-req" } };

// Gathers the constants of object_word so that code can go through them as one list, for example
// to compare each German form with the language file's entry. The compiler does not tie the list
// to the declarations: a word added above but not here still compiles and is simply missed by such
// a pass. The order is that of the declarations, which makes a gap easy to spot. The four state
// arrays above are not included and have to be gone through separately.
inline constexpr TraceWord kObjectWords[] = { object_word::Block, object_word::Turntable, object_word::Route,
    object_word::Led, object_word::Loco, object_word::Crossing, object_word::Signal, object_word::Button,
    object_word::Turnout, object_word::ReleasedTurnout, object_word::ReleasedSignal, object_word::MultiButton,
    object_word::Pause, object_word::Occupied, object_word::Free, object_word::Released, object_word::Requested,
    object_word::Sound, object_word::Play, object_word::Release, object_word::Request, object_word::LocoColon,
    object_word::BarriersClosed, object_word::BarriersOpen, object_word::Activate, object_word::RunActivation,
    object_word::RunDeactivation, object_word::RunAtDeactivation, object_word::RouteIsSet, object_word::RouteTakenBack,
    object_word::RouteReleased, object_word::CheckOk, object_word::CheckNotOk, object_word::CanActivate,
    object_word::CannotActivate, object_word::ActivateManual, object_word::ActivateTimetable,
    object_word::AlreadyRequestedBy, object_word::RequestNotOk, object_word::RequestOk, object_word::IsFree,
    object_word::RequestedByOwnLoco, object_word::OccupiedShunting, object_word::OccupiedBy,
    object_word::OccupiedRequestedBy, object_word::AlreadyHeldBy, object_word::PhysicallyFree,
    object_word::PhysicallyOccupied, object_word::RequestedByLoco, object_word::NotReleased, object_word::WasRequested,
    object_word::AlreadyIs, object_word::Switch, object_word::Straight, object_word::Diverging,
    object_word::On, object_word::Off, object_word::TextDisplay, object_word::SxAddress, object_word::SetBits,
    object_word::ClearBits, object_word::LocoNotFound, object_word::RunAtStep, object_word::Position,
    object_word::NotFound, object_word::NotPossible, object_word::WasSet, object_word::PhysicalBit,
    object_word::Feedback, object_word::ByDiagramClick, object_word::Manual, object_word::Toggle,
    object_word::Timetable, object_word::PhysicalBitLower, object_word::ResetTime, object_word::Counter,
    object_word::TimetableBlockRequest, object_word::BlockWasFree, object_word::NotFree,
    object_word::RequestedByThisLoco, object_word::ByLocoInBrackets, object_word::BelongsToRoute,
    object_word::FromRequestedBy, object_word::StillOccupied, object_word::Name, object_word::MarkingBack,
    object_word::RequestAndWait, object_word::RequestDirectly, object_word::ReleaseDirectly, object_word::ByLoco,
    object_word::ForLoco, object_word::LocoNotFoundShort, object_word::By, object_word::For, object_word::IsInactive,
    object_word::IsRequestedBy, object_word::NotOk, object_word::NotExecutable, object_word::NoSuchRoute,
    object_word::SetByHand, object_word::Inactive, object_word::AccelerateTo, object_word::SlowDown,
    object_word::NotSwitched, object_word::RequestByLocoColon, object_word::AlreadyRequestedByLoco,
    object_word::NotOkCapitals, object_word::ReleaseByLocoColon, object_word::RequestByLoco,
    object_word::IsRequestedByLoco, object_word::NotRequestBy, object_word::ReleaseByLoco, object_word::NotReleaseBy,
    object_word::TimerAt, object_word::TurnHalfCircle, object_word::Stop, object_word::ToPosition,
    object_word::AlreadyClosed, object_word::StaysClosed, object_word::LocoLightOff, object_word::LocoDropAcceleration, object_word::LocoHornOn, object_word::LocoRunAtBlockStep, object_word::LocoRunAtMaxStep, object_word::LocoEmergencyStop, object_word::LocoLightOn, object_word::LocoTurnToBackward, object_word::LocoTurnToForward, object_word::LocoHornOff, object_word::LocoWhistleNoSound, object_word::LocoWhistle, object_word::LocoWhistleActivate, object_word::LocoBackward, object_word::LocoForward, object_word::LocoHornToggle, object_word::LocoLightToOff, object_word::LocoLightToOn, object_word::LocoSusiFunction, object_word::LocoUncouplingDone, object_word::LocoUncouple, object_word::LocoSx2LogOffFailed, object_word::LocoSx2LogOff, object_word::RouteWithBlank, object_word::DoesNotExist,
    object_word::NotActivatable, object_word::TakeBackManual, object_word::TakeBackLoco,
    object_word::SetByHandLocoRefused, object_word::SetForLocoCtrlOnly, object_word::ManualRequestWasFree,
    object_word::ManualRequestWasOccupied, object_word::ManualRelease, object_word::ManualReleaseOccupied,
    object_word::ManualReleaseFree };

// The kind word the object protocol compares ("Block", "Weiche", ...) as a line names its
// object: the kind list's entry in the window, the word itself in the file. Another word goes
// into both forms unchanged.
TraceText objectKind(const std::string &kindWord, const std::function<std::string(int)> &uiText);

// A fixed phrase with placeholders %1, %2, ...: both forms filled with the same values.
TraceText filledWord(
    const TraceWord &word, const std::function<std::string(int)> &uiText, const std::vector<std::string> &values);

} // namespace buslink
