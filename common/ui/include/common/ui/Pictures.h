#pragma once

#include "platform/DataFolder.h"

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The pictures the programs ship: toolbar, menu, status and page pictures, one SVG file
// each, "icons/<name>.svg". A user's copy in the data folder wins over the resources.
namespace common::ui {

// Where the running program looks (the data folder and its resources). runProgram sets it;
// a program that gets its folder another way sets it itself.
void setPictureFolder(const platform::DataFolder &folder);

// The file of a picture; empty when neither the data folder nor the resources hold it.
QString picturePath(const QString &name);
// The picture drawn at size (logical pixels, sharp on high-density screens); a null
// pixmap, with a warning naming the file, when it is missing or cannot be read.
QPixmap picture(const QString &name, const QSize &size);
// The picture as an icon for buttons, menus and toolbars, drawn afresh at whatever size they
// ask; a toggle shows the pressed picture while it is on. Null when the picture is missing.
QIcon pictureIcon(const QString &name, const QString &pressedName = QString());
// The flag of a language of the language menus (1 German, 2 English, 3 Italian, 4 French);
// null for any other number.
QIcon languageFlagIcon(int language);

} // namespace common::ui
