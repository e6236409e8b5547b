#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class QWidget;

namespace trackdraw {

// A field's or button's tooltip, found by its object name: a title line (a language line,
// 0 for none) above the explanation.
struct DialogTip {
    const char *field;
    int title;
    int text;
};
void setDialogToolTips(QWidget &dialog, std::initializer_list<DialogTip> tips, const std::function<QString(int)> &text);

// The signal dialog's and the track-section dialog's tooltips.
void setSignalDialogToolTips(QWidget &dialog, const std::function<QString(int)> &text);
void setBlockDialogToolTips(QWidget &dialog, const std::function<QString(int)> &text);

} // namespace trackdraw
