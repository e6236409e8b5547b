#pragma once

#include "busconf/TimerModule.h"

#include "ModulePage.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace busconf::ui {

// The timer module's page: the address, two check boxes, an option pair and eight channels,
// each with two option pairs and a time in seconds.
class TimerPage : public ModulePage {
    Q_OBJECT
public:
    TimerPage(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    timer_module::Fields fields() const;
    void showFields(const timer_module::Fields &fields);
    // Empties the address and the eight times; the options stay.
    void clear();

    QLineEdit *addressField() const { return m_address; }
    QLineEdit *timeField(int channel) const { return m_times[size_t(channel)]; }

private:
    struct ChannelGadgets {
        QGroupBox *frame = nullptr;
        std::array<QGroupBox *, 3> inner{};          // pair A, pair B, time
        std::array<QRadioButton *, 4> options{};     // A first, A second, B first, B second
        QButtonGroup *pairB = nullptr;
        QLabel *after = nullptr;
    };
    QWidget *buildChannel(int n);

    QGroupBox *m_addressFrame = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_addressAfter = nullptr;
    QGroupBox *m_checkFrame = nullptr;
    std::array<QCheckBox *, 2> m_checks{};
    std::array<QRadioButton *, 2> m_options{};
    std::array<ChannelGadgets, timer_module::kChannels> m_channels{};
    std::array<QLineEdit *, timer_module::kChannels> m_times{};
};

} // namespace busconf::ui
