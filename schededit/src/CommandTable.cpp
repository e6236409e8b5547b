/*
 * Holds the built-in German catalogue of timetable commands as constant tables and looks up one
 * command by its two letters. Command rows refer to prompts by number, counted from 1, so prompt 7
 * is the element at index 6 and a prompt inserted in the middle shifts the meaning of every later
 * number. Limits are texts because the row TT runs from A to Z. An absent parameter and one
 * limited by the object capacity both have a null highest value, so the label must be looked at
 * first. The array sizes are repeated in the header and must change together with the rows.
 */
#include "CommandTable.h"

namespace schededit::table {

// Groups: letter, name, key position, description.
const GroupRow kGroupRows[26] = {
    {'A', "SX-Adresse", 4, "Bits auf SX-Bus Adresse setzen/löschen"},
    {'B', "Block", 1, "Block anfordern/freigeben"},
    {'C', "Centrale", 1, "Zentrale (Fahrstrom) ein/ausschalten"},
    {'D', "Sound", 5, "Sound laden, ein/ausschalten"},
    {'E', "Fahrstrasse", 11, "Fahrsrstrasse anfordern/freigeben"},
    {'F', "Flagge", 1, "Flagge ein- oder ausschalten"},
    {'G', "Gehe zu", 1, "Gehe zur Aktion"},
    {'H', "Hilfe-Text", 1, "Hife-Text ausgeben"},
    {'I', "Timer", 2, "Timer absetzen und evtl. warten"},
    {'J', "Autoobjekt", 7, "Auto steuern"},
    {'K', "Kommentar", 1, "Kommentar eingeben"},
    {'L', "Lok", 1, "Lok fahren, Licht, Richtung usw."},
    {'M', "Markierung", 1, "Markierung setzen/entfernen"},
    {'N', "Nachladen", 1, "Nachladen von Fahrplänen/Sequenzen"},
    {'O', "Loknamen", 2, "Lokname für die Sequenz absetzen"},
    {'P', "Picture", 1, "Stellwerk-Bild anzeigen"},
    {'Q', "Schranke Q", 10, "Schranke bedienen"},
    {'R', "Taster", 6, "Taster ein/ausschalten"},
    {'S', "Signal", 1, "Signal stellen"},
    {'T', "Teste", 1, "Testen von Zuständen"},
    {'U', "Uhr", 1, "KALVORA Uhr absetzen, ein/ausschalten"},
    {'V', "VAnzeige", 1, "VAnzeige absetzen"},
    {'W', "Weiche", 1, "Weiche stellen"},
    {'X', "DrehscheibeX", 12, "Drehscheibe steuern"},
    {'Y', "LEDy", 4, "LED ein/ausschalten"},
    {'Z', "Zähler", 1, "Zähler absetzen, plus/minus"},
};

// Prompts 1..80: the text, a number joined after it (0: none; kCapacity: the object
// capacity) and the text after the number.
const PromptRow kPromptRows[80] = {
    {" SELECTRIX Adresse     (0 bis 103) eingeben", 0, ""}, // 1
    {"an Bus (0 bis 8)", 0, ""}, // 2
    {" Bitnummer (Anschluß) eingeben     (1 bis 8)", 0, ""}, // 3
    {"an Bus (1 bis 8)", 0, ""}, // 4
    {" SELECTRIX Adresse eingeben     (0 bis 103)", 0, ""}, // 5
    {" Wert eingeben     (0 bis 255)", 0, ""}, // 6
    {" Blocknummer eingeben     (1 bis ", kCapacity, ")     oder Blockbezeichnung mit =  (Gleisbild geladen?)"}, // 7
    {"Loknamen eingeben", 0, ""}, // 8
    {" OPTIONAL:  Verzögerung eingeben     (2 bis ", 127, ")"}, // 9
    {" Parameter:   1 = einmal ablaufen, 2 = endlos ablaufen (stop mit DA)", 0, ""}, // 10
    {" Name der Sounddatei eingeben", 0, ""}, // 11
    {" Linker Kanal:  0 = aus, 255 = laut", 0, ""}, // 12
    {" Rechter Kanal:  0 = aus, 255 = laut", 0, ""}, // 13
    {" Fahrstrassenummer eingeben     (1 bis ", 999, ").      Bei geladenem Gleisbild und gedrückter Strg-Taste werden die vorhandenen Fahrstrassen angezeigt"}, // 14
    {" OPTIONAL:  1 = Mit automatischer Blockfreigabe.", 0, ""}, // 15
    {"Loknamen oder Decodernummer eingeben", 0, ""}, // 16
    {" OPTIONAL:  Verzögerung eingeben   (2 bis ", 127, ")    oder 1 = mit automatischer Blockfreigabe."}, // 17
    {" Fahstrassenummer eingeben     (1 bis ", 999, ").      Bei geladenem Gleisbild und gedrückter Strg-Taste werden die vorhandenen Fahrstrassen angezeigt"}, // 18
    {" Flaggennummer eingeben     (1 bis ", 255, ")"}, // 19
    {" Aktionsnummer eingeben     (1 bis ", 1999, ")"}, // 20
    {" Hilfe-Textnummer eingeben      (Zeilennummer in KALVORA.HTX   1 bis ", 511, ")"}, // 21
    {" Timernummer eingeben     (1 bis ", 255, ")"}, // 22
    {" Zeit in Sekunden eingeben     (0 bis ", 3600, ")"}, // 23
    {" Timernummer eingeben     (0 bis ", 255, ")"}, // 24
    {" Zeit in Millisekunden/100 eingeben     (1 bis ", 9, ")"}, // 25
    {" Maximale Zufallszeit in Sekunden eingeben (2 bis ", 3600, ")"}, // 26
    {" Com-Port eingeben     (1 bis 8)", 0, ""}, // 27
    {" Auto-Nummer eingeben  (1 bis ", 64, ")"}, // 28
    {" com-Port eingeben     (1 bis 8)", 0, ""}, // 29
    {" Beschleunigungswert eingeben     (1 bis ", 127, ")"}, // 30
    {" Fahrstufe eingeben (0 bis ", 127, ")  oder = Geschwindigkeit"}, // 31
    {" OPTIONAL:  Beschleunigungswert eingeben     (2 bis ", 127, ")"}, // 32
    {"Halteweg in cm eingeben ( 0 bis 1000 )", 0, ""}, // 33
    {"SUSI-Funktionsnummer eingeben (1 bis 8)", 0, ""}, // 34
    {" Zustand der Funktion. Ein = 1, aus = 0", 0, ""}, // 35
    {" Name der zu ladenden Fahrplandatei eingeben (ohne .FPW)", 0, ""}, // 36
    {" Name der Fahrplandatei eingeben, von welcher die Sequenz geladen werden soll (ohne .FPW)", 0, ""}, // 37
    {" Sequenznummer eingeben     (1 bis ", 2, ")"}, // 38
    {" Geschwindigkeitsanpassung  (1 = Ja)", 0, ""}, // 39
    {" VAnzeigennummer eingeben    (1 bis ", 127, ")     oder VAnzeigebezeichnung mit =  (Gleisbild geladen?)"}, // 40
    {" Bildnummer eingeben     (1 bis  25 )", 0, ""}, // 41
    {" Schranken-Nummer eingeben     (1 bis  31 )", 0, ""}, // 42
    {" Schranken-Nummer eingeben     (1 bis  25 )", 0, ""}, // 43
    {" Tasternummer eingeben     (1 bis ", 511, ")     oder Tasterbezeichnung mit =  (Gleisbild geladen?)"}, // 44
    {" Signalnummer eingeben     (1 bis ", kCapacity, ")     oder Signalbezeichnung mit =  (Gleisbild geladen?)"}, // 45
    {" SELECTRIX Adresse eingeben     (0 bis ", 111, ")"}, // 46
    {"an  Bus (1 bis 8)", 0, ""}, // 47
    {" Zu testende Bit-(Anschluß) Nummer eingeben     (1 bis 8)", 0, ""}, // 48
    {"ob   -B- belegt    oder    -F- frei    oder    -A- angefordert    oder    -V- verfügbar (frei und nicht angefordert)", 0, ""}, // 49
    {" Zählernummer eingeben     (1 bis ", 255, ")"}, // 50
    {" Zählerstand eingeben     (0 bis ", 999, ")"}, // 51
    {" Fahrstrassenummer eingeben     (1 bis ", 999, ")"}, // 52
    {"OPTIONAL: Loknamen eingeben", 0, ""}, // 53
    {" Fahrstufe eingeben     (0 bis ", 127, ")"}, // 54
    {" Kategorie eingeben     (0 bis 20)", 0, ""}, // 55
    {" Timerstand eingeben     (1 bis ", 3600, ")"}, // 56
    {" maximalen Zufallswert eingeben     (2 bis ", 999, ")"}, // 57
    {"Leer: Es reicht die Blockanforderung, 1 = Block muss dabei auch belegt sein, 2 = Echte (physikalische) Lokdekoderrückmeldung  (in Verbindung mit intelligenten Belegtmeldern und DHL Lokdecodern)", 0, ""}, // 58
    {"ob   -0- HP0    oder    -1- HP1    oder    -2- HP2    oder    -S- SH1    oder    -A- angefordert", 0, ""}, // 59
    {" Tastennummer eingeben     (A bis Z)", 0, ""}, // 60
    {" Uhrzeit eingeben     ( 0 = 00:00 bis  2359 = 23:59 )", 0, ""}, // 61
    {"1 = Echte (physikalische) Lokdekoderrückmeldung (funktioniert nur in Verbindung mit intelligenten Belegtmeldern und DHL Lokdecodern)", 0, ""}, // 62
    {" Weichennummer eingeben     (1 bis ", kCapacity, ")     oder Weichenbezeichnung mit =  (Gleisbild geladen?)"}, // 63
    {"ob   -G- gerade    oder    -R- rund    oder    -A- angefordert", 0, ""}, // 64
    {" Drehscheibennummer eingeben     (1 bis 4)", 0, ""}, // 65
    {" Position eingeben     (1 bis 24 oder 48)", 0, ""}, // 66
    {" LED-Nummer eingeben     (1 bis ", 511, ")     oder LED-Bezeichnung mit =  (Gleisbild geladen?)"}, // 67
    {" OPTIONAL:  Zum Testen ob größer = G, zum Testen ob kleiner = K      (zum Testen ob gleich = leer)", 0, ""}, // 68
    {" Uhrzeit eingeben     ( 0 = 00:00   bis   2359 = 23:59 )", 0, ""}, // 69
    {" OPTIONAL:  Uhr-Faktor eingeben  (1 bis 20 x schneller)", 0, ""}, // 70
    {" Wert eingeben (max. 10-stellig)", 0, ""}, // 71
    {" OPTIONAL:  Nach Schalten - W - für Warten nn mSek   oder  - T - für Teste ob Weiche geschaltet hat", 0, ""}, // 72
    {" OPTIONAL:  Wartezeit in Millisekunden  (1 = 0.1 Sek. bis 99 = 9.9 Sek.)", 0, ""}, // 73
    {" Drehscheibenposition eingeben     (0 bis 47)", 0, ""}, // 74
    {" LED-Nummer eingeben    (1 bis ", 511, ")"}, // 75
    {" Zählernummer eingeben    (1 bis ", 255, ")"}, // 76
    {" Zählerwert eingeben (0 bis ", 999, ")"}, // 77
    {" Wert der kleiner oder gleich sein muss (0 bis ", 999, ")"}, // 78
    {" Wert der größer oder gleich sein muss (0 bis ", 999, ")"}, // 79
    {" Maximalen Zufallszählerwert eingeben (2 bis ", 999, ")"}, // 80
};

// Commands: code, id, name, key position, parameter 1 (label, lowest, highest, prompt),
// parameter 2 (label, value list, prompt), parameter 3 (label, lowest, highest, prompt),
// optional parameters, then/else lines, column mask.
const CommandRow kCommandRows[136] = {
    {"AL", 1, "Bit löschen (1 von 8)", 5, {"Adr", "0", "103", 1}, {"Bus", 5, 2}, {"Bit", "1", "8", 3}, false, false, 31},
    {"AS", 2, "Bit setzen (1 von 8)", 5, {"Adr", "0", "103", 1}, {"Bus", 5, 4}, {"Bit", "1", "8", 3}, false, false, 31},
    {"AU", 3, "Bit umschalten (1 von 8)", 5, {"Adr", "0", "103", 1}, {"Bus", 5, 4}, {"Bit", "1", "8", 3}, false, false, 31},
    {"AW", 4, "Wert setzen (alle 8 Bits)", 1, {"Adr", "0", "103", 5}, {"Bus", 5, 4}, {"Wert", "0", "255", 6}, false, false, 31},
    {"BA", 5, "anfordern für Lok", 1, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {}, false, true, 111},
    {"BF", 6, "freigeben von Lok", 1, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {}, false, false, 15},
    {"BH", 8, "anfordern mit autom. Lokhalt + Freigabe", 25, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {"Verz", "2", "127", 9}, true, false, 31},
    {"BL", 7, "anfordern mit autom. Lokhalt für Lok", 22, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {"Verz", "2", "127", 9}, true, false, 31},
    {"BN", 10, "Namen setzen für Lok", 1, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {}, false, false, 15},
    {"BR", 9, "anfordern mit Freigabe für Lok", 16, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {}, false, true, 111},
    {"CA", 11, "Fahrstrom ausschalten", 11, {}, {}, {}, false, false, 3},
    {"CE", 12, "Fahrstrom einschalten", 11, {}, {}, {}, false, false, 3},
    {"DA", 13, "ausschalten", 1, {}, {}, {}, false, false, 3},
    {"DL", 14, "laden + einschalten", 1, {"Para", "1", "2", 10}, {"Datei", 3, 11}, {}, false, false, 15},
    {"DP", 15, "Pieps", 1, {}, {}, {}, false, false, 1},
    {"DS", 120, "Lautstärke", 5, {"Links", "0", "255", 12}, {}, {"Rechts", "0", "255", 13}, false, false, 23},
    {"EA", 16, "anfordern für Lok", 1, {"FSt", "1", "999", 14}, {"Lok", 2, 8}, {"AFr", "0", "1", 15}, true, true, 111},
    {"ED", 17, "direkt anfordern", 1, {"FSt", "1", "999", 14}, {}, {"AFr", "0", "1", 15}, true, true, 7},
    {"EF", 18, "freigeben von Lok", 1, {"FSt", "1", "999", 14}, {"Lok", 2, 16}, {}, false, false, 15},
    {"EH", 125, "anfordern mit Lokhalt warte", 18, {"FSt", "1", "999", 18}, {"Lok", 2, 8}, {"Verz", "2", "127", 17}, true, false, 31},
    {"EI", 19, "direkt freigeben", 2, {"FSt", "1", "999", 14}, {}, {}, false, false, 7},
    {"EL", 20, "anfordern für Lok mit Lokhalt", 15, {"FSt", "1", "999", 14}, {"Lok", 2, 8}, {"Verz", "1", "127", 17}, true, false, 31},
    {"EW", 124, "anfordern für Lok warte", 19, {"FSt", "1", "999", 14}, {"Lok", 2, 8}, {"AFr", "0", "1", 15}, true, true, 111},
    {"FL", 22, "löschen", 1, {"Flg", "1", "255", 19}, {}, {}, false, false, 7},
    {"FS", 21, "setzen", 1, {"Flg", "1", "255", 19}, {}, {}, false, false, 7},
    {"GN", 23, "Aktion Nummer", 8, {"Akt", "1", "1999", 20}, {}, {}, false, false, 7},
    {"GU", 24, "Unterprogramm", 1, {"Akt", "1", "1999", 20}, {}, {}, false, false, 7},
    {"GZ", 25, "zurück von Unterprogramm", 1, {}, {}, {}, false, false, 3},
    {"HA", 26, "ausgeben", 1, {"Htn", "1", "511", 21}, {}, {}, false, false, 7},
    {"IA", 27, "Sekunden absetzen", 10, {"Tmr", "1", "255", 22}, {}, {"Sek", "0", "3600", 23}, false, false, 23},
    {"IK", 28, "Millisekunden absetzen und warten", 8, {"Tmr", "1", "255", 24}, {}, {"MSek", "0", "9", 25}, false, false, 23},
    {"IL", 29, "Sekunden Lokanpassung abwarten", 10, {"Tmr", "1", "255", 22}, {"Lok", 2, 8}, {"Sek", "0", "3600", 23}, false, false, 31},
    {"IW", 30, "Sekunden absetzen und warten", 23, {"Tmr", "1", "255", 22}, {}, {"Sek", "0", "3600", 23}, false, false, 23},
    {"IZ", 132, "Sekunden Zufällig absetzen und warten", 10, {"Tmr", "1", "255", 22}, {}, {"Sek", "2", "3600", 26}, false, false, 23},
    {"JA", 109, "Blinker links aus (F1)", 15, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JB", 104, "Beschleunigen", 1, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JC", 105, "Blinker rechts ein (F2)", 11, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JE", 106, "Funktion ein", 10, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JF", 107, "Direkt fahren", 8, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JH", 108, "Blinker rechts aus (F2)", 12, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JI", 103, "Blinker links ein (F1)", 3, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JK", 110, "Stark beschleunigen", 5, {"Com", "1", "8", 29}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JL", 111, "Licht ein (F3)", 1, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JM", 112, "Stark bremsen", 10, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JN", 113, "Nothalt", 1, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JP", 114, "Stopp", 4, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JR", 115, "Bremsen", 2, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JS", 116, "Funktion aus", 12, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JT", 117, "Licht aus (F3)", 5, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JU", 118, "Warnblinker aus (F1 u. F2)", 14, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"JW", 119, "Warnblinker ein (F1 u. F2)", 1, {"Com", "1", "8", 27}, {}, {"Car", "1", "64", 28}, false, false, 23},
    {"LA", 32, "Licht ausschalten", 7, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LB", 33, "Beschleunigung absetzen", 1, {}, {"Lok", 2, 8}, {"Verz", "1", "127", 30}, false, false, 27},
    {"LD", 137, "direkt Autofahrt", 1, {"FSt", "1", "999", 14}, {"Lok", 2, 8}, {}, false, true, 111},
    {"LE", 34, "Horn einschalten", 6, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LF", 35, "fahren auf Fahrstufe", 1, {"FS", "0", "127", 31}, {"Lok", 2, 8}, {"Verz", "2", "127", 32}, true, false, 31},
    {"LG", 36, "fahren auf Block-Geschw.", 18, {"Blk", "0", kCapacityText, 7}, {"Lok", 2, 8}, {"Verz", "2", "127", 32}, true, false, 31},
    {"LH", 37, "Nothalt", 4, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LK", 130, "entkuppeln", 4, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LL", 38, "Licht einschalten", 1, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LM", 39, "Fahrtrichtung umschalten", 16, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LN", 121, "anhalten", 2, {"Weg", "0", "1000", 33}, {"Lok", 2, 8}, {}, false, false, 15},
    {"LO", 40, "Horn ausschalten", 2, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LP", 41, "Pfiff aktivieren", 1, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LQ", 138, "Quit: SX2 Lok abmelden", 1, {}, {}, {}, false, false, 3},
    {"LR", 42, "auf Rückwärtsfahrt", 5, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LS", 43, "Horn umschalten", 8, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LT", 123, "fahren auf Höchst-Geschw.", 17, {}, {"Lok", 2, 8}, {"Verz", "2", "127", 32}, true, false, 27},
    {"LU", 44, "Licht umschalten", 7, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LV", 45, "auf Vorwärtsfahrt", 5, {}, {"Lok", 2, 8}, {}, false, false, 11},
    {"LZ", 126, "Zusatz SUSI", 1, {"FN", "1", "8", 34}, {"Lok", 2, 8}, {"Zust", "0", "1", 35}, false, false, 31},
    {"MF", 46, "freigeben", 1, {}, {}, {}, false, false, 3},
    {"MS", 47, "setzen", 1, {}, {}, {}, false, false, 3},
    {"MZ", 48, "zurücksetzen", 1, {}, {}, {}, false, false, 3},
    {"NF", 49, "gesamten Fahrplan", 10, {}, {"Datei", 4, 36}, {}, false, false, 11},
    {"NS", 50, "Sequenz aus Fahrplan", 1, {}, {"Datei", 4, 37}, {"Seq", "1", "2", 38}, false, false, 27},
    {"OB", 51, "über Block absetzen", 6, {"Blk", "1", kCapacityText, 7}, {}, {"Anp", "0", "1", 39}, true, false, 23},
    {"OD", 52, "direkt absetzen", 1, {}, {"Lok", 2, 8}, {"Anp", "0", "1", 39}, true, false, 31},
    {"OT", 53, "über Tastatur absetzen - Im Ablauf", 6, {}, {}, {"Anp", "0", "1", 39}, true, false, 19},
    {"OV", 54, "über VAnzeige absetzen", 6, {"VAn", "1", "127", 40}, {}, {"Anp", "0", "1", 39}, true, false, 23},
    {"PA", 55, "anzeigen (Gleisbild)", 1, {"Bld", "1", "25", 41}, {}, {}, false, false, 7},
    {"QA", 128, "auf", 1, {"Schr", "1", "25", 42}, {}, {}, false, false, 7},
    {"QZ", 129, "zu", 1, {"Schr", "1", "25", 43}, {}, {}, false, false, 7},
    {"RA", 56, "ausschalten (Bildschirm)", 1, {"Tst", "1", "511", 44}, {}, {}, false, false, 7},
    {"RE", 57, "einschalten (Bildschirm)", 1, {"Tst", "1", "511", 44}, {}, {}, false, false, 7},
    {"S0", 58, "schalten auf HP0", 16, {"Sig", "1", kCapacityText, 45}, {}, {}, false, false, 7},
    {"S1", 59, "schalten auf HP1", 16, {"Sig", "1", kCapacityText, 45}, {}, {}, false, false, 7},
    {"S2", 60, "schalten auf HP2", 16, {"Sig", "1", kCapacityText, 45}, {}, {}, false, false, 7},
    {"SA", 62, "anfordern für Lok", 1, {"Sig", "1", kCapacityText, 45}, {"Lok", 2, 8}, {}, false, true, 111},
    {"SF", 63, "freigeben von Lok", 1, {"Sig", "1", kCapacityText, 45}, {"Lok", 2, 8}, {}, false, false, 15},
    {"SS", 61, "schalten auf SH1", 14, {"Sig", "1", kCapacityText, 45}, {}, {}, false, false, 7},
    {"TA", 64, "Bit der SX Adresse", 12, {"Adr", "0", "111", 46}, {"Bus", 5, 47}, {"Bit", "1", "8", 48}, false, true, 127},
    {"TB", 65, "Block", 1, {"Blk", "1", kCapacityText, 7}, {"ob", 6, 49}, {}, false, true, 111},
    {"TC", 66, "ob Centrale eingeschaltet ist", 4, {}, {}, {}, false, true, 99},
    {"TD", 67, "ob Zähler 0 - dann absetzen", 15, {"Zlr", "1", "255", 50}, {}, {"Wert", "0", "999", 51}, false, true, 119},
    {"TE", 68, "ob Fahrstraße gestellt", 13, {"FSt", "1", "999", 52}, {"Lok", 7, 53}, {}, false, true, 111},
    {"TF", 69, "ob Lokfahrstufe erreicht", 7, {"FS", "0", "127", 54}, {"Lok", 2, 8}, {}, false, true, 111},
    {"TG", 127, "Kategorie der Lok", 5, {"Kat", "0", "20", 55}, {"Lok", 2, 8}, {}, false, true, 111},
    {"TH", 70, "ob Lokhorn an", 7, {}, {"Lok", 2, 8}, {}, false, true, 107},
    {"TI", 71, "ob Timerstand erreicht", 5, {"Tmr", "1", "255", 22}, {}, {"Sek", "0", "3600", 56}, false, true, 119},
    {"TK", 72, "ob Flagge aktiv", 12, {"Flg", "1", "255", 19}, {}, {}, false, true, 103},
    {"TL", 73, "ob Loklicht an", 7, {}, {"Lok", 2, 8}, {}, false, true, 107},
    {"TM", 134, "ob Zähler 0 - übernehme Zufallswert", 22, {"Zlr", "1", "255", 50}, {}, {"Wert", "2", "999", 57}, false, true, 119},
    {"TN", 74, "ob Lokname auf Block steht", 7, {"Blk", "1", kCapacityText, 7}, {"Lok", 2, 8}, {"Phy", "0", "2", 58}, true, true, 127},
    {"TO", 122, "ob Sound spielt", 5, {}, {}, {}, false, true, 99},
    {"TR", 75, "ob Taster gedrückt (Bld.)", 9, {"Tas", "1", "511", 44}, {}, {}, false, true, 103},
    {"TS", 76, "Signal", 1, {"Sig", "1", kCapacityText, 45}, {"ob", 8, 59}, {}, false, true, 111},
    {"TT", 77, "ob Taste gedrückt (Kbd.)", 4, {"Tas", "A", "Z", 60}, {}, {}, false, true, 103},
    {"TU", 78, "ob Uhrzeit erreicht", 4, {"Zeit", "0", "2359", 61}, {}, {}, false, true, 111},
    {"TV", 79, "ob Lokrichtung vorwärts", 16, {}, {"Lok", 2, 8}, {"Phy", "0", "1", 62}, true, true, 123},
    {"TW", 80, "Weiche", 1, {"Wei", "1", kCapacityText, 63}, {"ob", 9, 64}, {}, false, true, 111},
    {"TX", 81, "ob DrehscheibeX auf Position", 15, {"Dre", "1", "4", 65}, {}, {"Pos", "1", "48", 66}, false, true, 119},
    {"TY", 131, "ob LEDy an ist", 7, {"LED", "1", "511", 67}, {}, {}, false, true, 103},
    {"TZ", 82, "ob Zählerstand erreicht", 4, {"Zlr", "1", "255", 50}, {"Test", 10, 68}, {"Wert", "0", "999", 51}, false, true, 127},
    {"UA", 83, "ausschalten", 1, {}, {}, {}, false, false, 3},
    {"US", 84, "absetzen und einschalten", 3, {"Zeit", "0", "2359", 69}, {}, {"Fakt", "1", "20", 70}, true, false, 23},
    {"VB", 85, "von Block übernehmen", 5, {"VAn", "1", "127", 40}, {}, {"Blk", "1", kCapacityText, 7}, false, false, 23},
    {"VT", 86, "von Tastatur übernehmen - Im Ablauf", 5, {"VAn", "1", "127", 40}, {}, {}, false, false, 7},
    {"VW", 87, "auf Wert setzen", 5, {"VAn", "1", "127", 40}, {"Wrt", 0, 71}, {}, false, false, 15},
    {"WA", 88, "anfordern für Lok", 1, {"Wei", "1", kCapacityText, 63}, {"Lok", 2, 8}, {}, false, true, 111},
    {"WF", 89, "freigeben von Lok", 1, {"Wei", "1", kCapacityText, 63}, {"Lok", 2, 8}, {}, false, false, 15},
    {"WG", 90, "schalten auf gerade", 14, {"Wei", "1", kCapacityText, 63}, {"Test", 9, 72}, {"KZt", "1", "99", 73}, true, false, 31},
    {"WR", 91, "schalten auf rund", 14, {"Wei", "1", kCapacityText, 63}, {"Test", 9, 72}, {"KZt", "1", "99", 73}, true, false, 31},
    {"WU", 92, "umschalten", 1, {"Wei", "1", kCapacityText, 63}, {"Test", 9, 72}, {"KZt", "1", "99", 73}, true, false, 31},
    {"XE", 93, "180 Grad rechts", 11, {"Dre", "1", "4", 65}, {}, {}, false, false, 7},
    {"XI", 94, "180 Grad links", 11, {"Dre", "1", "4", 65}, {}, {}, false, false, 7},
    {"XP", 97, "auf Position", 5, {"Dre", "1", "4", 65}, {}, {"Pos", "0", "47", 74}, false, false, 23},
    {"XY", 96, "synchronisieren", 2, {"Dre", "1", "4", 65}, {}, {}, false, false, 7},
    {"YA", 98, "ausschalten", 1, {"Nr", "1", "511", 75}, {}, {}, false, false, 7},
    {"YE", 99, "einschalten", 1, {"Nr", "1", "511", 75}, {}, {}, false, false, 7},
    {"ZA", 100, "auf Wert setzen", 1, {"Zlr", "1", "255", 76}, {}, {"Wrt", "0", "999", 77}, false, false, 23},
    {"ZG", 136, "minus 1 wenn größer", 14, {"Zlr", "1", "255", 76}, {}, {"Wrt", "0", "999", 79}, false, true, 119},
    {"ZK", 135, "plus 1 wenn kleiner", 14, {"Zlr", "1", "255", 76}, {}, {"Wrt", "0", "999", 78}, false, true, 119},
    {"ZM", 102, "minus 1", 1, {"Zlr", "1", "255", 76}, {}, {}, false, false, 7},
    {"ZP", 101, "plus 1", 1, {"Zlr", "1", "255", 76}, {}, {}, false, false, 7},
    {"ZZ", 133, "auf Zufallswert setzen", 5, {"Zlr", "1", "255", 76}, {}, {"Wrt", "2", "999", 80}, false, false, 23},
};

// Matches both characters exactly as stored, so the caller has to pass upper-case letters, or a
// digit as in S0. For B and F the search passes the four A rows and BA and returns the sixth row,
// id 6. An id is not a position: BH stands seventh but has id 8. The result points into the
// constant table, so it stays valid for the whole run and must not be freed.
const CommandRow *findCommandRow(char group, char command)
{
    // The loop variable has to stay a reference, as its address is returned; with a copy the
    // caller would get a pointer to a dead local. Each row must have a code: a table declared
    // longer than its list of rows would end in entries with a null code, which the comparison
    // would read through. The search does not rely on the alphabetical order of the rows, and as
    // the codes are unique, the first match is the only one.
    for (const CommandRow &row : kCommandRows)
        if (row.code[0] == group && row.code[1] == command)
            return &row;
    // Reached for a group without command rows, such as K, for lower-case letters and for a
    // command of 0, since each code has a real second character. Callers must test for it before
    // using the row.
    return nullptr;
}

} // namespace schededit::table
