#pragma once

#include "busconf/SliderModule.h"

#include "ModulePage.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace busconf::ui {

// The slider module's page: its two addresses, the further setting and the version; the live
// address with the slider pair A/B; the channel number, live adjustment, three channel
// sliders, the function buttons and the file buttons.
class SliderPage : public ModulePage {
    Q_OBJECT
public:
    // Sliders and their spins: 0 A, 1 B, 2..4 the channel's values 1..3.
    static constexpr int kSliders = 5;
    enum Button {
        PairRead, PairWrite,                 // 2145, 2146
        Send1, Send2, Send3,                 // 2147..2149
        Function1, Function2, Function4, Function8, Function128,   // 2150..2154
        FileSave, FileShow, FileProgram,     // 2155..2157
        ButtonCount
    };

    SliderPage(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    slider_module::Fields fields() const;
    void showFields(const slider_module::Fields &fields);
    void clear();
    void setDefaults();
    // The firmware-dependent fields.
    void setLiveFields(slider_module::LiveFields live);

    QLineEdit *firstField() const { return m_fields[0]; }
    // 0 first, 1 second, 2 further setting, 3 version.
    QLineEdit *field(int i) const { return m_fields[size_t(i)]; }
    QLineEdit *liveAddress() const { return m_liveAddress; }
    QCheckBox *liveAdjust() const { return m_liveAdjust; }
    QSpinBox *channelNumber() const { return m_channel; }
    int value(int slider) const;
    void setValue(int slider, int value);
    QPushButton *button(Button b) const { return m_buttons[size_t(b)]; }

Q_SIGNALS:
    void buttonClicked(int button);
    void liveAdjustToggled();
    void channelChanged();

private:
    std::array<QLineEdit *, 4> m_fields{};   // first, second, further setting, version
    std::array<QLabel *, 4> m_captions{};
    QGroupBox *m_moduleFrame = nullptr;
    QLineEdit *m_liveAddress = nullptr;
    std::array<QLabel *, 2> m_liveCaptions{};
    std::array<QSlider *, kSliders> m_sliders{};
    std::array<QSpinBox *, kSliders> m_spins{};
    std::array<QLabel *, kSliders> m_sliderCaptions{};
    QGroupBox *m_channelFrame = nullptr;
    QSpinBox *m_channel = nullptr;
    QLabel *m_channelCaption = nullptr;
    QCheckBox *m_liveAdjust = nullptr;
    QGroupBox *m_valuesFrame = nullptr;
    std::array<QGroupBox *, 3> m_buttonFrames{};
    std::array<QPushButton *, ButtonCount> m_buttons{};
};

} // namespace busconf::ui
