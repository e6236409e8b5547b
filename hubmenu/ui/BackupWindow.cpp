/*
 * Shows a dialog with two pages that copies layout files to a backup folder and back. Rows from
 * backupLists or restoreLists fill four check lists, slots 0 and 1 for the backup page and 2 and 3
 * for the restore page. When a transfer starts, taken() turns the widgets back into a BackupLists,
 * which feeds the question and the transfer and then refills the lists. The restore page also
 * remembers which folder its lists were read from, and a restore copies from that one. The
 * remembered backup folder is the caller's own string, changed in place.
 */
#include "BackupWindow.h"
#include "common/ui/QtStrings.h"

#include "common/ui/WindowHelpers.h"
#include <QCheckBox>
#include <algorithm>
#include "common/ui/FileDialog.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hubmenu {

namespace {
using common::ui::qs;

// A folder as the file names are appended to it: with a trailing separator.
std::string withSeparator(std::string folder)
{
    // An empty folder stays empty, since a separator alone would name the root. "/data" becomes
    // "/data/", and "/data/" is left as it is.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}
} // namespace

// backupFolder is held as a reference and written to while the window is in use, so the caller's
// string must outlive the window.
BackupWindow::BackupWindow(const common::LanguageTexts &texts, std::string dataFolder, std::string &backupFolder,
                           QWidget *owner)
    : QDialog(owner), m_texts(texts), m_dataFolder(std::move(dataFolder)), m_backupFolder(backupFolder)
{
    // A message box title shows an '&' literally, so it is taken out.
    const QString title = text(190).remove(QLatin1Char('&'));
    warn = [this, title](const QString &t) { QMessageBox::warning(this, title, t); };
    ask = [this, title](const QString &t) {
        return QMessageBox::question(this, title, t, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    setWindowTitle(text(192));
    resize(750, 530);
    m_tabs = new QTabWidget(this);
    // The builders create the lists, fields and check boxes that the fill calls below write to, so
    // they must run before those. The backup page has to stay at index 0, because start() tells
    // the pages apart by it.
    m_tabs->addTab(buildBackupTab(), text(195));
    m_tabs->addTab(buildRestoreTab(), text(203));
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setObjectName(QStringLiteral("backupLog"));
    auto *startButton = new QPushButton(text(193), this);
    auto *closeButton = new QPushButton(text(194), this);
    connect(startButton, &QPushButton::clicked, this, &BackupWindow::start);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(closeButton);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 3);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);

    m_target->setText(qs(m_backupFolder));
    m_source->setText(qs(m_backupFolder));
    fill(0, backupLists(m_dataFolder, m_backupFolder));
    // setText above does not send editingFinished, so the restore lists need this explicit first
    // read.
    FillRestoreLists();
    // Return starts the backup or restore of the page shown, never one of the page's own buttons.
    common::ui::answerKeys(this, startButton);
}

QString BackupWindow::text(int n) const
{
    return qs(m_texts.uiText(n));
}

QWidget *BackupWindow::checkList(int list, int column, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *listWidget = new QListWidget(box);
    // The slot number is how showLists() and taken() find this list again: even slots hold
    // diagrams, odd ones timetables.
    m_lists[size_t(list)] = listWidget;
    auto *all = new QPushButton(text(198), box);
    auto *none = new QPushButton(text(199), box);
    auto setAll = [listWidget](Qt::CheckState state) {
        for (int i = 0; i < listWidget->count(); ++i)
            listWidget->item(i)->setCheckState(state);
    };
    connect(all, &QPushButton::clicked, this, [setAll] { setAll(Qt::Checked); });
    connect(none, &QPushButton::clicked, this, [setAll] { setAll(Qt::Unchecked); });
    auto *side = new QVBoxLayout;
    side->addWidget(all);
    side->addWidget(none);
    side->addStretch();
    auto *column1 = new QVBoxLayout;
    column1->addWidget(new QLabel(text(column), box));
    column1->addWidget(listWidget);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column1);
    row->addLayout(side);
    return box;
}

