#pragma once

#include "locobase/LocoLink.h"
#include "locobase/LocoTexts.h"
#include "HandshakeRunner.h"
#include "locobase/ThrottleController.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace locobase::ui {

// The test throttle (window 24): drives the loco of the editor form by its SX address or, on
// the command station, on its slot; shows what the bus reports. The display follows the bus
// image on a timer and the station's slot tables when the link reports them.
class ThrottleWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 24;

    ThrottleWindow(const LocoTexts &texts, LocoLink &link, const platform::Clock &clock, QWidget *parent);
    ~ThrottleWindow() override;

    // Opens on a loco: registers a slot loco, shows an SX loco's byte.
    Registration open(const QString &name, int decoderFormat, int address);
    ThrottleController &controller() { return m_throttle; }
    // The editor form shows a loco (its name, address as typed and format), or the link's state
    // changed: the throttle's one check decides whether it drives. On the SX path it drives the
    // form's loco from now on; a throttle on a slot keeps the loco it was opened for. A refused
    // loco leaves the driving controls disabled, with the reason shown, until the check passes.
    // The name field names the loco driven: a slot throttle's name changes only while the form
    // shows its loco.
    void followForm(const QString &name, const std::string &address, int decoderFormat, bool linkAnswering);
    QLineEdit *nameField() const { return m_name; }
    QPushButton *stopButton() const { return m_stop; }
    // The station's system format (after the link reported a change).
    void showSystemFormat();
    // The link's reports.
    void slotTablesChanged();
    void slotRegistered(int slot);
    // A speed field of the editor form got the focus: drive its step.
    void driveStep(int step);
    // The editor's speed field of a step, to mark the step the loco runs at.
    std::function<QLineEdit *(int step)> speedField;

    // ---- the gadgets, for the keys and for tests
    QSlider *trackBar() const { return m_trackBar; }
    QLineEdit *speedEdit() const { return m_speed; }
    QCheckBox *lightBox() const { return m_light; }
    QCheckBox *hornBox() const { return m_horn; }
    QCheckBox *keysBox() const { return m_keysBox; }
    QRadioButton *forwardOption() const { return m_forward; }
    QRadioButton *reverseOption() const { return m_reverse; }
    QRadioButton *powerOffOption() const { return m_powerOff; }
    QRadioButton *powerOnOption() const { return m_powerOn; }
    QPushButton *handshakeButton() const { return m_handshakeButton; }
    QPushButton *functionKey(int n) const { return m_keys[size_t(n - 1)]; }
    QLabel *refusalLabel() const { return m_refusal; }

    // The window's reactions, as its gadgets and keys call them.
    void speedMoved(int step);
    void speedTyped(const QString &text);
    void stop();
    void lightClicked();
    void hornClicked();
    void directionClicked(bool reverse);
    void powerClicked(bool on);
    void showFunctionKeys();
    void functionKeyClicked();
    void numberKey(int n);
    void runHandshake();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString t(int n) const;
    void build();
    void addKeys();
    void refresh(bool force);
    void showSlotValues(int slot, bool all);
    void showSpeed(int step);
    void markSpeedField(int step);
    void takeKeyStates();
    void showKeys(uint8_t keys1, uint8_t keys2);
    void sendDirectionLater();

    const LocoTexts &m_texts;
    LocoLink &m_link;
    ThrottleController m_throttle;
    HandshakeRunner m_handshake;
    QString m_title;
    QLineEdit *m_name = nullptr;
    QPushButton *m_stop = nullptr;
    QCheckBox *m_keysBox = nullptr;
    QLineEdit *m_speed = nullptr;
    QCheckBox *m_light = nullptr;
    QCheckBox *m_horn = nullptr;
    QPushButton *m_handshakeButton = nullptr;
    QSlider *m_trackBar = nullptr;
    QRadioButton *m_forward = nullptr;
    QRadioButton *m_reverse = nullptr;
    QRadioButton *m_powerOff = nullptr;
    QRadioButton *m_powerOn = nullptr;
    std::array<QPushButton *, 16> m_keys{};
    QTimer m_refreshTimer;
    QTimer m_directionTimer;
    std::optional<ThrottleController::SxView> m_lastSx;
    int m_lastPower = -1;
    QLineEdit *m_marked = nullptr;
    QLabel *m_refusal = nullptr;
};

} // namespace locobase::ui
