#pragma once

#include <QMessageBox>
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

namespace schededit {

// The requesters and message boxes of the editor, behind one interface so that tests can
// answer them.
class EditorDialogs {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~EditorDialogs() = default;
    // A question with Yes and No (and Cancel when withCancel); Enter gives defaultAnswer.
    virtual Answer ask(QWidget *parent, const QString &title, const QString &text, bool withCancel,
                       QMessageBox::Icon icon, Answer defaultAnswer = Answer::Yes) = 0;
    // Save / Discard / Cancel before unsaved changes would be lost: Yes saves, No discards.
    virtual Answer askSave(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void message(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon) = 0;
    // File requesters; pattern as the language files write it ("Name|*.ext|Name|*.*").
    // An empty result means cancelled. The save requester never asks about replacing.
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &defaultName,
                                 const QString &pattern) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &defaultName,
                                 const QString &pattern) = 0;
    // Shows a help page in the desktop's browser.
    // Shows a help page; false when nothing could show it.
    virtual bool openHelp(const QString &path) = 0;
    // A line of text; empty when cancelled.
    virtual QString askText(QWidget *parent, const QString &title, const QString &prompt, const QString &text) = 0;
    // What was not read whole from a file just opened, one line per problem, in a window
    // the user can read (it does not block).
    virtual void readReport(QWidget *parent, const QString &title, const QStringList &lines);
};

// The real requesters; the file requesters in the editor's language of the moment
// (1 German, 2 English, 3 Italian, 4 French).
class QtEditorDialogs final : public EditorDialogs {
public:
    explicit QtEditorDialogs(std::function<int()> language) : m_language(std::move(language)) {}
    Answer ask(QWidget *parent, const QString &title, const QString &text, bool withCancel,
               QMessageBox::Icon icon, Answer defaultAnswer = Answer::Yes) override;
    Answer askSave(QWidget *parent, const QString &title, const QString &text) override;
    void message(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &defaultName,
                         const QString &pattern) override;
    QString saveFileName(QWidget *parent, const QString &title, const QString &defaultName,
                         const QString &pattern) override;
    bool openHelp(const QString &path) override;
    QString askText(QWidget *parent, const QString &title, const QString &prompt, const QString &text) override;

private:
    std::function<int()> m_language;
};

// "Timetable (*.fp3)|*.fp3|All files|*.*" as a file dialog's filter:
// "Timetable (*.fp3 *.FP3);;All files (*)". Patterns match both letter cases.
QString qtFileFilter(const QString &pattern);

} // namespace schededit
