#pragma once

#include "busconf/FunctionModule.h"

#include "ModulePage.h"

#include <array>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace busconf::ui {

// The function module's page: two addresses and eight channels, each with a function, a
// parameter and an option pair.
class FunctionPage : public ModulePage {
    Q_OBJECT
public:
    FunctionPage(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    // Captions, tooltips and the item lists of the choices.
    void retranslate();
    function_module::Fields fields() const;
    void showFields(const function_module::Fields &fields);
    // Empties both addresses, lets every choice lose its selection and every option go.
    void clear();

    QLineEdit *addressField(int i) const { return m_addresses[size_t(i)]; }
    QComboBox *functionChoice(int channel) const { return m_channels[size_t(channel)].function; }
    QComboBox *parameterChoice(int channel) const { return m_channels[size_t(channel)].parameter; }
    QRadioButton *option(int channel, int i) const { return m_channels[size_t(channel)].options[size_t(i)]; }

private:
    struct ChannelGadgets {
        QGroupBox *frame = nullptr;
        QComboBox *function = nullptr;
        QComboBox *parameter = nullptr;
        std::array<QRadioButton *, 2> options{};
        QButtonGroup *pair = nullptr;
    };
    void setPair(const ChannelGadgets &c, int chosen);   // -1 neither

    std::array<QLineEdit *, 2> m_addresses{};
    std::array<QLabel *, 2> m_captions{};
    std::array<ChannelGadgets, function_module::kChannels> m_channels{};
};

} // namespace busconf::ui
