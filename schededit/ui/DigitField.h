#pragma once

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace schededit {

// A field that takes at most `digits` decimal digits, starting with text.
inline QLineEdit *digitField(int digits, QWidget *parent, const QString &text = {})
{
    auto *edit = new QLineEdit(text, parent);
    edit->setMaxLength(digits);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace schededit
