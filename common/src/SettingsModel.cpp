/*
 * Moves settings between the stored preferences and an editable form that holds many numbers as
 * text. SettingsForm::fromPreferences fills the form, checkSettings lists what the user must
 * correct, and commitSettings writes the form back, holding numbers to their ranges as it goes.
 * The check and the commit are separate: the commit does not call checkSettings, so a caller that
 * wants to refuse bad input has to check first. PermittedClientList keeps its rows in the reverse
 * order of the stored slots and turns them round again when storing.
 */
#include "common/SettingsModel.h"

#include "common/Cp1252.h"
#include "common/LanguageTexts.h"
#include "common/Val.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace common
{

namespace
{

std::string trimmed(const std::string &s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

int64_t held(int64_t v, int64_t lo, int64_t hi)
{
    return std::clamp(v, lo, hi);
}

std::string number(int64_t v)
{
    return std::to_string(v);
}

} // namespace

PermittedClientList PermittedClientList::fromPreferences(
    const std::array<PermittedClient, kPermittedClientCount> &clients)
{
    PermittedClientList list;
    // Each client goes in at the front, so the last filled slot becomes the first row. Slots
    // without a name are left out, which closes gaps between clients.
    for (const PermittedClient &c : clients)
        if (!c.name.empty())
            list.m_rows.insert(list.m_rows.begin(), Row { c.name, c.active != 0 });
    return list;
}

void PermittedClientList::setActive(size_t row, bool active)
{
    // A row outside the list is ignored.
    if (row < m_rows.size())
        m_rows[row].active = active;
}

bool PermittedClientList::add(const std::string &name)
{
    const std::string n = trimmed(name);
    // The list may not outgrow the stored array, since store has no slot for further rows.
    if (n.empty() || m_rows.size() >= size_t(kPermittedClientCount))
        return false;
    // Names that differ only in case count as the same client: with "Desk" listed, "DESK" is
    // refused.
    for (const Row &r : m_rows)
        if (upperCase(r.name) == upperCase(n))
            return false;
    // A client named by the operator may log on at once.
    m_rows.insert(m_rows.begin(), Row { n, true });
    return true;
}

bool PermittedClientList::holds(const std::string &name) const
{
    const std::string n = upperCase(trimmed(name));
    return std::any_of(m_rows.begin(), m_rows.end(), [&n](const Row &r) { return upperCase(trimmed(r.name)) == n; });
}

bool PermittedClientList::remove(const std::string &name)
{
    // Compares the name exactly as the row holds it, case and blanks included, whereas holds
    // ignores case and outer blanks.
    auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.name == name; });
    if (it == m_rows.end())
        return false;
    m_rows.erase(it);
    return true;
}

void PermittedClientList::store(std::array<PermittedClient, kPermittedClientCount> &clients) const
{
    for (size_t i = 0; i < clients.size(); ++i) {
        if (i < m_rows.size()) {
            // The last row goes to slot 0, undoing the reversal of fromPreferences: rows C, B, A
            // are stored as A, B, C. A newly added client, at the front of the rows, thus lands
            // behind the older ones. Slots beyond the rows are reset, so removed clients do not
            // linger.
            const Row &row = m_rows[m_rows.size() - 1 - i];
            clients[i].name = trimmed(row.name);
            clients[i].active = row.active ? 1 : 0;
        } else {
            clients[i] = PermittedClient {};
        }
    }
}

SettingsForm SettingsForm::fromPreferences(const GeneralPreferences &p, const DeskDialogValues &desk,
    const std::string &openDiagram, const std::string &openTimetable)
{
    SettingsForm f;
    f.autoLoadGP = p.autoLoadGP != 0;
    f.autoLoadFP = p.autoLoadFP != 0;
    f.autoLoadDo = p.autoLoadDo != 0;
    f.autoLoadZe = p.autoLoadZe != 0;
    f.autoLoadBld = number(p.autoLoadBld);
    // Without a stored path the form proposes the file that is open now. commitSettings stores
    // whatever the form holds, so an untouched proposal becomes the stored path.
    f.autoLoadBWS = p.autoLoadBWS.empty() ? openDiagram : p.autoLoadBWS;
    f.autoLoadFP3 = p.autoLoadFP3.empty() ? openTimetable : p.autoLoadFP3;
    f.lnAnz = p.lnAnz != 0;
    f.pfeil = p.pfeil != 0;
    f.verz = p.verz;
    f.dicke = clampLineWidth(p.dicke);
    f.wDicke = clampLineWidth(p.wDicke);
    f.fTimer = int(held(p.fTimer, 0, 10));
    f.sTimer = number(p.sTimer);
    f.mTimer = number(p.mTimer);
    f.lDelay = number(p.lDelay);
    f.zeitSpule = number(p.zeitSpule);
    f.zeitMotor = number(p.zeitMotor);
    f.rmAus = p.rmAus != 0;
    f.drehen = p.drehen != 0;
    f.sigSchalten = p.sigSchalten != 0;
    char buffer[32];
    // Two decimals, so 1.5 shows as "1.50". Should the C locale write a decimal comma,
    // parseSignalTime reads that as well.
    std::snprintf(buffer, sizeof buffer, "%.2f", double(p.sigZeit));
    f.sigZeit = buffer;
    f.tasterSize = p.tasterSize;
    f.fsMausStrg = p.fsMausStrg != 0;
    f.fsMausZeit = number(p.fsMausZeit);
    f.busLines = p.busLineMap;
    // Ports are numbered from 1 and the form's arrays from 0, hence n - 1 throughout.
    for (int n = 1; n <= kComPortCount; ++n) {
        const ComPortInfo &port = *p.comPort(n);
        f.portRow[size_t(n - 1)] = port.interfaceRow;
        f.portBaud[size_t(n - 1)] = port.baudChoice;
        f.portUsed[size_t(n - 1)] = port.used != 0;
        f.portDevice[size_t(n - 1)] = port.device;
    }
    f.serverName = p.serverName;
    f.serverPort = number(p.serverPort);
    f.clients = PermittedClientList::fromPreferences(p.permittedClients);
    f.desk = desk;
    for (size_t i = 0; i < desk.autoDrive.size(); ++i)
        f.autoDriveText[i] = number(desk.autoDrive[i]);
    f.autoEndeZE = p.autoEndeZE != 0;
    return f;
}

