#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// The input fields the module pages share.
namespace busconf::ui {

// Every input field and choice of the pages has this background.
inline constexpr const char *kInputStyle = "background-color: #FFFFE8;";
// Display fields that only show values.
inline constexpr const char *kDisplayStyle = "background-color: #F0F0E0;";
// The field named in an error message while the message is shown.
inline constexpr const char *kErrorStyle = "background-color: #FF0000;";
// A field while its register is asked or written.
inline constexpr const char *kRegisterBusyStyle = "background-color: #FF0000;";

// A field of up to three digits with an optional sign.
QLineEdit *makeNumberField(QWidget *parent, const QString &name);
// A field for a decimal value typed with a point or a comma.
QLineEdit *makeDecimalField(QWidget *parent, const QString &name, int maxLength);
// A field of up to maxLength digits.
QLineEdit *makeDigitsField(QWidget *parent, const QString &name, int maxLength);
// A display field: disabled, only the program writes it.
QLineEdit *makeDisplayField(QWidget *parent, const QString &name, int width);
// A choice list that cannot be edited.
QComboBox *makeChoice(QWidget *parent, const QString &name, int width);
// Selects the item with that whole text, letter case ignored; an empty text clears the
// choice, a text no item has leaves it as it was.
void setChoiceText(QComboBox *choice, const QString &text);
// Fills a choice with the items and the empty item, none chosen.
void fillChoice(QComboBox *choice, const QStringList &items);

// A picture of a page, 80 x 40, from the shipped pictures; its name is kept in the property
// "picture".
QLabel *makePicture(QWidget *parent, const QString &name);
// Shows another picture in it.
void showPicture(QLabel *label, const QString &name);

} // namespace busconf::ui
