/*
 * Builds the page in one pass, first the buttons and the slider and spin pairs, then the frames
 * that take them in, and reports user actions as signals without acting on them. The spins hold
 * the values that value() returns; the sliders are a second handle on them that cannot go down to
 * 0. Texts come separately through retranslate(), and setLiveFields() decides which of the live
 * controls can be used.
 */
#include "SliderPage.h"

#include "PageFields.h"

#include "common/LanguageTexts.h"
#include "common/ui/WindowHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace busconf::ui {

namespace {
// Texts of the buttons: text, tooltip.
constexpr int kSliderButtonTexts[SliderPage::ButtonCount][2] = {
    {211, 212}, {213, 214}, {227, 229}, {227, 231}, {227, 234}, {236, 237}, {238, 239},
    {240, 241}, {242, 243}, {245, 246}, {248, 249}, {250, 251}, {252, 253}};
// Texts of the sliders: caption, tooltip, in slider order. The tooltip goes on the slider, not on
// its spin.
constexpr int kSliderTexts[SliderPage::kSliders][2] = {{215, 217}, {216, 218}, {225, 228}, {226, 230}, {232, 233}};
} // namespace

SliderPage::SliderPage(const common::LanguageTexts &texts, QWidget *parent) : ModulePage(texts, parent)
{
    // Buttons, sliders and spins start as children of the page; adding them to a frame's layout
    // below moves them into that frame. They must therefore exist before the frames are filled.
    for (int b = 0; b < ButtonCount; ++b) {
        m_buttons[size_t(b)] = new QPushButton(this);
        m_buttons[size_t(b)]->setObjectName(QStringLiteral("SliderButton%1").arg(b));
        // The index is captured by value, so the signal carries the Button number of this very
        // button.
        connect(m_buttons[size_t(b)], &QPushButton::clicked, this, [this, b] { Q_EMIT buttonClicked(b); });
    }
    for (int s = 0; s < kSliders; ++s) {
        m_sliders[size_t(s)] = new QSlider(Qt::Horizontal, this);
        // The slider starts at 1 while the spin reaches down to 0. Setting the range lifts a new
        // slider from 0 to 1, and this comes before the connections below, so the spin still
        // begins at 0.
        m_sliders[size_t(s)]->setRange(1, 255);
        m_spins[size_t(s)] = new QSpinBox(this);
        m_spins[size_t(s)]->setRange(0, 255);
        m_spins[size_t(s)]->setObjectName(QStringLiteral("SliderValue%1").arg(s));
        m_sliderCaptions[size_t(s)] = new QLabel(this);
        // Each slider and its spin show the same value.
        connect(m_sliders[size_t(s)], &QSlider::valueChanged, m_spins[size_t(s)], &QSpinBox::setValue);
        // The two connections do not loop, because setting an unchanged value emits nothing:
        // slider to 120, spin to 120, slider already at 120. A 0 in the spin is not passed on,
        // since the slider would clamp it to 1 and send that 1 back, making 0 impossible to enter.
        connect(m_spins[size_t(s)], &QSpinBox::valueChanged, this, [this, s](int v) {
            if (v >= 1)
                m_sliders[size_t(s)]->setValue(v);
        });
    }
    auto *v = new QVBoxLayout(this);
    m_moduleFrame = new QGroupBox(this);
    auto *mg = new QGridLayout(m_moduleFrame);
    const char *names[4] = {"SliderFirst", "SliderSecond", "SliderExtra", "SliderVersion"};
    for (int i = 0; i < 4; ++i) {
        m_captions[size_t(i)] = new QLabel(m_moduleFrame);
        mg->addWidget(m_captions[size_t(i)], i, 0);
    }
    // Just the two module addresses are watched as address fields here; the live address made
    // further down is not.
    for (int i = 0; i < 2; ++i) {
        m_fields[size_t(i)] = makeNumberField(m_moduleFrame, QLatin1String(names[i]));
        watchAddressField(m_fields[size_t(i)]);
    }
    m_fields[2] = makeDigitsField(m_moduleFrame, QLatin1String(names[2]), 2);
    m_fields[3] = makeDisplayField(m_moduleFrame, QLatin1String(names[3]), 60);
    for (int i = 0; i < 4; ++i)
        mg->addWidget(m_fields[size_t(i)], i, 1);
    auto *liveFrame = new QGroupBox(m_moduleFrame);
    auto *lg = new QGridLayout(liveFrame);
    m_liveCaptions[0] = new QLabel(liveFrame);
    m_liveCaptions[1] = new QLabel(liveFrame);
    m_liveAddress = makeNumberField(liveFrame, QStringLiteral("SliderLiveAddress"));
    lg->addWidget(m_liveCaptions[0], 0, 0);
    lg->addWidget(m_liveAddress, 0, 1);
    lg->addWidget(m_liveCaptions[1], 0, 2);
    lg->addWidget(m_buttons[PairRead], 0, 3);
    lg->addWidget(m_buttons[PairWrite], 0, 4);
    for (int s = 0; s < 2; ++s) {
        lg->addWidget(m_sliderCaptions[size_t(s)], 1 + s, 0);
        // The slider spans columns 1 to 3, which leaves its spin in column 4, below the PairWrite
        // button.
        lg->addWidget(m_sliders[size_t(s)], 1 + s, 1, 1, 3);
        lg->addWidget(m_spins[size_t(s)], 1 + s, 4);
    }
    // Spans the four caption rows, to the right of the fields.
    mg->addWidget(liveFrame, 0, 2, 4, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_moduleFrame);
    top->addWidget(makePicture(this, QStringLiteral("slider-module")), 0, Qt::AlignTop);
    v->addLayout(top);

    auto *middle = new QHBoxLayout;
    m_channelFrame = new QGroupBox(this);
    auto *cg = new QGridLayout(m_channelFrame);
    m_channelCaption = new QLabel(m_channelFrame);
    m_channel = new QSpinBox(m_channelFrame);
    m_channel->setObjectName(QStringLiteral("SliderChannel"));
    m_channel->setRange(1, 8);
    m_liveAdjust = new QCheckBox(m_channelFrame);
    m_liveAdjust->setObjectName(QStringLiteral("SliderLiveAdjust"));
    cg->addWidget(m_channelCaption, 0, 0);
    cg->addWidget(m_channel, 0, 1);
    cg->addWidget(m_liveAdjust, 1, 0, 1, 2);
    middle->addWidget(m_channelFrame);
    m_valuesFrame = new QGroupBox(this);
    auto *vg = new QGridLayout(m_valuesFrame);
    // Sliders 2 to 4 fill rows 0 to 2, each with its own send button: slider 4 lands in row 2 with
    // Send1 + 2, which is Send3. This needs Send1 to Send3 to stay consecutive in the enum.
    for (int s = 2; s < kSliders; ++s) {
        vg->addWidget(m_sliderCaptions[size_t(s)], s - 2, 0);
        vg->addWidget(m_sliders[size_t(s)], s - 2, 1);
        vg->addWidget(m_spins[size_t(s)], s - 2, 2);
        vg->addWidget(m_buttons[size_t(Send1 + s - 2)], s - 2, 3);
    }
    vg->setColumnStretch(1, 1);
    middle->addWidget(m_valuesFrame, 1);
    v->addLayout(middle);

    auto *bottom = new QHBoxLayout;
    // First and last button of each frame, both included, so the middle frame holds one button.
    // The ranges follow the order of the Button enum; a value inserted between two ends would
    // appear in that frame as well.
    const std::pair<int, int> groups[3] = {{Function1, Function8}, {Function128, Function128}, {FileSave, FileProgram}};
    for (int f = 0; f < 3; ++f) {
        m_buttonFrames[size_t(f)] = new QGroupBox(this);
        auto *h = new QHBoxLayout(m_buttonFrames[size_t(f)]);
        for (int b = groups[f].first; b <= groups[f].second; ++b)
            h->addWidget(m_buttons[size_t(b)]);
        bottom->addWidget(m_buttonFrames[size_t(f)]);
    }
    v->addLayout(bottom);
    v->addStretch();
    // These two signals also fire when the program changes the value, so clear() and setDefaults()
    // can reach listeners through them.
    connect(m_liveAdjust, &QCheckBox::toggled, this, &SliderPage::liveAdjustToggled);
    connect(m_channel, &QSpinBox::valueChanged, this, &SliderPage::channelChanged);
    // The live controls start disabled until setLiveFields() is called with another state.
    setLiveFields(slider_module::LiveFields::Off);
}

