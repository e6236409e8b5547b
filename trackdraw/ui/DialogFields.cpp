/*
 * Builds the small widgets that the element dialogs share: number combos, guarded text fields,
 * hint rows, radio groups, colour samples and the button row. The functions keep no state. Most
 * widgets are created without a parent, so the caller has to put them into a layout or give them a
 * parent, which then owns them.
 */
#include "DialogFields.h"

#include "common/ui/Cp1252Guard.h"
#include "common/ui/WindowHelpers.h"

#include <QLineEdit>

#include <algorithm>

#include "trackdraw/ElementBinding.h"

#include "diagram/ui/DiagramPainter.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trackdraw {

void guardDiagramText(QLineEdit *field, int maxCharacters, const QString &refusal)
{
    common::ui::guardCp1252Field(field, maxCharacters, common::ui::showRefusalAtField(field, refusal));
}

namespace {
constexpr int32_t kFaceBackground = 0xC0C0C0;
}

namespace {
QComboBox *editableCombo(const QStringList &items, bool typeAhead)
{
    auto *box = new QComboBox;
    // What the user types stays as typed: only the binding fields complete it.
    common::ui::makeValueCombo(box, typeAhead ? common::ui::ComboTyping::CompleteTyped
                                              : common::ui::ComboTyping::KeepTyped);
    box->addItems(items);
    return box;
}

// Both ends are included, and the list is empty when from is greater than to.
QStringList numbers(int from, int to)
{
    QStringList items;
    for (int i = from; i <= to; ++i)
        items << QString::number(i);
    return items;
}
} // namespace

QComboBox *valueCombo(int from, int to)
{
    return editableCombo(numbers(from, to), false);
}

QComboBox *valueCombo(const QStringList &items)
{
    return editableCombo(items, false);
}

QComboBox *typeAheadCombo(int from, int to)
{
    return editableCombo(numbers(from, to), true);
}

// The items are appended, so the box should come in empty. The current number is added without
// asking isFree, because the element itself occupies it. With current 3, last 5 and numbers 1, 3
// and 4 taken, the list is 3, 2, 5.
void fillNumberCombo(QComboBox *box, int current, int last, const std::function<bool(int)> &isFree)
{
    if (current >= 1)
        box->addItem(QString::number(current));
    for (int k = 1; k <= last; ++k)
        if (k != current && isFree(k))
            box->addItem(QString::number(k));
    box->setCurrentIndex(0);
}

std::string comboText(const QComboBox *box)
{
    return box->currentText().toStdString();
}

void guardDigits(QLineEdit *field, int maxDigits)
{
    // Empty text passes the test, so the field can be cleared; a minus sign does not pass.
    common::ui::guardCp1252Field(field, maxDigits, {}, [](const QString &text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    });
}

QString numberOrEmpty(int value)
{
    // A negative value is shown as it is: -5 gives "-5".
    return value != 0 ? QString::number(value) : QString();
}

QWidget *withHint(QWidget *field, const QString &hint)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    if (!hint.isEmpty())
        layout->addWidget(new QLabel(hint));
    // The stretch takes the spare width, which keeps the hint next to its field.
    layout->addStretch();
    return row;
}

QGroupBox *choiceBox(const QString &title, QRadioButton *first, QRadioButton *second)
{
    auto *box = new QGroupBox(QStringLiteral(" ") + title + QStringLiteral(" "));
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(first);
    layout->addWidget(second);
    return box;
}

QPixmap buttonFace(bool on, int32_t offColour, int32_t onColour, int size)
{
    // The pixmap stays 20 by 20 whatever the size; the face is drawn around its centre at 10, 10.
    QPixmap pixmap(20, 20);
    pixmap.fill(diagram::ui::colourRef(kFaceBackground));
    {
        // The inner block ends the painter before the pixmap is returned.
        QPainter p(&pixmap);
        diagram::ui::DrawBevelBox(p, 10, 10, on ? 1 : 0, offColour, onColour, 0, 0, 1, size, kFaceBackground);
    }
    return pixmap;
}

// The caller must add the row to the dialog's layout and connect the OK button, which is left
// unconnected here.
OkCancelRow okCancelRow(QDialog *dialog, const QString &ok, const QString &cancel)
{
    OkCancelRow r;
    r.ok = new QPushButton(ok);
    r.ok->setObjectName(QStringLiteral("ok"));
    r.cancel = new QPushButton(cancel);
    r.cancel->setObjectName(QStringLiteral("cancel"));
    r.row = new QHBoxLayout;
    r.row->addStretch();
    r.row->addWidget(r.ok);
    r.row->addWidget(r.cancel);
    QObject::connect(r.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    common::ui::answerKeys(dialog, r.ok);
    return r;
}

} // namespace trackdraw
