#pragma once

#include "common/LanguageTexts.h"
#include "hubmenu/Backup.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;

namespace hubmenu {

// The backup window: the layout files to a backup folder and back, the changed ones offered
// first, one log line per file.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    // backupFolder is the remembered folder; it follows the folders the user confirms.
    BackupWindow(const common::LanguageTexts &texts, std::string dataFolder, std::string &backupFolder,
                 QWidget *owner);

    // Messages and the Yes/No question; tests replace them.
    std::function<void(const QString &text)> warn;
    std::function<bool(const QString &text)> ask;

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *targetField() const { return m_target; }
    QLineEdit *sourceField() const { return m_source; }
    QListWidget *list(int n) const { return m_lists[size_t(n)]; }   // 0, 1 backup; 2, 3 restore
    QCheckBox *databaseBox(int n) const { return n ? m_restoreDatabase : m_database; }
    QPlainTextEdit *logView() const { return m_log; }

    // Refills the restore side from the folder chosen there.
    void FillRestoreLists();
    // The start button: the transfer of the tab shown.
    void start();

private:
    QWidget *buildBackupTab();
    QWidget *buildRestoreTab();
    QWidget *checkList(int list, int column, QWidget *parent);
    QWidget *folderField(QLineEdit *&field, QWidget *parent);
    void fill(int first, const BackupLists &lists);
    BackupLists taken(int first, QCheckBox *database) const;
    void showLists(int first, const BackupLists &lists, QCheckBox *database);
    void addLog(const std::vector<std::string> &lines);
    void runBackup();
    void runRestore();
    QString text(int n) const;

    const common::LanguageTexts &m_texts;
    std::string m_dataFolder;
    std::string &m_backupFolder;
    std::string m_restoreFolder;   // the folder the restore lists show
    QTabWidget *m_tabs = nullptr;
    std::array<QListWidget *, 4> m_lists{};
    QCheckBox *m_database = nullptr;
    QCheckBox *m_restoreDatabase = nullptr;
    QLineEdit *m_target = nullptr;
    QLineEdit *m_source = nullptr;
    QPlainTextEdit *m_log = nullptr;
};

} // namespace hubmenu
