/*
 * Opens a local help file through the desktop's own URL handler.
 */
#include "common/ui/HelpPage.h"

#include <QDesktopServices>
#include <QUrl>

namespace common::ui {

bool openHelpPage(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace common::ui
