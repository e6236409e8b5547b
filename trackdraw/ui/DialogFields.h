#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPixmap;
class QPushButton;
class QRadioButton;
class QWidget;

// What the element dialogs of the editor share: their combos, hints, choices and samples.
namespace trackdraw {

// An editable combo offering from..to; what is typed stays as typed.
QComboBox *valueCombo(int from, int to);
// An editable combo offering the items; what is typed stays as typed.
QComboBox *valueCombo(const QStringList &items);
// An editable combo offering from..to that completes what is typed from its items: the
// bus line, address and bit fields (and the turnout's feedback address).
QComboBox *typeAheadCombo(int from, int to);
// The number combo of an element dialog: the current number first (when 1 or more), then
// every free number 1..last in ascending order; the first item is shown.
void fillNumberCombo(QComboBox *box, int current, int last, const std::function<bool(int)> &isFree);
std::string comboText(const QComboBox *box);
// The language line telling that the diagram file cannot hold a character ("%1").
inline constexpr int kTextCharacterRefused = 1180;
// A text field whose value goes into the diagram file: a character code page 1252 cannot
// hold is refused as it is typed or pasted, with the refusal text shown at the field, and
// at most maxCharacters characters are taken.
void guardDiagramText(QLineEdit *field, int maxCharacters, const QString &refusal);
// A field of a number that takes only digits as typed, at most maxDigits of them; a stored
// number it is given stays whole until the user edits it.
void guardDigits(QLineEdit *field, int maxDigits);
// A stored number as a field shows it: empty when 0 (not set), with its sign.
QString numberOrEmpty(int value);

// A field with its hint (the values it takes) to the right; an empty hint shows none.
QWidget *withHint(QWidget *field, const QString &hint);
// A framed choice of two radio buttons, one above the other.
QGroupBox *choiceBox(const QString &title, QRadioButton *first, QRadioButton *second);
// A push-button face of the given size on grey, off or on, in the two colours: the colour
// sample of an LED or push-button dialog.
QPixmap buttonFace(bool on, int32_t offColour, int32_t onColour, int size);

// The row of OK and Cancel, at the right, of a dialog without learning: OK is the default
// button (Return in any field, or on another button, presses it; Esc closes the dialog),
// Cancel rejects the dialog. What OK does is the dialog's own.
struct OkCancelRow {
    QHBoxLayout *row = nullptr;
    QPushButton *ok = nullptr, *cancel = nullptr;
};
OkCancelRow okCancelRow(QDialog *dialog, const QString &ok, const QString &cancel);
} // namespace trackdraw