std::string clampTimerField(const std::string &key, const std::string &text)
{
    // S-Timer may run to 9000 either way, other keys to 1000: "12000" becomes "9000" for S-Timer
    // and "1000" for M-Timer. Text within the limits comes back just as typed.
    const int64_t limit = key == "S-Timer" ? 9000 : 1000;
    const int64_t v = Val(text);
    if (v < -limit)
        return number(-limit);
    if (v > limit)
        return number(limit);
    return text;
}

int clampLineWidth(int width)
{
    return int(held(width, 1, 15));
}

std::optional<float> parseSignalTime(const std::string &text)
{
    // Takes a comma or a point as the decimal sign, so "1,5" and "1.5" both give 1.5. Signs,
    // letters and inner blanks are refused, and so are "1.2.3" for its second point and "." for
    // want of a digit.
    const std::string t = trimmed(text);
    if (t.empty())
        return 0.0f; // an empty field reads as no delay
    int points = 0;
    int digits = 0;
    std::string normal;
    for (char c : t) {
        if (c == ',' || c == '.') {
            ++points;
            normal += '.';
        } else if (c >= '0' && c <= '9') {
            ++digits;
            normal += c;
        } else {
            return std::nullopt;
        }
    }
    if (points > 1 || digits == 0)
        return std::nullopt;
    const double v = ValF(normal);
    // No sign gets this far, so the upper bound is enough: 9.99 passes and 10 is refused.
    if (v >= 10.0)
        return std::nullopt;
    return float(v);
}

std::vector<SettingsProblem> checkSettings(const SettingsForm &form, int pageCount,
    const std::function<int64_t(const std::string &)> &fileSize)
{
    // Problems are gathered, not returned at the first, so the caller can show them together. Each
    // carries a number and the name of the field concerned.
    std::vector<SettingsProblem> problems;
    if (!parseSignalTime(form.sigZeit))
        problems.push_back({ 101, "SigZeit" });
    const int64_t page = Val(form.autoLoadBld);
    if (page < 1 || page > pageCount)
        problems.push_back({ 103, "AutoLoadBld" });
    // A path matters only while its autoload switch is on. A blank path and an absent file get
    // different numbers, and a size of zero or less counts as absent.
    auto checkFile = [&](bool on, const std::string &path, int emptyText, int missingText, const char *field) {
        if (!on)
            return;
        if (trimmed(path).empty())
            problems.push_back({ emptyText, field });
        else if (fileSize(trimmed(path)) <= 0)
            problems.push_back({ missingText, field });
    };
    checkFile(form.autoLoadGP, form.autoLoadBWS, 105, 104, "AutoLoadBWS");
    checkFile(form.autoLoadFP, form.autoLoadFP3, 107, 106, "AutoLoadFP3");
    return problems;
}

std::function<int64_t(const std::string &)> storedFileSizes(const std::string &dataFolder)
{
    // The folder is captured by value, so the returned function may outlive the string passed in.
    return [dataFolder](const std::string &stored) { return storedFileSize(dataFolder, stored); };
}

