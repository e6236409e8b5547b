/*
 * Lets an element dialog pick up an address and bit from the bus instead of having them typed. The
 * learn button's toggle starts or ends a run; while it runs, a timer polls the link, passes a
 * reported value to the dialog through the Fields callbacks and acknowledges it. Button, OK state,
 * timer and the m_learningOn flag must change together, so each end of a run goes through stop().
 */
#include "AddressLearning.h"

#include "trackdraw/BlockDialogApply.h"
#include "trackdraw/EditorBusLink.h"

#include "common/GeneralPreferences.h"
#include "common/ui/WindowHelpers.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

namespace trackdraw {

namespace {
constexpr int kPortAnswering = 4;
constexpr int kLearningTextOk = 121;
constexpr int kLearningTextCancel = 124;
constexpr int kTextLearn = 126;
}

AddressLearning::Fields AddressLearning::comboFields(QComboBox *line, QComboBox *address, QComboBox *bit)
{
    return {[line] { return fieldValue(line->currentText().toStdString()).value_or(0); },
            [line, address, bit](int learnedAddress, int learnedBit) {
                address->setCurrentText(QString::number(learnedAddress));
                bit->setCurrentText(QString::number(learnedBit));
                if (line->currentText().isEmpty())
                    line->setCurrentText(QStringLiteral("0"));
            }};
}

void AddressLearning::takeCancel(QPushButton *cancel, QDialog *dialog)
{
    connect(cancel, &QPushButton::clicked, dialog, [this, dialog] {
        if (learning())
            stop();
        else
            dialog->reject();
    });
}

AddressLearning::AddressLearning(QPushButton *learn, QPushButton *ok, EditorBusLink *link,
                                 const common::GeneralPreferences &general, Text text, Inform inform, Fields fields,
                                 QObject *parent)
    : QObject(parent), m_learn(learn), m_ok(ok), m_link(link), m_general(general), m_text(std::move(text)),
      m_inform(std::move(inform)), m_fields(std::move(fields)), m_timer(new QTimer(this))
{
    m_learn->setCheckable(true);
    // Without a link the button cannot be pressed, so a run cannot be started by hand.
    m_learn->setEnabled(m_link != nullptr);
    m_timer->setInterval(50);
    connect(m_learn, &QPushButton::toggled, this, &AddressLearning::toggled);
    connect(m_timer, &QTimer::timeout, this, &AddressLearning::poll);
}

AddressLearning::DialogButtons AddressLearning::makeDialogButtons(QDialog *dialog, EditorBusLink *link,
                                                                  const common::GeneralPreferences &general,
                                                                  const Text &text, Inform inform, Fields fields)
{
    // The buttons and the row have no parent yet; they get one when the caller puts the row into
    // the dialog's layout.
    DialogButtons b;
    b.ok = new QPushButton(text(kLearningTextOk));
    b.ok->setObjectName(QStringLiteral("ok"));
    b.cancel = new QPushButton(text(kLearningTextCancel));
    b.cancel->setObjectName(QStringLiteral("cancel"));
    b.learn = new QPushButton(text(kTextLearn));
    b.learn->setObjectName(QStringLiteral("learn"));
    b.row = new QHBoxLayout;
    b.row->addWidget(b.ok);
    b.row->addWidget(b.cancel);
    b.row->addWidget(b.learn);
    b.learning = new AddressLearning(b.learn, b.ok, link, general, text, std::move(inform), std::move(fields), dialog);
    connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    b.learning->takeCancel(b.cancel, dialog);
    // Return presses OK, never Cancel or Learn; Esc closes the dialog, which ends learning.
    common::ui::answerKeys(dialog, b.ok);
    return b;
}

void AddressLearning::stop()
{
    m_timer->stop();
    m_ok->setEnabled(true);
    if (m_learn->isChecked()) {
        // Unchecking would emit toggled(false) and run stop() a second time from inside itself.
        const QSignalBlocker block(m_learn);
        m_learn->setChecked(false);
    }
    // Only a run that really started posts LearnStop; after a refused start the flag is still
    // false.
    if (m_learningOn && m_link) {
        m_learningOn = false;
        m_link->postLearningMessage(LearnStop);
    }
}

void AddressLearning::toggled(bool on)
{
    if (!on) {
        stop();
        return;
    }
    // A line outside the map gets port 0. With line -1 the test below refuses and the message
    // shows 0 for both line and port.
    const int line = m_fields.line();
    const int port =
        line >= 0 && line < int(m_general.busLineMap.size()) ? m_general.busLineMap[size_t(line)].comPort : 0;
    if (!m_link || line < 0 || line > 8 || m_link->portState(port) != kPortAnswering) {
        const QString message = QString::fromStdString(
            fillTemplate(m_text(391).toStdString(), {std::to_string(line < 0 ? 0 : line), std::to_string(port)}));
        m_inform(m_text(390), message);
        stop();
        return;
    }
    // The line is set on the link before LearnStart is posted, and m_taken is cleared so that the
    // first value of the new run is taken.
    m_link->setLearnLine(line);
    m_link->postLearningMessage(LearnStart);
    m_learningOn = true;
    m_taken = false;
    m_ok->setEnabled(false);
    m_timer->start();
}

void AddressLearning::poll()
{
    if (!m_link)
        return;
    m_link->flushMessages();
    const auto learned = m_link->learned();
    if (!learned) {
        m_taken = false;   // the link has dropped the value it reported
        return;
    }
    // Hands over a value once, however many ticks it stays reported. If ticks give 12/3, 12/3,
    // nothing, 12/4, the fields get 12/3 once and then 12/4; without the empty tick between them
    // 12/4 would be passed over.
    if (!m_taken) {
        m_taken = true;
        m_fields.learned(learned->address, learned->bit);
        m_link->postLearningMessage(LearnTaken);
    }
}

} // namespace trackdraw
