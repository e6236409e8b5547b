#include "DeskActions.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace opsdesk {

namespace {

struct ActionDef {
    int id;
    int caption;   // menu caption text, 0 = none
    int toolTip;   // toolbar tool tip text, 0 = none
    bool toggle;
    int picture;   // deskIcon number, -1 = none
};

// Menu items and toolbar buttons. Pictures follow the toolbar strip's indexes.
const ActionDef kActions[] = {
    {3, 802, 101, false, 3},     {4, 803, 102, false, 2},     {27, 804, 103, false, 36},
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

QColor pictureColour(int picture)
{
    switch (picture) {
    case 10: return QColor(200, 30, 30);     // station power
    case 133: return QColor(0, 0, 0);
    case 134: return QColor(20, 40, 140);
    case 135: return QColor(0, 140, 70);
    case 136: return QColor(30, 60, 200);
    default: return QColor(40, 70, 120);
    }
}

} // namespace

QIcon deskIcon(int picture)
{
    QPixmap pm(19, 19);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = pictureColour(picture);
    QPen pen(c, 2);
    p.setPen(pen);
    switch (picture) {
    case 3: // open diagram: folder with a track
    case 2: // load timetable
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(2, 5, 15, 11);
        p.setPen(QPen(picture == 3 ? QColor(20, 20, 20) : QColor(20, 90, 20), 2));
        p.drawLine(4, 12, 15, 9);
        break;
    case 36: // settings: gear
        p.setBrush(QColor(150, 150, 160));
        p.drawEllipse(QPointF(9.5, 9.5), 6, 6);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(9.5, 9.5), 2, 2);
        break;
    case 10: // station power
        p.drawArc(4, 4, 11, 11, 120 * 16, 300 * 16);
        p.drawLine(9, 2, 9, 9);
        break;
    case 11: // new throttle
        p.drawRect(4, 2, 11, 15);
        p.drawLine(9, 6, 9, 13);
        break;
    case 13: case 14: // timetable on, restart
        p.drawEllipse(3, 3, 13, 13);
        p.drawLine(9, 9, 9, 5);
        p.drawLine(9, 9, 13, 9);
        break;
    case 37: // stop
        p.setBrush(QColor(220, 30, 30));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 15, 15);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(6, 9, 13, 9);
        break;
    case 23: // automatic signals
        p.setBrush(Qt::black);
        p.drawRoundedRect(6, 1, 7, 17, 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(8, 3, 4, 4);
        p.setBrush(Qt::green);
        p.drawEllipse(8, 11, 4, 4);
        break;
    case 27: case 28: // set / release route
        p.setPen(QPen(picture == 27 ? QColor(0, 140, 0) : QColor(180, 0, 0), 3));
        p.drawLine(2, 9, 16, 9);
        p.drawLine(11, 4, 16, 9);
        p.drawLine(11, 14, 16, 9);
        break;
    case 9: // end
        p.drawRect(3, 2, 9, 15);
        p.drawLine(10, 9, 17, 9);
        p.drawLine(14, 6, 17, 9);
        p.drawLine(14, 12, 17, 9);
        break;
    case 8: // help
        p.drawEllipse(2, 2, 15, 15);
        p.drawText(QRect(2, 2, 15, 15), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case 133: case 134: case 135: case 136: { // language flags
        static const QColor flags[4][3] = {
            {QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0)},
            {QColor(1, 33, 105), QColor(255, 255, 255), QColor(200, 16, 46)},
            {QColor(0, 146, 70), QColor(255, 255, 255), QColor(206, 43, 55)},
            {QColor(0, 35, 149), QColor(255, 255, 255), QColor(237, 41, 57)},
        };
        const auto &f = flags[picture - 133];
        p.setPen(Qt::NoPen);
        bool horizontal = picture == 133;
        for (int k = 0; k < 3; ++k) {
            p.setBrush(f[k]);
            if (horizontal)
                p.drawRect(1, 3 + 4 * k, 17, 4);
            else
                p.drawRect(1 + 6 * k, 3, 6, 12);
        }
        break;
    }
    case 67: case 68: case 69: // turnout straight / diverging / toggle
        p.setPen(QPen(QColor(60, 60, 60), 2));
        p.drawLine(1, 12, 18, 12);
        p.drawLine(8, 12, 17, 4);
        p.setPen(QPen(QColor(0, 160, 0), 3));
        if (picture == 67)
            p.drawLine(1, 12, 18, 12);
        else if (picture == 68)
            p.drawLine(8, 12, 17, 4);
        break;
    case 70: case 71: case 72: // signal HP0 / HP1 / toggle
        p.setBrush(Qt::black);
        p.drawRoundedRect(6, 1, 7, 17, 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(picture == 71 ? QColor(60, 60, 60) : Qt::red);
        p.drawEllipse(8, 3, 4, 4);
        p.setBrush(picture == 70 ? QColor(60, 60, 60) : Qt::green);
        p.drawEllipse(8, 11, 4, 4);
        break;
    default: {
        // A framed digit-like mark so every button is told apart.
        p.setBrush(QColor(235, 240, 250));
        p.drawRoundedRect(2, 2, 15, 15, 3, 3);
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(2, 2, 15, 15), Qt::AlignCenter, QString::number(picture % 100));
        break;
    }
    }
    return QIcon(pm);
}

DeskActions::DeskActions(QObject *parent) : QObject(parent)
{
    for (const auto &d : kActions)
        make(d.id, d.caption, d.toolTip, d.toggle, d.picture >= 0 ? deskIcon(d.picture) : QIcon());
}

QAction *DeskActions::make(int id, int captionText, int toolTipText, bool toggle, const QIcon &icon)
{
    auto *a = new QAction(icon, QString(), this);
    a->setCheckable(toggle);
    a->setData(id);
    a->setIconVisibleInMenu(true);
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
        it.value()->setText(captionText.isEmpty() ? tipText : captionText);
        it.value()->setToolTip(tipText.isEmpty() ? captionText : tipText);
    }
}

} // namespace opsdesk
