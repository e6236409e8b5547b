#pragma once

#include "AddressLearning.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPrinter;

namespace common::ui {
struct ListPrintColumn;
}

// What the element dialogs and lists of the editor share: their combos, the learn button's
// fields and the printout of a list.
namespace trackdraw {

// An editable combo offering from..to.
QComboBox *valueCombo(int from, int to);
// The number combo of an element dialog: the current number first (when 1 or more), then
// every free number 1..last in ascending order; the first item is shown.
void fillNumberCombo(QComboBox *box, int current, int last, const std::function<bool(int)> &isFree);
std::string comboText(const QComboBox *box);
// Learning fills the address and bit combos, and an empty bus line with 0.
AddressLearning::Fields comboLearningFields(QComboBox *line, QComboBox *address, QComboBox *bit);

// Prints an element list on the printer the user chooses: "Stellwerk: " and the diagram's
// file name at the head of every page, the columns, the rows as given and a foot with the
// page word, the page number and the date. False when no printer was chosen or it failed.
bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const std::string &diagramPath,
                     const std::vector<common::ui::ListPrintColumn> &columns, const QString &pageWord,
                     const std::vector<QStringList> &rows);

} // namespace trackdraw
