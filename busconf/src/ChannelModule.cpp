/*
 * Builds the register sequences that read and program a module with twenty channel rows, three
 * header rows and one extra value, for a split and a paired variant. The worker runs a read
 * sequence and hands back answers tagged with their register, which the show functions turn into
 * fields. For programming, the check functions look for the first entry to refuse, and the program
 * functions turn the fields into writes. The settings file holds the same fields as text. In the
 * paired variant the answers build on each other, so the order of its registers matters.
 */
#include "busconf/ChannelModule.h"

#include "busconf/FunctionModule.h"

#include "common/TextLines.h"
#include "common/Cp1252.h"
#include "common/Val.h"

#include <algorithm>
#include <cstdio>

namespace busconf::channel_module {

namespace {

constexpr int64_t kSplitPauseMs = 700;
constexpr int64_t kRegisterWriteMs = 400;
constexpr int64_t kValueWriteMs = 100;
// The header rows in the order the module takes them, with their row index.
constexpr std::array<std::pair<int, int>, 3> kHeaderRegisters{{{22, 0}, {21, 1}, {23, 2}}};

// Text numbers of the version refusals, the checks and the notices.
constexpr int kVersionTitle = 338;
constexpr int kAddressTitle = 562;
constexpr int kFunctionTitle = 564;
constexpr int kPairedKnownA = 647, kPairedKnownB = 648, kPairedOther = 649;

bool used(const std::string &addressText)
{
    // An address that reads as 0 counts as a row not in use.
    return numberOfField(addressText) > 0;
}

std::string threeDigits(int v)
{
    return common::zeroPadded(v, 3);
}

int functionCode(const std::string &itemText)
{
    return function_module::codeOfItem(itemText, 2);
}

// A row written, its address field coloured meanwhile.
void writeRow(ModuleSequence &s, int reg, int address, int code, MarkedField field, int index)
{
    s.mark(field, index, true);
    // The number at bus address 0 selects the register, then addresses 1 and 2 take its two
    // values. Register 5 with address 12 and code 3 gives 0 := 5, 1 := 12, 2 := 3, with pauses of
    // 400, 100 and 100 ms.
    s.write(0, reg, kRegisterWriteMs).write(1, address, kValueWriteMs).write(2, code, kValueWriteMs);
    s.mark(field, index, false);
}

void writeExtra(ModuleSequence &s, const std::string &extra)
{
    s.mark(MarkedField::ExtraValue, 0, true);
    // Register 24 gets one value here; bus address 2 is not written.
    s.write(0, 24, kRegisterWriteMs).write(1, numberOfField(extra), kValueWriteMs);
    s.mark(MarkedField::ExtraValue, 0, false);
}

} // namespace

int splitFunctionText(int code)
{
    return kSplitFunctionTexts + code;
}

int pairedChannelText(int code)
{
    // The code is the offset into the texts, except for 17, which has a text of its own in a
    // channel row. In the header rows the exception is code 18, and just in row 0.
    return code == 17 ? kPairedChannel17Text : kPairedFunctionTexts + code;
}

int pairedHeaderText(int header, int code)
{
    return header == 0 && code == 18 ? kPairedHeader18Text : kPairedFunctionTexts + code;
}

// ---------------------------------------------------------------- reading

ModuleSequence splitReadSequence()
{
    ModuleSequence s;
    // The version comes first: a value above 17 ends the sequence with the refusal tag before a
    // channel is asked.
    s.askRegister(27, kSplitPauseMs, 27, MarkedField::Version).require(0, 17, kVersionRefusedTag);
    s.askRegisters(1, kChannels, kSplitPauseMs, MarkedField::ChannelAddress);
    for (const auto &[reg, row] : kHeaderRegisters)
        s.askRegister(reg, kSplitPauseMs, reg, MarkedField::HeaderAddress, row);
    s.cancelPoint().askRegister(24, kSplitPauseMs, 24, MarkedField::ExtraValue).cancelPoint();
    s.askRegister(25, kSplitPauseMs, 25).askRegister(26, kSplitPauseMs, 26);
    return s;
}

// Puts one answer into the field its tag names. In the channel, header and extra registers a first
// value of 0 leaves the field as it was, so fields to be shown empty must be cleared before the
// read.
void showSplitAnswer(const SequenceAnswer &a, Fields &f, SplitView &view, const TextLookup &text)
{
    const int d1 = a.d[1], d2 = a.d[2];
    if (a.tag == 27) {
        // The version is held in tenths: 17 is shown as 1.7.
        if (d1 > 0 && d1 <= 17) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "  %.1f", d1 / 10.0);
            view.version = buffer;
        }
    } else if (a.tag >= 1 && a.tag <= 20) {
        if (d1 > 0)
            f.channels[size_t(a.tag - 1)] = {threeDigits(d1), text(splitFunctionText(d2))};
    } else if (a.tag >= 21 && a.tag <= 23) {
        // The same pairing as in kHeaderRegisters: register 22 is row 0, 21 is row 1 and 23 is row
        // 2.
        if (d1 > 0)
            f.headers[size_t(a.tag == 22 ? 0 : a.tag == 21 ? 1 : 2)] = {threeDigits(d1), text(splitFunctionText(d2))};
    } else if (a.tag == 24) {
        if (d1 > 0)
            f.extra = std::to_string(d1);
    } else if (a.tag == 25) {
        view.secondRegister = std::to_string(d1);
    } else if (a.tag == 26) {
        view.firstRegister = std::to_string(d1);
    }
}

