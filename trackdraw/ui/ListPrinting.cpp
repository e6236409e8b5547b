/*
 * Prints an editor list by completing a layout and handing it to the common printing code. The
 * second overload takes only columns, adds the usual fonts and calls the first, which fills in
 * title, page word and date on its own copy of the layout.
 */
#include "ListPrinting.h"

#include <QDate>
#include <QPainter>

#include <filesystem>

namespace trackdraw {

bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const QString &jobName,
                     const std::string &diagramPath, const QString &headWord, const QString &pageWord,
                     common::ui::ListPrintLayout layout,
                     const std::vector<QStringList> &rows)
{
    // Only the last part of the path is used: plans/yard.dat gives yard.dat, extension included.
    layout.title = headWord + QLatin1Char(' ') +
                   QString::fromStdString(std::filesystem::path(diagramPath).filename().string());
    layout.pageWord = pageWord.trimmed();
    layout.date = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    // The lambda holds layout and rows by reference, so it may only run before this function
    // returns.
    return common::ui::printOnChosenPrinter(
        jobName, choosePrinter, [&](QPainter &painter, const QSizeF &page, const std::function<bool()> &newPage) {
            common::ui::printList(painter, layout, rows, page, newPage);
        });
}

void setEditorListFonts(common::ui::ListPrintLayout &layout)
{
    layout.titleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    layout.columnFont = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    layout.rowFont = QFont(QStringLiteral("Arial"), 9);
}

bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const QString &jobName,
                     const std::string &diagramPath, const QString &headWord, const QString &pageWord,
                     const std::vector<common::ui::ListPrintColumn> &columns, const std::vector<QStringList> &rows)
{
    common::ui::ListPrintLayout layout;
    layout.columns = columns;
    setEditorListFonts(layout);
    return printEditorList(choosePrinter, jobName, diagramPath, headWord, pageWord, std::move(layout), rows);
}

} // namespace trackdraw
