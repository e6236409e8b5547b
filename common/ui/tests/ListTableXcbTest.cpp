// The list's column titles clicked as the user clicks them, through the X server.
#include "common/ui/ListTable.h"
#include "common/ui/RealInput.h"

#include <QHeaderView>

#include <gtest/gtest.h>

using namespace common::ui;
using namespace common::ui::test;

namespace {

// A left click on the middle of a column title.
bool clickTitle(QHeaderView *header, int column)
{
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    return clickAt(header->viewport(), at);
}

} // namespace

TEST(ListTable, OwnerSortingReportsTitleClicksAndKeepsTheGivenOrder)
{
    ListTable table;
    table.setSortedByOwner(true);
    table.setColumns({{QStringLiteral("A"), 60}, {QStringLiteral("B"), 60}});
    const std::vector<QStringList> rows = {{QStringLiteral("b"), QStringLiteral("2")},
                                           {QStringLiteral("a"), QStringLiteral("1")}};
    table.setRows(rows);
    table.resize(200, 120);
    ASSERT_TRUE(showFocused(table));
    std::vector<int> clicked;
    QObject::connect(&table, &ListTable::headClicked, [&](int column) { clicked.push_back(column); });

    ASSERT_TRUE(clickTitle(table.header(), 1));
    ASSERT_TRUE(waitFor([&] { return clicked.size() == 1; }));
    table.setRows(rows);   // new rows keep the titles clickable
    ASSERT_TRUE(clickTitle(table.header(), 0));
    ASSERT_TRUE(waitFor([&] { return clicked.size() == 2; }));
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
    EXPECT_EQ(table.shownRows(), rows);
    table.setSortMark(1, Qt::DescendingOrder);
    EXPECT_EQ(table.header()->sortIndicatorSection(), 1);
    EXPECT_EQ(table.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(table.shownRows(), rows);
}