int64_t pairedPauseMs(int baud)
{
    // A baud rate of 0, which stands for a line without a port, gets the longer pause too.
    return baud >= 57600 ? 700 : 800;
}

ModuleSequence pairedReadSequence(int baud)
{
    const int64_t p = pairedPauseMs(baud);
    ModuleSequence s;
    // Accepts versions from 32 on, while the split variant ends at 17, so a module of one kind is
    // not read as the other.
    s.askRegister(27, p, 27, MarkedField::Version).require(32, 255, kVersionRefusedTag).cancelPoint();
    s.askRegister(24, p, 24, MarkedField::ExtraValue);
    // Register 26 must come before 25, whose answer is compared with its counts, and both before
    // header register 21, whose check uses them too.
    s.askRegister(26, p, 26, MarkedField::CountRow, 0).askRegister(25, p, 25, MarkedField::CountRow, 1).cancelPoint();
    s.askRegisters(1, kChannels, p, MarkedField::ChannelAddress);
    for (const auto &[reg, row] : kHeaderRegisters)
        s.askRegister(reg, p, reg, MarkedField::HeaderAddress, row);
    return s;
}

// Works on one answer at a time but keeps the counts in the view, so an answer may be judged by
// what an earlier one left there. As in the split variant, a first value of 0 leaves a row's
// address and function alone.
void showPairedAnswer(const SequenceAnswer &a, Fields &f, PairedView &v, const TextLookup &text)
{
    const int d1 = a.d[1], d2 = a.d[2], d3 = a.d[3];
    if (a.tag == 27) {
        // The high four bits are the main version and the low four the part after the point: 35 is
        // 2 * 16 + 3 and shows as 2.03.
        if (d1 > 31)
            v.version = "  " + std::to_string(d1 / 16) + "." + common::zeroPadded(d1 % 16, 2);
    } else if (a.tag == 24) {
        if (d1 > 0) {
            f.extra = std::to_string(d1);
            v.register24Flag = int8_t(d2);
        }
    } else if (a.tag == 26) {
        // Register 26 counts in twos, register 25 singly: a 3 here becomes 6 and matches a 6
        // there.
        v.countA = 2 * d1;
        v.countB = 2 * d2;
        v.counts[0] = std::to_string(v.countA);
        v.counts[1] = std::to_string(v.countB);
    } else if (a.tag == 25) {
        v.counts[2] = std::to_string(d1);
        v.counts[3] = std::to_string(d2);
        // Both fields of a differing count are flagged, the one from register 26 and the one from
        // register 25.
        v.countMismatch[0] = v.countMismatch[2] = v.countA != d1;
        v.countMismatch[1] = v.countMismatch[3] = v.countB != d2;
    } else if (a.tag >= 1 && a.tag <= 20) {
        const size_t row = size_t(a.tag - 1);
        // Two neighbouring channels share one pair: channels 1 and 2 are pair 0, channels 19 and
        // 20 pair 9. The label is set by each of the two, so the later answer decides it.
        const size_t pair = row / 2;
        const bool known = d3 == 25 || d3 == 57;
        v.pairLabels[pair] = d3 == 25 ? kPairedKnownA : d3 == 57 ? kPairedKnownB : kPairedOther;
        v.knownKind[pair] = known;
        if (d1 > 0) {
            f.channels[row].address = threeDigits(d1);
            // With an unknown kind the function is shown just for codes 1..21; otherwise the old
            // text stays beside the new address.
            if (known || (d2 >= 1 && d2 <= 21))
                f.channels[row].function = text(pairedChannelText(d2));
            // Codes up to 4 go with kind 57, those from 5 on with kind 25. Code 3 with kind 25 is
            // flagged, code 7 with kind 25 is not.
            v.wrongKind[row] = (d2 <= 4 && d3 != 57) || (d2 >= 5 && d3 != 25);
            v.anyChannel = true;
        }
    } else if (a.tag >= 21 && a.tag <= 23) {
        const int header = a.tag == 22 ? 0 : a.tag == 21 ? 1 : 2;
        if (d1 > 0) {
            f.headers[size_t(header)] = {threeDigits(d1), text(pairedHeaderText(header, d2))};
            // An address in header row 1 conflicts with paired channels, so it is flagged as soon
            // as register 26 reported a count. CheckPairedTable refuses the same combination
            // before programming.
            if (header == 1)
                v.headerWrongKind = v.countA + v.countB > 0;
        }
    } else if (a.tag == kRegister24CheckTag) {
        // The answer to the question at the end of programming updates the flag alone; the extra
        // field keeps what the user entered.
        v.register24Flag = int8_t(d2);
    }
}

