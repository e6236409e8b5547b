/*
 * Puts the editor's questions, messages, file choosers and help on the screen through modal Qt
 * boxes and the shared common::ui helpers. The buttons pressed come back as the interface's own
 * Answer values, so callers deal with no Qt button codes. Both file choosers run their pattern
 * through qtFileFilter and call the language callback at each use, so a change of language counts
 * from the next chooser on.
 */
#include "EditorDialogs.h"
#include "common/ui/HelpPage.h"
#include "common/ui/ReadReport.h"

#include "common/ui/FileDialog.h"
#include <QInputDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace schededit {

void EditorDialogs::readReport(QWidget *parent, const QString &title, const QStringList &lines)
{
    common::ui::showReadReport(parent, title, lines);
}


EditorDialogs::Answer QtEditorDialogs::ask(QWidget *parent, const QString &title, const QString &text,
                                           bool withCancel, QMessageBox::Icon icon, Answer defaultAnswer)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    if (withCancel)
        box.addButton(QMessageBox::Cancel);
    // Cancel becomes the default only if that button was added; a defaultAnswer of Cancel without
    // withCancel makes Yes the default.
    box.setDefaultButton(defaultAnswer == Answer::No                   ? QMessageBox::No
                         : defaultAnswer == Answer::Cancel && withCancel ? QMessageBox::Cancel
                                                                         : QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any result but Yes or No is Cancel if that was offered and No otherwise, so a caller that
    // passes withCancel as false never has to handle Cancel.
    default: return withCancel ? Answer::Cancel : Answer::No;
    }
}

EditorDialogs::Answer QtEditorDialogs::askSave(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    parent);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return Answer::Yes;
    case QMessageBox::Discard: return Answer::No;
    // Dismissing the box, with Esc for instance, is Cancel and never reads as leave to discard.
    default: return Answer::Cancel;
    }
}

void QtEditorDialogs::message(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString QtEditorDialogs::openFileName(QWidget *parent, const QString &title, const QString &defaultName,
                                      const QString &pattern)
{
    return common::ui::chooseFileName(parent, false, title, defaultName, qtFileFilter(pattern), m_language());
}

QString QtEditorDialogs::saveFileName(QWidget *parent, const QString &title, const QString &defaultName,
                                      const QString &pattern)
{
    // The editor appends ".FP3" first and asks about an existing file itself.
    return common::ui::chooseFileName(parent, true, title, defaultName, qtFileFilter(pattern), m_language());
}

bool QtEditorDialogs::openHelp(const QString &path)
{
    return common::ui::openHelpPage(path);
}

QString qtFileFilter(const QString &pattern)
{
    const QStringList parts = pattern.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, name then patterns. A last name without patterns is dropped:
    // "A|*.x|B" gives only the filter for A.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        // A name that shows its patterns already loses them: Qt adds its own.
        name.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)$")));
        QStringList globs;
        for (const QString &glob : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString g = glob.trimmed();
            // As a glob, "*.*" asks for a dot in the name; "*" also shows files without an
            // extension.
            if (g == QLatin1String("*.*")) {
                globs << QStringLiteral("*");
                continue;
            }
            // "*.BWS" gives "*.bws" and "*.BWS"; a pattern without letters is the same in both
            // cases and goes in once.
            globs << g.toLower();
            if (g.toUpper() != g.toLower())
                globs << g.toUpper();
        }
        // "*.fp3;*.FP3" has produced four entries by now, of which two remain.
        globs.removeDuplicates();
        filters << name + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtEditorDialogs::askText(QWidget *parent, const QString &title, const QString &prompt, const QString &text)
{
    return QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, text);
}

} // namespace schededit