void commitPortSettings(const SettingsForm &f, GeneralPreferences &p)
{
    for (int n = 1; n <= kComPortCount; ++n) {
        ComPortInfo &port = *p.comPort(n);
        port.used = f.portUsed[size_t(n - 1)] ? 1 : 0;
        // Row and baud choice are held to their tables, so a form value outside them cannot be
        // stored as a bad index.
        port.interfaceRow = int8_t(held(f.portRow[size_t(n - 1)], 0, kInterfaceTypeRows - 1));
        port.baudChoice = int32_t(held(f.portBaud[size_t(n - 1)], 0, kMaxBaudChoices - 1));
        const std::string device = trimmed(f.portDevice[size_t(n - 1)]);
        // A blank device name goes back to the default for that port number, so clearing the field
        // restores it.
        port.device = device.empty() ? defaultComDeviceOf(n) : device;
    }
    for (int line = 0; line < kBusLineCount; ++line) {
        const BusLineMapEntry &src = f.busLines[size_t(line)];
        BusLineMapEntry &dst = p.busLineMap[size_t(line)];
        dst.comPort = int8_t(held(src.comPort, 0, kComPortCount));
        dst.enabled = src.enabled ? 1 : 0;
        dst.sxBus = src.sxBus ? 1 : 0;
    }
    // The loco line is always in use.
    p.busLineMap[0].enabled = 1;
    p.locoLinePort = p.busLineMap[0].comPort;
}

void commitSettings(const SettingsForm &f, GeneralPreferences &p, DeskDialogValues &desk)
{
    // The value is held to its range before it is narrowed: 300 with a limit of 127 gives 127,
    // where a bare cast to int8_t would give 44.
    auto int8 = [](const std::string &text, int64_t lo, int64_t hi) { return int8_t(held(Val(text), lo, hi)); };
    p.autoLoadGP = f.autoLoadGP;
    p.autoLoadFP = f.autoLoadFP;
    p.autoLoadDo = f.autoLoadDo;
    p.autoLoadZe = f.autoLoadZe;
    p.autoLoadBWS = f.autoLoadBWS;
    p.autoLoadFP3 = f.autoLoadFP3;
    // The bounds here are those of the stored type; whether the page exists is tested in
    // checkSettings against the page count.
    p.autoLoadBld = int8(f.autoLoadBld, 1, 127);
    p.dicke = int8_t(clampLineWidth(f.dicke));
    p.wDicke = int8_t(clampLineWidth(f.wDicke));
    p.fTimer = int32_t(held(f.fTimer, 0, 10));
    // Clamping again here covers text that did not pass through clampTimerField while it was
    // edited, and keeps the cast to 32 bits within range.
    p.sTimer = int32_t(Val(clampTimerField("S-Timer", f.sTimer)));
    p.mTimer = int32_t(Val(clampTimerField("M-Timer", f.mTimer)));
    p.lDelay = int32_t(Val(clampTimerField("L-Delay", f.lDelay)));
    p.lnAnz = f.lnAnz;
    p.pfeil = f.pfeil;
    p.verz = f.verz;
    p.zeitSpule = int8(f.zeitSpule, 0, 127);
    p.zeitMotor = int8(f.zeitMotor, 0, 127);
    desk.strgA = f.desk.strgA;
    desk.strgZ = f.desk.strgZ;
    p.rmAus = f.rmAus;
    p.drehen = f.drehen;
    p.sigSchalten = f.sigSchalten;
    // A time that cannot be read leaves the stored one as it was, while an empty field stores 0.
    if (auto t = parseSignalTime(f.sigZeit))
        p.sigZeit = *t;
    p.tasterSize = int8_t(held(f.tasterSize, 6, 22));
    p.fsMausZeit = int8(f.fsMausZeit, 0, 127);
    p.fsMausStrg = f.fsMausStrg;
    desk.end = f.desk.end;
    desk.autoload = f.desk.autoload;
    p.autoEndeZE = f.autoEndeZE;
    for (size_t i = 0; i < desk.autoDrive.size(); ++i)
        desk.autoDrive[i] = int(held(Val(f.autoDriveText[i]), 0, 255));
    // Has to come after the loop, which fills entry 7 from its text like the rest; this entry is
    // taken from the form's desk values instead and reduced to 0 or 1.
    desk.autoDrive[7] = f.desk.autoDrive[7] != 0 ? 1 : 0; // FSWarten is a tick
    commitPortSettings(f, p);
    p.serverName = f.serverName;
    p.serverPort = int32_t(held(Val(f.serverPort), 0, 65535));
    f.clients.store(p.permittedClients);
}

std::string presentPortsText(const std::array<bool, kComPortCount> &present)
{
    std::string text;
    // Ports 1 and 3 give "Com 1, Com 3"; with none present the text stays empty.
    for (int n = 1; n <= kComPortCount; ++n)
        if (present[size_t(n - 1)])
            text += (text.empty() ? "Com " : ", Com ") + std::to_string(n);
    return text;
}

int32_t defaultDiagramColour(int entry)
{
    // An entry outside the table gives 0.
    return entry >= 0 && entry < kStoredDiagramColours ? kDefaultDiagramColours[size_t(entry)] : 0;
}

std::string settingsHelpFileName(int language)
{
    switch (language) {
    case LanguageEnglish: return "EinstellungenV3_EN.html";
    case LanguageItalian: return "EinstellungenV3_IT.html";
    case LanguageFrench: return "EinstellungenV3_FR.html";
    default: return "EinstellungenV3.html";
    }
}

} // namespace common
