/*
 * Turns a click on the track layout into an element, offers the commands for that element as popup
 * entries and turns the chosen entry id back into command letters. The PickHit from
 * hitTestLayoutView is what pickMenuEntries expands. pickMenuEntries and pickedCommand share
 * kGroups, so an id alone carries both group and command letter.
 */
#include "schededit/LayoutPick.h"

#include "diagram/Layout.h"

#include <array>

namespace schededit {

namespace {

struct PickGroup {
    PickKind kind;
    char group;
    int base;
    int prefixText;
};

// Per kind the command group, the base of its popup ids and the text before the number.
constexpr std::array<PickGroup, 7> kGroups {{
    {PickKind::Block, 'B', 902, 254},
    {PickKind::Turnout, 'W', 1102, 255},
    {PickKind::Signal, 'S', 1302, 256},
    {PickKind::PushButton, 'R', 1502, 257},
    {PickKind::LevelCrossing, 'Q', 1702, 262},
    {PickKind::Led, 'Y', 1902, 259},
    {PickKind::Turntable, 'X', 2102, 258},
}};

// An id is the base plus the letter code, so block command 'A' is 902 + 65 = 967. The bases lie
// 200 apart and 'Z' is 90, so two groups cannot share an id.
constexpr int kIdsPerGroup = 200;

const PickGroup *groupOf(PickKind kind)
{
    for (const PickGroup &g : kGroups)
        if (g.kind == kind)
            return &g;
    return nullptr;
}

bool inGrid(int cx, int cy)
{
    return cx >= 0 && cx < diagram::HitGridSize && cy >= 0 && cy < diagram::HitGridSize;
}

} // namespace

PickHit hitTestLayoutView(const diagram::HitGrid &grid, int x, int y)
{
    // Turned away before the division, which rounds towards zero and would put a click just
    // outside the view into cell 0.
    if (x < 0 || y < 0)
        return {};
    const int cx = x / diagram::HitCellPixels;
    const int cy = y / diagram::HitCellPixels;
    if (cx >= diagram::HitGridSize || cy < 1 || cy >= diagram::HitGridSize)
        return {};
    const int n = grid.slot(cx, cy, 0);
    switch (grid.kind(cx, cy)) {
    case diagram::HitTurnout: return {PickKind::Turnout, n};
    case diagram::HitSignal: return {PickKind::Signal, n};
    case diagram::HitLed: return {PickKind::Led, n};
    case diagram::HitButton:
        if (n <= diagram::LastPlainButton)
            return {PickKind::PushButton, n};
        if (n >= diagram::FirstBarrierButton)
            return {PickKind::LevelCrossing, n - diagram::FirstBarrierButton};
        // Numbers between the plain and the barrier buttons belong to turntables, five to each:
        // offsets 0 to 4 give turntable 1, offsets 5 to 9 turntable 2.
        if (n < diagram::turntableButton(5, 0))
            return {PickKind::Turntable, (n - diagram::FirstTurntableButton) / 5 + 1};
        return {};
    default: break;
    }
    // A thin block line may pass just right of or below the clicked cell.
    static constexpr int around[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // The clicked cell is tried first and so wins over its neighbours. inGrid is needed because cx
    // + 1 or cy + 1 may lie past the edge.
    for (const auto &d : around) {
        const int nx = cx + d[0], ny = cy + d[1];
        if (inGrid(nx, ny) && grid.kind(nx, ny) == diagram::HitBlock && grid.slot(nx, ny, 0) > 0)
            return {PickKind::Block, grid.slot(nx, ny, 0)};
    }
    return {};
}

std::vector<std::pair<int, std::string>> pickMenuEntries(const PickHit &hit, const CommandCatalogue &catalogue,
                                                         const EditorTexts &texts)
{
    std::vector<std::pair<int, std::string>> entries;
    const PickGroup *g = groupOf(hit.kind);
    if (!g)
        return entries;
    const std::string prefix = texts.text(g->prefixText) + std::to_string(hit.number) + ": ";
    for (char k = 'A'; k <= 'Z'; ++k)
        if (catalogue.commandOffered(g->group, k))
            entries.emplace_back(g->base + k, prefix + catalogue.cell(g->group, k, CommandCatalogue::Name));
    return entries;
}

// Reverses the ids of pickMenuEntries: 1168 is past the block range and gives 1168 - 1102 = 66,
// the letter 'B' of group 'W'. An id in a range but not on a letter gives nothing.
std::optional<CommandLetters> pickedCommand(int id)
{
    for (const PickGroup &g : kGroups) {
        if (id < g.base || id >= g.base + kIdsPerGroup)
            continue;
        const int letter = id - g.base;
        if (letter < 'A' || letter > 'Z')
            return std::nullopt;
        return CommandLetters {g.group, char(letter)};
    }
    return std::nullopt;
}

} // namespace schededit
