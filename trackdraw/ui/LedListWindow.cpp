/*
 * Fills the LED list window from the diagram and prints the same rows. open() sets the heads and
 * shows the window, then refresh() builds m_rows and hands them to the base class's table. print()
 * takes its rows from that same m_rows, so the printout shows the diagram as of the last refresh.
 */
#include "LedListWindow.h"

#include "ListPrinting.h"

namespace trackdraw {

namespace {
constexpr int kLedListTitle = 534;
constexpr int kLedListTextNumber = 106;
constexpr int kLedListTextName = 110;
constexpr int kLedListTextLine = 188;
constexpr int kLedListTextAddress = 192;
constexpr int kLedListTextBit = 187;
constexpr int kTextPrint = 194;
constexpr int kTextPrintName = 705;
constexpr int kTextPrintLine = 706;
constexpr int kTextPageWord = 708;
} // namespace

LedListWindow::LedListWindow(const EditorDocument &document, std::function<QString(int)> text,
                             common::WindowGeometryTable &windows, std::function<bool(QPrinter &)> choosePrinter,
                             QWidget *parent)
    : ElementListWindow(QStringLiteral("ledListWindow"), QStringLiteral("printLeds"), kWindowNumber, document,
                        std::move(text), windows, std::move(choosePrinter), parent,
                        kListBackground)   // the first row in the background's colour
{
}

void LedListWindow::open()
{
    // A window already open is only brought to the front; its rows, sorting and place stay as they
    // are.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    const Qt::Alignment centred = Qt::AlignCenter;
    setHeads(m_text(kLedListTitle),
             {{m_text(kLedListTextNumber), 58, centred},
              {m_text(kLedListTextName), 68},
              {m_text(kLedListTextLine), 68, centred},
              {m_text(kLedListTextAddress), 88, centred},
              {m_text(kLedListTextBit), 68, centred}},
             m_text(kTextPrint));
    showAtRememberedPlace({380, 310});
    // This must follow the showing, since refresh() does nothing while the window is hidden.
    refresh();
    // Opening sorts by number.
    table()->sortByColumn(0, Qt::AscendingOrder);
}

void LedListWindow::refresh()
{
    if (!isVisible())
        return;
    m_rows = buildLedListRows(m_document.layout());
    showRows(m_rows, ledTableCells);
}

bool LedListWindow::print()
{
    common::ui::ListPrintLayout layout;
    setEditorListFonts(layout);
    layout.titleYMm = 5;
    layout.columnTitleYMm = 13;
    // The printout has four columns: address and bit are left out, and the second column has no
    // title.
    layout.columns = {{10, QStringLiteral("LED"), 8, 0},
                      {20, QString(), 20, 0},
                      {45, m_text(kTextPrintName).trimmed(), 43, 0},
                      {83, m_text(kTextPrintLine).trimmed(), 79, 0}};
    return printRows(m_text(kTextPageWord), std::move(layout), rowsAsShown(m_rows, ledPrintCells));
}

} // namespace trackdraw
