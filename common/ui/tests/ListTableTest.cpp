/*
 * Checks a list in two ways: on screen, where sorting moves the rows but each keeps the index it
 * was given, and on paper, by printing made-up rows to a PDF and reading its text back. The
 * helpers at the top serve the paper test only. That test compares page counts first, as these
 * need no outside tool, and skips the text checks when no text comes back.
 */
#include "common/ui/ListTable.h"
#include "common/ui/QtTestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace common::ui;

namespace {

std::vector<QStringList> numberedRows(int count)
{
    std::vector<QStringList> rows;
    // Row 2, for example, is "2", "98", "row2".
    for (int i = 0; i < count; ++i)
        rows.push_back({QString::number(i % 9), QString::number(100 - i), QStringLiteral("row%1").arg(i)});
    return rows;
}

ListPrintLayout printLayout()
{
    ListPrintLayout l;
    l.title = QStringLiteral("Stellwerk: Demo.bws");
    // The 3 at Adr is the number of digits it is filled up to with zeros: 98 is printed as 098.
    l.columns = {{10, QStringLiteral("Bus"), 8, 0}, {38, QStringLiteral("Adr"), 38, 3}, {68, QStringLiteral("Name"), 68, 0}};
    l.pageWord = QStringLiteral("Seite");
    l.date = QStringLiteral("01.02.2026");
    l.titleFont = l.columnFont = l.rowFont = QFont(QStringLiteral("Liberation Sans"), 9);
    return l;
}

// Returns the number of pages printed. The painter is declared after the writer, so it ends first
// and the PDF is complete when the function returns.
int printToPdf(const QString &path, const std::vector<QStringList> &rows)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    QPainter painter(&pdf);
    return printList(painter, printLayout(), rows, QSizeF(210, 297), [&] { return pdf.newPage(); });
}

} // namespace

TEST(ListTable, TitleClickSortsNumbersAsNumbersAndRowsKeepTheirIndex)
{
    ListTable table;
    table.setColumns({{QStringLiteral("A"), 40}, {QStringLiteral("B"), 40}, {QStringLiteral("C"), 80}});
    table.setRows({{QStringLiteral("x"), QStringLiteral("10"), QStringLiteral("c")},
                   {QStringLiteral("y"), QStringLiteral("9"), QStringLiteral("a")},
                   {QStringLiteral("z"), QStringLiteral("100"), QStringLiteral("b")}});
    EXPECT_EQ(table.shownRows()[0][0], QStringLiteral("x"));   // the given order first
    // Column B has to come out as 9, 10, 100; sorted as text it would be 10, 100, 9.
    table.header()->setSortIndicator(1, Qt::AscendingOrder);   // what a click on the title sets
    const auto shown = table.shownRows();
    EXPECT_EQ(shown[0][1], QStringLiteral("9"));
    EXPECT_EQ(shown[2][1], QStringLiteral("100"));
    // The row with 9 is on top now but was given second, so its index is still 1.
    EXPECT_EQ(ListTable::rowIndex(table.topLevelItem(0)), 1);
    // Descending by C puts "c" on top, the row given first, hence index 0.
    table.sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(ListTable::rowIndex(table.topLevelItem(0)), 0);
    EXPECT_TRUE(table.alternatingRowColors());
}

TEST(ListTable, PrintoutShowsHeaderRowsAndFootAndBreaksLongLists)
{
    QTemporaryDir dir;
    const QString shortPdf = dir.filePath(QStringLiteral("short.pdf"));
    EXPECT_EQ(printToPdf(shortPdf, numberedRows(3)), 1);
    const QString longPdf = dir.filePath(QStringLiteral("long.pdf"));
    // 19 mm to 297 - 15 mm in steps of 5 mm: 53 rows fit on the first page.
    EXPECT_EQ(printToPdf(longPdf, numberedRows(60)), 2);

    const QStringList one = common::ui::test::pdfTextPages(shortPdf);
    if (one.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(one.size(), 1);
    EXPECT_TRUE(one[0].contains(QStringLiteral("Stellwerk: Demo.bws")));
    for (const char *head : {"Bus", "Adr", "Name"})
        EXPECT_TRUE(one[0].contains(QLatin1String(head))) << head;
    // The gaps between columns come back as varying white space, so the pattern leaves their width
    // open.
    EXPECT_TRUE(one[0].contains(QRegularExpression(QStringLiteral("0\\s+100\\s+row0"))));
    EXPECT_TRUE(one[0].contains(QRegularExpression(QStringLiteral("2\\s+098\\s+row2"))));
    EXPECT_TRUE(one[0].contains(QStringLiteral("Seite 1")));
    EXPECT_TRUE(one[0].contains(QStringLiteral("01.02.2026")));

    const QStringList two = common::ui::test::pdfTextPages(longPdf);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].contains(QStringLiteral("Seite 1")));
    EXPECT_TRUE(two[1].contains(QStringLiteral("Stellwerk: Demo.bws")));
    EXPECT_TRUE(two[1].contains(QStringLiteral("Seite 2")));
    EXPECT_TRUE(two[1].contains(QStringLiteral("row59")));
    EXPECT_FALSE(two[0].contains(QStringLiteral("row59")));
    // With 53 rows on the first page, counted from row0, row52 is its last and row53 opens the
    // second page.
    EXPECT_TRUE(two[0].contains(QStringLiteral("row52")));
    EXPECT_TRUE(two[1].contains(QStringLiteral("row53")));
}
