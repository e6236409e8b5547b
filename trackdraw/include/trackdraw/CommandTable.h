#pragma once

#include <array>
#include <cstddef>

// The element operations that the menus, the toolbar and the context menus start, by
// command id. The shell runs its own commands itself; these go to the element editors.
namespace trackdraw {

// An argument that stands for the element the last hit on the sheet selected.
constexpr int kSelected = -10000;
// An argument that stands for the label of that element.
constexpr int kSelectedLabel = -10001;

enum class ElementOperation {
    PickAndEditBlock, OpenBlockDialog, DragBlock, CopyBlock, EditBlockSegments, StepThroughBlocks, PlaceBlockCell,
    DeleteBlockCell, PlaceBlockLabel, OpenDetectorFlagWindow, FindElementByNumber,
    DetectTurnouts, StepThroughTurnouts, PickAndEditTurnout, OpenTurnoutDialog, EditOrDeleteTurnout,
    StepThroughSignals, OpenSignalDialog, MoveSignalLabel, EditOrDeleteSignal,
    StepThroughPushButtons, OpenPushButtonDialog, MovePushButton, EditOrDeletePushButton,
    StepThroughLeds, OpenLedDialog, MoveLedCircle, EditOrDeleteLed,
    EditDiagramText, DeleteDiagramText, CopyDiagramText, ChangeDiagramTextColour, StartTextTool,
    AddFreeGraphic, MoveFreeGraphic, EditFreeGraphic, CopyFreeGraphic, ChangeFreeGraphicColour, DeleteFreeGraphic,
    MoveTextDisplay, RenumberTextDisplay, OpenTextDisplayDialog, CopyTextDisplay, MoveTextDisplayLabel,
    DeleteTextDisplayPart, DeleteTextDisplay,
    MoveTurntable, DeleteTurntable, OpenTurntableDialog, MoveTurntableLabel, PickTurntableToEdit, PickTurntableToMove,
    PlaceBarrierBars, DeleteLevelCrossing, PickAndEditLevelCrossing, EditLevelCrossingButton, MoveLevelCrossingButton,
    DeleteLevelCrossingButton, PlaceLevelCrossingButton,
    ToggleAddressLabels, ShiftWholeDiagram, OpenAddressUsageWindow, OpenEditorBlockList, OpenTurnoutListWindow,
    OpenSignalListWindow, OpenPushButtonListWindow, OpenLedListWindow, DropMultiSelection, DeleteMultiSelection,
    ImportV2Layout,
};

struct ElementCommand {
    int id = 0;
    ElementOperation operation{};
    std::array<int, 3> args{}; // as many as the operation takes; kSelected for the selection
    int argCount = 0;
};

// The row of a command id; nullptr when the id starts no element operation.
const ElementCommand *elementCommand(int id);

// A command that chooses a tool: the tool button it presses, whether it makes that tool
// the remembered one (the toolbar's own ids do, their menu twins do not), and the status
// text it shows (0: none).
struct ToolCommand {
    int id = 0;
    int tool = 0;
    bool remembered = false;
    int statusText = 0;
};
const ToolCommand *toolCommand(int id);

} // namespace trackdraw
