#include "common/ui/Cp1252Guard.h"

#include "common/Cp1252.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWindow>

namespace common::ui {

QString firstCharacterOutsideCp1252(const QString &text)
{
    return QString::fromStdString(common::firstCharacterOutsideCp1252(text.toStdString()));
}

Cp1252Validator::Cp1252Validator(int maxCharacters, RefusedCharacterHandler onRefused, QObject *parent,
                                 std::function<bool(const QString &)> accepts)
    : QValidator(parent), m_maxCharacters(maxCharacters), m_onRefused(std::move(onRefused)),
      m_accepts(std::move(accepts))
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
    if (m_accepts && !m_accepts(input))
        return Invalid;
    // An entry never makes the text longer than the limit; a longer text the field was
    // given (a stored value) stays, and may be shortened.
    const size_t count = common::characterCount(input.toStdString());
    if (m_maxCharacters > 0 && count > size_t(m_maxCharacters) && count > m_shownCharacters)
        return Invalid;
    return Acceptable;
}

void Cp1252Validator::setShownText(const QString &text)
{
    const size_t count = common::characterCount(text.toStdString());
    const bool setLonger = m_maxCharacters > 0 && count > size_t(m_maxCharacters) && count > m_shownCharacters;
    m_shownCharacters = count;
    // A longer text the program set was judged before its length was known here, as if it
    // had been typed, and the field holds it as invalid input, which lets any typing
    // through. Set once more (quietly: the change is already told), it is valid input.
    if (!setLonger)
        return;
    if (auto *field = qobject_cast<QLineEdit *>(parent())) {
        const QSignalBlocker quiet(field);
        field->setText(QString());
        field->setText(text);
    }
}

void guardCp1252Field(QLineEdit *field, int maxCharacters, RefusedCharacterHandler onRefused,
                      std::function<bool(const QString &)> accepts)
{
    // The limit is the validator's alone: QLineEdit's own would cut a longer text the
    // program puts into the field (a stored value the user has not edited).
    auto *validator = new Cp1252Validator(maxCharacters, std::move(onRefused), field, std::move(accepts));
    validator->setShownText(field->text());
    QObject::connect(field, &QLineEdit::textChanged, validator, &Cp1252Validator::setShownText);
    field->setValidator(validator);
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
