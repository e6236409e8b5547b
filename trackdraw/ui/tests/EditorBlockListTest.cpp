// The track-section list, its printout, the walk and the bus-line change, as a user meets them.
#include "BlockListWindow.h"
#include "BusLineChangeDialog.h"
#include "EditorFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// Command numbers as handed to EditorController::command(): 48 opens the section list, 443 starts
// the walk, 461 and 481 open the same bus-line dialog for sections and for turnouts.
constexpr int kListCommand = 48;
constexpr int kWalkCommand = 443;
constexpr int kSectionLinesCommand = 461;
constexpr int kTurnoutLinesCommand = 481;

std::vector<int> numbersOf(const std::vector<EditorBlockListRow> &rows)
{
    std::vector<int> out;
    for (const EditorBlockListRow &r : rows)
        out.push_back(r.number);
    return out;
}

// The colour of the middle of a section's first segment on the sheet.
QRgb sectionPixel(EditorController &e, int block)
{
    const diagram::Layout &l = e.document().layout();
    // Sections are addressed by number, and firstSegment indexes segments directly, with nothing
    // subtracted. The section must have a segment, as the index is not checked here.
    const diagram::BlockSegment &s = l.segments[size_t(l.blocks[size_t(block)].firstSegment)];
    // Reads one pixel below the segment's middle, in integer steps: x1 = 10 and x2 = 21 give 15.
    // QColor drops the alpha, so the result compares equal to an opaque qRgb() value.
    return QColor(e.window()->surface().snapshot().pixel((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2 + 1)).rgb();
}

} // namespace

