#include "EditorFixture.h"

#include "SignalListWindow.h"
#include "SignalTools.h"

#include <QHeaderView>
#include <QMouseEvent>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

void clickHead(QTreeWidget *table, int column)
{
    QHeaderView *head = table->header();
    const QPoint at(head->sectionViewportPosition(column) + head->sectionSize(column) / 2, head->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, head->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(head->viewport(), &event);
    }
}

// Column numbers of the signal list.
constexpr int kLineColumn = 2, kAddressColumn = 3, kBitColumn = 4;

int cell(const QStringList &row, int column)
{
    // A two-bit signal's bit cell reads "1 + 2": its first bit counts.
    return row.value(column).trimmed().section(QLatin1Char(' '), 0, 0).toInt();
}

} // namespace

// Sorted by bus line or address in either direction, rows of one bus line stay in ascending
// address and bit order, rows of one address in ascending bit and bus-line order.
TEST_F(Editor, SignalListTiesStayAscendingWhicheverWayAColumnSorts)
{
    EditorController &e = start();
    e.command(50);
    SignalListWindow *list = e.signalTools().listWindow();
    ASSERT_TRUE(list && list->isVisible());
    common::ui::ListTable *table = list->table();
    struct Sort {
        int column;
        std::vector<int> ties; // the columns that order rows of equal value, in turn
    };
    for (const Sort &sort : {Sort{kLineColumn, {kAddressColumn, kBitColumn}},
                             Sort{kAddressColumn, {kBitColumn, kLineColumn}}}) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            clickHead(table, sort.column);
            if (table->header()->sortIndicatorOrder() != order)
                clickHead(table, sort.column);
            ASSERT_EQ(table->header()->sortIndicatorOrder(), order);
            const std::vector<QStringList> rows = table->shownRows();
            int tiedPairs = 0;
            for (size_t i = 0; i + 1 < rows.size(); ++i) {
                const int a = cell(rows[i], sort.column), b = cell(rows[i + 1], sort.column);
                EXPECT_TRUE(order == Qt::AscendingOrder ? a <= b : a >= b) << "column " << sort.column;
                if (a != b)
                    continue;
                ++tiedPairs;
                const auto key = [&](const QStringList &row) {
                    return std::pair(cell(row, sort.ties[0]), cell(row, sort.ties[1]));
                };
                EXPECT_LE(key(rows[i]), key(rows[i + 1]))
                    << "column " << sort.column << (order == Qt::DescendingOrder ? " descending" : " ascending")
                    << ", rows " << i << " and " << i + 1;
            }
            EXPECT_GT(tiedPairs, 0) << "the demo has signals that share a bus line and an address";
        }
    }
}
