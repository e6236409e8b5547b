#pragma once

#include "common/ui/ListTable.h"

#include <functional>
#include <string>

class QPrinter;

namespace trackdraw {

// The page layout of the editor's list printouts: the head names the diagram's file, the
// foot the page and today's date, in the list fonts.
common::ui::ListPrintLayout editorListLayout(const std::string &diagramPath, const QString &pageWord);

// Prints the rows on the printer the user chooses (job "test", the whole page); false when
// none was chosen or it could not start.
bool printEditorList(const std::function<bool(QPrinter &)> &choosePrinter, const common::ui::ListPrintLayout &layout,
                     const std::vector<QStringList> &rows);

} // namespace trackdraw
