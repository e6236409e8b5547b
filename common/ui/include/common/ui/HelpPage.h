#pragma once

#include <QString>

namespace common::ui {

// Opens a help page (a file) with the desktop's browser. False when nothing opened it (the
// system has no URL launcher): the caller tells the user, naming the page's path.
bool openHelpPage(const QString &path);

} // namespace common::ui
