#pragma once

#include "FieldSnapshot.h"
#include "busconf/ModuleTypes.h"

#include <QWidget>

#include <array>
#include <vector>

class QColor;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QLineEdit;
class QTabWidget;

namespace common {
class LanguageTexts;
}

namespace busconf::ui {

class ChannelPage;
class FunctionPage;
class ModulePage;
class SliderPage;
class TimerPage;
class TurntablePage;

// The type panel: one page per module type, the page of the shown type read, programmed and
// cleared by the controller. Pages are added as their types are built.
class ModulePanel : public QWidget {
    Q_OBJECT
public:
    explicit ModulePanel(const common::LanguageTexts &texts, QWidget *parent = nullptr);

    void retranslate();
    QTabWidget *tabs() const { return m_tabs; }
    ModuleType currentType() const;

    // Types 0, 1 and 2: the channel, slider and turntable modules.
    ChannelPage *channelPage() const { return m_channel; }
    SliderPage *sliderPage() const { return m_slider; }
    TurntablePage *turntablePage() const { return m_turntable; }
    // The mark of a read that was cancelled before its end.
    // The mark of a read that stopped part-way; it belongs to the page shown now, and shows only
    // with that page.
    void showPartlyRead(bool shown);
    // A read begins: the page of the type is cleared, its fields as they stood are kept.
    void clearPageForRead(ModuleType type);
    // The register of these fields answered the read: they keep what it shows.
    void markFieldsRead(const std::vector<QWidget *> &fields)
    {
        for (const QWidget *w : fields)
            m_beforeRead.markRead(w);
    }
    // The read stopped for lack of answers: fields it did not read show their old values.
    void restoreUnreadFields() { m_beforeRead.restoreUnchanged(); }
    // The read ended: the kept fields are dropped.
    void forgetFieldsBeforeRead() { m_beforeRead.forget(); }
    QLabel *partlyReadMark() const { return m_partlyRead; }

    // Type 4: the timer module.
    TimerPage *timerPage() const { return m_timer; }
    // Type 5: the function module.
    FunctionPage *functionPage() const { return m_function; }

    // Type 6: the module's address and the instructions.
    QLineEdit *addressModuleField() const { return m_address; }

    // Type 7: the three fields and the eight option pairs.
    four_register::Fields fourRegisterFields() const;
    void showFourRegisterFields(const four_register::Fields &fields);
    // Type 8: the module's address, the eight toggles (bit 1 first) and the status text.
    QLineEdit *bitPatternField() const { return m_patternAddress; }
    std::array<bool, 8> bitPattern() const;
    QPushButton *bitToggle(int bit) const { return m_patternBits[size_t(bit)]; }
    void setPatternStatus(const QString &text, const QColor &colour);
    QLabel *patternStatus() const { return m_patternStatus; }
    // Says why the page offers neither Read nor Defaults.
    QLabel *patternNote() const { return m_patternNote; }

    // Type 3: address, value, small value, the two version displays and the option pairs.
    QLineEdit *rangeField(int i) const { return m_rangeFields[size_t(i)]; }   // 0 address, 1 value, 2 small
    QLineEdit *fourRegisterField(int i) const { return m_fourFields[size_t(i)]; }
    QLineEdit *rangeVersion(int i) const { return m_rangeVersions[size_t(i)]; }
    bool rangeHardwareA() const;
    bool rangeSecondChosen() const;
    bool rangeThirdSecond() const;
    // -1 leaves the pair, 0 chooses its first option, 1 the one that adds 8.
    void setRangeSecond(int choice);
    void setRangeThird(bool second);
    QRadioButton *rangeOption(int i) const { return m_rangeOptions[size_t(i)]; }   // 2208, 2209, 2211, 2210, 2212, 2213

    // Empties the fields of the page of a type.
    void clearPage(ModuleType type);
    // Fills the page of a type with its defaults (types without defaults stay as they are).
    void setDefaults(ModuleType type);

Q_SIGNALS:
    // An SX address field changed (the controller checks its range).
    void addressFieldEdited(QLineEdit *field);
    void shownTypeChanged(ModuleType type);

private:
    QWidget *buildAddressModulePage();
    QWidget *buildFourRegisterPage();
    QWidget *buildRangePage();
    void showRangeKind();
    QWidget *buildBitPatternPage();
    QLineEdit *numberField(QWidget *page, const char *name, bool address);
    void addPage(QWidget *page, ModuleType type);
    // A module page whose address edits the panel passes on.
    void addModulePage(ModulePage *page, ModuleType type);

    const common::LanguageTexts &m_texts;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_partlyRead = nullptr;
    int m_partlyReadPage = -1;   // the module type of the page partly read, -1 none
    FieldSnapshot m_beforeRead;
    ChannelPage *m_channel = nullptr;
    SliderPage *m_slider = nullptr;
    TurntablePage *m_turntable = nullptr;
    TimerPage *m_timer = nullptr;
    FunctionPage *m_function = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_addressCaption = nullptr;
    QLabel *m_addressNote = nullptr;
    std::array<QLabel *, 5> m_addressSteps{};
    std::array<QLineEdit *, 3> m_fourFields{};
    std::array<QLabel *, 3> m_fourCaptions{};
    std::array<QGroupBox *, 8> m_fourFrames{};
    std::array<QRadioButton *, 16> m_fourOptions{};
    std::array<QLineEdit *, 3> m_rangeFields{};
    std::array<QLineEdit *, 2> m_rangeVersions{};
    std::array<QLabel *, 5> m_rangeCaptions{};
    QLabel *m_rangeLabel = nullptr;
    QLabel *m_rangePicture = nullptr;
    std::array<QGroupBox *, 3> m_rangeFrames{};
    std::array<QRadioButton *, 6> m_rangeOptions{};
    QLineEdit *m_patternAddress = nullptr;
    QLabel *m_patternCaption = nullptr;
    std::array<QPushButton *, 8> m_patternBits{};
    QLabel *m_patternStatus = nullptr;
    QLabel *m_patternNote = nullptr;
};

} // namespace busconf::ui
