/*
 * Describes blocks as text and carries out block requests, releases and resets made at the desk.
 * HandleBlockRequestWindow checks the input, resolves it to a block number and hands it to
 * RequestBlockManually or ReleaseBlockManually. There the interlocking decides and changes the
 * block first; the host then redraws and reports the state that resulted. For the block list,
 * FillBlockList turns the layout into text columns, and BlockListRows keeps a fixed set of rows,
 * finding a section again by reading the number back from its first column.
 */
#include "opsdesk/BlockInfo.h"

#include "buslink/ObjectWords.h"
#include "diagram/LayoutLinks.h"
#include "buslink/InterlockingGate.h"

#include "buslink/BlockRelease.h"

#include "buslink/Interlocking.h"

#include "common/Val.h"

#include <algorithm>

namespace opsdesk {

namespace {

// The block record of a number in 1..BlockCount, or nullptr.
diagram::Block *blockAt(diagram::Layout &layout, int block)
{
    // The number is also checked against the vector's size, because the layout may hold fewer
    // records than BlockCount allows.
    if (block < 1 || block > diagram::BlockCount || size_t(block) >= layout.blocks.size())
        return nullptr;
    return &layout.blocks[size_t(block)];
}

const diagram::Block *blockAt(const diagram::Layout &layout, int block)
{
    // The cast only shares the range check above; the record goes out as const again, so nothing
    // is written through it.
    return blockAt(const_cast<diagram::Layout &>(layout), block);
}

// The object log hears of a block only when it follows that block.
void logBlockEvent(BlockRequestHost &host, int block, const buslink::TraceText &text)
{
    if (host.objectLogWatchesBlock(block))
        host.LogObjectEvent(buslink::traceWord(buslink::object_word::Block, [&](int n) { return host.uiText(n); }) + " "
                            + zeroPadded(block, 3) + " -> " + text);
}

const std::string &textOrEmpty(const common::LanguageTexts &texts, int number)
{
    // Static, because the function returns a reference that has to outlive the call. Number 0,
    // which the state functions below give for an unknown state, ends up here.
    static const std::string empty;
    return number > 0 ? texts.uiText(number) : empty;
}

} // namespace

bool LocoNameList::CheckLocoInList(const std::string &name) const
{
    const auto names = locoNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

int blockStateTextNumber(int state)
{
    // A table, because the texts do not follow the states: state 0 has 395 and state 1 has 394,
    // and only from state 2 on (396) do both rise together.
    static constexpr int numbers[] = {395, 394, 396, 397, 398, 399};
    return state >= 0 && state <= 5 ? numbers[state] : 0;
}

int blockInfoStateTextNumber(int state)
{
    // Here the texts do follow the states: state 3 gives 591 + 3 = 594. Outside 0..5 the result is
    // 0, meaning no text.
    return state >= 0 && state <= 5 ? 591 + state : 0;
}

std::string BlockInfoLine(const diagram::Layout &layout, int block, const common::LanguageTexts &texts,
                          const common::GeneralPreferences &prefs)
{
    const diagram::Block *b = blockAt(layout, block);
    if (!b)
        return {};
    const int line = b->busLine;
    // A bus line outside the map shows COM port 0 instead of reading past the map's end.
    const int comPort = line >= 0 && line < common::kBusLineCount ? prefs.busLineMap[size_t(line)].comPort : 0;

    std::string text = " " + texts.uiText(202) + " " + zeroPadded(block, 3);
    if (!b->shortName.empty())
        text += "/" + b->shortName;
    text += ", " + texts.uiText(219) + " " + std::to_string(line);
    text += " (" + texts.uiText(451) + " " + std::to_string(comPort);
    text += "), " + texts.uiText(211) + ": " + zeroPadded(b->address, 3);
    text += ", " + texts.uiText(212) + " " + std::to_string(int(b->bit));
    if (b->route > 0)
        text += "," + texts.uiText(597) + std::to_string(b->route);
    text += ",  " + textOrEmpty(texts, blockInfoStateTextNumber(b->state));
    // The loco is named only in states 2 to 5; in 0 and 1 the line ends with the state text.
    if (b->state >= 2 && b->state <= 5)
        text += ": " + b->requestLoco;
    return text;
}

int FindBlockByShortName(const diagram::Layout &layout, const std::string &shortName)
{
    // An empty name would otherwise match the first block without a short name.
    if (shortName.empty())
        return 0;
    // The size is converted to int before 1 is taken off, so an empty vector gives -1 and the loop
    // does not run. If several blocks share a name, the lowest number wins.
    const int last = std::min<int>(diagram::BlockCount, int(layout.blocks.size()) - 1);
    for (int n = 1; n <= last; ++n)
        if (layout.blocks[size_t(n)].shortName == shortName)
            return n;
    return 0;
}

bool RequestBlockManually(buslink::Interlocking &interlocking, int block, const std::string &loco, bool notify,
                          bool occupiedAllowed, BlockRequestHost &host, buslink::GateAnswer *refusal)
{
    diagram::Layout &layout = interlocking.layout();
    diagram::Block *b = blockAt(layout, block);
    if (!b || loco.empty())
        return false;

    bool requested = false;
    // Only a refusal by the interlocking fills *refusal. The other false returns (no such block,
    // no loco, or an allowed request that set requested to false) leave it untouched, so the
    // caller can tell the cases apart.
    if (const buslink::GateAnswer answer =
            interlocking.requestBlockFor(block, loco, occupiedAllowed, false, true, &requested);
        !answer.allowed()) {
        if (refusal)
            *refusal = answer;
        return false;
    }
    if (!requested)
        return false;
    const auto ui = [&](int n) { return host.uiText(n); };
    // Read after the request, so this is the state the interlocking has just set: 3 means the
    // block is occupied as well as requested, which selects both the log word and the colour.
    const bool occupied = b->state == 3;
    const buslink::TraceText logText = buslink::filledWord(
        occupied ? buslink::object_word::ManualRequestWasOccupied : buslink::object_word::ManualRequestWasFree, ui, {loco});
    const BlockColour colour = occupied ? BlockColour::Occupied : BlockColour::Requested;

    host.drawBlock(block, colour);
    if (notify)
        host.SendNetTextMessage(block, b->state, loco);
    logBlockEvent(host, block, logText);
    return true;
}

buslink::GateAnswer ReleaseBlockManually(buslink::Interlocking &interlocking, int block, bool notify, BlockRequestHost &host)
{
    diagram::Layout &layout = interlocking.layout();
    diagram::Block *b = blockAt(layout, block);
    // An unknown block returns the same default answer as a completed release, so the caller sees
    // no refusal, but nothing is drawn, sent or logged.
    if (!b)
        return {};

    // A block a route's check has reserved is the route's until its activation reaches it,
    // and a route's block is the route's until the route is released: clearing its holder
    // would let another route be set over it.
    buslink::BlockRelease released;
    if (const buslink::GateAnswer answer = interlocking.releaseBlockByRequest(block, &released);
        !answer.allowed())
        return answer;

    const auto ui = [&](int n) { return host.uiText(n); };
    buslink::TraceText logText = buslink::traceWord(buslink::object_word::ManualRelease, ui);
    // A block in none of the requested states keeps its state and is redrawn in the
    // colour that state gives.
    BlockColour colour = BlockColour::ByState;
    if (released.released) {
        // The state is read after the release: 1 means a train still stands in the block, so it is
        // drawn occupied, not free.
        colour = b->state == 1 ? BlockColour::Occupied : BlockColour::Free;
        logText += "    "
            + buslink::traceWord(b->state == 1 ? buslink::object_word::ManualReleaseOccupied
                                               : buslink::object_word::ManualReleaseFree,
                                 ui);
    }
    host.drawBlock(block, colour);
    // Sent even when nothing was released; the empty name tells the clients that no loco is
    // attached to this message.
    if (notify)
        host.SendNetTextMessage(block, b->state, std::string());
    logBlockEvent(host, block, logText);
    return {};
}

void ResetBlockRequests(buslink::Interlocking &interlocking, BlockRequestHost &host, const std::function<std::string(int)> &uiText)
{
    diagram::Layout &layout = interlocking.layout();
    const int last = std::min<int>(diagram::BlockCount, int(layout.blocks.size()) - 1);
    for (int n = 1; n <= last; ++n) {
        diagram::Block &b = layout.blocks[size_t(n)];
        // Blocks a route's check reserved (4, 5) go with the routes' reset.
        if (b.state != 2 && b.state != 3)
            continue;
        // A route still being taken back has lost the block: nothing hands it back to it. So has
        // every other route that held it (routes of one loco share blocks; the block names only
        // one of them); after the reset of every route none is being set.
        const buslink::BlockRelease r = interlocking.resetRequest(n);
        // Each block reset here is redrawn, but a log line is written only if r.byRequest is set.
        // Holder and occupancy come from r, which describes the release, not from the record,
        // which the reset has already changed.
        host.drawBlock(n, r.occupied ? BlockColour::Occupied : BlockColour::Free);
        if (r.byRequest)
            host.writeOperationLog(buslink::requestEndedText(uiText, n, r.holder, buslink::RequestEnd::Reset));
    }
}

BlockRequestResult HandleBlockRequestWindow(buslink::Interlocking &interlocking, int mode, const BlockRequestInput &input,
                                            const LocoNameList &locos, const common::LanguageTexts &texts,
                                            BlockRequestHost &host)
{
    diagram::Layout &layout = interlocking.layout();
    BlockRequestResult result;
    if (mode != kBlockRequestButton && mode != kBlockReleaseButton)
        return result;

    // Fills the captured result and returns a copy of it, so each check can refuse and leave in
    // one statement. focus is the gadget the window should go to for the correction.
    auto refuse = [&](std::string text, int focus) {
        result.refused = true;
        result.title = texts.uiText(240);
        result.text = std::move(text);
        result.focusGadget = focus;
        return result;
    };

    // A valid number decides; otherwise the short name.
    int block = 0;
    // A number in range is final: if that block has no segments the request is refused, even when
    // a short name was also entered. A number out of range, such as 0, falls through to the short
    // name.
    if (const diagram::Block *b = blockAt(layout, input.number)) {
        if (b->segmentCount <= 0)
            return refuse(texts.uiText(202) + " " + std::to_string(input.number) + "  " + texts.uiText(241),
                          kBlockNumberGadget);
        block = input.number;
    } else {
        if (input.shortName.empty())
            return refuse(texts.uiText(242), kBlockNumberGadget);
        block = FindBlockByShortName(layout, input.shortName);
        if (block == 0)
            return refuse(texts.uiText(202) + " " + input.shortName + "  " + texts.uiText(241),
                          kBlockShortNameGadget);
    }
    result.block = block;

    buslink::GateAnswer answer;
    if (mode == kBlockRequestButton) {
        if (input.loco.empty())
            return refuse(texts.uiText(243), kBlockLocoGadget);
        if (!locos.CheckLocoInList(input.loco))
            return refuse(texts.uiText(233) + ":  " + input.loco + "   " + texts.uiText(241), kBlockLocoGadget);
        result.changed = RequestBlockManually(interlocking, block, input.loco, true, input.occupiedAllowed, host, &answer);
    } else {
        answer = ReleaseBlockManually(interlocking, block, true, host);
    }
    // A request that was allowed but changed nothing leaves answer at its default, so the window
    // gets changed as false and no refusal text.
    if (!answer.allowed()) {
        // The interlocking's refusal of either button: told in the window and in the operation
        // log (the status bar).
        result = refuse(buslink::refusalText(answer, [&](int n) { return texts.uiText(n); }), kBlockNumberGadget);
        result.block = block;
        host.writeOperationLog(result.text);
    }
    return result;
}

std::optional<BlockRequestState> blockRequestState(const diagram::Layout &layout, int block)
{
    const diagram::Block *b = blockAt(layout, block);
    if (!b)
        return std::nullopt;
    return BlockRequestState{b->state, b->requestLoco, b->route};
}

// ---- Block list

std::optional<BlockListColumns> BlockListRowTexts(const diagram::Layout &layout, int section,
                                                  const std::string &loco, int decoderAddress)
{
    const diagram::Block *b = blockAt(layout, section);
    if (!b)
        return std::nullopt;
    BlockListColumns columns;
    // The blank and three digits fill exactly the four characters that BlockListRows::rowNumber
    // reads back, so the two must change together. Section 7 named "Ab" gives " 007\Ab", which is
    // read as 7.
    columns[0] = " " + zeroPadded(section, 3);
    if (!b->shortName.empty())
        columns[0] += "\\" + b->shortName;
    columns[1] = "   " + std::to_string(int(b->busLine)) + ":" + zeroPadded(b->address, 3) + ":" +
                 std::to_string(int(b->bit));
    columns[2] = b->detectedDirection ? "  >     " : "  <     ";
    if (decoderAddress > 0)
        columns[2] += " " + zeroPadded(decoderAddress, 2) + "   ";
    columns[2] += loco;
    return columns;
}

std::vector<BlockListEntry> FillBlockList(const diagram::Layout &layout)
{
    std::vector<BlockListEntry> entries;
    const int last = std::min<int>(diagram::BlockCount, int(layout.blocks.size()) - 1);
    for (int n = 1; n <= last; ++n) {
        const diagram::Block &b = layout.blocks[size_t(n)];
        // Only blocks in detection phase 2 are listed; the row number in the window is not decided
        // here but in UpdateBlockListRow.
        if (b.detectionPhase != 2)
            continue;
        if (auto columns = BlockListRowTexts(layout, n, b.detectedLoco, b.detectedAddress))
            entries.push_back({n, *columns});
    }
    return entries;
}

void BlockListRows::clear()
{
    for (auto &row : m_rows)
        row = BlockListColumns{};
}

const BlockListColumns &BlockListRows::row(int index) const
{
    static const BlockListColumns none{};
    return index >= 0 && index < kRowCount ? m_rows[size_t(index)] : none;
}

int BlockListRows::rowNumber(int index) const
{
    if (index < 0 || index >= kRowCount)
        return 0;
    // The first four characters leave out the short name, so its digits cannot run into the
    // number. An empty row has no text and counts as 0.
    return int(common::Val(std::string_view(m_rows[size_t(index)][0]).substr(0, 4)));
}

int BlockListRows::findRow(int section) const
{
    for (int r = 0; r < kRowCount; ++r)
        if (rowNumber(r) == section)
            return r;
    return -1;
}

int BlockListRows::firstEmptyRow() const
{
    // Empty rows read as number 0, so a search for section 0 finds the first of them, or -1 when
    // the table is full.
    return findRow(0);
}

int BlockListRows::UpdateBlockListRow(int section, const BlockListColumns &columns, int mode)
{
    // Section 0 would name the empty rows.
    if (section < 1 || section > diagram::BlockCount)
        return -1;
    const int own = findRow(section);
    if (mode == kBlockListAdd) {
        // Adding does not refresh: a section that already has a row keeps its old texts and the
        // call returns -1, just as it does when no row is empty.
        const int empty = firstEmptyRow();
        if (own >= 0 || empty < 0)
            return -1;
        m_rows[size_t(empty)] = columns;
        return empty;
    }
    if (mode == kBlockListRemove) {
        if (own < 0)
            return -1;
        // The row is blanked in place and the others keep their index. With sections 5, 12, 7 in
        // rows 0 to 2, removing 12 returns 1, and the next section added goes into row 1.
        m_rows[size_t(own)] = BlockListColumns{};
        return own;
    }
    return -1;
}

} // namespace opsdesk