// The constructor sets no captions, so the page shows them only after a first call. Later calls
// overwrite the texts in place and leave the entered values alone.
void SliderPage::retranslate()
{
    auto t = [this](int n) { return QString::fromStdString(m_texts.uiText(n)); };
    m_moduleFrame->setTitle(t(201));
    const int captions[4] = {202, 203, 204, 207};
    for (int i = 0; i < 4; ++i)
        m_captions[size_t(i)]->setText(t(captions[i]));
    common::ui::SetGadgetToolTip(this, m_fields[0], t(205));
    common::ui::SetGadgetToolTip(this, m_fields[1], t(206));
    m_liveCaptions[0]->setText(t(208));
    m_liveCaptions[1]->setText(t(209));
    common::ui::SetGadgetToolTip(this, m_liveAddress, t(210));
    for (int b = 0; b < ButtonCount; ++b) {
        m_buttons[size_t(b)]->setText(t(kSliderButtonTexts[b][0]));
        common::ui::SetGadgetToolTip(this, m_buttons[size_t(b)], t(kSliderButtonTexts[b][1]));
    }
    for (int s = 0; s < kSliders; ++s) {
        m_sliderCaptions[size_t(s)]->setText(t(kSliderTexts[s][0]));
        common::ui::SetGadgetToolTip(this, m_sliders[size_t(s)], t(kSliderTexts[s][1]));
    }
    m_channelFrame->setTitle(t(219));
    m_channelCaption->setText(t(220));
    common::ui::SetGadgetToolTip(this, m_channel, t(221));
    m_liveAdjust->setText(t(222));
    common::ui::SetGadgetToolTip(this, m_liveAdjust, t(223));
    m_valuesFrame->setTitle(t(224));
    m_buttonFrames[0]->setTitle(t(235));
    m_buttonFrames[1]->setTitle(t(244));
    m_buttonFrames[2]->setTitle(t(247));
}

