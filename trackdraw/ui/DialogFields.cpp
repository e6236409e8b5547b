#include "DialogFields.h"

#include "trackdraw/ElementBinding.h"


#include <QComboBox>


namespace trackdraw {

QComboBox *valueCombo(int from, int to)
{
    auto *box = new QComboBox;
    box->setEditable(true);
    for (int i = from; i <= to; ++i)
        box->addItem(QString::number(i));
    return box;
}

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

} // namespace trackdraw
