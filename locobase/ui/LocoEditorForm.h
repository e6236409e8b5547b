#pragma once

#include "common/SoundOutput.h"
#include "locobase/LocoForm.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace locobase::ui {

// The loco editor form of the main window: one widget per field of a loco, the picture
// preview and the speed grid. It converts between its widgets and a LocoForm and knows
// nothing of the loco list.
class LocoEditorForm : public QWidget {
    Q_OBJECT
public:
    LocoEditorForm(const LocoTexts &texts, QWidget *parent = nullptr);

    LocoForm form() const;
    // Shows a loco; the name field only with withName.
    void setForm(const LocoForm &form, bool withName);
    // Empties every field (the name field unless keepName).
    void clear(bool keepName);

    QString nameText() const;
    void setNameText(const QString &name);
    void setNames(const QStringList &names);
    void setLocoCount(int count);
    // The field a check refused; index: the speed step of a speed field.
    void focusField(FormField field, int index = 0);

    // Labels the speed grid with the format's decoder steps and hides unused fields.
    void labelSpeedGrid(int format);
    // White when the path is empty or the file can be read, light red when not.
    void checkSoundFile();
    void checkPictureFile();
    // File requesters starting at the typed path, else at the shown loco's stored path.
    void chooseSoundFile();
    void choosePictureFile();
    // The sound output of the play button, which is enabled only with a sound device.
    void setSoundOutput(common::SoundOutput *sound);
    // Plays the sound field's file once when it is not empty.
    void playSoundFile();
    QPushButton *playSoundButton() const { return m_playSound; }

    QLineEdit *nameEdit() const;
    QComboBox *nameCombo() const { return m_name; }
    QLineEdit *addressEdit() const { return m_address; }
    QComboBox *formatCombo() const { return m_format; }
    QLineEdit *speedField(int step) const { return m_speeds[size_t(step - 1)]; }
    QLabel *speedLabel(int step) const { return m_speedLabels[size_t(step - 1)]; }
    QLineEdit *runTimeEdit() const { return m_runTime; }
    QLineEdit *delayEdit() const { return m_delay; }
    QLineEdit *intervalEdit() const { return m_interval; }
    QLineEdit *text32Edit() const { return m_text32; }
    QLineEdit *totalRunTimeEdit() const { return m_total; }
    // The decoder-programming panels: SX1 (fields 533..536, extended check boxes 539..543,
    // options of bits 5..8) and the parameter panel of the other formats.
    QGroupBox *sx1Panel() const { return m_sx1Panel; }
    QGroupBox *parameterPanel() const { return m_parameterPanel; }
    // The place the two panels share keeps the height of the taller one (call after either
    // changed its contents).
    void fitFormatPlace();
    QLineEdit *sx1Setting(int i) const { return m_sx1Settings[size_t(i)]; }
    QCheckBox *extendedBox(int i) const { return m_extended[size_t(i)]; }
    QRadioButton *optionButton(int bit) const { return m_options[size_t(bit - 5)]; }

    // Shows the message of a refused value (title, text).
    std::function<void(const QString &, const QString &)> message;
    std::function<bool(const QString &, const QString &)> askYesNo;
    // Whether Ctrl is held as an event arrives (the keyboard's state by default).
    std::function<bool()> ctrlHeld;
    // Opens a file requester (title, start path, pattern); empty when cancelled.
    std::function<QString(const QString &, const QString &, const QString &)> chooseFile;

Q_SIGNALS:
    // The user picked or typed a name.
    void nameEdited(const QString &name);

private:
    void build();
    void applyFormat(int format);
    // A text field of the record: code page 1252 characters only, at most length of them.
    void guardText(QLineEdit *edit, int length);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The total run time field focused with Ctrl held: asked, then set to 0.
    void offerTotalRunTimeReset();
    void showMaintenance();
    void showPicture();
    void checkAddress();
    void checkDelay();
    void checkInterval();
    QString t(int n) const;

    const LocoTexts &m_texts;
    QComboBox *m_name = nullptr;
    QCheckBox *m_noCompletion = nullptr;
    QLineEdit *m_address = nullptr;
    QComboBox *m_format = nullptr;
    QLineEdit *m_delay = nullptr;
    QComboBox *m_text14 = nullptr;
    QCheckBox *m_marker = nullptr;
    QLineEdit *m_interval = nullptr;
    QLineEdit *m_runTime = nullptr;
    QLineEdit *m_total = nullptr;
    QLineEdit *m_text32 = nullptr;
    QComboBox *m_text49 = nullptr;
    QLineEdit *m_text99 = nullptr;
    QComboBox *m_text119 = nullptr;
    QLineEdit *m_value169 = nullptr;
    QComboBox *m_category = nullptr;
    QLineEdit *m_topSpeed = nullptr;
    QLineEdit *m_timer = nullptr;
    QCheckBox *m_check517 = nullptr;
    QCheckBox *m_coupling = nullptr;
    QCheckBox *m_check519 = nullptr;
    QLineEdit *m_text172 = nullptr;
    QLineEdit *m_text192 = nullptr;
    QLineEdit *m_value204 = nullptr;
    QComboBox *m_unit = nullptr;
    QLineEdit *m_sound = nullptr;
    QPushButton *m_playSound = nullptr;
    common::SoundOutput *m_soundOutput = nullptr;
    QCheckBox *m_whistle = nullptr;
    std::array<QLineEdit *, 6> m_texts380{};
    QLineEdit *m_picture = nullptr;
    QLabel *m_pictureSize = nullptr;
    QLabel *m_preview = nullptr;
    QGroupBox *m_sx1Panel = nullptr;
    QGroupBox *m_parameterPanel = nullptr;
    QWidget *m_formatPlace = nullptr;
    std::array<QLineEdit *, 4> m_sx1Settings{};
    std::array<QCheckBox *, 5> m_extended{};
    std::array<QRadioButton *, 4> m_options{};   // bits 5..8
    std::array<QLineEdit *, kSpeedSteps> m_speeds{};
    std::array<QLabel *, kSpeedSteps> m_speedLabels{};
    QLineEdit *m_count = nullptr;
    int m_storedFormat = 0;    // a format the combo does not offer stays as it was
    int m_storedUnit = 0;      // so does a unit
    // Each field's typing limit; a stored value longer than it is shown whole.
    QHash<QLineEdit *, int> m_typingLimits;
    void showStored(QLineEdit *edit, const std::string &text);
    QString m_storedSound;     // the paths of the loco last shown
    QString m_storedPicture;
};

} // namespace locobase::ui
