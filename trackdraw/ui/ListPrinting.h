#pragma once

#include "common/ui/ListTable.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QPrinter;

namespace trackdraw {

// Prints the rows of one of the editor's lists on the printer the user chooses: the job
// jobName (text kListJobText) on whole pages, the head word (text kListHeadText), a blank and
// the diagram's file name as the head, the page word and today's date in the foot. The columns
// and fonts come with the layout. False when no printer was chosen or it could not start.
constexpr int kListHeadText = 1375;
constexpr int kListJobText = 1387;
// Column heads of the printed lists that no window shows.
constexpr int kListHeadPushButton = 1377;
constexpr int kListHeadSection = 1378;
constexpr int kListHeadCoupled = 1379;
constexpr int kListHeadAddress = 1380;
constexpr int kListHeadKind = 1381;
constexpr int kListHeadNumber = 1382;
bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const QString &jobName,
                     const std::string &diagramPath, const QString &headWord, const QString &pageWord,
                     common::ui::ListPrintLayout layout,
                     const std::vector<QStringList> &rows);
// Gives a layout the editor lists' usual fonts (head 12 pt bold, columns 10 pt bold, rows 9 pt).
void setEditorListFonts(common::ui::ListPrintLayout &layout);
// The same with the editor lists' usual fonts (head 12 pt bold, columns 10 pt bold, rows 9 pt).
bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const QString &jobName,
                     const std::string &diagramPath, const QString &headWord, const QString &pageWord,
                     const std::vector<common::ui::ListPrintColumn> &columns, const std::vector<QStringList> &rows);

} // namespace trackdraw
