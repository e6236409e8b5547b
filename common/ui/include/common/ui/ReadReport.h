#pragma once

#include "common/ReadProblem.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// What a reader skipped or dropped in a file, shown in a window the user can read at
// leisure: a status-bar line is overwritten by the next message, standard error is
// seen by nobody.
namespace common::ui {

// Opens a window (not modal, deleted when closed) titled title that lists the lines, one
// a line, selectable for copying, with a button that closes it. Nothing is shown when
// lines is empty (the result is then nullptr). The window's object name is
// "kvReadReport".
QDialog *showReadReport(QWidget *parent, const QString &title, const QStringList &lines);

// The readers' problems in the program's language (see common::readProblemText), one a line.
QStringList readProblemLines(const std::vector<common::ReadProblem> &problems, const common::ReadTextLookup &text);

} // namespace common::ui
