/*
 * Lists report entries beside the editor and turns a click on one into a cell of the grid. The
 * entry's text is all that is stored: the click handler reads line and column back from fixed
 * character positions. While the window is hidden, report starts a new list, and while it is
 * visible it appends. Closing runs through done, which passes on the state of the check box.
 */
#include "JumpReportWindow.h"

#include "common/ui/WindowHelpers.h"

#include "schededit/TimetableGrid.h"

#include "schededit/EditorTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace schededit {

JumpReportWindow::JumpReportWindow(const EditorTexts &texts, QWidget *parent)
    : QDialog(parent), m_texts(texts)
{
    setModal(false);
    setWindowTitle(QString::fromStdString(texts.text(134)));
    m_list = new QListWidget(this);
    m_stop = new QCheckBox(QString::fromStdString(texts.text(144)), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromStdString(texts.text(143)), QDialogButtonBox::RejectRole);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_stop);
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(bottom);
    resize(330, 210);
    // A report: Return closes nothing and runs nothing, Esc closes it.
    common::ui::answerKeys(this, nullptr);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int line = jumpReportLine(item->text());
        const int column = jumpReportColumn(item->text());
        // The explanation and blank lines can be clicked too, so nothing is emitted unless the
        // text yields both a line of the grid and a column.
        if (line >= 1 && line <= kLastRow + 1 && column != 0)
            Q_EMIT cellChosen(line, column);
    });
}

void JumpReportWindow::report(int place, const std::vector<std::string> &entries)
{
    // Closing only hides the window, so the entries of the last report are still in the list and
    // must go before a new one starts.
    if (!isVisible()) {
        m_list->clear();
        for (int n = 135; n <= 140; ++n)
            m_list->addItem(QString::fromStdString(m_texts.text(n)));
        char number[16];
        // The place is padded to four digits: 37 is shown as 0037.
        std::snprintf(number, sizeof number, "%04d", place);
        m_list->addItem(QString());
        m_list->addItem(QString::fromStdString(m_texts.text(141) + number + m_texts.text(142)));
        m_list->addItem(QString());
        show();
    }
    for (const std::string &entry : entries)
        m_list->addItem(QString::fromStdString(entry));
    m_list->scrollToBottom();
}

bool JumpReportWindow::stopTicked() const
{
    return m_stop->isChecked();
}

void JumpReportWindow::done(int result)
{
    // The base class runs first, so the window is already hidden when closedWith is received.
    QDialog::done(result);
    Q_EMIT closedWith(m_stop->isChecked());
}

int jumpReportLine(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    // An entry needs 19 characters because the reference letter is the nineteenth;
    // jumpReportColumn applies the same limit, so both accept the same entries.
    if (trimmed.size() < 19)
        return 0;
    bool ok = false;
    const int line = trimmed.mid(8, 4).toInt(&ok);
    return ok ? line : 0;
}

int jumpReportColumn(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    if (trimmed.size() < 19)
        return 0;
    switch (trimmed.at(18).unicode()) {
    case 'J': return col::Then;
    case 'N': return col::Else;
    case 'G': return col::Value1;
    case '<': return col::Command;
    default: return 0;
    }
}

} // namespace schededit
