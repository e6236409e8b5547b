#pragma once

#include "common/GeneralPreferences.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The settings dialog without its widgets: what every field shows, the limits of the
// typed fields, the checks of an apply and the copy back into the preferences.
namespace common {

// The values of the operating desk's own preference file that the dialog shows. Programs
// without them leave the defaults and the dialog shows them unchanged.
struct DeskDialogValues {
    // Operating state read at start: Block, Weiche, Signal, Fahrplan, Fahrstrasse, Taster, Bus.
    std::array<int8_t, 7> autoload {};
    // Written at exit: Block, BlockBelegt, Weiche, Signal, Fahrplan, Fahrstrasse, Taster, Bus, Wartung.
    std::array<int8_t, 9> end {};
    int8_t strgA = 0;
    int8_t strgZ = 0;
    // Automatic runs: WarteZeit, AnfahrSpeed, AnfahrFS, BlockSpeed, BlockFs, AnfahrDel,
    // AbbremsDel, FSWarten, FSWartenZeit.
    std::array<int, 9> autoDrive { 20, 50, 12, 90, 26, 10, 10, 1, 20 };
};

// The permitted network clients as the dialog's list holds them: at most eight names,
// the newest at the top, each with its active tick.
class PermittedClientList
{
public:
    struct Row {
        std::string name;
        bool active = false;
    };

    // The non-empty names of the preferences, each inserted at the top (so client 8 is first);
    // store writes them back in the order they came.
    static PermittedClientList fromPreferences(const std::array<PermittedClient, kPermittedClientCount> &clients);

    const std::vector<Row> &rows() const { return m_rows; }
    void setActive(size_t row, bool active);
    // Adds the name at the top; refused (false) when the list is full, the name is empty
    // after trimming, or a row holds it already (letter case ignored).
    bool add(const std::string &name);
    // Whether a row holds the name (trimmed, letter case ignored).
    bool holds(const std::string &name) const;
    // Removes the first row whose name equals it; false when none does.
    bool remove(const std::string &name);
    // The rows bottom up into clients 1..n (the list shows the last client first), names
    // trimmed; the entries after them are emptied.
    void store(std::array<PermittedClient, kPermittedClientCount> &clients) const;

private:
    std::vector<Row> m_rows;
};

// Everything the dialog's fields show. Typed fields keep their text; the copy into the
// preferences reads them as the apply step does.
struct SettingsForm {
    // Auto start
    bool autoLoadGP = false, autoLoadFP = false, autoLoadDo = false, autoLoadZe = false;
    std::string autoLoadBld;
    std::string autoLoadBWS, autoLoadFP3;
    // Track drawing and timer adjustment
    bool lnAnz = false, pfeil = false;
    std::string verz;
    int dicke = 7, wDicke = 5;
    int fTimer = 0;
    std::string sTimer, mTimer, lDelay;
    // Turnouts
    std::string zeitSpule, zeitMotor;
    bool rmAus = false, drehen = false;
    // Signals, buttons, route by mouse
    bool sigSchalten = false;
    std::string sigZeit;
    int tasterSize = 10;
    bool fsMausStrg = false;
    std::string fsMausZeit;
    // Bus lines 0..8 and COM ports 1..8 (index port - 1)
    std::array<BusLineMapEntry, kBusLineCount> busLines {};
    std::array<int, kComPortCount> portRow {};
    std::array<int, kComPortCount> portBaud {};
    std::array<bool, kComPortCount> portUsed {};
    // The device each COM number opens (empty: the default device)
    std::array<std::string, kComPortCount> portDevice {};
    // Network
    std::string serverName;
    std::string serverPort;
    PermittedClientList clients;
    // The desk's own values (auto-drive fields as text)
    DeskDialogValues desk;
    std::array<std::string, 9> autoDriveText;
    bool autoEndeZE = false;

    // The fields as the preferences fill them; an empty auto-load path shows the file open now.
    static SettingsForm fromPreferences(const GeneralPreferences &prefs, const DeskDialogValues &desk,
        const std::string &openDiagram, const std::string &openTimetable);
};

// The timer-adjustment fields and their limits: "S-Timer" -9000..9000, "M-Timer" and
// "L-Delay" -1000..1000. Returns the text the field shows afterwards: the limit's text
// when the typed value lies beyond it, else the text as typed.
std::string clampTimerField(const std::string &key, const std::string &text);
// Line widths are held at 1..15.
int clampLineWidth(int width);

// The signal switching time as typed: digits with at most one decimal point, "," or ".",
// below 10 seconds; an empty field is 0. Nothing when the text is none of these.
std::optional<float> parseSignalTime(const std::string &text);

// One failed check of an apply: the setup text of its message and the field to focus.
struct SettingsProblem {
    int setupText = 0;
    std::string field; // the preference key of the field
    std::vector<std::string> values; // what the text's %1, %2 ... stand for
};
// The checks of an apply, in their order: signal time (setup texts 101 + text + 102), start
// page 1..pageCount (103), the auto-load diagram (105 empty, 104 missing or empty file)
// and timetable (107, 106). fileSize gives a file's size, -1 when it does not exist.
std::vector<SettingsProblem> checkSettings(const SettingsForm &form, int pageCount,
    const std::function<int64_t(const std::string &)> &fileSize);
// The file sizes an apply checks: the stored paths resolved against the data folder, as every
// program that loads them at start resolves them (storedFileSize).
std::function<int64_t(const std::string &)> storedFileSizes(const std::string &dataFolder);

// Copies the form into the preferences and the desk's values. Only called once every
// check passed; numbers beyond their field's width are held at its limits.
void commitSettings(const SettingsForm &form, GeneralPreferences &prefs, DeskDialogValues &desk);
// Only the COM ports and bus lines of the form into the preferences, as commitSettings copies them
// (a program that shows just the port pages).
void commitPortSettings(const SettingsForm &form, GeneralPreferences &prefs);

// "Com 1, Com 3" for the ports present; empty when there is none.
std::string presentPortsText(const std::array<bool, kComPortCount> &present);

// The default of diagram colour entry 0..14.
int32_t defaultDiagramColour(int entry);

// The settings dialog's help page in the folder "Help/", the same in every program that shows
// the dialog: "EinstellungenV3.html" and its English, Italian and French pages.
std::string settingsHelpFileName(int language);

} // namespace common
