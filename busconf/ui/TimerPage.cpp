/*
 * Builds the timer module's form and carries its contents to and from a timer_module::Fields
 * value. The constructor creates the widgets once, with buildChannel() supplying a frame per
 * channel; retranslate() then puts in the captions and tooltips and can run again after a change
 * of language. fields() and showFields() mirror each other and go through the same array
 * positions, so a change in one needs the same change in the other. The address and the times
 * travel as text and are not parsed here. Option pair B of a channel is the special case, as it
 * may have no option chosen.
 */
#include "TimerPage.h"

#include "PageFields.h"

#include "common/LanguageTexts.h"
#include "common/ui/WindowHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {
// Texts of the page: frames, captions and tooltips.
constexpr int kAddressFrame = 371;
constexpr int kAddressTip = 372;
constexpr int kAddressAfter = 373;
constexpr int kFirstCheck = 374;
constexpr int kFirstCheckTip = 375;
constexpr int kCheckFrame = 376;
constexpr int kSecondCheck = 377;
constexpr int kSecondCheckTip = 378;
constexpr int kFirstOption = 379;
constexpr int kFirstOptionTip = 380;
constexpr int kSecondOption = 381;
constexpr int kSecondOptionTip = 382;
constexpr int kChannelFrame = 383;     // followed by the channel's number
constexpr int kPairAFrame = 384;
constexpr int kPairBFrame = 390;
constexpr int kTimeFrame = 396;
constexpr int kTimeTip = 397;          // number, then 398
constexpr int kTimeAfter = 399;
// Pair A: first option 385, tooltip 386 + n + 387; second 388, tooltip 386 + n + 389.
// Pair B: first option 391, tooltip 392 + n + 393; second 394, tooltip 392 + n + 395.
constexpr int kOptionTexts[4][3] = {{385, 386, 387}, {388, 386, 389}, {391, 392, 393}, {394, 392, 395}};
} // namespace

TimerPage::TimerPage(const common::LanguageTexts &texts, QWidget *parent) : ModulePage(texts, parent)
{
    auto *v = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_addressFrame = new QGroupBox(this);
    auto *av = new QGridLayout(m_addressFrame);
    m_address = makeNumberField(m_addressFrame, QStringLiteral("TimerAddress"));
    watchAddressField(m_address);
    av->addWidget(m_address, 0, 0);
    m_addressAfter = new QLabel(m_addressFrame);
    av->addWidget(m_addressAfter, 0, 1);
    m_checks[0] = new QCheckBox(m_addressFrame);
    av->addWidget(m_checks[0], 1, 0, 1, 2);
    top->addWidget(m_addressFrame);
    m_checkFrame = new QGroupBox(this);
    auto *cv = new QVBoxLayout(m_checkFrame);
    m_checks[1] = new QCheckBox(m_checkFrame);
    cv->addWidget(m_checks[1]);
    auto *optionRow = new QHBoxLayout;
    // The two radio buttons exclude each other because they share the parent m_checkFrame. Moving
    // one to another parent would let both be on.
    for (size_t i = 0; i < 2; ++i) {
        m_options[i] = new QRadioButton(m_checkFrame);
        m_options[i]->setObjectName(QStringLiteral("TimerOption%1").arg(i + 1));
        optionRow->addWidget(m_options[i]);
    }
    cv->addLayout(optionRow);
    top->addWidget(m_checkFrame);
    top->addStretch();
    top->addWidget(makePicture(this, QStringLiteral("timer-module")), 0, Qt::AlignTop);
    v->addLayout(top);
    // Starting state before any data is shown: both check boxes on and the first option chosen.
    for (QCheckBox *c : m_checks)
        c->setChecked(true);
    m_options[0]->setChecked(true);

    // Channels 1..4 in the left half, 5..8 in the right.
    auto *grid = new QGridLayout;
    // Channels count from 1, grid cells from 0: channel 6 gives row 5 % 4 = 1 and column 5 / 4 =
    // 1.
    for (int n = 1; n <= timer_module::kChannels; ++n)
        grid->addWidget(buildChannel(n), (n - 1) % 4, (n - 1) / 4);
    v->addLayout(grid);
    v->addStretch();
}

// Makes the frame of channel n (1..kChannels) and records its widgets in m_channels and m_times at
// index n - 1. The caller places the returned frame in a layout.
QWidget *TimerPage::buildChannel(int n)
{
    ChannelGadgets &c = m_channels[size_t(n - 1)];
    c.frame = new QGroupBox(this);
    auto *h = new QHBoxLayout(c.frame);
    for (size_t i = 0; i < 3; ++i) {
        c.inner[i] = new QGroupBox(c.frame);
        h->addWidget(c.inner[i]);
    }
    // i / 2 sends options 0 and 1 to the frame of pair A and 2 and 3 to that of pair B. The first
    // option of each pair creates the frame's layout and the second finds it there.
    for (size_t i = 0; i < 4; ++i) {
        QGroupBox *pair = c.inner[i / 2];
        if (!pair->layout())
            new QVBoxLayout(pair);
        c.options[i] = new QRadioButton(pair);
        c.options[i]->setObjectName(QStringLiteral("TimerChannel%1Option%2").arg(n).arg(i));
        pair->layout()->addWidget(c.options[i]);
    }
    // Pair B may show neither option (a channel in bit-7 mode), so it is its own group.
    c.pairB = new QButtonGroup(c.frame);
    // Buttons in a group follow the group's exclusivity instead of the automatic one by shared
    // parent. That lets showFields() suspend it for this pair, while pair A keeps the automatic
    // kind.
    c.pairB->addButton(c.options[2]);
    c.pairB->addButton(c.options[3]);
    // A new channel starts with the first option of both pairs, which fields() reads as pulse
    // false and pairB 0.
    c.options[0]->setChecked(true);
    c.options[2]->setChecked(true);
    auto *th = new QHBoxLayout(c.inner[2]);
    QLineEdit *time = makeDecimalField(c.inner[2], QStringLiteral("TimerTime%1").arg(n), 5);   // "20.32"
    th->addWidget(time);
    c.after = new QLabel(c.inner[2]);
    th->addWidget(c.after);
    m_times[size_t(n - 1)] = time;
    return c.frame;
}