// Emitting sectionClicked by hand runs the connected slots without a mouse event, so the sort
// marks read below are those the slots have set.
TEST_F(Editor, SectionListSortsByItsHeadsWithTiesAscending)
{
    EditorController &e = start();
    e.command(kListCommand);
    BlockListWindow *w = e.blockListWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(w->rows().size(), 14u);   // the demo's sections, by number
    EXPECT_EQ(w->rows().front().number, 1);
    EXPECT_EQ(w->table()->shownRows()[8],
              (QStringList{"9", "", "11", "1", "1", "", "", "Strecke West"}));

    // The address head, clicked twice: descending, then ascending; the bits of one address
    // always ascend.
    Q_EMIT w->table()->header()->sectionClicked(2);
    // Sections 9 to 14 are on address 11, sections 1 to 8 on address 10. Reversing the whole list
    // would put 14 first; here the addresses turn round while sections of equal address keep
    // ascending.
    EXPECT_EQ(numbersOf(w->rows()), (std::vector<int>{9, 10, 11, 12, 13, 14, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(w->table()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    Q_EMIT w->table()->header()->sectionClicked(2);
    EXPECT_EQ(numbersOf(w->rows()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    // The number head first sorts descending; the shown rows follow the order.
    Q_EMIT w->table()->header()->sectionClicked(0);
    EXPECT_EQ(w->rows().front().number, 14);
    EXPECT_EQ(w->table()->shownRows().front().front(), QStringLiteral("14"));
    // The description does not sort; the head of the sorted column stays marked.
    Q_EMIT w->table()->header()->sectionClicked(7);
    EXPECT_EQ(w->rows().front().number, 14);
    EXPECT_EQ(w->table()->header()->sortIndicatorSection(), 0);

    // A change of the sections refreshes the list in its order.
    e.document().layout().blocks[14].segmentCount = 0;
    // The layout was edited directly, so the list hears of it through the redraw command. Without
    // segments section 14 drops out, and 13 leads the order, which still descends.
    e.command(CmdRedraw);
    EXPECT_EQ(w->rows().front().number, 13);
    // Opened again it starts by number, where it was closed, in its own size.
    EXPECT_EQ(w->size(), QSize(617, 310));
    // Position and size are both changed before closing, to tell what is kept from what is reset:
    // the place (40, 50) survives, 700 x 400 goes back to 617 x 310. The pointer w is used again
    // after close(), so the window has to outlive it.
    w->move(40, 50);
    w->resize(700, 400);
    w->close();
    e.command(kListCommand);
    EXPECT_EQ(w->rows().front().number, 1);
    EXPECT_EQ(w->pos(), QPoint(40, 50));
    EXPECT_EQ(w->size(), QSize(617, 310));
}

TEST_F(Editor, SectionListRowClickHighlightsItsSection)
{
    EditorController &e = start();
    e.command(kListCommand);
    BlockListWindow *w = e.blockListWindow();
    ASSERT_NE(w, nullptr);
    const QRgb normal = sectionPixel(e, 1);
    Q_EMIT w->table()->rowClicked(0);
    // The highlight holds a section number, not a row index: row 0 gives 1 and row 1 gives 2 while
    // the list is sorted by number.
    EXPECT_EQ(e.blockListHighlight(), 1);
    EXPECT_EQ(sectionPixel(e, 1), qRgb(255, 0, 0));
    Q_EMIT w->table()->rowClicked(1);
    EXPECT_EQ(e.blockListHighlight(), 2);
    EXPECT_EQ(sectionPixel(e, 2), qRgb(255, 0, 0));
    EXPECT_EQ(sectionPixel(e, 1), normal);
}

TEST_F(Editor, SectionListPrintsHeadRowsAndFoot)
{
    EditorController &e = start();
    e.command(kListCommand);
    BlockListWindow *w = e.blockListWindow();
    ASSERT_NE(w, nullptr);
    QPushButton *print = w->printButton();
    ASSERT_NE(print, nullptr);
    // The print goes to picture.pdf in the test's folder and its text is read back from there.
    // With no text to read the rest is skipped, though the printing itself has run.
    print->click();
    const QStringList pages = common::ui::test::pdfTextPages(QString::fromStdString(file("picture.pdf")));
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages.size(), 1);
    const QString &page = pages[0];
    EXPECT_TRUE(page.contains(QStringLiteral("Stellwerk: ")));
    EXPECT_TRUE(page.contains(QStringLiteral("Demo.bws")));
    EXPECT_TRUE(page.contains(QString::fromStdString(e.texts().text(146))));
    // Number and label, address and bit, bus line, a further value and the description, in this
    // order; \s+ takes up whatever spacing the text extraction leaves between the columns.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("001 / G1\\s+010 / 1\\s+1\\s+40\\s+Gleis 1"))))
        << page.toStdString();
    // Section 9 has no label and no value before its description, so the number stands without a
    // slash and the description follows the bus line at once. The line break in front ties 009 to
    // the start of a line.
    EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("\\n\\s*009\\s+011 / 1\\s+1\\s+Strecke West"))));
    EXPECT_TRUE(page.contains(QString::fromStdString(e.texts().text(708)).trimmed() + QStringLiteral(" 1")));
    EXPECT_TRUE(page.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
}

// On a page 280 mm high the rows run from 19 mm in steps of 5 mm: the row at 264 mm is the
// last of the page (269 + 15 > 280), the next page starts with its head again.
TEST(BlockListPrintout, BreaksAfterTheRowAt264MmOnA280MmPage)
{
    // No editor is needed here: the print function gets a painter, rows and a text source
    // directly. The folder is deleted with dir, so dir must live until both files are read.
    QTemporaryDir dir;
    auto printRows = [&](const QString &name, int count) {
        std::vector<EditorBlockListRow> rows;
        for (int n = 1; n <= count; ++n)
            rows.push_back({n, "", 10, 1, 1, 0, 0, "row" + std::to_string(n)});
        // Page size, margins and resolution are set before the painter begins, so the first page
        // has them too. The painter is declared after the writer and so destroyed first, which
        // completes the file before the lambda is left.
        QPdfWriter pdf(dir.filePath(name));
        pdf.setPageSize(QPageSize(QSizeF(210, 280), QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(300);
        QPainter painter(&pdf);
        // Texts without a wording here come out as T and their number, so the head's columns can
        // be recognised by number on the page.
        const auto text = [](int n) {
            return n == 708 ? QStringLiteral("Seite") : n == 1375 ? QStringLiteral("Stellwerk:") : QStringLiteral("T%1").arg(n);
        };
        return printEditorBlockList(painter, rows, QStringLiteral("/data/Demo.bws"), text, QSizeF(210, 280),
                                    [&] { return pdf.newPage(); });
    };
    // Rows at 19, 24 and so on to 264 mm make (264 - 19) / 5 + 1 = 50 on the first page, which
    // leaves 10 of the 60 for a second. The return value is the number of pages, 1 even with no
    // rows.
    EXPECT_EQ(printRows(QStringLiteral("long.pdf"), 60), 2);
    EXPECT_EQ(printRows(QStringLiteral("empty.pdf"), 0), 1);

    const QStringList pages = common::ui::test::pdfTextPages(dir.filePath(QStringLiteral("long.pdf")));
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("050\\s+010 / 1\\s+1\\s+row50"))));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("row51")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Seite 1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Stellwerk: /data/Demo.bws")));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("T146\\s+T705\\s+T706\\s+T133\\s+T707\\s+T135"))));
    EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("051\\s+010 / 1"))));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite 2")));

    // No rows: the head and one foot.
    const QStringList empty = common::ui::test::pdfTextPages(dir.filePath(QStringLiteral("empty.pdf")));
    ASSERT_EQ(empty.size(), 1);
    EXPECT_TRUE(empty[0].contains(QStringLiteral("Stellwerk: /data/Demo.bws")));
    EXPECT_TRUE(empty[0].contains(QStringLiteral("Seite 1")));
}

