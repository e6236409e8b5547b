// The editor's commands around the layout, the loco database, the older timetable format
// and printing.
#include "EditorController.h"
#include "common/ui/QtStrings.h"

#include "PrintDialog.h"
#include "common/AtomicFile.h"
#include "common/TextLines.h"
#include "diagram/PageFormat.h"
#include "locobase/LocoRecord.h"
#include "schededit/LayoutPick.h"
#include "schededit/LocoNames.h"
#include "schededit/OldTimetableImport.h"
#include "schededit/TimetableFile.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include <filesystem>

namespace schededit {

namespace fs = std::filesystem;

namespace {

using common::ui::qs;

// The loco database's questions through the editor's requesters. Converting an older
// database rewrites the file, so Enter answers No, as in the desk and the loco database.
class DialogLocoPrompts final : public automation::LocoDatabasePrompts {
public:
    DialogLocoPrompts(EditorDialogs &dialogs, QWidget *parent) : m_dialogs(dialogs), m_parent(parent) {}
    bool askYesNo(const std::string &title, const std::string &text) override
    {
        // Asked without Cancel, so the answer is Yes or No and fits a bool.
        return m_dialogs.ask(m_parent, qs(title), qs(text), false, QMessageBox::Question,
                             EditorDialogs::Answer::No) == EditorDialogs::Answer::Yes;
    }
    void showMessage(const std::string &title, const std::string &text) override
    {
        m_dialogs.message(m_parent, qs(title), qs(text), QMessageBox::Warning);
    }

private:
    // Both are borrowed, not owned; loadLocoNames keeps the object on its stack for the length of
    // one load.
    EditorDialogs &m_dialogs;
    QWidget *m_parent;
};

} // namespace

void EditorController::loadLocoNames()
{
    DialogLocoPrompts prompts(*m_dialogs, m_window.get());
    m_locoNames = LoadLocoNames(path(locobase::kLocoDatabaseFileName), m_texts.text(120), m_texts.text(119),
                                prompts, *m_log);
}

void EditorController::ChooseLayoutForView()
{
    std::string proposed = m_layout.path();
    // With no layout path yet, the chooser starts at the layout named in the preferences instead.
    if (common::trim(proposed).empty())
        proposed = m_general.autoLoadBWS;
    // The pipe-separated form is what openFileName expects; qtFileFilter trims the two spaces
    // before the second name.
    const QString pattern = menuText(271) + QStringLiteral("|*.BWS|  ") + menuText(272) + QStringLiteral("|*.*");
    const QString chosen = m_dialogs->openFileName(m_window.get(), menuText(270), qs(proposed), pattern);
    if (chosen.isEmpty())
        return;
    openLayout(chosen.toStdString());
}

// Returns false after logging the reason and telling the user; the grid's route names and an open
// view are then left as they were. The grid window and the view are each optional here, so a
// layout can be opened before either exists.
bool EditorController::openLayout(const std::string &name)
{
    const diagram::ReadResult r = m_layout.open(path(name), *m_log);
    if (!r.ok()) {
        m_log->log(r.message);
        m_dialogs->message(m_window.get(), menuText(270), menuText(269) + qs(name), QMessageBox::Warning);
        return false;
    }
    if (m_gridWindow)
        m_gridWindow->callback().setRouteNames(m_layout.routeNames());
    // An open view shows the diagram just read.
    if (m_layoutView) {
        m_layoutView->setWindowTitle(menuText(158) + qs(m_layout.path()));
        m_layoutView->redrawDiagram();
    }
    return true;
}

void EditorController::OpenLayoutView()
{
    // There is one layout view at a time: a second request brings the open one to the front.
    if (m_layoutView) {
        m_layoutView->raise();
        m_layoutView->activateWindow();
        return;
    }
    // The user may cancel this chooser. The view opens all the same, with no path in its title,
    // and a layout can be loaded from it later through loadRequested.
    if (!m_layout.loaded())
        ChooseLayoutForView();
    auto *view = new LayoutViewWindow(m_layout.layout(), m_window.get());
    // The flag keeps it a separate window although it has a parent; the parent still owns it.
    view->setWindowFlag(Qt::Window);
    view->setWindowTitle(menuText(158) + (m_layout.loaded() ? qs(m_layout.path()) : QString()));
    view->move(50, 50);
    view->resize(500, 300);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the empty rectangle passes a width and height of 0 on.
    const QRect area = screen ? screen->geometry() : QRect();
    // m_layoutView is not set yet, so after a failure the view can be deleted with no pointer left
    // to it, and the next request starts afresh.
    if (!view->createDiagram(area.width(), area.height(), diagram::ui::DiagramStyle::fromPreferences(m_general))) {
        delete view;
        m_dialogs->message(m_window.get(), QStringLiteral("Error"), menuText(268), QMessageBox::Critical);
        return;
    }
    diagram::PageFormatTable pages;
    pages.BuildPageFormatTable(area.width(), area.height(), kLayoutViewPageFormat);
    // The total is the pages across times the pages down: 3 across and 2 down show page 1 of 6.
    view->setZoomText(qs(diagram::pageStatusText(m_texts.text(302), 1, m_texts.text(303),
                                                 pages.current().pagesAcross * pages.current().pagesDown)));
    connect(view, &LayoutViewWindow::clicked, this, &EditorController::pickInLayoutView);
    connect(view, &LayoutViewWindow::loadRequested, this, &EditorController::ChooseLayoutForView);
    // From here on openLayout redraws this view, so a layout chosen through loadRequested appears
    // in it, and pickInLayoutView accepts its clicks.
    m_layoutView = view;
    view->redrawDiagram();
    view->show();
}

// Shows the entries at the mouse pointer and returns the id of the chosen one, or -1 when the menu
// is dismissed. A popupMenu function in the options answers in place of the menu.
int EditorController::popupMenu(const std::vector<std::pair<int, std::string>> &entries)
{
    if (m_options.popupMenu)
        return m_options.popupMenu(entries);
    QMenu menu(m_layoutView ? static_cast<QWidget *>(m_layoutView) : m_window.get());
    for (const auto &[id, caption] : entries)
        menu.addAction(qs(caption))->setData(id);
    const QAction *chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : -1;
}

// Leads a click in the view to a command in the grid: the hit test finds what lies at the point,
// the menu offers commands for it, and the chosen one is inserted as group and command letters.
// The click ends without effect on the grid if nothing was hit, no entry fits or no command
// results from the menu.
void EditorController::pickInLayoutView(int x, int y)
{
    if (!m_layoutView || !m_gridWindow)
        return;
    const PickHit hit = hitTestLayoutView(m_layoutView->hitGrid(), x, y);
    if (hit.kind == PickKind::Nothing)
        return;
    // Set before the menu opens, so it keeps the number of the last hit even if the menu is then
    // dismissed.
    m_pickedNumber = hit.number;
    const auto entries = pickMenuEntries(hit, m_catalogue, m_texts);
    if (entries.empty())
        return;
    const std::optional<CommandLetters> letters = pickedCommand(popupMenu(entries));
    if (!letters)
        return;
    // The main window comes forward only after an insertion; otherwise the user stays in the
    // layout view.
    if (m_gridWindow->callback().InsertPickedCommand(letters->group, letters->command, m_pickedNumber)) {
        m_window->raise();
        m_window->activateWindow();
    }
}

void EditorController::ImportOldTimetable()
{
    // Text still in the cell editor has to reach the document before the question about unsaved
    // changes is asked.
    if (m_gridWindow)
        m_gridWindow->grid().CommitGridCell();
    // The import replaces the whole timetable: unsaved changes are offered for saving first.
    if (!confirmDiscard())
        return;
    const QString chosen = m_dialogs->openFileName(m_window.get(), menuText(283), qs(m_fileName), menuText(151));
    if (chosen.isEmpty())
        return;
    const std::string name = chosen.toStdString();
    // The file is read whole before anything is replaced, so a read failure returns with the
    // present timetable untouched.
    const common::ReadResult file = common::readFileBytes(path(name));
    if (!file.ok) {
        m_log->log(file.error);
        m_dialogs->message(m_window.get(), qs(kLoadFailureTitle), qs(loadFailureText(name)), QMessageBox::Warning);
        return;
    }
    // A cell edit still open now would belong to a row of the timetable about to be replaced, so
    // it is dropped rather than committed.
    if (m_gridWindow)
        m_gridWindow->grid().DropGridEdit();
    const std::string shownName = fs::path(name).filename().string();
    // Collected rather than logged directly, because the problems are used twice: for the log, and
    // for the report once the grid shows the new timetable.
    common::CollectingLog problems;
    const ImportResult r =
        importOldTimetable(m_doc, file.bytes, m_catalogue, m_layout.defaultBusLine(), shownName, problems);
    for (const common::ReadProblem &p : problems.problems())
        m_log->problem(p);
    // The name is offered at the first save, which asks before replacing a file of it.
    m_fileName = importedFileName(name);
    m_fileNameIsTimetables = false;
    m_doc.fileLoaded = true;
    // Nothing of it is in a current-format file yet.
    m_doc.modified = true;
    m_doc.rebuild = true;
    m_doc.currentLine = 0;
    // Read after the import, so that the name comes from the new timetable's sequence and not from
    // the one replaced.
    m_doc.currentLocoName = m_doc.sequence(m_doc.currentSequence).locoName;
    updateTitle();
    refreshGrid();
    showReadProblems(shownName, problems.problems());
    if (r.busNote)
        m_dialogs->message(m_window.get(), menuText(283), menuText(284) + QLatin1Char('\n') + menuText(285),
                           QMessageBox::Information);
}

void EditorController::PrintTimetableWithDialog(bool choosePrinter)
{
    if (m_gridWindow)
        m_gridWindow->grid().CommitGridCell();
    if (m_doc.actions().empty())
        return;
    // The range is asked for first and the printer after it; cancelling either one prints nothing.
    PrintDialog dialog(m_texts, m_doc.currentSequence, m_window.get());
    if (!runDialog(dialog))
        return;
    const PrintRange range = dialog.range();
    QPrinter printer(QPrinter::HighResolution);
    // Named before the print dialog, which shows the job's name ("Fahrplan").
    printer.setDocName(menuText(kPrintJobText));
    // Starts from the printer of the last print job, which is also the one used when no printer is
    // to be chosen.
    if (!m_printerName.isEmpty())
        printer.setPrinterName(m_printerName);
    // A function in the options takes the place of the print dialog. It is called even when
    // choosePrinter is false and gets that value as its second argument.
    if (m_options.choosePrinter) {
        if (!m_options.choosePrinter(printer, choosePrinter))
            return;
    } else if (choosePrinter) {
        QPrintDialog chooser(&printer, m_window.get());
        if (chooser.exec() != QDialog::Accepted)
            return;
    }
    // Reached only when the choice was not cancelled, so a cancelled dialog leaves the remembered
    // printer alone.
    m_printerName = printer.printerName();
    // Set after the print dialog so that A4 and the orientation from the range dialog override
    // whatever was picked there.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(range.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A first sequence of 0 means there is nothing to print; the printer chosen above is
    // remembered even so.
    if (range.firstSequence == 0)
        return;
    if (!printOnPrinter(printer, m_doc, range, m_texts, m_ids, m_fileName))
        m_dialogs->message(m_window.get(), menuText(152), menuText(304), QMessageBox::Warning);
}

} // namespace schededit
