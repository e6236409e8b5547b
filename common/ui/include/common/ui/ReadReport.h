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
// The window is as wide as its longest line where the screen allows, and wraps a longer
// line rather than cutting it.
QDialog *showReadReport(QWidget *parent, const QString &title, const QStringList &lines);

// The same window for notes (what was read and kept, which the user should know) and
// problems (what was not read as written), the notes first. It is titled problemsTitle when
// there is a problem, notesTitle when there are notes only: a note is never titled as a
// failure to read.
QDialog *showReadReport(QWidget *parent, const QString &problemsTitle, const QString &notesTitle,
                        const QStringList &notes, const QStringList &problems);

// The readers' problems in the program's language (see common::readProblemText), one a line.
QStringList readProblemLines(const std::vector<common::ReadProblem> &problems, const common::ReadTextLookup &text);

} // namespace common::ui