int pairedNotice(int register24Flag, bool anyChannel)
{
    // The flag and the rows should agree: 0 goes with no channel in use, 1 with at least one.
    // Another flag value gives no notice, and 0 as the result means there is nothing to show.
    if (register24Flag == 0 && anyChannel)
        return 641;
    if (register24Flag == 1 && !anyChannel)
        return 643;
    return 0;
}

// ---------------------------------------------------------------- checks

std::optional<CheckResult> CheckSplitTables(const Fields &f)
{
    // Each table: its rows, then its header row when the table is in use.
    const struct {
        // Rows 0..9 belong to header row 0 and rows 10..19 to header row 2. Header row 1 is not
        // checked in this variant.
        int first;
        int addressText, functionText;
        int header;
        int headerTitle, headerText;
    } tables[2] = {{0, 563, 565, 0, 566, 567}, {10, 568, 569, 2, 570, 571}};
    for (const auto &t : tables) {
        bool tableUsed = false;
        for (int r = t.first; r < t.first + 10; ++r) {
            const Row &row = f.channels[size_t(r)];
            const int a = numberOfField(row.address);
            // The highest address accepted is 110. This is tested before the row counts as used,
            // so the first wrong row is the one reported.
            if (a >= 111)
                return CheckResult{r, kAddressTitle, t.addressText};
            if (a > 0) {
                tableUsed = true;
                if (common::characterCount(row.function) < 5)
                    return CheckResult{r, kFunctionTitle, t.functionText};
            }
        }
        // A table takes its addresses either from its rows or from its header, not from both. The
        // row number in the result goes on after the channels: 20 for header row 0, 22 for header
        // row 2.
        if (tableUsed && used(f.headers[size_t(t.header)].address))
            return CheckResult{kChannels + t.header, t.headerTitle, t.headerText};
    }
    return std::nullopt;
}

std::optional<CheckResult> CheckPairedTable(const Fields &f)
{
    // All twenty rows form one table here, and header row 1 is the one that excludes them.
    bool tableUsed = false;
    for (int r = 0; r < kChannels; ++r) {
        const Row &row = f.channels[size_t(r)];
        const int a = numberOfField(row.address);
        if (a >= 111)
            return CheckResult{r, kAddressTitle, 194};
        if (a > 0) {
            tableUsed = true;
            if (common::characterCount(row.function) < 5)
                return CheckResult{r, kFunctionTitle, 195};
        }
    }
    if (tableUsed && used(f.headers[1].address))
        return CheckResult{kChannels + 1, 197, 196, false};
    return std::nullopt;
}

// ---------------------------------------------------------------- programming

ModuleSequence splitProgramSequence(const Fields &f)
{
    ModuleSequence s;
    auto row = [&s](int reg, const Row &r, MarkedField field, int index) {
        // Without an address the code is written as 0 too, whatever function text the row still
        // shows.
        const int a = numberOfField(r.address);
        writeRow(s, reg, a, a == 0 ? 0 : functionCode(r.function), field, index);
    };
    for (int n = 1; n <= kChannels; ++n) {
        row(n, f.channels[size_t(n - 1)], MarkedField::ChannelAddress, n - 1);
        s.cancelPoint();
    }
    // There is no cancel point between the header rows: a cancel asked for during them takes
    // effect after the last one.
    for (const auto &[reg, header] : kHeaderRegisters)
        row(reg, f.headers[size_t(header)], MarkedField::HeaderAddress, header);
    s.cancelPoint();
    writeExtra(s, f.extra);
    return s;
}

