/*
 * Declares the turntable page as a thin view: it holds the widgets, hands out their contents as
 * texts and reports user actions as signals. The data types come from TurntableModule.h, and
 * sending, file access and the reaction to a click are left to whoever connects the signals. Steps
 * and patterns are arrays indexed by track position, and the same index runs through fields,
 * angles, buttons and signals. The pointers stay null until the constructor has run the build
 * functions, after which Qt's parent widgets own the objects.
 */
#pragma once

#include "busconf/TurntableModule.h"

#include "ModulePage.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace busconf::ui {

// The turntable module's page: its settings with the live buttons and the settings file, the
// step table, the pattern table and the drive page with a button per track position.
class TurntablePage : public ModulePage {
    Q_OBJECT
public:
    // The values index m_buttons and the rows of the text table in the .cpp file, so a new button
    // goes before ButtonCount and needs a row at the same place there.
    enum Button {
        LiveFunctionA, LiveStep, LiveSetCount, LiveFunctionB,   // 2180, 2177, 2178, 2176
        SettingsLoad, SettingsSave,                              // 2181, 2182
        StepsLoad, StepsSave, StepsFill,                         // 2191, 2192, 2193
        PatternsLoad, PatternsSave, PatternsZeroAll, PatternsZeroEmpty,   // 2183..2186
        ButtonCount
    };

    TurntablePage(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    QTabWidget *variants() const { return m_variants; }
    // The variant whose tab is in front.
    turntable_module::Variant variant() const;

    // Includes the readouts, taken from their labels, besides the four entry fields.
    turntable_module::SettingsFields settings() const;
    void showSettings(const turntable_module::SettingsFields &fields);
    QLineEdit *addressField() const { return m_settings[0]; }
    QLineEdit *countField() const { return m_count; }

    turntable_module::Table steps() const;
    void showSteps(const turntable_module::Table &steps);
    // The angles, sums and colours of a check.
    void showSums(const turntable_module::StepSums &sums);
    // The index is not checked here or in the other accessors: k must lie in 0..kPositions - 1.
    QLineEdit *stepField(int k) const { return m_steps[size_t(k)]; }
    QLabel *angleLabel(int k) const { return m_angles[size_t(k)]; }
    QLineEdit *stepSum() const { return m_sum; }
    QLineEdit *angleSum() const { return m_angleSum; }
    // Marks a step field that the sum check refused.
    void markRefused(int k);

    turntable_module::Table patterns() const;
    void showPatterns(const turntable_module::Table &patterns);
    QLineEdit *patternField(int k) const { return m_patterns[size_t(k)]; }

    QPushButton *button(Button b) const { return m_buttons[size_t(b)]; }
    QPushButton *positionButton(int p) const { return m_positions[size_t(p)]; }
    QLabel *positionDisplay() const { return m_position; }
    QLabel *driveStatus() const { return m_status; }

    void clear(turntable_module::Variant variant);
    void setDefaults(turntable_module::Variant variant);

Q_SIGNALS:
    // Carries a Button value as an int.
    void buttonClicked(int button);
    // Raised by typing only, not by showSteps(), clear() or setDefaults().
    void stepEdited(int k);
    void positionClicked(int p);

private:
    QWidget *buildSettings();
    QWidget *buildSteps();
    QWidget *buildPatterns();
    QWidget *buildDrive();
    // Also enters the button in m_buttons, so call it once per value.
    QPushButton *makeButton(Button b, QWidget *parent);

    QTabWidget *m_variants = nullptr;
    std::array<QLineEdit *, 4> m_settings{};    // 2169..2172
    std::array<QLabel *, 3> m_readouts{};       // 2173..2175
    std::array<QLabel *, 7> m_settingCaptions{};
    std::array<QLabel *, 4> m_explanations{};
    QLineEdit *m_count = nullptr;
    std::array<QGroupBox *, 5> m_frames{};      // settings live, settings file, steps file, fill, patterns zero
    QGroupBox *m_patternFileFrame = nullptr;
    std::array<QLineEdit *, turntable_module::kPositions> m_steps{};
    std::array<QLabel *, turntable_module::kPositions> m_angles{};
    std::array<QLabel *, 12> m_columnCaptions{};
    QLineEdit *m_sum = nullptr;
    QLineEdit *m_angleSum = nullptr;
    std::array<QLabel *, 2> m_sumCaptions{};
    std::array<QLineEdit *, turntable_module::kPositions> m_patterns{};
    std::array<QLabel *, 8> m_patternCaptions{};
    QLabel *m_legend = nullptr;
    std::array<QPushButton *, turntable_module::kPositions> m_positions{};
    QLabel *m_positionCaption = nullptr;
    QLabel *m_position = nullptr;
    QLabel *m_status = nullptr;
    std::array<QPushButton *, ButtonCount> m_buttons{};
};

} // namespace busconf::ui
