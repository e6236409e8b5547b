// The log window keeps a bounded number of rows, newest first.
#include "DeskController.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace opsdesk {
namespace {

TEST(DeskLogWindow, KeepsAtMostItsRowsNewestFirst)
{
    QTreeWidget window;
    window.setColumnCount(1);
    for (int i = 0; i < 101; ++i)
        window.addTopLevelItem(new QTreeWidgetItem(QStringList{QString()}));
    const int lines = kLogWindowRows + 500;
    for (int i = 1; i <= lines; ++i)
        insertLogRow(window, QStringLiteral("Zeile %1").arg(i));
    insertLogRow(window, QString());   // an empty text adds no row
    ASSERT_EQ(window.topLevelItemCount(), kLogWindowRows);
    EXPECT_EQ(window.topLevelItem(0)->text(0), QStringLiteral("Zeile %1").arg(lines));
    EXPECT_EQ(window.topLevelItem(kLogWindowRows - 1)->text(0), QStringLiteral("Zeile %1").arg(lines - kLogWindowRows + 1));
}

} // namespace
} // namespace opsdesk
