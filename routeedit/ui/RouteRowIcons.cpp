/*
 * Draws the small pictures for element list rows and keeps each one for reuse. rowIcon() looks a
 * picture up by kind and state, and on a miss drawIcon() paints it into a transparent pixmap that
 * is then stored. The store is shared by all calls and has no lock, and pixmaps belong to the GUI
 * thread, so calls have to come from there.
 */
#include "RouteRowIcons.h"

#include "diagram/Layout.h"
#include "diagram/ui/DiagramPainter.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace routeedit {

namespace {

using namespace diagram::ui;
// Red sits in the lowest byte and blue in the highest, the reverse of the usual RGB notation: kRed
// is 0x0000FF, and 0x00A0FF below is an orange with red 255 and green 160.
constexpr int32_t kGreen = 0x00C000, kRed = 0x0000FF, kGrey = 0x808080, kYellow = 0x00E0E0, kBlack = 0;

QPixmap drawIcon(const RowIcon &icon)
{
    // These two figures reach down to y = 16, which a pixmap of 16 rows, numbered 0 to 15, would
    // cut off.
    const bool wide = icon.kind == diagram::KindLoco || icon.kind == diagram::KindSound;
    QPixmap pixmap(wide ? 19 : 16, wide ? 18 : 16);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const bool on = icon.state != 0;
    switch (icon.kind) {
    case diagram::KindBlock:
        DrawLine(p, 1, 8, 14, 8, 4, 0x00A0FF);
        break;
    case diagram::KindTurnout:
        // The leg the route sets is black and the other grey: state 0 marks the straight one,
        // other states the branch.
        DrawLine(p, 1, 11, 14, 11, 2, on ? kGrey : kBlack);
        DrawLine(p, 4, 11, 13, 3, 2, on ? kBlack : kGrey);
        break;
    case diagram::KindSignal: {
        // Hp0 red, Hp1 green, Hp2 green over yellow, Sh1 white pair.
        fillBox(p, 5, 1, 6, 14, kBlack);
        const int32_t top = icon.state == 0 ? kRed : icon.state == 3 ? 0xFFFFFF : kGreen;
        fillCircle(p, 8, 4, 2, top);
        if (icon.state == 2)
            fillCircle(p, 8, 10, 2, kYellow);
        if (icon.state == 3)
            fillCircle(p, 8, 10, 2, 0xFFFFFF);
        break;
    }
    case diagram::KindPushButton:
        DrawBevelBox(p, 8, 8, on ? 1 : 0, 0xC0C0C0, kGreen, 0, 0, 1, 12, 0xF0F0F0);
        break;
    case diagram::KindLed:
        DrawRouteLed(p, 8, 8, on ? 1 : 0, kGrey, kYellow);
        break;
    case diagram::KindOtherRoute:
        // A shaft and two strokes meeting at (13, 8) form an arrow to the right.
        DrawLine(p, 2, 8, 13, 8, 2, on ? kGreen : kRed);
        DrawLine(p, 9, 4, 13, 8, 2, on ? kGreen : kRed);
        DrawLine(p, 9, 12, 13, 8, 2, on ? kGreen : kRed);
        break;
    case diagram::KindTextDisplay:
        fillBox(p, 1, 4, 14, 8, kBlack);
        DrawLine(p, 3, 8, 12, 8, 1, kYellow);
        break;
    case diagram::KindSxBit:
        fillBox(p, 2, 2, 12, 12, on ? kGreen : kGrey);
        textAt(p, 3, 2, on ? QStringLiteral("1") : QStringLiteral("0"), QFont(QStringLiteral("DejaVu Sans"), 7), kBlack);
        break;
    case diagram::KindPause:
        p.setPen(Qt::black);
        p.drawEllipse(QPoint(8, 8), 6, 6);
        DrawLine(p, 8, 8, 8, 4, 1, kBlack);
        DrawLine(p, 8, 8, 11, 8, 1, kBlack);
        break;
    case diagram::KindLoco:
        fillBox(p, 2, 5, 15, 8, 0x0060C0);
        fillCircle(p, 5, 14, 2, kBlack);
        fillCircle(p, 14, 14, 2, kBlack);
        break;
    case diagram::KindSound: {
        const QPoint cone[] = {{2, 7}, {6, 7}, {11, 2}, {11, 16}, {6, 11}, {2, 11}};
        fillPolygon(p, cone, 6, kBlack);
        DrawLine(p, 14, 6, 14, 12, 1, kBlack);
        break;
    }
    case diagram::KindTurntable:
        fillCircle(p, 8, 8, 7, 0x909090);
        DrawLine(p, 2, 8, 14, 8, 2, kBlack);
        break;
    case diagram::KindLevelCrossing:
        // Closed: the bar down; open: the bar up.
        if (on)
            DrawLine(p, 3, 14, 3, 2, 2, kRed);
        else
            DrawLine(p, 2, 8, 14, 8, 2, kRed);
        // Drawn after the bar, so it covers the foot of the raised one.
        fillBox(p, 1, 12, 5, 3, kBlack);
        break;
    // An unknown kind leaves the pixmap fully transparent, and rowIcon() stores that blank picture
    // like the others.
    default:
        break;
    }
    return pixmap;
}

} // namespace

QIcon rowIcon(const RowIcon &icon)
{
    if (!icon.shown)
        return {};
    // Kept for the program's life: the pictures never change.
    static auto *made = new QHash<int, QIcon>();
    // The key is unique only while states stay within 0 to 7: kind 2 in state 3 gives 19, but a
    // state 8 of kind 1 would give 16, the same as kind 2 in state 0.
    const int key = icon.kind * 8 + icon.state;
    auto it = made->find(key);
    if (it == made->end())
        it = made->insert(key, QIcon(drawIcon(icon)));
    return *it;
}

} // namespace routeedit
