/*
 * Asks which elements go along with a deletion, using four check boxes and one button, and turns
 * the answer into a BlockDeleteOptions. Callers use the static ask, which builds the dialog, runs
 * it modally and reads the ticks through options when it was accepted.
 */
#include "DeleteSelectionDialog.h"

#include "common/ui/WindowHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

DeleteSelectionDialog::DeleteSelectionDialog(QWidget *parent, const std::function<QString(int)> &text)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("deleteSelection"));
    setWindowTitle(text(147));
    auto *layout = new QVBoxLayout(this);
    auto *with = new QGroupBox(text(613), this);
    auto *withLayout = new QVBoxLayout(with);
    auto box = [&](int number, const char *name) {
        auto *b = new QCheckBox(text(number), with);
        b->setObjectName(QLatin1String(name));
        b->setChecked(true);
        withLayout->addWidget(b);
        return b;
    };
    m_turnouts = box(614, "check861");
    m_signals = box(615, "check862");
    m_buttons = box(616, "check863");
    m_leds = box(617, "check864");
    layout->addWidget(with);
    auto *act = new QGroupBox(text(619), this);
    auto *actLayout = new QVBoxLayout(act);
    auto *remove = new QPushButton(text(147), act);
    remove->setObjectName(QStringLiteral("button866"));
    connect(remove, &QPushButton::clicked, this, &QDialog::accept);
    actLayout->addWidget(remove);
    layout->addWidget(act);
    setMinimumSize(160, 185);
    // Its one button is its OK: Return on a box deletes with the boxes as ticked, Esc deletes nothing.
    common::ui::answerKeys(this, remove);
}

BlockDeleteOptions DeleteSelectionDialog::options() const
{
    // The values are filled in by position, so their order must match the fields of
    // BlockDeleteOptions; two swapped flags would still compile.
    return {m_turnouts->isChecked(), m_signals->isChecked(), m_buttons->isChecked(), m_leds->isChecked()};
}

std::optional<BlockDeleteOptions> DeleteSelectionDialog::ask(QWidget *parent, const std::function<QString(int)> &text)
{
    DeleteSelectionDialog dialog(parent, text);
    // An empty result means cancelled. Accepting with no box ticked is different: it returns
    // options with four false values.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}

} // namespace trackdraw
