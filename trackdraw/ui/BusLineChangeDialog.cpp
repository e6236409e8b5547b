/*
 * Asks for a source line, a target line and a range of element numbers, and reports the request by
 * signal; it changes no element itself. One window serves each kind of element: open() sets the
 * texts, lists and presets anew for the kind it is given. Apply reads the four boxes in order,
 * stops at the first that holds no number, and emits changeRequested only if busLineChangeAccepted
 * agrees.
 */
#include "BusLineChangeDialog.h"

#include "trackdraw/ElementBinding.h"

#include "common/ui/WindowHelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace trackdraw {

namespace {
constexpr int kTitleBefore = 750;
constexpr int kTitleAfter = 751;
constexpr int kSourceLine = 752;
constexpr int kTargetLine = 753;
constexpr int kFirst = 754;
constexpr int kLast = 755;
constexpr int kLabelEnd = 756;
constexpr int kChange = 757;
constexpr int kNotANumber = 1022;   // "%1 "%2" is not a number."

QComboBox *numberBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The boxes accept typed text as well as list entries, which is why valueOf() has to parse
    // what they hold.
    common::ui::makeValueCombo(box, common::ui::ComboTyping::CompleteTyped);
    box->setMaxVisibleItems(12);
    box->setMinimumWidth(60);
    return box;
}

// Both ends are included. If to is below from, as with a count of 0, the list stays empty.
void fill(QComboBox *box, int from, int to)
{
    box->clear();
    for (int n = from; n <= to; ++n)
        box->addItem(QString::number(n));
}

} // namespace

BusLineChangeDialog::BusLineChangeDialog(std::function<QString(int)> text, QWidget *parent)
    : QWidget(parent), m_text(std::move(text))
{
    // Makes it a window of its own although it has a parent, which still owns it and serves for
    // centring.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("busLineChangeDialog"));
    m_source = numberBox(this, "sourceLine");
    m_target = numberBox(this, "targetLine");
    m_first = numberBox(this, "firstNumber");
    m_last = numberBox(this, "lastNumber");
    // The labels and the button stay without text until open() knows the kind.
    m_sourceLabel = new QLabel(this);
    m_targetLabel = new QLabel(this);
    m_firstLabel = new QLabel(this);
    m_lastLabel = new QLabel(this);
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("changeBusLine"));

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(m_sourceLabel, m_source);
    form->addRow(m_targetLabel, m_target);
    form->addItem(new QSpacerItem(0, 12));
    form->addRow(m_firstLabel, m_first);
    form->addRow(m_lastLabel, m_last);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_apply, &QPushButton::clicked, this, &BusLineChangeDialog::applyClicked);
    common::ui::answerKeys(this, m_apply);
}

// May be called again while the window is shown; the previous kind and entries are then replaced.
void BusLineChangeDialog::open(BusLineChangeKind kind, int count, int line)
{
    m_kind = kind;
    const BusLineChangeWords words = busLineChangeWords(kind);
    const QString label = m_text(words.label);
    // The title wraps the name of the kind between two fixed texts, and the range labels below are
    // put together the same way.
    setWindowTitle(m_text(kTitleBefore) + m_text(words.name) + m_text(kTitleAfter));
    m_sourceLabel->setText(m_text(kSourceLine));
    m_targetLabel->setText(m_text(kTargetLine));
    m_firstLabel->setText(m_text(kFirst) + label + m_text(kLabelEnd));
    m_lastLabel->setText(m_text(kLast) + label + m_text(kLabelEnd));
    m_apply->setText(m_text(kChange));
    fill(m_source, 0, 8);
    fill(m_target, 0, 8);
    fill(m_first, 1, count);
    fill(m_last, 1, count);
    // A negative line means there is none to suggest. Otherwise both boxes start on the same line,
    // and the user picks the other one.
    if (line >= 0) {
        m_source->setCurrentText(QString::number(line));
        m_target->setCurrentText(QString::number(line));
    }
    // The preset range covers everything: with a count of 12 it runs from 1 to 12.
    m_first->setCurrentText(QStringLiteral("1"));
    m_last->setCurrentText(QString::number(count));
    // Centres the window over its parent only when it is not yet shown, so an open one stays where
    // the user put it. The size is settled first because rect() enters the sum: a parent centre of
    // 499,399 and a 200 by 160 window with centre 99,79 give a position of 400,320.
    if (!isVisible() && parentWidget()) {
        adjustSize();
        move(parentWidget()->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

std::optional<int> BusLineChangeDialog::valueOf(QComboBox *box, const QLabel *label)
{
    const QString typed = box->currentText();
    if (const std::optional<int> value = fieldValue(typed.toStdString()))
        return value;
    // A text that is no number is said, and stays in its field for the user to mend.
    Q_EMIT refused(windowTitle(), m_text(kNotANumber).arg(label->text(), typed));
    // Focus moves after the signal, so a directly connected slot that shows a message has finished
    // by then.
    box->setFocus();
    return std::nullopt;
}

void BusLineChangeDialog::applyClicked()
{
    // Each box is read only if the one before gave a number, so one click reports at most one bad
    // field. With source 2 and target "x", the target is refused and the range is not looked at.
    const std::optional<int> source = valueOf(m_source, m_sourceLabel);
    const std::optional<int> target = source ? valueOf(m_target, m_targetLabel) : std::nullopt;
    const std::optional<int> first = target ? valueOf(m_first, m_firstLabel) : std::nullopt;
    const std::optional<int> last = first ? valueOf(m_last, m_lastLabel) : std::nullopt;
    if (!last)
        return;
    // All four values are known here, since last is set only when the earlier three are. Being
    // numbers is all that was checked so far.
    const BusLineChangeRequest request{*source, *target, *first, *last};
    // A request that is not accepted ends here without a signal. The window stays open in either
    // case.
    if (busLineChangeAccepted(request))
        Q_EMIT changeRequested(m_kind, request);
}

} // namespace trackdraw
