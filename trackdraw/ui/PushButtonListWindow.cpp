/*
 * Shows the push buttons as a table and prints them. open() sets the headings, shows the window
 * and calls refresh(), which builds m_rows from the document; print() works from those same rows
 * and does not read the document again.
 */
#include "PushButtonListWindow.h"
#include "ListPrinting.h"

#include "trackdraw/EditorDocument.h"

namespace trackdraw {

namespace {
constexpr int kButtonListTitle = 465;
constexpr int kButtonListPrint = 194;
constexpr int kButtonListPageWord = 708;
} // namespace

PushButtonListWindow::PushButtonListWindow(const EditorDocument &document, std::function<QString(int)> text,
                                           common::WindowGeometryTable &windows,
                                           std::function<bool(QPrinter &)> choosePrinter, QWidget *parent)
    : ElementListWindow(QStringLiteral("pushButtonListWindow"), QStringLiteral("printButtons"), kWindowNumber,
                        document, std::move(text), windows, std::move(choosePrinter), parent,
                        kListBackground)   // the first row in the background's colour
{
}

void PushButtonListWindow::open()
{
    // The headings are set at each opening, so they follow the current texts; a window already
    // open is just raised and refreshed. The ten widths add up to 672, a little under the 700
    // passed below.
    if (!isVisible()) {
        const Qt::Alignment centred = Qt::AlignCenter;
        setHeads(m_text(kButtonListTitle),
                 {{m_text(106), 58, centred},
                  {m_text(110), 68},
                  {m_text(188), 68, centred},
                  {m_text(192), 88, centred},
                  {m_text(187), 68, centred},
                  {m_text(439), 68, centred},
                  {m_text(440), 68, centred},
                  {m_text(441), 68, centred},
                  {m_text(442), 68, centred},
                  {m_text(443).trimmed(), 50, centred}},
                 m_text(kButtonListPrint));
        showAtRememberedPlace({700, 310});
    }
    raise();
    // Must come after the window is shown, because refresh() does nothing while it is hidden.
    refresh();
}

void PushButtonListWindow::refresh()
{
    if (!isVisible())
        return;
    m_rows = pushButtonListRows(m_document.layout());
    showRows(m_rows, pushButtonListCells);
}

bool PushButtonListWindow::print()
{
    common::ui::ListPrintLayout layout;
    // The screen headings serve for paper too, without colons and outer spaces: " Bit: " becomes
    // "Bit".
    auto head = [this](int n) { return m_text(n).remove(QLatin1Char(':')).trimmed(); };
    layout.columns = {{10, m_text(kListHeadPushButton), 8, 0}, {17, {}, 17, 0},       {45, head(705), 43, 0},
                      {123, head(706), 119, 0},             {150, head(419), 138, 0}, {169, head(418), 161, 0}};
    layout.titleFont = QFont(QStringLiteral("Verdana"), 9);
    layout.columnFont = QFont(QStringLiteral("Verdana"), 12);
    layout.rowFont = QFont(QStringLiteral("Verdana"), 11);
    return printRows(m_text(kButtonListPageWord), std::move(layout), rowsAsShown(m_rows, pushButtonPrintCells));
}

} // namespace trackdraw
