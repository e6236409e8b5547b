#include "DialogFields.h"

#include "trackdraw/ElementBinding.h"

#include "common/ui/ListTable.h"

#include <QComboBox>
#include <QDate>
#include <QPainter>
#include <QPrinter>

#include <filesystem>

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

AddressLearning::Fields comboLearningFields(QComboBox *line, QComboBox *address, QComboBox *bit)
{
    return {[line] { return fieldValue(line->currentText().toStdString()).value_or(0); },
            [line, address, bit](int a, int b) {
                address->setCurrentText(QString::number(a));
                bit->setCurrentText(QString::number(b));
                if (line->currentText().isEmpty())
                    line->setCurrentText(QStringLiteral("0"));
            }};
}

bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const std::string &diagramPath,
                     const std::vector<common::ui::ListPrintColumn> &columns, const QString &pageWord,
                     const std::vector<QStringList> &rows)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter || !choosePrinter(printer))
        return false;
    printer.setDocName(QStringLiteral("test"));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    common::ui::ListPrintLayout layout;
    layout.title = QStringLiteral("Stellwerk: ") +
                   QString::fromStdString(std::filesystem::path(diagramPath).filename().string());
    layout.columns = columns;
    layout.pageWord = pageWord;
    layout.date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    layout.titleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    layout.columnFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    layout.rowFont = QFont(QStringLiteral("Arial"), 9);
    const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    common::ui::printList(painter, layout, rows, page, [&] { return printer.newPage(); });
    painter.end();
    return true;
}

} // namespace trackdraw
