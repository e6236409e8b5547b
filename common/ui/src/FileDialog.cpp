#include "common/ui/FileDialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>

namespace common::ui {

namespace {

QLocale localeOfLanguage(int language)
{
    switch (language) {
    case 1: return QLocale(QLocale::German, QLocale::Germany);
    case 3: return QLocale(QLocale::Italian, QLocale::Italy);
    case 4: return QLocale(QLocale::French, QLocale::France);
    default: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    }
}

// The file list as the dialog's model gives it, with the size and date columns in the
// program's language (the file model writes them in the system's). Sorting is the file
// model's own (folders first, sizes by bytes, dates by time).
class LocalDates final : public QIdentityProxyModel {
public:
    LocalDates(const QLocale &locale, QObject *parent) : QIdentityProxyModel(parent), m_locale(locale) {}
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && (index.column() == kSizeColumn || index.column() == kDateColumn)) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (index.column() == kDateColumn)
                    return m_locale.toString(files->lastModified(source), QLocale::ShortFormat);
                if (!files->isDir(source))
                    return m_locale.formattedDataSize(files->size(source));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
    QLocale m_locale;
};

} // namespace

namespace {

// Shows a prepared requester in the program's language; the first chosen path, empty when
// cancelled.
QString runInLanguage(QFileDialog &dialog, int language)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(localeOfLanguage(language));
    dialog.setProxyModel(new LocalDates(localeOfLanguage(language), &dialog));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 480)));
    // Every column as wide as what it shows; the name takes what is left.
    // The side bar wide enough for its entries ("Computer" and the folders).
    if (auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter")))
        splitter->setSizes({150, dialog.width() - 150});
    if (auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // The file types' names come from the default locale: the program's language while the
    // requester is open.
    const QLocale before;
    QLocale::setDefault(localeOfLanguage(language));
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    QLocale::setDefault(before);
    return chosen ? dialog.selectedFiles().constFirst() : QString();
}

} // namespace

QString chooseFileName(QWidget *parent, bool save, const QString &title, const QString &start, const QString &filter,
                       int language)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, save);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    return runInLanguage(dialog, language);
}

QString chooseFolder(QWidget *parent, const QString &title, const QString &start, int language)
{
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runInLanguage(dialog, language);
}

QString layoutFileFilter(bool diagram, const QString &diagramName, const QString &timetableName)
{
    if (diagram)
        return diagramName + QStringLiteral(" (*.bws *.BWS);;* (*)");
    return timetableName + QStringLiteral(" (*.fp3 *.FP3);;* (*)");
}

QString chooseLayoutFile(QWidget *parent, bool diagram, const QString &start, const QString &diagramName,
                         const QString &timetableName, int language)
{
    return chooseFileName(parent, false, QString(), start, layoutFileFilter(diagram, diagramName, timetableName),
                          language);
}

} // namespace common::ui
