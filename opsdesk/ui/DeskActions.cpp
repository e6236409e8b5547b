/*
 * Builds one action per command from a fixed table and reports the use of any of them through a
 * single signal carrying the command's id. The actions start without texts; only retranslate fills
 * them in, from the text numbers remembered per id, and it can be called again whenever the
 * language changes.
 */
#include "DeskActions.h"
#include "DeskIcons.h"

namespace opsdesk {

namespace {

struct ActionDef {
    int id;
    int caption;   // menu caption text, 0 = none
    int toolTip;   // toolbar tool tip text, 0 = none
    // A toggle becomes a checkable action, which flips its state at each use.
    bool toggle;
    int picture;   // deskIcon number, -1 = none
};

// Menu items and toolbar buttons. Pictures follow the toolbar strip's indexes.
const ActionDef kActions[] = {
    {3, 802, 101, false, 3},     {4, 803, 102, false, 2},     {27, 804, 103, true, 36},
    {29, 821, 0, true, 133},     {30, 822, 0, true, 134},     {31, 823, 0, true, 135},
    {32, 843, 0, true, 136},     {84, 805, 128, false, 9},    {63, 807, 114, true, 20},
    {58, 808, 109, true, 15},    {65, 809, 116, true, 22},    {60, 810, 111, true, 17},
    {59, 811, 110, true, 16},    {64, 812, 115, true, 21},    {66, 813, 126, true, 31},
    {62, 814, 113, true, 19},    {61, 815, 112, true, 18},    {630, 836, 0, false, 630},
    {623, 837, 0, false, 623},   {85, 816, 0, false, -1},     {587, 824, 0, false, -1},
    {86, 817, 0, false, -1},     {87, 818, 0, true, -1},      {67, 826, 0, false, 67},
    {68, 827, 0, false, 68},     {69, 828, 0, false, 69},     {70, 829, 0, false, 70},
    {71, 830, 0, false, 71},     {72, 831, 0, false, 72},     {97, 835, 0, false, 97},
    {73, 833, 0, false, 73},     {74, 834, 0, false, 74},     {83, 841, 127, false, 8},
    {619, 839, 0, false, -1},    {620, 0, 0, false, -1},
    // toolbar only
    {5, 0, 104, true, 10},       {6, 0, 105, false, 11},      {14, 0, 106, true, 12},
    {7, 0, 107, true, 13},       {8, 0, 108, false, 14},      {28, 0, 129, false, 37},
    {18, 0, 117, true, 23},      {75, 0, 118, true, 24},      {76, 0, 119, false, 25},
    {77, 0, 120, true, 26},      {78, 0, 121, false, 27},     {80, 0, 123, false, 28},
    {81, 0, 124, true, 29},      {82, 0, 125, true, 30},      {425, 0, 132, true, 38},
};

} // namespace

DeskActions::DeskActions(QObject *parent) : QObject(parent)
{
    // Each id may stand in the table only once, because a second entry would replace the first in
    // the hashes. A picture of -1 gives an empty icon.
    for (const auto &d : kActions)
        make(d.id, d.caption, d.toolTip, d.toggle, d.picture >= 0 ? deskIcon(d.picture) : QIcon());
}

QAction *DeskActions::make(int id, int captionText, int toolTipText, bool toggle, const QIcon &icon)
{
    // This object is the parent, so the actions are deleted along with it.
    auto *a = new QAction(icon, QString(), this);
    a->setCheckable(toggle);
    a->setData(id);
    a->setIconVisibleInMenu(true);
    // The triggered signal comes from a use of the action, not from setChecked, so code can adjust
    // a toggle without sending a command. A toggle has already flipped when the command goes out,
    // and as only the id is sent, a receiver reads the new state from the action.
    connect(a, &QAction::triggered, this, [this, id] { Q_EMIT command(id); });
    m_actions.insert(id, a);
    m_captionText.insert(id, captionText);
    m_toolTipText.insert(id, toolTipText);
    return a;
}

void DeskActions::retranslate(const TextLookup &uiText)
{
    for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
        const int caption = m_captionText.value(it.key());
        const int tip = m_toolTipText.value(it.key());
        QString captionText = caption ? QString::fromStdString(uiText(caption)) : QString();
        QString tipText = tip ? QString::fromStdString(uiText(tip)) : QString();
        // Caption and tool tip stand in for each other when one is empty. Action 5 has no caption
        // and takes text 104 for both; action 29 has no tool tip and takes text 821 for both.
        // Action 620 has neither number, so both are set to empty strings.
        it.value()->setText(captionText.isEmpty() ? tipText : captionText);
        it.value()->setToolTip(tipText.isEmpty() ? captionText : tipText);
    }
}

} // namespace opsdesk
