#include "ListPrinting.h"

#include <QDate>
#include <QPainter>
#include <QPrinter>

#include <filesystem>

namespace trackdraw {

common::ui::ListPrintLayout editorListLayout(const std::string &diagramPath, const QString &pageWord)
{
    common::ui::ListPrintLayout layout;
    layout.title =
        QStringLiteral("Stellwerk: ") + QString::fromStdString(std::filesystem::path(diagramPath).filename().string());
    layout.pageWord = pageWord.trimmed();
    layout.date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    layout.titleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    layout.columnFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    layout.rowFont = QFont(QStringLiteral("Arial"), 9);
    return layout;
}

bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const common::ui::ListPrintLayout &layout,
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
    const QSizeF page = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    common::ui::printList(painter, layout, rows, page, [&] { return printer.newPage(); });
    painter.end();
    return true;
}

} // namespace trackdraw
