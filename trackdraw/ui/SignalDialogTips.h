#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace trackdraw {

// Gives the signal dialog's fields and buttons their tooltips, found by their object names:
// a title line, where the field has one, above the explanation.
void setSignalDialogToolTips(QWidget &dialog, const std::function<QString(int)> &text);

} // namespace trackdraw
