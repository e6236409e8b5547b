/*
 * Translates menu command ids into what the editor should do, by lookup alone; nothing is carried
 * out here. elementCommand answers for ids that start an operation with fixed arguments,
 * toolCommand for ids that belong to a tool, and no id is in both tables, so the two can be asked
 * in either order. The operations are written as rows that may name several ids, and the first
 * lookup spreads them into one map entry per id. The pointers handed out lead into static tables
 * that stay unchanged, so callers neither own nor free them.
 */
#include "trackdraw/CommandTable.h"

#include <map>
#include <vector>

namespace trackdraw {

namespace {

using Op = ElementOperation;
// S and L are stored among the arguments like any other number. No selection is looked up here, so
// whoever runs the command has to recognise them, which works only while their values differ from
// the literal arguments in the rows, such as 0, 1 or -1.
constexpr int S = kSelected;
constexpr int L = kSelectedLabel;

// One line of the table: each id in ids starts the same operation with the same arguments. The
// operation fixes the order of args, so S stands second in EditOrDeleteSignal {2, S} but third in
// EditOrDeleteTurnout {0, 2, S}.
struct Row {
    std::vector<int> ids;
    Op op;
    std::vector<int> args;
};

// The command table of the menus, copied row by row: ids, operation, arguments.
const std::vector<Row> &rows()
{
    // Many rows come in pairs for one action, one with a fixed value and one with S or L: 485
    // gives EditOrDeleteSignal {1, 0} and 486 gives {1, S}. For turnouts the first argument
    // changes as well, from {1, 2, 0} for 465 to {0, 2, S} for 466, so a pair cannot be derived
    // from one of its rows by swapping the last value alone.
    static const std::vector<Row> table = {
        {{431}, Op::PickAndEditBlock, {}},
        {{432}, Op::OpenBlockDialog, {S}},
        {{433}, Op::DragBlock, {1, 1}}, {{434}, Op::DragBlock, {0, 1}},
        {{435}, Op::DragBlock, {1, 0}}, {{436}, Op::DragBlock, {0, 0}},
        {{437}, Op::CopyBlock, {1, 1}}, {{438}, Op::CopyBlock, {0, 1}},
        {{439}, Op::CopyBlock, {1, 0}}, {{440}, Op::CopyBlock, {0, 0}},
        {{441, 629}, Op::EditBlockSegments, {1}}, {{442}, Op::EditBlockSegments, {0}},
        {{443}, Op::StepThroughBlocks, {}},
        {{445}, Op::PlaceBlockCell, {1, 0, 0}}, {{446}, Op::PlaceBlockCell, {1, 2, S}},
        {{449}, Op::PlaceBlockCell, {0, 0, 0}}, {{450}, Op::PlaceBlockCell, {0, 2, S}},
        {{447, 630}, Op::DeleteBlockCell, {1}}, {{448}, Op::DeleteBlockCell, {0}},
        {{451}, Op::PlaceBlockLabel, {2, 0, 0}}, {{452}, Op::PlaceBlockLabel, {2, 2, S}},
        {{453}, Op::PlaceBlockLabel, {4, 0, 0}}, {{454}, Op::PlaceBlockLabel, {4, 2, S}},
        {{455}, Op::PlaceBlockLabel, {1, 0, 0}}, {{456}, Op::PlaceBlockLabel, {1, 2, S}},
        {{457}, Op::PlaceBlockLabel, {3, 0, 0}}, {{458}, Op::PlaceBlockLabel, {3, 2, S}},
        {{459}, Op::OpenDetectorFlagWindow, {1}}, {{460}, Op::OpenDetectorFlagWindow, {0}},
        {{461}, Op::FindElementByNumber, {1}}, {{481}, Op::FindElementByNumber, {2}},
        {{500}, Op::FindElementByNumber, {3}}, {{517}, Op::FindElementByNumber, {4}},
        {{534}, Op::FindElementByNumber, {5}},
        {{463}, Op::DetectTurnouts, {}},
        {{464}, Op::StepThroughTurnouts, {}},
        {{467}, Op::PickAndEditTurnout, {}},
        {{468}, Op::OpenTurnoutDialog, {S, 0}},
        {{465, 631}, Op::EditOrDeleteTurnout, {1, 2, 0}}, {{466}, Op::EditOrDeleteTurnout, {0, 2, S}},
        {{469}, Op::EditOrDeleteTurnout, {1, 1, 0}}, {{470}, Op::EditOrDeleteTurnout, {0, 1, L}},
        {{477}, Op::EditOrDeleteTurnout, {1, 3, 0}}, {{478}, Op::EditOrDeleteTurnout, {0, 3, S}},
        {{479}, Op::EditOrDeleteTurnout, {1, 4, 0}}, {{480}, Op::EditOrDeleteTurnout, {0, 4, S}},
        {{473}, Op::EditOrDeleteTurnout, {1, 5, 0}}, {{474}, Op::EditOrDeleteTurnout, {0, 5, S}},
        {{475, 632}, Op::EditOrDeleteTurnout, {1, 6, 0}}, {{476}, Op::EditOrDeleteTurnout, {0, 6, L}},
        {{471}, Op::EditOrDeleteTurnout, {1, 7, 0}}, {{472}, Op::EditOrDeleteTurnout, {0, 7, S}},
        {{484}, Op::StepThroughSignals, {}},
        {{487}, Op::OpenSignalDialog, {0, 1}}, {{488}, Op::OpenSignalDialog, {S, 0}},
        {{489}, Op::MoveSignalLabel, {0}}, {{490}, Op::MoveSignalLabel, {L}},
        {{485, 633}, Op::EditOrDeleteSignal, {1, 0}}, {{486}, Op::EditOrDeleteSignal, {1, S}},
        {{483}, Op::EditOrDeleteSignal, {2, 0}}, {{499}, Op::EditOrDeleteSignal, {2, S}},
        {{495}, Op::EditOrDeleteSignal, {3, 0}}, {{496}, Op::EditOrDeleteSignal, {3, S}},
        {{497}, Op::EditOrDeleteSignal, {4, 0}}, {{498}, Op::EditOrDeleteSignal, {4, S}},
        {{491}, Op::EditOrDeleteSignal, {5, 0}}, {{492}, Op::EditOrDeleteSignal, {5, S}},
        {{493, 634}, Op::EditOrDeleteSignal, {6, 0}}, {{494}, Op::EditOrDeleteSignal, {6, L}},
        {{503}, Op::StepThroughPushButtons, {}},
        {{509}, Op::OpenPushButtonDialog, {0, 1, 0}}, {{510}, Op::OpenPushButtonDialog, {S, 0, 0}},
        {{511}, Op::MovePushButton, {0}}, {{512}, Op::MovePushButton, {S}},
        {{507, 635}, Op::EditOrDeletePushButton, {1, 0}}, {{508}, Op::EditOrDeletePushButton, {1, S}},
        {{505}, Op::EditOrDeletePushButton, {2, 0}}, {{506}, Op::EditOrDeletePushButton, {2, S}},
        {{515}, Op::EditOrDeletePushButton, {5, 0}}, {{516}, Op::EditOrDeletePushButton, {5, S}},
        {{513, 636}, Op::EditOrDeletePushButton, {6, 0}}, {{514}, Op::EditOrDeletePushButton, {6, S}},
        {{522, 523}, Op::StepThroughLeds, {}},
        {{526}, Op::OpenLedDialog, {0, 1}}, {{527}, Op::OpenLedDialog, {S, 0}},
        {{528}, Op::MoveLedCircle, {0}}, {{529}, Op::MoveLedCircle, {S}},
        {{524, 637, 638}, Op::EditOrDeleteLed, {1, 0}}, {{525}, Op::EditOrDeleteLed, {1, S}},
        {{520}, Op::EditOrDeleteLed, {2, 0}}, {{521}, Op::EditOrDeleteLed, {2, S}},
        {{532}, Op::EditOrDeleteLed, {5, 0}}, {{533}, Op::EditOrDeleteLed, {5, S}},
        {{530}, Op::EditOrDeleteLed, {6, 0}}, {{531}, Op::EditOrDeleteLed, {6, S}},
        {{537}, Op::EditDiagramText, {0}}, {{538}, Op::EditDiagramText, {S}},
        {{539, 639}, Op::DeleteDiagramText, {0}}, {{540}, Op::DeleteDiagramText, {S}},
        {{541}, Op::CopyDiagramText, {-1}}, {{542}, Op::CopyDiagramText, {S}},
        {{543}, Op::ChangeDiagramTextColour, {1, 0, -1}},
        {{545}, Op::ChangeDiagramTextColour, {1, 1, -1}}, {{546}, Op::ChangeDiagramTextColour, {1, 1, S}},
        {{547}, Op::ChangeDiagramTextColour, {2, 0, -1}},
        {{549}, Op::ChangeDiagramTextColour, {2, 1, -1}}, {{550}, Op::ChangeDiagramTextColour, {2, 1, S}},
        {{551, 552}, Op::StartTextTool, {}},
        {{553, 554}, Op::AddFreeGraphic, {24}}, {{555, 556}, Op::AddFreeGraphic, {25}},
        {{557, 558}, Op::AddFreeGraphic, {26}}, {{559, 560}, Op::AddFreeGraphic, {27}},
        {{561, 562}, Op::AddFreeGraphic, {28}}, {{577}, Op::AddFreeGraphic, {30}}, {{579}, Op::AddFreeGraphic, {36}},
        {{567}, Op::MoveFreeGraphic, {0}}, {{568}, Op::MoveFreeGraphic, {1}},
        {{569, 640}, Op::EditFreeGraphic, {0}}, {{570}, Op::EditFreeGraphic, {1}},
        {{571}, Op::CopyFreeGraphic, {0}}, {{572}, Op::CopyFreeGraphic, {1}},
        {{573}, Op::ChangeFreeGraphicColour, {0, 1}}, {{574}, Op::ChangeFreeGraphicColour, {1, 1}},
        {{575}, Op::DeleteFreeGraphic, {}},
        {{583}, Op::MoveTextDisplay, {0, 1}}, {{584}, Op::MoveTextDisplay, {S, 1}},
        {{585, 641}, Op::RenumberTextDisplay, {0}}, {{586}, Op::RenumberTextDisplay, {S}},
        {{587}, Op::OpenTextDisplayDialog, {0, 1}}, {{588}, Op::OpenTextDisplayDialog, {S, 1}},
        {{589}, Op::CopyTextDisplay, {0}}, {{590}, Op::CopyTextDisplay, {S}},
        {{591}, Op::MoveTextDisplayLabel, {0}}, {{592}, Op::MoveTextDisplayLabel, {S}},
        {{593}, Op::DeleteTextDisplayPart, {0}}, {{594}, Op::DeleteTextDisplayPart, {S}},
        {{595}, Op::DeleteTextDisplay, {0}}, {{596}, Op::DeleteTextDisplay, {S}},
        {{599}, Op::MoveTurntable, {0, 1}}, {{600}, Op::MoveTurntable, {S, 1}},
        {{601, 643}, Op::DeleteTurntable, {0}}, {{602}, Op::DeleteTurntable, {S}},
        {{603}, Op::OpenTurntableDialog, {0, 1}}, {{604}, Op::OpenTurntableDialog, {S, 1}},
        {{605}, Op::MoveTurntableLabel, {0}}, {{606}, Op::MoveTurntableLabel, {L}},
        {{607}, Op::PickTurntableToEdit, {0}}, {{608}, Op::PickTurntableToEdit, {L}},
        {{609}, Op::PickTurntableToMove, {0}}, {{610}, Op::PickTurntableToMove, {S}},
        {{614, 615}, Op::PlaceBarrierBars, {0}},
        {{616, 644}, Op::DeleteLevelCrossing, {0}}, {{617}, Op::DeleteLevelCrossing, {S}},
        {{618, 619}, Op::PickAndEditLevelCrossing, {}},
        {{620}, Op::EditLevelCrossingButton, {0}}, {{621}, Op::EditLevelCrossingButton, {S}},
        {{622, 623}, Op::MoveLevelCrossingButton, {0}},
        {{624, 625, 645}, Op::DeleteLevelCrossingButton, {0}},
        {{626}, Op::PlaceLevelCrossingButton, {0}}, {{627}, Op::PlaceLevelCrossingButton, {S}},
        {{43, 55, 354}, Op::ToggleAddressLabels, {}},
        {{856}, Op::ShiftWholeDiagram, {}},
        {{47}, Op::OpenAddressUsageWindow, {}},
        {{48}, Op::OpenEditorBlockList, {1}}, {{49}, Op::OpenTurnoutListWindow, {1}},
        {{50}, Op::OpenSignalListWindow, {1}}, {{51}, Op::OpenPushButtonListWindow, {1}},
        {{52}, Op::OpenLedListWindow, {1}},
        {{857, 859}, Op::DropMultiSelection, {}}, {{858}, Op::DeleteMultiSelection, {}},
        {{13}, Op::ImportV2Layout, {}},
    };
    return table;
}

// Index over rows() by id. The lambda fills the map while the static is initialised, so this
// happens once, and since nothing is added later the addresses of its values stay valid.
const std::map<int, ElementCommand> &byId()
{
    static const std::map<int, ElementCommand> map = [] {
        std::map<int, ElementCommand> m;
        for (const Row &r : rows()) {
            // Each id of a row gets an entry of its own: {441, 629} gives two EditBlockSegments
            // commands with the argument 1 that differ only in their id.
            for (int id : r.ids) {
                ElementCommand c;
                c.id = id;
                c.operation = r.op;
                // argCount tells a given 0 from an argument that the row leaves out: 595 has one
                // argument, 0, while 575 has none.
                c.argCount = int(r.args.size());
                // The copy stops at the end of c.args, but argCount is the row's full length, so a
                // row must not carry more arguments than c.args holds. The longest rows have
                // three.
                for (std::size_t i = 0; i < r.args.size() && i < c.args.size(); ++i)
                    c.args[i] = r.args[i];
                // An id that stood in two rows would keep only the later one, without any message.
                m[id] = c;
            }
        }
        return m;
    }();
    return map;
}

} // namespace

// Null means that the id is not an element command, which is the normal answer for a tool id such
// as 462.
const ElementCommand *elementCommand(int id)
{
    auto it = byId().find(id);
    return it == byId().end() ? nullptr : &it->second;
}

const ToolCommand *toolCommand(int id)
{
    // The second number ties the rows of one group together. In the rows with true it equals the
    // id; the rows with false are further ids of the group, as 518 and 519 are for 20. The last
    // number does not follow from the group: 536 has 0 where 21 and 535 have 601, so a new row has
    // to state its own.
    static const ToolCommand tools[] = {
        {15, 15, true, 31},    {16, 16, true, 112},   {17, 17, true, 260},   {462, 17, false, 260},
        {18, 18, true, 325},   {482, 18, false, 325}, {19, 19, true, 413},   {501, 19, false, 413},
        {20, 20, true, 513},   {518, 20, false, 513}, {519, 20, false, 513}, {21, 21, true, 601},
        {535, 21, false, 601}, {536, 21, false, 0},   {22, 22, true, 650},   {24, 24, true, 729},
        {581, 24, false, 729}, {582, 24, false, 729}, {25, 25, true, 0},     {597, 25, false, 0},
        {598, 25, false, 0},   {26, 26, true, 0},     {612, 26, false, 0},   {613, 26, false, 0},
    };
    // The loop variable must stay a reference: its address is returned, and the address of a copy
    // would be dangling as soon as the loop is left.
    for (const ToolCommand &t : tools)
        if (t.id == id)
            return &t;
    return nullptr;
}

} // namespace trackdraw