QWidget *BackupWindow::folderField(QLineEdit *&field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    field = new QLineEdit(box);
    auto *browse = new QPushButton(QStringLiteral("..."), box);
    // The click comes long after this call has returned, so the handler captures a copy of the
    // pointer and not the reference parameter.
    QLineEdit *f = field;
    connect(browse, &QPushButton::clicked, this, [this, f] {
        const QString chosen = common::ui::chooseFolder(this, QString(), f->text(), m_texts.currentLanguage());
        if (!chosen.isEmpty()) {
            f->setText(chosen);
            // A text set by code does not send this signal. Sending it by hand makes a browsed
            // folder act like a typed one, so the restore page reads its lists again.
            Q_EMIT f->editingFinished();
        }
    });
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    row->addWidget(browse);
    return box;
}

QWidget *BackupWindow::buildBackupTab()
{
    auto *tab = new QWidget;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(text(196), tab), 0, Qt::AlignHCenter);
    left->addWidget(checkList(0, 197, tab));
    left->addWidget(checkList(1, 200, tab));
    m_database = new QCheckBox(text(201), tab);
    left->addWidget(m_database);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(text(202), tab), 0, Qt::AlignHCenter);
    right->addWidget(folderField(m_target, tab));
    right->addStretch();
    auto *row = new QHBoxLayout(tab);
    row->addLayout(left);
    row->addLayout(right);
    return tab;
}

QWidget *BackupWindow::buildRestoreTab()
{
    auto *tab = new QWidget;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(text(204), tab), 0, Qt::AlignHCenter);
    left->addWidget(folderField(m_source, tab));
    left->addStretch();
    // folderField has to run first, as it is what sets m_source. Confirming the field with Return
    // or leaving it reads the folder again, and ticks made before are replaced.
    connect(m_source, &QLineEdit::editingFinished, this, &BackupWindow::FillRestoreLists);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(text(205), tab), 0, Qt::AlignHCenter);
    right->addWidget(checkList(2, 206, tab));
    right->addWidget(checkList(3, 207, tab));
    m_restoreDatabase = new QCheckBox(text(208), tab);
    right->addWidget(m_restoreDatabase);
    auto *row = new QHBoxLayout(tab);
    row->addLayout(left);
    row->addLayout(right);
    return tab;
}

void BackupWindow::fill(int first, const BackupLists &lists)
{
    // first is the lower slot of a page: 0 selects the backup check box, 2 the restore one.
    showLists(first, lists, first ? m_restoreDatabase : m_database);
}