// Hands out the texts as they stand, without converting or checking them; an empty field gives an
// empty string. The order first, second, extra, version is the one showFields() writes back.
slider_module::Fields SliderPage::fields() const
{
    return {m_fields[0]->text().toStdString(), m_fields[1]->text().toStdString(), m_fields[2]->text().toStdString(),
            m_fields[3]->text().toStdString()};
}

void SliderPage::showFields(const slider_module::Fields &f)
{
    m_fields[0]->setText(QString::fromStdString(f.first));
    m_fields[1]->setText(QString::fromStdString(f.second));
    m_fields[2]->setText(QString::fromStdString(f.extra));
    m_fields[3]->setText(QString::fromStdString(f.version));
}

// Any state but Off enables the live address, the pair buttons and the first two sliders with
// their spins. The extra field needs OnWithExtra, so a plain "on" state leaves it disabled. Values
// are kept when controls are disabled.
void SliderPage::setLiveFields(slider_module::LiveFields live)
{
    const bool on = live != slider_module::LiveFields::Off;
    for (QWidget *w : {static_cast<QWidget *>(m_liveAddress), static_cast<QWidget *>(m_buttons[PairRead]),
                       static_cast<QWidget *>(m_buttons[PairWrite]), static_cast<QWidget *>(m_sliders[0]),
                       static_cast<QWidget *>(m_sliders[1]), static_cast<QWidget *>(m_spins[0]),
                       static_cast<QWidget *>(m_spins[1])})
        w->setEnabled(on);
    for (QWidget *w : {static_cast<QWidget *>(m_liveAddress), static_cast<QWidget *>(m_spins[0]),
                       static_cast<QWidget *>(m_spins[1])})
        w->setStyleSheet(QLatin1String(on ? kInputStyle : kDisplayStyle));
    m_fields[2]->setEnabled(live == slider_module::LiveFields::OnWithExtra);
}

// Read from the spin, because the slider cannot represent 0.
int SliderPage::value(int slider) const
{
    return m_spins[size_t(slider)]->value();
}

void SliderPage::setValue(int slider, int v)
{
    // From 1 upwards the spin's signal brings the slider along. Out of range values are clamped by
    // the spin: 300 becomes 255 and -5 becomes 0.
    m_spins[size_t(slider)]->setValue(v);
    if (v < 1) {
        // The slider rests at its lowest position while the spin shows 0.
        const QSignalBlocker blocker(m_sliders[size_t(slider)]);
        // With signals on, a slider moving from 40 to 1 would set the spin to 1 and overwrite the
        // 0 just shown.
        m_sliders[size_t(slider)]->setValue(m_sliders[size_t(slider)]->minimum());
    }
}

void SliderPage::clear()
{
    for (QLineEdit *f : m_fields)
        f->clear();
    m_liveAddress->clear();
    // Switched off before the channel and the values change, so a listener to channelChanged()
    // that looks at liveAdjust() during the clearing finds it off.
    m_liveAdjust->setChecked(false);
    m_channel->setValue(1);
    for (int s = 0; s < kSliders; ++s)
        setValue(s, 0);
    m_fields[0]->setFocus();
}

// Fills in the two addresses and resets the live address, channel and live adjustment. The extra
// field, the version and the five slider values keep what they show.
void SliderPage::setDefaults()
{
    m_fields[0]->setText(QStringLiteral("16"));
    m_fields[1]->setText(QStringLiteral("17"));
    m_liveAddress->clear();
    m_channel->setValue(1);
    m_liveAdjust->setChecked(false);
}

} // namespace busconf::ui
