#include "PageFields.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace busconf::ui {

namespace {
QLineEdit *makeField(QWidget *parent, const QString &name, int maxLength, const QString &pattern)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    field->setMaximumWidth(maxLength > 3 ? 60 : 50);
    field->setStyleSheet(QLatin1String(kInputStyle));
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}
} // namespace

QLineEdit *makeNumberField(QWidget *parent, const QString &name)
{
    return makeField(parent, name, 3, QStringLiteral("-?[0-9]*"));
}

QLineEdit *makeDecimalField(QWidget *parent, const QString &name, int maxLength)
{
    return makeField(parent, name, maxLength, QStringLiteral("[0-9.,]*"));
}

} // namespace busconf::ui
