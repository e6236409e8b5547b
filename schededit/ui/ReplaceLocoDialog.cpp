/*
 * Asks for a loco name, its replacement and a range of lines; the caller reads the answers through
 * the getters and does the replacing. Both name fields get their completion from
 * completeWhileTyping, which also works for choices outside this dialog. It reacts to each edit by
 * the user, looks up a matching entry and puts it into the field with the added part selected.
 */
#include "ReplaceLocoDialog.h"

#include "DigitField.h"

#include "schededit/EditorTexts.h"
#include "schededit/GridController.h"
#include "schededit/SequenceTools.h"

#include "common/ui/Cp1252Guard.h"
#include "common/ui/WindowHelpers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace schededit {

ReplaceLocoDialog::ReplaceLocoDialog(const EditorTexts &texts, const std::string &locos, const std::string &oldName,
                                     const std::string &newName, QWidget *parent)
    : QDialog(parent)
{
    auto t = [&texts](int n) { return QString::fromStdString(texts.text(n)); };
    setWindowTitle(t(243));
    auto choice = [&](const std::string &current) {
        auto *box = new QComboBox(this);
        completeWhileTyping(box);
        for (const std::string &name : GridController::splitItems(locos))
            box->addItem(QString::fromStdString(name));
        // The name is set after the list is filled, because adding the first item to an empty
        // choice makes it current and would put its text into the field.
        box->setEditText(QString::fromStdString(current));
        common::ui::guardCp1252Field(box->lineEdit(), 0, common::ui::showRefusalAtField(box->lineEdit(), t(708)));
        return box;
    };
    m_old = choice(oldName);
    m_new = choice(newName);
    m_from = digitField(4, this, QStringLiteral("1"));
    m_to = digitField(4, this, QStringLiteral("1999"));
    auto *form = new QFormLayout;
    form->addRow(t(244), m_old);
    form->addRow(new QLabel(t(245), this));
    form->addRow(t(244), m_new);
    form->addRow(t(170).trimmed() + QStringLiteral(": "), m_from);
    form->addRow(t(172).trimmed() + QStringLiteral(": "), m_to);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(t(156), QDialogButtonBox::AcceptRole);
    buttons->addButton(t(157), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    m_new->setFocus();
    common::ui::answerKeys(this, ok);
}

std::string ReplaceLocoDialog::oldName() const
{
    return m_old->currentText().toStdString();
}

std::string ReplaceLocoDialog::newName() const
{
    return m_new->currentText().toStdString();
}

int ReplaceLocoDialog::fromLine() const
{
    // An empty field reads as 0, and the number is not checked against the timetable here; the
    // same holds for toLine.
    return m_from->text().toInt();
}

int ReplaceLocoDialog::toLine() const
{
    return m_to->text().toInt();
}

void completeWhileTyping(QComboBox *choice)
{
    common::ui::makeValueCombo(choice, common::ui::ComboTyping::KeepTyped);
    // The handler shares ownership of this length, so it lives on after the function returns,
    // separately for each choice.
    auto lastLength = std::make_shared<int>(0);
    // textEdited is emitted for the user's edits only, so the setText below does not start another
    // completion.
    QObject::connect(choice->lineEdit(), &QLineEdit::textEdited, choice, [choice, lastLength](const QString &text) {
        const int n = int(text.size());
        // Only the typed length is remembered, not the completed one. If BR was completed to BR
        // 86, Backspace removes the selected rest and leaves two characters again; 2 is not more
        // than 2, so the rest does not come back.
        const bool deleted = n <= *lastLength;
        *lastLength = n;
        if (deleted || n == 0)
            return;
        std::vector<std::string> entries;
        for (int i = 0; i < choice->count(); ++i)
            entries.push_back(choice->itemText(i).toStdString());
        const int found = completionIndex(entries, text.toStdString());
        if (found < 0)
            return;
        const QString entry = choice->itemText(found);
        // The entry replaces the typed part as well, so the list's spelling wins: br becomes BR
        // 86. The selection starts at n, after the typed characters, and the next key overwrites
        // it.
        choice->lineEdit()->setText(entry);
        choice->lineEdit()->setSelection(n, int(entry.size()) - n);
    });
}

} // namespace schededit
