#pragma once

#include <vector>

// The editor's menus and toolbar as data: command ids with the numbers of their texts.
// The window builds its QActions and menus from these tables.
namespace trackdraw {

// Command ids that the shell itself handles, the tool buttons' among them.
enum EditorCommand {
    CmdOpen = 3, CmdNew = 8, CmdSave = 9, CmdSaveAs = 10, CmdEmpty = 11, CmdPrint = 12, CmdImport = 13,
    CmdSelectTool = 15, CmdTrackTool = 16, CmdTurnoutTool = 17, CmdSignalTool = 18, CmdPushButtonTool = 19,
    CmdLedTool = 20, CmdTextTool = 21, CmdGraphicTool = 22, CmdDisplayTool = 24, CmdTurntableTool = 25,
    CmdLevelCrossingTool = 26, CmdSettings = 27, CmdGerman = 29, CmdFrench = 32,
    CmdRedraw = 44, CmdHelp = 53, CmdAddressLabels = 55, CmdRedrawButton = 56, CmdHelpButton = 83,
    CmdQuit = 84, CmdFirstPage = 367, CmdLastPage = 392, CmdFirstRecent = 846, CmdLastRecent = 853,
    CmdNewFromMenu = 642,
};

constexpr int kRecentShown = 8;

struct MenuEntry {
    enum Kind { Item, Separator, Submenu, LanguageItems, RecentItems };
    Kind kind = Item;
    int id = 0;     // Item: the command id
    int text = 0;   // Item and Submenu: the text number
    bool icon = false;
    std::vector<MenuEntry> items; // Submenu
};

struct MenuLayout {
    int number = 0; // pop-up menu number; 0 for the menus of the menu bar
    int title = 0;  // text number of the menu bar title
    std::vector<MenuEntry> items;
};

// The fifteen menus of the menu bar, in order.
const std::vector<MenuLayout> &menuBarMenus();
// The pop-up menus by number: the drop-down menus of the toolbar buttons with arrows, the
// menu after a rectangle selection and the context menus of the sheet's elements (whose
// first item, the title, the window adds); nullptr for others.
const MenuLayout *toolbarMenu(int number);
// The numbers of all pop-up menus.
std::vector<int> popupMenuNumbers();
constexpr int kSelectionMenu = 39;
// The context menu of a level crossing, with the items that delete and place its button.
constexpr int kCrossingMenu = 34;
constexpr int kDeleteBarrierButton = 625;
constexpr int kPlaceBarrierButton = 627;

struct ToolButtonSpec {
    enum Kind { Plain, Tool, ToolWithMenu, Toggle, WithMenu };
    int id = 0;
    Kind kind = Plain;
    int toolTip = 0;   // text number
    int menu = 0;      // the drop-down menu's number
    bool separatorBefore = false;
};

// The toolbar's buttons in order.
const std::vector<ToolButtonSpec> &toolbarButtons();

// The page that a page shortcut's id shows (Alt+1..9 pages 1..9, Alt+0 page 10, Ctrl+1..9
// pages 11..19, Ctrl+0 page 20, Shift+1..5 pages 21..25); 0 for other ids.
int shortcutPage(int id);
// The keys of the main window's shortcuts with their command ids.
struct ShortcutSpec {
    int id = 0;
    int modifier = 0; // 0 none, 1 Ctrl, 2 Alt, 3 Shift
    char key = 0;
};
const std::vector<ShortcutSpec> &mainShortcuts();

// Every command id that a menu, the toolbar or a drop-down menu delivers (without the
// language and recent items).
std::vector<int> allCommandIds();

} // namespace trackdraw
