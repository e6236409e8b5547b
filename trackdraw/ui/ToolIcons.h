#pragma once

#include <QIcon>

namespace trackdraw {

// The picture of a toolbar button (19 x 19 pixels), drawn for its command id.
QIcon toolIcon(int id);

} // namespace trackdraw
