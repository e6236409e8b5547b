#pragma once

#include <QString>

class QWidget;

namespace common::ui {

// The open or save requester of a program in its language: Qt's own dialog (the same on every
// desktop), big enough that its columns are not cut, and the files' dates written as the
// program's language writes them (the file list otherwise follows the system's locale, which
// may be another language). language: 1 German, 2 English, 3 Italian, 4 French. Empty when
// cancelled.
QString chooseFileName(QWidget *parent, bool save, const QString &title, const QString &start, const QString &filter,
                       int language);

// The filter of the settings dialog's auto-load requester: the diagram files (*.bws) or the
// timetable files (*.fp3) under the kind's name in the program's language, then all files.
QString layoutFileFilter(bool diagram, const QString &diagramName, const QString &timetableName);

// The settings dialog's auto-load requester for a diagram (true) or a timetable, with the kinds'
// names in the program's language. Empty when cancelled.
QString chooseLayoutFile(QWidget *parent, bool diagram, const QString &start, const QString &diagramName,
                         const QString &timetableName, int language);

// The folder requester in the same dress: folders only. Empty when cancelled.
QString chooseFolder(QWidget *parent, const QString &title, const QString &start, int language);

} // namespace common::ui