TEST_F(Editor, WalkShowsEverySectionUntilEscAndTakesNoCommandMeanwhile)
{
    EditorController &e = start();
    // A known message to come back to: the walk takes over the status line and must restore this
    // text however it ends.
    e.window()->showStatusMessage(QStringLiteral("before"));
    const QRgb normal = sectionPixel(e, 1);
    e.command(kWalkCommand);
    EXPECT_EQ(e.blockWalkSection(), 1);
    EXPECT_EQ(sectionPixel(e, 1), qRgb(0, 255, 0));
    const QString status = e.window()->statusText(MessageField);
    EXPECT_EQ(status, QStringLiteral("Gleisabschnitt  001/G1,  Bus 1,  Adresse 010,  Bit 1,  Zahl 2: 40.  "
                                     "Linke Taste oder Return: nächster. Rechtsklick oder Esc bricht ab."));

    EXPECT_TRUE(e.sheetKey(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(e.blockWalkSection(), 2);
    EXPECT_EQ(sectionPixel(e, 1), normal);
    e.sheetClicked(10, 10, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(e.blockWalkSection(), 3);
    EXPECT_TRUE(e.sheetKey(Qt::Key_X, Qt::NoModifier));   // dropped
    e.sheetClicked(10, 10, Qt::MiddleButton, Qt::NoModifier);
    e.command(kListCommand);                              // no command while the walk runs
    // The list was not opened before in this test, so a null window shows that the command was
    // dropped.
    EXPECT_EQ(e.blockListWindow(), nullptr);
    EXPECT_EQ(e.blockWalkSection(), 3);

    struct Case {
        std::function<void()> end;
        const char *what;
    };
    const Case ends[] = {
        {[&] { e.sheetKey(Qt::Key_Escape, Qt::NoModifier); }, "Esc"},
        {[&] { e.sheetKey(Qt::Key_A, Qt::NoModifier); }, "A"},
        {[&] { e.sheetClicked(10, 10, Qt::RightButton, Qt::NoModifier); }, "right click"},
    };
    for (const Case &c : ends) {
        // The first case ends the walk still running at section 3; the later ones find 0, which
        // means no walk, and start a new one.
        if (e.blockWalkSection() == 0)
            e.command(kWalkCommand);
        const int shown = e.blockWalkSection();
        ASSERT_GT(shown, 0) << c.what;
        c.end();
        EXPECT_EQ(e.blockWalkSection(), 0) << c.what;
        EXPECT_NE(sectionPixel(e, shown), qRgb(0, 255, 0)) << c.what;
        EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("before")) << c.what;
    }
    // Return after the last section ends the walk too.
    e.command(kWalkCommand);
    // The walk starts at 1, so 13 presses reach section 14 and the fourteenth ends it.
    for (int n = 0; n < 14; ++n)
        e.sheetKey(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(e.blockWalkSection(), 0);
    EXPECT_EQ(e.window()->statusText(MessageField), QStringLiteral("before"));
}

TEST_F(Editor, BusLineChangeMovesTheSectionsOfTheRangeAndTheIndexFollows)
{
    EditorController &e = start();
    e.command(kListCommand);
    e.command(kSectionLinesCommand);
    BusLineChangeDialog *d = e.busLineChangeDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->lastBox()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(d->firstBox()->currentText(), QStringLiteral("1"));

    // Equal lines: nothing is asked and the dialog stays.
    d->sourceBox()->setCurrentText(QStringLiteral("1"));
    d->targetBox()->setCurrentText(QStringLiteral("1"));
    d->applyButton()->click();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(d->isVisible());

    // No: nothing changes, the dialog closes.
    d->targetBox()->setCurrentText(QStringLiteral("2"));
    d->lastBox()->setCurrentText(QStringLiteral("10"));
    yes = false;
    d->applyButton()->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(e.document().layout().blocks[1].busLine, 1);
    EXPECT_FALSE(e.document().modified());

    yes = true;
    e.command(kSectionLinesCommand);
    d->sourceBox()->setCurrentText(QStringLiteral("1"));
    d->targetBox()->setCurrentText(QStringLiteral("2"));
    d->lastBox()->setCurrentText(QStringLiteral("10"));
    d->applyButton()->click();
    ASSERT_EQ(questions.size(), 2);
    const diagram::Layout &l = e.document().layout();
    for (int n = 1; n <= 14; ++n) {
        const int line = n <= 10 ? 2 : 1;
        EXPECT_EQ(l.blocks[size_t(n)].busLine, line) << n;
        // The index counts bits from 0, the layout from 1: section 9 with address 11 and bit 1 is
        // looked up in cell (2, 11, 0).
        const buslink::AddressIndex::Cell &cell =
            e.document().addressIndex().cell(line, l.blocks[size_t(n)].address, l.blocks[size_t(n)].bit - 1);
        // A cell can hold several entries, hence the search by kind and number.
        EXPECT_TRUE(std::any_of(cell.begin(), cell.end(),
                                [n](const auto &a) { return a.kind == buslink::KindBlock && a.number == n; }))
            << n;
    }
    // Section 1 stood in this cell before the change. Entries of other kinds may remain there, but
    // no section.
    EXPECT_TRUE(e.document().addressIndex().cell(1, 10, 0).empty() ||
                std::none_of(e.document().addressIndex().cell(1, 10, 0).begin(),
                             e.document().addressIndex().cell(1, 10, 0).end(),
                             [](const auto &a) { return a.kind == buslink::KindBlock; }));
    for (int t = 1; t < int(l.turnouts.size()); ++t) {
        if (l.turnouts[size_t(t)].partCount > 0) {
            EXPECT_EQ(l.turnouts[size_t(t)].busLine, 1) << "turnout " << t;
        }
    }
    EXPECT_TRUE(e.document().modified());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("10 ") + QString::fromStdString(e.texts().text(720))))
        << messages.last().toStdString();
    EXPECT_FALSE(d->isVisible());
    // The open list shows the new lines.
    EXPECT_EQ(e.blockListWindow()->table()->shownRows()[0][4], QStringLiteral("2"));
    EXPECT_EQ(e.blockListWindow()->table()->shownRows()[13][4], QStringLiteral("1"));

    // The turnouts' dialog preselects their line and offers their numbers.
    e.command(kTurnoutLinesCommand);
    EXPECT_EQ(d->kind(), BusLineChangeKind::Turnouts);
    EXPECT_EQ(d->sourceBox()->currentText(), QStringLiteral("1"));
}
