/*
 * Shows the document's signals in a sortable list and prints them. open() sets the heads, loads
 * the rows through refresh() and sorts by the first column; a click on a row centres the sheet on
 * the signal's first part and highlights it through SignalTools. m_rows is what refresh() last
 * loaded, and print() works from it, so the list follows a changed document only after another
 * refresh().
 */
#include "SignalListWindow.h"

#include "EditorToolHost.h"
#include "EditorWindow.h"
#include "ListPrinting.h"
#include "SignalTools.h"

#include <QHeaderView>

#include <algorithm>
#include <tuple>

namespace trackdraw {

namespace {
constexpr int kSignalListTitle = 330, kSignalListPrint = 194, kSignalListPageWord = 708;
} // namespace

// The base class is built before m_editor is set, so its arguments use the parameter editor. The
// text lambda keeps a reference to it, so the editor must outlive the window.
SignalListWindow::SignalListWindow(EditorToolHost &editor, SignalTools &tools,
                                   std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : ElementListWindow(QStringLiteral("signalListWindow"), QStringLiteral("printSignals"), kWindowNumber,
                        editor.document(),
                        [&editor](int n) { return QString::fromStdString(editor.texts().text(n)); },
                        editor.general().windows, std::move(choosePrinter), parent),
      m_editor(editor), m_tools(tools)
{
    // Rows of one bus line or address stay in ascending address, bit and bus-line order
    // whichever way the column sorts.
    table()->setTiesInGivenOrder(true);
    // A new sort, or closing, drops the mark of the last row clicked.
    connect(table()->header(), &QHeaderView::sectionClicked, this, [this] { m_tools.clearHighlight(); });
    connect(this, &ElementListWindow::closed, this, [this] { m_tools.clearHighlight(); });
}

// Sets everything up anew on each call, so texts of a changed language and changes to the document
// appear when the list is opened again.
void SignalListWindow::open()
{
    auto text = [this](int n) { return QString::fromStdString(m_editor.texts().text(n)); };
    const Qt::Alignment centred = Qt::AlignCenter;
    // Text, width and, for some, alignment of ten columns. Their order has to agree with the cells
    // that signalListCells() returns.
    setHeads(text(kSignalListTitle),
             {{text(106), 58, centred},
              {text(110), 68},
              {text(188), 68, centred},
              {text(186), 78, centred},
              {text(187), 68, centred},
              {text(331), 100},
              {text(1160), 62},
              {text(255), 60, centred},
              {text(254), 70, centred},
              {text(357), 62, centred}},
             text(kSignalListPrint));
    QPalette p = table()->palette();
    p.setColor(QPalette::Window, kListBackground);
    table()->setPalette(p);
    // The rows are loaded before the sort and before the window is shown.
    refresh();
    // Sorted by number after opening.
    table()->sortByColumn(0, Qt::AscendingOrder);
    showAtRememberedPlace({720, 310});
    raise();
}

void SignalListWindow::refresh()
{
    // Replaces the rows as a whole. They are kept in the order handed to showRows(), because
    // print() starts from the same rows to find the order shown.
    m_rows = signalListRows(m_editor.document().layout());
    // Rows of one bus line or address keep the order of address, bit and bus line when a
    // column sorts.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const SignalListRow &a, const SignalListRow &b) {
        // The address decides first, then the bit, then the line: address 4 bit 8 comes before
        // address 5 bit 1. Rows equal in all three keep the order of signalListRows().
        return std::tie(a.address, a.bit, a.line) < std::tie(b.address, b.bit, b.line);
    });
    const TextLookup text = [this](int n) { return m_editor.texts().text(n); };
    showRows(m_rows, [&text](const SignalListRow &r) { return signalListCells(r, text); });
}

void SignalListWindow::rowClicked(int index)
{
    // Done before any check, so a click that leads to no signal still removes the old mark.
    m_tools.clearHighlight();
    const int n = rowNumber(index);
    if (n < 0)
        return;
    const diagram::Layout &layout = m_editor.document().layout();
    // A signal without parts has no place on the sheet, and firstPart 0 would give index -1 below.
    if (layout.signals[size_t(n)].partCount <= 0 || layout.signals[size_t(n)].firstPart <= 0)
        return;
    // firstPart counts from 1 and signalParts from 0: firstPart 7 is the element at index 6.
    // highlight() below is given this lowered index too.
    const diagram::SignalPart &p = layout.signalParts[size_t(layout.signals[size_t(n)].firstPart - 1)];
    m_tools.centreOn(p.x, p.y - 1);
    m_tools.highlight(n, layout.signals[size_t(n)].firstPart - 1, true);
}

bool SignalListWindow::print()
{
    const TextLookup text = [this](int n) { return m_editor.texts().text(n); };
    auto qtext = [&](int n) { return QString::fromStdString(text(n)); };
    // Paper has six columns with heads of their own, the second one blank, against ten in the
    // window. They belong to signalPrintCells(), not signalListCells(), so a change to one set
    // does not carry over to the other.
    const std::vector<common::ui::ListPrintColumn> columns = {{10, qtext(342), 8, 0},  {20, QString(), 20, 0},  {45, qtext(705), 43, 0},
                      {83, qtext(706), 79, 0}, {96, qtext(343), 96, 0}, {156, qtext(1160), 156, 0}};
    // The rows in the order shown.
    const std::vector<QStringList> rows =
        rowsAsShown(m_rows, [&text](const SignalListRow &r) { return signalPrintCells(r, text); });
    // The result of printRows() goes to the caller unchanged.
    return printRows(qtext(kSignalListPageWord), columns, rows);
}

} // namespace trackdraw
