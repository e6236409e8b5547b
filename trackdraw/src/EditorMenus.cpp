/*
 * Holds the editor's menus, toolbar buttons and keyboard shortcuts as constant tables of command
 * ids and text numbers. Each table is built on first use and then shared by reference. A toolbar
 * button names its drop-down by number, which toolbarMenu looks up in the same table that holds
 * the context menus. allCommandIds walks menus and buttons to gather the ids in use, and
 * shortcutPage turns the ids of the digit shortcuts into page numbers.
 */
#include "trackdraw/EditorMenus.h"

#include <algorithm>
#include <initializer_list>
#include <set>

namespace trackdraw {

namespace {

// Ids and text numbers are separate ranges that overlap: 602 is the text of a submenu in the menu
// bar and a command id in popup menu 31. Swapped arguments would therefore compile and go
// unnoticed.
MenuEntry item(int id, int text, bool icon = false)
{
    return {MenuEntry::Item, id, text, icon, {}};
}
// Separators and submenus carry id 0, which is not a command; collect skips them by their kind.
MenuEntry sep()
{
    return {MenuEntry::Separator, 0, 0, false, {}};
}
MenuEntry sub(int text, std::initializer_list<MenuEntry> items)
{
    // The list is copied into the entry, so the temporary entries in the tables below need not
    // outlive the call.
    return {MenuEntry::Submenu, 0, text, false, items};
}

// Menus shared by the menu bar and the toolbar's drop-down menus.
MenuEntry blockLabelsMenu() { return sub(164, {item(455, 823), item(451, 824), item(453, 819), item(457, 825)}); }
// The menu bar calls this function but spells out the four entries of blockLabelsMenu itself, so a
// change to those has to be made in both places.
MenuEntry detectorFlagsMenu() { return sub(249, {item(459, 826), item(460, 827)}); }

// These menus all have number 0, as they are shown in table order and not looked up by number; the
// second field is the title text.
std::vector<MenuLayout> buildMenuBar()
{
    // The LanguageItems and RecentItems entries have no id or text of their own. They mark where a
    // variable list belongs: the languages inside submenu 808, the recent files at the end of the
    // first menu.
    return {
        {0, 801, {item(CmdOpen, 803, true), item(CmdSave, 804, true), item(CmdSaveAs, 805, true), sep(),
                  item(CmdNew, 802, true), sep(), item(CmdPrint, 806, true), sep(), item(CmdSettings, 807, true),
                  {MenuEntry::Submenu, 0, 808, false, {{MenuEntry::LanguageItems, 0, 0, false, {}}}}, sep(),
                  item(CmdImport, 945), sep(), item(CmdQuit, 809, true), sep(),
                  {MenuEntry::RecentItems, 0, 0, false, {}}}},
        {0, 810, {item(444, 816), item(431, 820), item(441, 817), item(443, 815), sep(), item(433, 811),
                  item(435, 812), sep(), item(437, 813), item(439, 814), sep(), item(461, 970), sep(),
                  {MenuEntry::Submenu, 0, 154, false, {item(449, 821), item(447, 818), item(445, 822)}},
                  {MenuEntry::Submenu, 0, 164, false, {item(455, 823), item(451, 824), item(453, 819), item(457, 825)}},
                  detectorFlagsMenu()}},
        {0, 828, {item(462, 829), item(463, 830), item(471, 835), item(467, 834), item(465, 833), item(464, 832),
                  item(481, 971), sep(), sub(250, {item(469, 836), item(475, 838), item(473, 837)}),
                  sub(251, {item(477, 839), item(479, 840)})}},
        {0, 841, {item(482, 842), item(483, 843), item(487, 846), item(485, 845), item(484, 844), item(500, 972), sep(),
                  sub(304, {item(489, 847), item(493, 849), item(491, 848)}), sub(251, {item(495, 850), item(497, 851)})}},
        {0, 852, {item(501, 853), item(505, 854), item(509, 857), item(507, 856), item(503, 855), item(517, 973), sep(),
                  sub(414, {item(511, 858), item(513, 860), item(515, 859)})}},
        {0, 871, {item(518, 872), item(520, 873), item(526, 876), item(524, 875), item(522, 874), item(534, 974), sep(),
                  sub(514, {item(528, 877), item(530, 878), item(532, 879)})}},
        {0, 861, {item(535, 862), item(537, 863), item(539, 864), item(541, 865), sep(),
                  sub(602, {item(543, 868), item(547, 869)}), sep(), item(545, 866), item(549, 867), sep(),
                  item(551, 870)}},
        {0, 897, {item(553, 898), item(555, 899), item(557, 900), item(559, 901), item(561, 902), item(577, 903),
                  item(579, 904), sep(), item(567, 905), sep(), item(569, 906), sep(), item(571, 907), sep(),
                  item(573, 908), item(575, 909)}},
        {0, 880, {item(581, 881), item(583, 882), item(587, 884), item(585, 883), item(589, 885), sep(),
                  sub(680, {item(591, 886), item(593, 887), item(595, 888)})}},
        {0, 889, {item(597, 890), item(599, 891), item(603, 893), item(601, 892), sep(),
                  sub(550, {item(605, 894), item(607, 895), item(609, 896)})}},
        {0, 950, {item(612, 951), item(614, 952), item(616, 953), item(618, 959), sep(),
                  sub(958, {item(620, 954), item(622, 955), item(624, 956), item(626, 957)})}},
        {0, 910, {item(642, 924), sep(), item(629, 911), item(630, 912), sep(), item(631, 913), item(632, 914), sep(),
                  item(633, 915), item(634, 916), sep(), item(635, 917), item(636, 918), sep(), item(637, 919),
                  item(638, 920), sep(), item(639, 921), item(640, 922), item(641, 923), item(643, 925), sep(),
                  item(644, 961), item(645, 962)}},
        {0, 926, {item(43, 927), sep(), item(44, 928), item(856, 963), sep(), item(45, 929)}},
        {0, 932, {item(47, 930), sep(), item(48, 933), sep(), item(49, 934), sep(), item(50, 935), sep(),
                  item(51, 936), sep(), item(52, 937)}},
        {0, 938, {item(CmdHelp, 939, true), sep(), item(54, 940)}},
    };
}

// The first field is the number that toolbarMenu searches for, so the rows may stand in any order
// but each number must be unique. The title text is 0 throughout.
std::vector<MenuLayout> buildToolbarMenus()
{
    // One text may belong to several ids: 820 is command 431 in the menu bar and in menu 6, but
    // 432 in context menu 5. Tell commands apart by id, not by text. The order differs between the
    // tables too: the menu bar has 471 third in the list that starts with 462, menu 11 has it
    // fifth, so neither table can be derived from the other.
    return {
        {6, 0, {item(444, 816), item(443, 815), item(431, 820), item(433, 811), item(435, 812), item(437, 813),
                item(439, 814), item(441, 817), sep(), sub(154, {item(449, 821), item(445, 822), item(447, 818)}),
                blockLabelsMenu(), detectorFlagsMenu()}},
        {11, 0, {item(462, 829), item(463, 830), item(464, 832), item(467, 834), item(471, 835), item(465, 833), sep(),
                 sub(250, {item(469, 836), item(475, 838), item(473, 837)}), sub(251, {item(477, 839), item(479, 840)})}},
        {14, 0, {item(482, 842), item(483, 843), item(484, 844), item(485, 845), item(487, 846), sep(),
                 sub(304, {item(489, 847), item(493, 849), item(491, 848)}), sub(251, {item(495, 850), item(497, 851)})}},
        {17, 0, {item(501, 853), item(505, 854), item(503, 855), item(507, 856), item(509, 857), sep(),
                 sub(414, {item(511, 858), item(513, 860), item(515, 859)})}},
        {20, 0, {item(518, 872), item(520, 873), item(522, 874), item(524, 875), item(526, 876), sep(),
                 sub(514, {item(528, 877), item(530, 878), item(532, 879)})}},
        {22, 0, {item(535, 862), sep(), item(537, 863), sep(), item(539, 864), sep(), item(541, 865), sep(),
                 item(545, 866), item(549, 867), sep(), item(543, 868), item(547, 869), sep(), item(551, 870)}},
        {24, 0, {item(553, 898), item(555, 899), item(557, 900), item(559, 901), item(561, 902), item(577, 903),
                 item(579, 904), sep(), item(567, 905), sep(), item(569, 906), sep(), item(571, 907), sep(),
                 item(573, 908), item(575, 909)}},
        {25, 0, {item(642, 924), sep(), item(629, 911), item(630, 912), sep(), item(631, 913), item(632, 914), sep(),
                 item(633, 915), item(634, 916), sep(), item(635, 917), item(636, 918), sep(), item(637, 919),
                 item(638, 920), sep(), item(639, 921), item(640, 922)}},
        {26, 0, {item(47, 930), sep(), item(48, 933), sep(), item(49, 934), sep(), item(50, 935), sep(), item(51, 936),
                 sep(), item(52, 937)}},
        {28, 0, {item(582, 881), item(584, 882), item(586, 883), item(588, 884), item(590, 885), sep(),
                 sub(680, {item(592, 886), item(594, 887), item(596, 888)})}},
        {31, 0, {item(598, 890), item(600, 891), item(602, 892), item(604, 893), sep(),
                 sub(690, {item(606, 894), item(608, 895), item(610, 896)})}},
        {35, 0, {item(613, 951), item(615, 952), item(617, 953), sep(),
                 sub(958, {item(621, 954), item(623, 955), item(625, 956), item(627, 957)})}},
        {kSelectionMenu, 0, {item(858, 646), sep(), item(859, 647)}},
        // The context menus of the sheet's elements.
        {5, 0, {item(432, 820), sep(), item(434, 811), item(436, 812), sep(), item(442, 817), sep(), item(438, 813),
                item(440, 814), sep(), item(446, 822), sep(), item(452, 824)}},
        {7, 0, {item(450, 821), sep(), item(446, 822), sep(), item(448, 818)}},
        {8, 0, {item(456, 823), sep(), item(452, 824), sep(), item(454, 819), sep(), item(458, 825)}},
        {9, 0, {item(468, 834), sep(), item(466, 833), sep(), item(472, 835), sep(), item(478, 839), item(480, 840),
                sep(), item(474, 837)}},
        {10, 0, {item(470, 836), sep(), item(476, 838)}},
        {12, 0, {item(488, 846), sep(), item(486, 845), sep(), item(496, 850), item(498, 851), sep(), item(499, 843),
                 sep(), item(492, 848)}},
        {13, 0, {item(490, 847), sep(), item(494, 849)}},
        {15, 0, {item(506, 854), sep(), item(508, 856), sep(), item(510, 857), sep(), item(516, 859)}},
        {16, 0, {item(512, 858), sep(), item(514, 860)}},
        {18, 0, {item(521, 873), sep(), item(525, 875), sep(), item(527, 876), sep(), item(533, 879)}},
        {19, 0, {item(529, 877), sep(), item(531, 878)}},
        {21, 0, {item(538, 863), sep(), item(540, 864), sep(), item(542, 865), sep(), item(546, 866), item(550, 867)}},
        {23, 0, {item(568, 905), sep(), item(570, 906), sep(), item(572, 907), sep(), item(574, 908)}},
        {27, 0, {item(584, 882), sep(), item(586, 883), sep(), item(588, 884), sep(), item(590, 885), sep(),
                 item(596, 888)}},
        {29, 0, {item(592, 886), sep(), item(594, 887)}},
        {30, 0, {item(600, 891), sep(), item(602, 892), sep(), item(604, 893), sep(), item(610, 896)}},
        {32, 0, {item(606, 894), sep(), item(608, 895)}},
        {33, 0, {}},
        {34, 0, {item(615, 952), item(617, 953), item(619, 959), sep(),
                 sub(958, {item(621, 954), item(623, 955), item(625, 956), item(627, 957)})}},
    };
}

// A local static is initialised once, even if several threads call first, and is not changed
// afterwards. That keeps the pointers handed out by toolbarMenu valid.
const std::vector<MenuLayout> &popupMenus()
{
    static const std::vector<MenuLayout> menus = buildToolbarMenus();
    return menus;
}

// Descends into the children of each entry, so nested commands are found at any depth. For the
// detector flags submenu it adds 459 and 460 but not the text number 249. An id met again is
// dropped by the set.
void collect(const std::vector<MenuEntry> &entries, std::set<int> &ids)
{
    for (const MenuEntry &e : entries) {
        if (e.kind == MenuEntry::Item)
            ids.insert(e.id);
        collect(e.items, ids);
    }
}

} // namespace

const std::vector<MenuLayout> &menuBarMenus()
{
    static const std::vector<MenuLayout> menus = buildMenuBar();
    return menus;
}

// Returns the first menu with this number, or null if there is none. An empty menu is not the same
// as a missing one: 33 gives a valid pointer to a menu without entries.
const MenuLayout *toolbarMenu(int number)
{
    // The loop variable has to be a reference, as its address is returned; a copy would be gone
    // after the loop.
    for (const MenuLayout &m : popupMenus())
        if (m.number == number)
            return &m;
    return nullptr;
}

const std::vector<ToolButtonSpec> &toolbarButtons()
{
    using K = ToolButtonSpec;
    // The fourth field is the number of the popup menu the button opens, 0 for none. It is easily
    // confused with the id in the first field: button 17 opens menu 11, while menu 17 belongs to
    // button 19. A new number here needs a matching row in buildToolbarMenus, or toolbarMenu
    // returns null for it.
    static const std::vector<ToolButtonSpec> buttons = {
        {CmdNew, K::Plain, 1, 0, false}, {CmdOpen, K::Plain, 2, 0, false}, {CmdSave, K::Plain, 3, 0, false},
        {CmdSettings, K::Plain, 26, 0, true}, {CmdPrint, K::Plain, 4, 0, true},
        {CmdSelectTool, K::Tool, 25, 0, true}, {CmdTrackTool, K::ToolWithMenu, 5, 6, false},
        {17, K::ToolWithMenu, 6, 11, false}, {18, K::ToolWithMenu, 7, 14, false}, {19, K::ToolWithMenu, 8, 17, false},
        {20, K::ToolWithMenu, 10, 20, false}, {21, K::ToolWithMenu, 9, 22, false}, {22, K::ToolWithMenu, 11, 24, false},
        {24, K::ToolWithMenu, 27, 28, false}, {25, K::ToolWithMenu, 28, 31, false}, {26, K::ToolWithMenu, 32, 35, false},
        {CmdAddressLabels, K::Toggle, 12, 0, true}, {CmdRedrawButton, K::Plain, 13, 0, true},
        {23, K::WithMenu, 14, 25, true}, {57, K::WithMenu, 15, 26, true}, {CmdHelpButton, K::Plain, 16, 0, true},
        {CmdQuit, K::Plain, 17, 0, true},
    };
    return buttons;
}

// Inverts the id scheme of mainShortcuts and gives pages 1 to 25, or 0 for an id that selects no
// page. The offsets here and the bases there have to change together.
int shortcutPage(int id)
{
    // The digits 1 to 9 of the second group: 327 gives page 1 and 335 gives page 9.
    if (id >= 327 && id <= 335)
        return id - 326;
    // Digit 0 has the lowest id of its group but stands for the tenth page, so it cannot share the
    // subtraction above.
    if (id == 326)
        return 10;
    // The first group continues the count: 317 gives page 11 and 325 gives page 19. Its digit 0,
    // id 316, again closes the ten as page 20.
    if (id >= 317 && id <= 325)
        return id - 306;
    if (id == 316)
        return 20;
    // The third group has five ids, 338 to 342, for pages 21 to 25.
    if (id >= 338 && id <= 342)
        return id - 317;
    return 0;
}

const std::vector<ShortcutSpec> &mainShortcuts()
{
    static const std::vector<ShortcutSpec> shortcuts = [] {
        std::vector<ShortcutSpec> s;
        // Adds two shortcuts per digit, which differ in id base and in the second field. Digit 3
        // yields 319 in group 1 and 329 in group 2, which shortcutPage maps to pages 13 and 3.
        for (int digit = 0; digit <= 9; ++digit) {
            s.push_back({316 + digit, 1, char('0' + digit)});
            s.push_back({326 + digit, 2, char('0' + digit)});
        }
        // Starts at 1, as this group has no digit 0: id 337 would give no page. With digit 5 the
        // id is 342, the last one shortcutPage accepts.
        for (int digit = 1; digit <= 5; ++digit)
            s.push_back({337 + digit, 3, char('0' + digit)});
        // The one shortcut that is not a page: shortcutPage returns 0 for 354, so it needs
        // handling of its own.
        s.push_back({354, 0, 'R'});
        return s;
    }();
    return shortcuts;
}

// Lists the numbers in table order, not sorted, with drop-down and context menus mixed. Each of
// them can be passed to toolbarMenu.
std::vector<int> popupMenuNumbers()
{
    std::vector<int> numbers;
    for (const MenuLayout &m : popupMenus())
        numbers.push_back(m.number);
    return numbers;
}

// The result is in ascending order without duplicates, because it is copied out of a set. The ids
// of mainShortcuts are not gathered here, so a caller that needs those has to add them.
std::vector<int> allCommandIds()
{
    std::set<int> ids;
    for (const MenuLayout &m : menuBarMenus())
        collect(m.items, ids);
    for (const MenuLayout &m : popupMenus())
        collect(m.items, ids);
    // Buttons are gathered as well as menus; an id found in both, such as CmdOpen, still appears
    // once.
    for (const ToolButtonSpec &b : toolbarButtons())
        ids.insert(b.id);
    return {ids.begin(), ids.end()};
}

} // namespace trackdraw
