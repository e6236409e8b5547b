#pragma once

#include <QIcon>

namespace opsdesk {

// The desk's small pictures, from the SVG files in resources/icons (one lookup in common/ui),
// drawn at whatever size and pixel ratio they are shown, so they stay sharp at 1x and 2x.
//
// Picture numbers:
//   0..38    the toolbar strip (19 x 19), numbered as the toolbar's buttons use them;
//            10 and 13 carry 34 and 35 as their pressed pictures (power on, timetable running)
//   127..132 status-bar lamps: pending route start, link answering, port opened,
//            port failed, idle (131 and 132 are one picture)
//   133..136 the flags of the four languages
//   67..74, 97, 623, 630  pictures of menu items that have no toolbar button, by item id
//
// An unknown number gives a null icon.
QIcon deskIcon(int picture);

// Whether deskIcon(picture) draws anything.
bool hasDeskPicture(int picture);

} // namespace opsdesk
