#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace routeedit {

// Shows what could not be read from a file as it was opened (one line per problem:
// file, line, why) in a window the user can read, copy and close. It does not block.
void showReadReport(QWidget *parent, const QString &title, const QStringList &lines);

} // namespace routeedit
