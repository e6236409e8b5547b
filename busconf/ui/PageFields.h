#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The input fields the module pages share.
namespace busconf::ui {

// Every input field and choice of the pages has this background.
inline constexpr const char *kInputStyle = "background-color: #FFFFE8;";

// A field of up to three digits with an optional sign.
QLineEdit *makeNumberField(QWidget *parent, const QString &name);
// A field for a decimal value typed with a point or a comma.
QLineEdit *makeDecimalField(QWidget *parent, const QString &name, int maxLength);

} // namespace busconf::ui
