/*
 * Runs the tools around one main window at a time: overview list, printouts, category names and
 * speed measurement. attach() ties them to the window's actions, and from there each command reads
 * the form or the book and reaches the rest of the program through m_hooks. The tool windows are
 * held in QPointers, so a null pointer means that a window was not made, was destroyed or was let
 * go by attach(). Sorting and category edits change the shared book and texts, while accepted
 * speeds go only into the form's fields.
 */
#include "LocoBaseTools.h"

#include "LocoBaseWindow.h"
#include "LocoPrintout.h"
#include "locobase/DecoderFormats.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>

namespace locobase::ui {

namespace {

// The names of the print jobs: the data sheet's and the list's.
constexpr int kDataSheetJobText = 426, kListJobText = 427;

// Centred over the main window.
void placeOver(QWidget *window, QWidget *owner)
{
    // Callers show the window first, because Qt settles the size of a window without a set size
    // when it is shown. Example: an owner frame at (100,100) of 800x600 has its centre at
    // (499,399); a 400x300 window has (199,149), so it moves to (300,250).
    if (owner)
        window->move(owner->frameGeometry().center() - window->rect().center());
}

} // namespace

LocoBaseTools::LocoBaseTools(LocoBook &book, LocoTexts &texts, MeasureBus &bus, const platform::Clock &clock,
                             Hooks hooks)
    : m_book(book), m_texts(texts), m_bus(bus), m_clock(clock), m_hooks(std::move(hooks))
{
}

LocoBaseTools::~LocoBaseTools()
{
    shutdown();
}

QString LocoBaseTools::t(int n) const
{
    return QString::fromStdString(m_texts.text(n));
}

void LocoBaseTools::attach(LocoBaseWindow *window, int language)
{
    // The windows of an earlier main window go with it.
    shutdown();
    // close() with WA_DeleteOnClose deletes later, and the list and measurement windows are not
    // closed here. Without clearing the pointers, the next open command could reuse a window made
    // for the earlier main window.
    m_list = nullptr;
    m_categories = nullptr;
    m_measure = nullptr;
    m_window = window;
    m_language = language;
    // Attach each main window once: a second call with the same window would connect its actions
    // again and run every command twice per click.
    connect(window->printAction, &QAction::triggered, this, [this] { print(0); });
    connect(window->categoryAction, &QAction::triggered, this, &LocoBaseTools::openCategories);
    connect(window->measureAction, &QAction::triggered, this, &LocoBaseTools::openMeasure);
}

void LocoBaseTools::shutdown()
{
    if (m_measure)
        m_measure->stopNow();
    if (m_categories)
        m_categories->close();
}

// ---------------------------------------------------------------- overview list and printouts

void LocoBaseTools::print(int mode)
{
    if (!m_window)
        return;
    // With the list on screen, mode 0 does nothing; mode 1 then offers the list printout even if
    // the form holds a name.
    const bool listOpen = m_list && m_list->isVisible();
    if (!m_window->form()->nameText().trimmed().isEmpty() && !listOpen) {
        if (m_hooks.askYesNo(t(154), t(155)))
            printDataSheet();
    } else if (mode == 1) {
        if (m_hooks.askYesNo(t(154), t(162)))
            printList();
    } else if (mode == 0 && !listOpen) {
        openList();
    }
}

void LocoBaseTools::printDataSheet()
{
    // Only the loco the form shows: a name typed for a new loco has no sheet yet.
    const LocoRecord *loco = m_book.editing() ? m_book.current() : nullptr;
    QPrinter printer(QPrinter::HighResolution);
    if (!m_hooks.choosePrinter(printer, t(kDataSheetJobText)) || !loco)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    LocoPrintout(painter, printer, m_texts).dataSheet(*loco);
    painter.end();
}

void LocoBaseTools::printList()
{
    QPrinter printer(QPrinter::HighResolution);
    if (!m_hooks.choosePrinter(printer, t(kListJobText)))
        return;
    QPainter painter;
    // begin() fails when the printer cannot be opened for painting; the job then ends here, before
    // any drawing.
    if (!painter.begin(&printer))
        return;
    LocoPrintout(painter, printer, m_texts).list(m_book.locos(), QDate::currentDate());
    painter.end();
}

void LocoBaseTools::openList()
{
    if (m_list) {
        m_list->fill(m_book.locos());
        m_list->show();
        m_list->raise();
        return;
    }
    m_list = new LocoListWindow(m_texts, m_window);
    m_list->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_list, &LocoListWindow::sortRequested, this, &LocoBaseTools::sortList);
    connect(m_list, &LocoListWindow::printRequested, this, [this] { print(1); });
    connect(m_list, &LocoListWindow::locoChosen, this, [this](const QString &name) { m_hooks.showLoco(name); });
    m_list->fill(m_book.locos());
    m_list->show();
    placeOver(m_list, m_window);
}

void LocoBaseTools::sortList(int column)
{
    // The order is changed in the book, not just in the window, so printList() and a reopened list
    // show the same order. A column that does not sort only refills the list.
    if (overviewColumnSorts(column))
        m_book.sortBy([column](const LocoRecord &a, const LocoRecord &b) { return overviewLess(column, a, b); });
    if (m_list)
        m_list->fill(m_book.locos());
}

// ---------------------------------------------------------------- categories

void LocoBaseTools::openCategories()
{
    if (m_categories) {
        m_categories->raise();
        return;
    }
    m_categories = new CategoryWindow(m_texts, m_window);
    m_categories->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_categories, &CategoryWindow::closedWithNames, this, [this](const auto &names) {
        // Category numbers run from 1 to kCategoryCount, and entry 0 stays untouched. The names
        // must be in m_texts before the hook runs, as it is given none.
        for (int n = 1; n <= kCategoryCount; ++n)
            m_texts.categories[size_t(n)] = names[size_t(n)];
        m_hooks.saveCategories();
    });
    m_categories->show();
    placeOver(m_categories, m_window);
}

// ---------------------------------------------------------------- speed measurement

void LocoBaseTools::openMeasure()
{
    if (!m_window)
        return;
    LocoEditorForm *form = m_window->form();
    if (form->nameText().trimmed().isEmpty()) {
        m_hooks.message(t(168), t(169) + t(141));
        form->focusField(FormField::Name);
        return;
    }
    if (form->addressEdit()->text().trimmed().isEmpty()) {
        m_hooks.message(t(168), t(169) + t(142));
        form->focusField(FormField::Address);
        return;
    }
    // A visible window is only raised, so it keeps the loco it was opened with even if the form
    // has moved on to another.
    if (m_measure && m_measure->isVisible()) {
        m_measure->raise();
        return;
    }
    // This window is not deleted on close, so a hidden one is reused and the connection below is
    // made just once. The loco's data therefore goes in through showLoco() at each opening.
    if (!m_measure) {
        MeasureWindow::Hooks hooks{m_hooks.message, m_hooks.askYesNo, m_hooks.stationAnswering};
        m_measure = new MeasureWindow(m_texts, m_language, m_bus, m_clock, m_settings, hooks, m_window);
        connect(m_measure, &MeasureWindow::speedsAccepted, this, [this](const auto &speeds) {
            if (!m_window)
                return;
            for (const auto &[index, speed] : speeds)
                m_window->form()->speedField(index)->setText(speed);
        });
    }
    const int format = form->formatCombo()->currentIndex();
    m_measure->showLoco(form->nameText().trimmed(), form->addressEdit()->text().trimmed(), format,
                        form->formatCombo()->currentText());
    m_measure->show();
    placeOver(m_measure, m_window);
    m_measure->raise();
}

} // namespace locobase::ui
