#pragma once

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QComboBox;

// What the element dialogs of the editor share: their combos.
namespace trackdraw {

// An editable combo offering from..to.
QComboBox *valueCombo(int from, int to);
// The number combo of an element dialog: the current number first (when 1 or more), then
// every free number 1..last in ascending order; the first item is shown.
void fillNumberCombo(QComboBox *box, int current, int last, const std::function<bool(int)> &isFree);
std::string comboText(const QComboBox *box);
} // namespace trackdraw
