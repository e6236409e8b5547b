/*
 * Searches the current sequence for a command by group and name, steps through the hits, and jumps
 * to a line by number. The dialog only reads the document and announces a line through lineChosen,
 * leaving the move to the receiver. Search, previous and next share find, which keeps the last hit
 * in m_found as the starting point for the next step.
 */
#include "FindCommandDialog.h"

#include "common/ui/WindowHelpers.h"

#include "DigitField.h"
#include "ReplaceLocoDialog.h"
#include "schededit/SequenceTools.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace schededit {

FindCommandDialog::FindCommandDialog(const TimetableDocument &doc, const CommandCatalogue &catalogue,
                                     const EditorTexts &texts, const std::string &group, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_catalogue(catalogue)
{
    auto t = [&texts](int n) { return QString::fromStdString(texts.text(n)); };
    setWindowTitle(t(159));
    m_group = new QComboBox(this);
    completeWhileTyping(m_group);
    for (const std::string &name : groupNames(catalogue))
        m_group->addItem(QString::fromStdString(name));
    m_command = new QComboBox(this);
    completeWhileTyping(m_command);
    m_line = digitField(4, this);
    auto *form = new QFormLayout;
    form->addRow(t(102), m_group);
    form->addRow(t(103), m_command);
    form->addRow(t(160), m_line);
    auto *buttons = new QHBoxLayout;
    // Buttons appear in the order of these calls, since each call appends to the row.
    auto button = [&](int caption, void (FindCommandDialog::*slot)()) {
        auto *b = new QPushButton(t(caption), this);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *search = button(161, &FindCommandDialog::search);
    button(162, &FindCommandDialog::previous);
    button(163, &FindCommandDialog::next);
    QPushButton *goTo = button(164, &FindCommandDialog::goToLine);
    auto *close = new QPushButton(t(165), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_group, &QComboBox::activated, this, &FindCommandDialog::fillCommands);
    m_command->installEventFilter(this);
    // Return in the choices searches, Return in the line field goes to that line; Esc closes.
    common::ui::answerKeys(this, search);
    common::ui::returnPresses(m_line, goTo);
    // Setting the text in code does not emit activated, so the command list has to be filled by
    // hand.
    if (!group.empty()) {
        m_group->setEditText(QString::fromStdString(group));
        fillCommands();
    }
}

bool FindCommandDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A group typed by hand need not emit activated, so the list is brought up to date when the
    // command field gets the focus. The event itself is passed on.
    if (watched == m_command && event->type() == QEvent::FocusIn)
        fillCommands();
    return QDialog::eventFilter(watched, event);
}

void FindCommandDialog::fillCommands()
{
    // Without a list for the typed group the previous choices stay.
    const auto names = commandNames(m_catalogue, m_group->currentText().trimmed().toStdString());
    if (!names)
        return;
    // clear() empties the edit text too; it is put back so that a refill does not lose what the
    // user typed.
    const QString typed = m_command->currentText();
    m_command->clear();
    for (const std::string &name : *names)
        m_command->addItem(QString::fromStdString(name));
    m_command->setEditText(typed);
}

void FindCommandDialog::find(int from, int step)
{
    const int line = findCommandLine(m_doc, m_doc.currentSequence, m_group->currentText().trimmed().toStdString(),
                                     m_command->currentText().trimmed().toStdString(), from, step);
    if (!line) {
        m_line->clear();
        return;
    }
    m_found = line;
    m_line->setText(QString::number(line));
    Q_EMIT lineChosen(line);
}

void FindCommandDialog::search()
{
    find(1, +1);
}

void FindCommandDialog::previous()
{
    // 0 means that nothing has been found yet, so there is no place to step from.
    if (m_found)
        find(m_found - 1, -1);
}

void FindCommandDialog::next()
{
    if (m_found)
        find(m_found + 1, +1);
}

void FindCommandDialog::goToLine()
{
    const int line = m_line->text().toInt();
    // Rows count from 0 and lines from 1, hence kLastRow + 1. An empty field converts to 0 and is
    // ignored.
    if (line >= 1 && line <= kLastRow + 1)
        Q_EMIT lineChosen(line);
}

} // namespace schededit