ModuleSequence pairedProgramSequence(const Fields &f, int &rowCount)
{
    rowCount = 0;
    ModuleSequence s;
    for (int n = 1; n <= kChannels; ++n) {
        const Row &r = f.channels[size_t(n - 1)];
        int a = numberOfField(r.address);
        int c = functionCode(r.function);
        // An empty row tells the module that the channel is not in use.
        if (common::trim(r.address).empty()) {
            // Only an empty field gives 255. A typed 0 is written as address 0 together with its
            // function code.
            a = 255;
            c = 0;
        }
        // Counts the rows with a function code, not those with an address; a row left empty has
        // code 0 by now and is not counted.
        if (c > 0)
            ++rowCount;
        writeRow(s, n, a, c, MarkedField::ChannelAddress, n - 1);
        s.cancelPoint();
    }
    // An empty header address is written as 0 with its function code.
    for (const auto &[reg, header] : kHeaderRegisters) {
        const Row &r = f.headers[size_t(header)];
        writeRow(s, reg, numberOfField(r.address), functionCode(r.function), MarkedField::HeaderAddress, header);
    }
    s.cancelPoint();
    writeExtra(s, f.extra);
    // Register 24 is asked again once the module has had time to settle, so that the flag used for
    // the notice is the one after programming. The separate tag keeps the answer apart from a
    // normal read.
    s.pause(800).askRegister(24, 700, kRegister24CheckTag);
    return s;
}

// ---------------------------------------------------------------- settings file

std::vector<std::string> settingsFileLines(const Fields &f, Variant variant)
{
    // The file has 26 lines: the marker, twenty channels, three headers, the extra value and the
    // marker again. The marker tells the variants apart when the file is loaded.
    const std::string marker = variant == SplitTables ? kSplitMarker : kPairedMarker;
    std::vector<std::string> lines{marker};
    auto entry = [&lines](int n, const std::string &address, const std::string &function) {
        lines.push_back(common::zeroPadded(n, 2) + ", " + address + ", " + function);
    };
    for (int n = 1; n <= kChannels; ++n)
        entry(n, f.channels[size_t(n - 1)].address, f.channels[size_t(n - 1)].function);
    for (int h = 0; h < kHeaders; ++h)
        entry(21 + h, f.headers[size_t(h)].address, f.headers[size_t(h)].function);
    entry(24, f.extra, std::string());
    lines.push_back(marker);
    return lines;
}

std::optional<std::array<LoadedEntry, 24>> parseSettingsFile(const std::vector<std::string> &lines, Variant variant)
{
    // The first line must be exactly the marker of the variant asked for; the closing marker is
    // not looked at.
    if (lines.empty() || lines[0] != (variant == SplitTables ? kSplitMarker : kPairedMarker))
        return std::nullopt;
    std::array<LoadedEntry, 24> entries{};
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries go by their place in the file, and the number at the start of a line is not
        // read. A file that ends early gives empty entries for the rest.
        const std::string line = i + 1 < lines.size() ? lines[i + 1] : std::string();
        // Field 2 lies between the first and second comma, field 3 after the second.
        const size_t c1 = line.find(',');
        const size_t c2 = c1 == std::string::npos ? std::string::npos : line.find(',', c1 + 1);
        // A third comma ends the function, so text behind it is dropped. With a single comma the
        // address runs to the end of the line and the function is empty.
        const size_t c3 = c2 == std::string::npos ? std::string::npos : line.find(',', c2 + 1);
        const std::string address = c1 == std::string::npos ? std::string() : line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        const std::string function = c2 == std::string::npos ? std::string() : common::trim(line.substr(c2 + 1, c3 == std::string::npos ? std::string::npos : c3 - c2 - 1));
        // The writer puts a blank after each comma; it is no part of the field. Kept, it would
        // take one of the field's three places and cut the number ("10" would come back as "1").
        entries[i].address = common::trim(address);
        // Just the first two characters of the trimmed function count, so the wording after them
        // does not matter. Untrimmed, the blank after the comma would take one of the two places.
        entries[i].code = functionCode(function.substr(0, std::min<size_t>(2, function.size())));
    }
    return entries;
}

} // namespace busconf::channel_module
