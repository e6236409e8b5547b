/*
 * Builds the small widgets the module pages are made of and gives them one look: style, width,
 * length limit and input pattern are decided here, not in the pages. The three text input builders
 * differ just in the length and pattern they hand to a common helper. Every widget gets its parent
 * at creation, so Qt's parent ownership frees it and callers hold plain pointers.
 */
#include "PageFields.h"

#include "common/ui/Pictures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace busconf::ui {

namespace {
QLineEdit *makeField(QWidget *parent, const QString &name, int maxLength, const QString &pattern)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(maxLength);
    // Three characters or fewer give 50 pixels, four or more give 60.
    field->setMaximumWidth(maxLength > 3 ? 60 : 50);
    field->setStyleSheet(QLatin1String(kInputStyle));
    // The field owns its validator. It filters typing; text set by the program passes unchecked,
    // though still cut to maxLength.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
    return field;
}
} // namespace

QLineEdit *makeNumberField(QWidget *parent, const QString &name)
{
    // The sign takes one of the three characters: "-99" fits, "-100" does not. An empty text or a
    // lone "-" also passes the pattern.
    return makeField(parent, name, 3, QStringLiteral("-?[0-9]*"));
}

QLineEdit *makeDecimalField(QWidget *parent, const QString &name, int maxLength)
{
    return makeField(parent, name, maxLength, QStringLiteral("[0-9.,]*"));
}

QLineEdit *makeDigitsField(QWidget *parent, const QString &name, int maxLength)
{
    return makeField(parent, name, maxLength, QStringLiteral("[0-9]*"));
}

QLineEdit *makeDisplayField(QWidget *parent, const QString &name, int width)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setEnabled(false);
    field->setMaximumWidth(width);
    field->setStyleSheet(QLatin1String(kDisplayStyle));
    return field;
}

QComboBox *makeChoice(QWidget *parent, const QString &name, int width)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(name);
    choice->setFixedWidth(width);
    choice->setStyleSheet(QLatin1String(kInputStyle));
    return choice;
}

void setChoiceText(QComboBox *choice, const QString &text)
{
    // Handled before the search, which would otherwise select the empty item that fillChoice()
    // appends.
    if (text.isEmpty()) {
        choice->setCurrentIndex(-1);
        return;
    }
    for (int i = 0; i < choice->count(); ++i) {
        if (choice->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            choice->setCurrentIndex(i);
            return;
        }
    }
}

void fillChoice(QComboBox *choice, const QStringList &items)
{
    choice->clear();
    choice->addItems(items);
    choice->addItem(QString());
    // Adding items to an empty list selects the first one, so the choice is taken back last.
    choice->setCurrentIndex(-1);
}

QLabel *makePicture(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(80, 40);
    // The size must be fixed first, because showPicture() asks for the picture in the label's
    // current size.
    showPicture(label, name);
    return label;
}

void showPicture(QLabel *label, const QString &name)
{
    label->setProperty("picture", name);
    label->setPixmap(common::ui::picture(name, label->size()));
}

} // namespace busconf::ui
