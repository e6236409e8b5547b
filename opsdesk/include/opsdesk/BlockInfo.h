#pragma once

#include "buslink/RouteTrace.h"

#include "common/GeneralPreferences.h"
#include "common/LanguageTexts.h"
#include "common/Val.h"
#include "buslink/Interlocking.h"
#include "buslink/InterlockingGate.h"
#include "diagram/Layout.h"

#include <array>
#include <optional>
#include <functional>
#include <string>
#include <vector>

// Blocks as the operator handles them by hand: the information line of a clicked block,
// manual requests and releases (block request window and network clients), the reset of
// every request, and the rows of the block list window. Everything here works on the
// layout and therefore runs where the layout's owner (the worker) runs it.
namespace opsdesk {

// The loco list as these routines need it: the names in list order. The default knows
// no loco.
class LocoNameList {
public:
    virtual ~LocoNameList() = default;
    virtual std::vector<std::string> locoNames() const { return {}; }
    // True when a loco of exactly that name is in the list. An implementation that keeps
    // a current element or writes the "unknown loco" log line does so here.
    virtual bool CheckLocoInList(const std::string &name) const;
};

// The colour a block is redrawn with. The values are the diagram colour indices
// (BlockFrei, BlockAngef, BlockBel); ByState asks for the colour the block's state gives.
enum class BlockColour : int { Free = 1, Requested = 2, Occupied = 3, ByState = -1 };

// What a manual request or release reports outside the layout. Every method does nothing
// by default, so a caller implements only what it has.
class BlockRequestHost {
public:
    virtual ~BlockRequestHost() = default;
    // Redraw one block alone.
    virtual void drawBlock(int /*block*/, BlockColour /*colour*/) {}
    // Tell the network clients a block's new state and requesting loco.
    virtual void SendNetTextMessage(int /*number*/, int /*value*/, const std::string & /*text*/) {}
    // Whether the object log follows this block (kind "Block" with this number), and a line
    // for it (shown in the desk's language, filed in German).
    virtual bool objectLogWatchesBlock(int /*block*/) const { return false; }
    virtual void LogObjectEvent(const buslink::TraceText & /*text*/) {}
    // The desk's UI text (the window form of the object log's words).
    virtual std::string uiText(int /*number*/) const { return {}; }
    // A line of the operation log (shown in the status bar too).
    virtual void writeOperationLog(const std::string & /*text*/) {}
};

// Gadget numbers of the block request window that a refusal puts the cursor into.
constexpr int kBlockNumberGadget = 309;
constexpr int kBlockShortNameGadget = 310;
constexpr int kBlockLocoGadget = 311;

// The modes of the block request window's buttons.
constexpr int kBlockRequestButton = 1;
constexpr int kBlockReleaseButton = 2;
constexpr int kBlockCloseButton = 3;

// UI text numbers of a block state (0..5): in the request window (state 0 takes 395,
// state 1 takes 394, then 396..399) and in the information line (591..596). 0 for a
// state outside 0..5.
int blockStateTextNumber(int state);
int blockInfoStateTextNumber(int state);

using common::zeroPadded;

// The information line of a clicked block, empty for a number outside 1..BlockCount.
std::string BlockInfoLine(const diagram::Layout &layout, int block, const common::LanguageTexts &texts,
                          const common::GeneralPreferences &prefs);

// The first block 1..BlockCount whose short name equals the text exactly (letter case
// counts); 0 when none does or the text is empty.
int FindBlockByShortName(const diagram::Layout &layout, const std::string &shortName);

// Reserves a block for a loco: a free block becomes requested, an occupied one requested
// and occupied when occupiedAllowed (the request window is open with its "occupied too"
// box ticked). True when the state changed. With notify the network clients hear of it. A
// block the interlocking gate keeps from the loco stays as it is; refusal, when given, gets
// the gate's answer.
bool RequestBlockManually(buslink::Interlocking &interlocking, int block, const std::string &loco, bool notify,
                          bool occupiedAllowed, BlockRequestHost &host, buslink::GateAnswer *refusal = nullptr);

// Releases a manual request whatever loco made it. A block outside 1..BlockCount is left
// alone. A block a route holds is refused by the interlocking gate: the answer says why.
buslink::GateAnswer ReleaseBlockManually(buslink::Interlocking &interlocking, int block, bool notify, BlockRequestHost &host);

// Releases every request at once (after all routes were reset): requested blocks become
// free, requested and occupied ones occupied by their requesting loco. A request made by hand
// or by the timetable is logged as reset (in the texts of uiText).
void ResetBlockRequests(buslink::Interlocking &interlocking, BlockRequestHost &host, const std::function<std::string(int)> &uiText);

// The block request window's fields when one of its buttons was pressed.
struct BlockRequestInput {
    int number = 0;             // the block number field read as a decimal number, 0 when none
    std::string shortName;      // the short-name field
    std::string loco;           // the loco field
    bool occupiedAllowed = false; // the "occupied too" box
};

// The outcome of a button: either a refusal to show in a message box (the block is
// unchanged) or the block acted on.
struct BlockRequestResult {
    bool refused = false;
    std::string title;          // message box title and text of a refusal
    std::string text;
    int focusGadget = 0;        // the field that gets the cursor after a refusal
    int block = 0;              // the block acted on
    bool changed = false;       // a request changed the block's state
};

// Request (kBlockRequestButton) or release (kBlockReleaseButton) as the window's buttons
// ask for it. Other modes do nothing.
BlockRequestResult HandleBlockRequestWindow(buslink::Interlocking &interlocking, int mode, const BlockRequestInput &input,
                                            const LocoNameList &locos, const common::LanguageTexts &texts,
                                            BlockRequestHost &host);

// What the request window shows of a block.
struct BlockRequestState {
    int state = 0;
    std::string requestLoco;
    int route = 0;
};
// The window's view of a block; nothing for a number outside 1..BlockCount.
std::optional<BlockRequestState> blockRequestState(const diagram::Layout &layout, int block);

// ---- Block list window

// Texts of the three columns of one row: section, bus address, loco.
using BlockListColumns = std::array<std::string, 3>;

// The columns of the row of a section in which a loco was identified; nothing for a
// section outside 1..BlockCount.
std::optional<BlockListColumns> BlockListRowTexts(const diagram::Layout &layout, int section,
                                                  const std::string &loco, int decoderAddress);

// The modes of a row update.
constexpr int kBlockListAdd = 1;
constexpr int kBlockListRemove = 2;

struct BlockListEntry {
    int section = 0;
    BlockListColumns columns;
};
// The rows to add when the window opens: every section whose loco detection is complete
// (detection phase 2), in section order.
std::vector<BlockListEntry> FillBlockList(const diagram::Layout &layout);

// The rows of the block list window: a fixed number, created empty. A row belongs to the
// section whose number its first four characters give; 0 means empty.
class BlockListRows {
public:
    static constexpr int kRowCount = 101;

    BlockListRows() { clear(); }
    void clear();

    // A row's columns; empty columns for an index outside the rows.
    const BlockListColumns &row(int index) const;
    // The number read from the first four characters of a row's first column.
    int rowNumber(int index) const;
    // The first row of the section, -1 when none.
    int findRow(int section) const;
    int firstEmptyRow() const;

    // Adds the section's row in the first empty row unless it has one (kBlockListAdd), or
    // empties its row (kBlockListRemove); other modes change nothing. Returns the row
    // that changed, -1 when none.
    int UpdateBlockListRow(int section, const BlockListColumns &columns, int mode);

private:
    std::array<BlockListColumns, kRowCount> m_rows;
};

} // namespace opsdesk