void BackupWindow::showLists(int first, const BackupLists &lists, QCheckBox *database)
{
    const std::vector<BackupRow> *rows[2] = {&lists.diagrams, &lists.timetables};
    for (int k = 0; k < 2; ++k) {
        QListWidget *l = m_lists[size_t(first + k)];
        l->clear();
        for (const auto &r : *rows[k]) {
            // Passing the list to the constructor both appends the item and makes the list its
            // owner, so clear() deletes it at the next filling.
            auto *item = new QListWidgetItem(qs(r.name), l);
            // The relative path travels unseen with the item, so that taken() can hand it back
            // beside the name shown.
            item->setData(Qt::UserRole, qs(r.relative));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(r.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    database->setEnabled(lists.databasePresent);
    database->setChecked(lists.database);
}

BackupLists BackupWindow::taken(int first, QCheckBox *database) const
{
    BackupLists lists;
    std::vector<BackupRow> *rows[2] = {&lists.diagrams, &lists.timetables};
    for (int k = 0; k < 2; ++k) {
        QListWidget *l = m_lists[size_t(first + k)];
        for (int i = 0; i < l->count(); ++i)
            rows[k]->push_back({l->item(i)->text().toStdString(), l->item(i)->data(Qt::UserRole).toString().toStdString(),
                                l->item(i)->checkState() == Qt::Checked});
    }
    // Presence is kept in the enabled state of the box and read back from there. A disabled box
    // counts as not chosen, whatever its tick says.
    lists.databasePresent = database->isEnabled();
    lists.database = database->isEnabled() && database->isChecked();
    return lists;
}

void BackupWindow::FillRestoreLists()
{
    const std::string folder = m_source->text().trimmed().toStdString();
    // The folder is kept with its separator, the form runRestore() compares against. With an empty
    // field the lists are emptied and the remembered backup folder stays as it was.
    m_restoreFolder = folder.empty() ? std::string() : withSeparator(folder);
    if (!folder.empty())
        m_backupFolder = m_restoreFolder;
    fill(2, folder.empty() ? BackupLists{} : restoreLists(m_restoreFolder));
}

void BackupWindow::addLog(const std::vector<std::string> &lines)
{
    // Newest line on top.
    QString all = m_log->toPlainText();
    // Each line goes in front of the text so far: lines A and B added to a log holding C give B,
    // A, C.
    for (const auto &line : lines)
        all = qs(line) + (all.isEmpty() ? QString() : QStringLiteral("\n") + all);
    m_log->setPlainText(all);
}

void BackupWindow::start()
{
    if (m_tabs->currentIndex() == 0)
        runBackup();
    else
        runRestore();
}

void BackupWindow::runBackup()
{
    const std::string folder = m_target->text().trimmed().toStdString();
    if (folder.empty()) {
        warn(text(230));
        return;
    }
    // This check comes before the question and before the folder is remembered, so a refused
    // folder leaves no trace.
    if (backupIntoItself(m_dataFolder, folder)) {
        warn(text(231));
        return;
    }
    const std::string f = withSeparator(folder);
    BackupLists lists = taken(0, m_database);
    // Each kind names the folders its files are copied into, and only those.
    QString question;
    for (const std::string &to : hubmenu::backupTargetFolders(lists.diagrams))
        question += text(210) + QLatin1Char('\t') + qs(f + to) + QLatin1Char('\n');
    for (const std::string &to : hubmenu::backupTargetFolders(lists.timetables))
        question += text(212) + QLatin1Char('\t') + qs(f + to) + QLatin1Char('\n');
    if (lists.database)
        question += text(214) + QStringLiteral("\t\t") + qs(f) + text(215) + QLatin1Char('\n');
    // With no target folder and no database chosen the question has no line, and the user is
    // warned instead of asked.
    if (question.isEmpty()) {
        warn(text(229));
        return;
    }
    // The folder is remembered before the question is answered, so it stays remembered after a No
    // as well.
    m_backupFolder = f;
    if (!ask(question + text(216) + QStringLiteral("\n\n") + text(217) + QLatin1Char('\n') + text(218)))
        return;
    m_log->clear();
    // The namespace is needed here: plain runBackup would find this class's own method, which
    // takes no arguments.
    addLog(hubmenu::runBackup(m_dataFolder, f, lists, [this](int n) { return m_texts.uiText(n); }));
    // The lists are filled from the object the transfer was given, not from a fresh look at the
    // folders.
    fill(0, lists);
}

void BackupWindow::runRestore()
{
    // The restore copies from the folder whose files the lists show. A folder typed but not
    // confirmed shows its own files first, none chosen, so nothing comes from a folder the
    // user has not seen.
    const std::string shown = m_source->text().trimmed().toStdString();
    // Both sides carry the separator, so "/b" in the field matches lists read from "/b/" and the
    // user's ticks are kept.
    if ((shown.empty() ? std::string() : withSeparator(shown)) != m_restoreFolder)
        FillRestoreLists();
    // Must follow the possible refill above, so that the rows taken belong to m_restoreFolder.
    BackupLists lists = taken(2, m_restoreDatabase);
    const auto anyChecked = [](const std::vector<BackupRow> &rows) {
        return std::any_of(rows.begin(), rows.end(), [](const BackupRow &r) { return r.checked; });
    };
    QString question;
    if (anyChecked(lists.diagrams))
        question += text(233) + QLatin1Char('\n');
    if (anyChecked(lists.timetables))
        question += text(234) + QLatin1Char('\n');
    if (lists.database)
        question += text(235) + QLatin1Char('\n');
    if (question.isEmpty()) {
        warn(text(245));
        return;
    }
    if (!ask(question + text(236) + QStringLiteral("\n\n") + text(237) + QLatin1Char('\n') + text(238)))
        return;
    // The log is not cleared as it is for a backup; the new lines go above the earlier ones.
    addLog(hubmenu::runRestore(m_dataFolder, m_restoreFolder, lists, [this](int n) { return m_texts.uiText(n); }));
    fill(2, lists);
}

} // namespace hubmenu