void TimerPage::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    m_addressFrame->setTitle(t(kAddressFrame));
    common::ui::SetGadgetToolTip(this, m_address, t(kAddressTip));
    m_addressAfter->setText(t(kAddressAfter));
    m_checks[0]->setText(t(kFirstCheck));
    common::ui::SetGadgetToolTip(this, m_checks[0], t(kFirstCheckTip));
    m_checkFrame->setTitle(t(kCheckFrame));
    m_checks[1]->setText(t(kSecondCheck));
    common::ui::SetGadgetToolTip(this, m_checks[1], t(kSecondCheckTip));
    m_options[0]->setText(t(kFirstOption));
    common::ui::SetGadgetToolTip(this, m_options[0], t(kFirstOptionTip));
    m_options[1]->setText(t(kSecondOption));
    common::ui::SetGadgetToolTip(this, m_options[1], t(kSecondOptionTip));
    for (int n = 1; n <= timer_module::kChannels; ++n) {
        const ChannelGadgets &c = m_channels[size_t(n - 1)];
        const QString number = QString::number(n);
        c.frame->setTitle(t(kChannelFrame) + number);
        c.inner[0]->setTitle(t(kPairAFrame));
        c.inner[1]->setTitle(t(kPairBFrame));
        c.inner[2]->setTitle(t(kTimeFrame));
        for (size_t i = 0; i < 4; ++i) {
            c.options[i]->setText(t(kOptionTexts[i][0]));
            // The tooltip is put together around the channel number: for channel 3 and i = 3 it is
            // text 392, "3", then text 395.
            common::ui::SetGadgetToolTip(this, c.options[i], t(kOptionTexts[i][1]) + number + t(kOptionTexts[i][2]));
        }
        common::ui::SetGadgetToolTip(this, m_times[size_t(n - 1)], t(kTimeTip) + number + t(kTimeTip + 1));
        c.after->setText(t(kTimeAfter));
    }
}

// Reads the widgets as they stand. The texts are passed on unchecked, so an empty field gives an
// empty string.
timer_module::Fields TimerPage::fields() const
{
    timer_module::Fields f;
    f.address = m_address->text().toStdString();
    f.firstCheck = m_checks[0]->isChecked();
    f.secondCheck = m_checks[1]->isChecked();
    f.firstOption = m_options[0]->isChecked();
    for (size_t k = 0; k < m_channels.size(); ++k) {
        const ChannelGadgets &c = m_channels[k];
        timer_module::Channel &channel = f.channels[k];
        channel.pulse = c.options[1]->isChecked();
        // 0 is the first option, 1 the second and -1 neither; showFields() takes the same three
        // values.
        channel.pairB = c.options[2]->isChecked() ? 0 : (c.options[3]->isChecked() ? 1 : -1);
        channel.time = m_times[k]->text().toStdString();
    }
    return f;
}

void TimerPage::showFields(const timer_module::Fields &f)
{
    m_address->setText(QString::fromStdString(f.address));
    m_checks[0]->setChecked(f.firstCheck);
    m_checks[1]->setChecked(f.secondCheck);
    // The chosen button is switched on and its partner goes off by itself. Switching the other one
    // off would do nothing, since an exclusive set keeps its checked button.
    m_options[f.firstOption ? 0 : 1]->setChecked(true);
    for (size_t k = 0; k < m_channels.size(); ++k) {
        const ChannelGadgets &c = m_channels[k];
        const timer_module::Channel &channel = f.channels[k];
        c.options[channel.pulse ? 1 : 0]->setChecked(true);
        // Neither option of pair B: the group lets both go while it is not exclusive.
        c.pairB->setExclusive(false);
        // With pairB at -1 both comparisons are false, so both buttons end up off.
        c.options[2]->setChecked(channel.pairB == 0);
        c.options[3]->setChecked(channel.pairB == 1);
        // Exclusivity has to come back before the user clicks again, or both options could be on
        // together. Turning it on does not force a choice, so an empty pair stays empty.
        c.pairB->setExclusive(true);
        m_times[k]->setText(QString::fromStdString(channel.time));
    }
}

void TimerPage::clear()
{
    m_address->clear();
    for (QLineEdit *time : m_times)
        time->clear();
    m_address->setFocus();
}

} // namespace busconf::ui
