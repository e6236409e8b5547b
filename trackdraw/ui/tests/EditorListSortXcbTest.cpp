// The element lists sort when their column heads are clicked as the user clicks them.
#include "EditorFixture.h"

#include "SignalListWindow.h"
#include "SignalTools.h"
#include "TurnoutEditor.h"
#include "TurnoutListWindow.h"
#include "trackdraw/TurnoutParts.h"

#include "common/ui/RealInput.h"

#include <QHeaderView>

#include <tuple>

using namespace trackdraw;
using namespace trackdraw::test;
using namespace common::ui::test;

namespace {

// A click on the middle of a column head, through the X server.
bool clickHead(QTreeWidget *table, int column)
{
    QHeaderView *head = table->header();
    const QPoint at(head->sectionViewportPosition(column) + head->sectionSize(column) / 2, head->height() / 2);
    return clickAt(head->viewport(), at);
}

int cell(const QStringList &row, int column)
{
    // A two-bit signal's bit cell reads "1 + 2": its first bit counts.
    return row.value(column).trimmed().section(QLatin1Char(' '), 0, 0).toInt();
}

} // namespace

// The turnout list's heads take clicks: the first click on a column sorts it descending,
// the next ascending; rows of one bus line stay in address and bit order either way.
TEST_F(Editor, TurnoutListSortsByAClickedColumnHead)
{
    EditorController &e = start();
    diagram::Layout &layout = e.document().layout();
    for (int n = 101; n <= 140; ++n) {
        layout.turnouts[size_t(n)].busLine = int8_t(n % 2);
        layout.turnouts[size_t(n)].address = int16_t(10 + n % 7);
        layout.turnouts[size_t(n)].bit = int8_t(1 + n % 3);
        addTurnoutPart(layout, 2, 500, 500 + n, n, 7);
    }
    e.command(49);
    TurnoutListWindow *list = e.turnouts().listWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(showFocused(*list));
    const auto &rows = list->rows();
    ASSERT_GE(rows.size(), 40u);
    for (bool descending : {true, false}) {
        ASSERT_TRUE(clickHead(list->table(), 2));   // the bus line
        ASSERT_TRUE(waitFor([&] {
            return list->table()->header()->sortIndicatorSection() == 2 &&
                   list->table()->header()->sortIndicatorOrder() ==
                       (descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        })) << (descending ? "first click" : "second click");
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto &a = rows[i - 1], &b = rows[i];
            ASSERT_TRUE(descending ? a.line >= b.line : a.line <= b.line) << i;
            if (a.line == b.line) {
                ASSERT_TRUE(std::tie(a.address, a.bit) <= std::tie(b.address, b.bit)) << i;
            }
        }
        EXPECT_EQ(list->table()->topLevelItem(0)->text(0), QString::number(rows.front().number));
    }
}

// Sorted by bus line or address in either direction, rows of one bus line stay in ascending
// address and bit order, rows of one address in ascending bit and bus-line order.
TEST_F(Editor, SignalListTiesStayAscendingWhicheverWayAColumnSorts)
{
    EditorController &e = start();
    e.command(50);
    SignalListWindow *list = e.signalTools().listWindow();
    ASSERT_TRUE(list && list->isVisible());
    ASSERT_TRUE(showFocused(*list));
    common::ui::ListTable *table = list->table();
    constexpr int kLineColumn = 2, kAddressColumn = 3, kBitColumn = 4;
    struct Sort {
        int column;
        std::vector<int> ties; // the columns that order rows of equal value, in turn
    };
    for (const Sort &sort : {Sort{kLineColumn, {kAddressColumn, kBitColumn}},
                             Sort{kAddressColumn, {kBitColumn, kLineColumn}}}) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            for (int clicks = 0; clicks < 2 && !(table->header()->sortIndicatorSection() == sort.column &&
                                                   table->header()->sortIndicatorOrder() == order);
                 ++clicks) {
                const Qt::SortOrder before = table->header()->sortIndicatorOrder();
                const int beforeColumn = table->header()->sortIndicatorSection();
                ASSERT_TRUE(clickHead(table, sort.column));
                ASSERT_TRUE(waitFor([&] {
                    return table->header()->sortIndicatorSection() != beforeColumn ||
                           table->header()->sortIndicatorOrder() != before;
                }));
            }
            ASSERT_EQ(table->header()->sortIndicatorSection(), sort.column);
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
