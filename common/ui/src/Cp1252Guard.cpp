#include "common/ui/Cp1252Guard.h"

#include "common/Cp1252.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QWindow>

namespace common::ui {

QString firstCharacterOutsideCp1252(const QString &text)
{
    return QString::fromStdString(common::firstCharacterOutsideCp1252(text.toStdString()));
}

Cp1252Validator::Cp1252Validator(int maxCharacters, RefusedCharacterHandler onRefused, QObject *parent)
    : QValidator(parent), m_maxCharacters(maxCharacters), m_onRefused(std::move(onRefused))
{
}

QValidator::State Cp1252Validator::validate(QString &input, int &) const
{
    const QString refused = firstCharacterOutsideCp1252(input);
    if (!refused.isEmpty()) {
        if (m_onRefused)
            m_onRefused(refused);
        return Invalid;
    }
    if (m_maxCharacters > 0 && common::characterCount(input.toStdString()) > size_t(m_maxCharacters))
        return Invalid;
    return Acceptable;
}

void guardCp1252Field(QLineEdit *field, int maxCharacters, RefusedCharacterHandler onRefused)
{
    // QLineEdit's own limit counts UTF-16 units; characters outside the BMP never get this
    // far (the code page holds none of them), so the two counts agree for accepted text.
    if (maxCharacters > 0)
        field->setMaxLength(maxCharacters);
    field->setValidator(new Cp1252Validator(maxCharacters, std::move(onRefused), field));
}

RefusedCharacterHandler showRefusalAtField(QLineEdit *field, const QString &message)
{
    QPointer<QLineEdit> guarded(field);
    return [guarded, message](const QString &character) {
        if (!guarded)
            return;
        const QString text = message.contains(QLatin1String("%1")) ? message.arg(character) : message;
        QToolTip::showText(guarded->mapToGlobal(QPoint(0, guarded->height())), text, guarded);
        // The message lies over the field below; a click aimed at that field goes through it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->windowHandle())
                w->windowHandle()->setFlag(Qt::WindowTransparentForInput);
    };
}

} // namespace common::ui
