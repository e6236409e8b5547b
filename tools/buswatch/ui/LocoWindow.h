#pragma once

#include "buswatch/LocoPanelModel.h"
#include "buswatch/RequestGate.h"

#include "platform/Clock.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace buswatch {

// What the panel needs of the program around it.
struct PanelServices {
    // A modal message box.
    std::function<void(const QString &title, const QString &text)> message;
    // The station's refusals go to the message window.
    std::function<void(const QString &title, const QString &text)> linkMessage;
    // A Yes/No question; true for Yes.
    std::function<bool(const QString &title, const QString &text)> ask;
    // Waits about ms milliseconds while the windows go on handling their events.
    std::function<void(int ms)> pump;
};

// The loco window "  SX2 Lok  ": registers one loco in a slot of the station, drives it and
// releases it. Its controls become requests for the link thread; it shows the slot's values.
class LocoWindow : public QDialog {
    Q_OBJECT
public:
    LocoWindow(LinkState &state, RequestGate &gate, platform::Clock &clock, PanelServices services, bool large,
               QWidget *parent = nullptr);

    // OpenLocoWindow: an open window closes; otherwise it opens, for slot 0..31 with that
    // slot's loco (255: empty).
    void toggleFor(int slot);
    // UpdateLocoPanel: refreshes from the slot when it is the current one and the panel
    // is not frozen after a command.
    void updateFromSlot(int slot);
    void clearAddress();
    void setPowerPressed(bool on);
    // The closing step: asks to release the slots this program holds, then closes.
    void closeWithQuestion();
    // Releases every slot of the list by the request rule, waiting for those set at once
    // (no longer once the session is ending).
    void releaseAllSlots();
    // Asks whether to release the slots this program holds (none asked while the link is
    // down) and releases them on yes.
    void askToRelease();

    // For tests and the window's own wiring.
    QLineEdit *addressField() const { return m_address; }
    QComboBox *systemList() const { return m_systems; }
    QSlider *speedSlider() const { return m_speed; }
    QLabel *speedLabel() const { return m_speedText; }
    QCheckBox *lightBox() const { return m_light; }
    QCheckBox *directionBox() const { return m_direction; }
    QCheckBox *functionBox(int f) const { return m_functions[size_t(f - 1)]; }
    QPushButton *registerButton() const { return m_register; }
    QPushButton *releaseButton() const { return m_release; }
    QPushButton *stopButton() const { return m_stop; }
    QPushButton *powerButton() const { return m_power; }

Q_SIGNALS:
    void powerClicked(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void registerLoco();
    void releaseLoco();
    void systemChosen(int item);
    void speedChosen(int v);
    void lightClicked();
    void emergencyStop();
    void directionClicked();
    void functionsClicked(int group);
    bool prepareLoco(int address, uint8_t format);
    std::optional<int> knownLoco();
    void request(RequestKind kind, int slot, int value);
    void setFunctionBoxes(FunctionBoxes boxes);
    bool isSx2() const;

    LinkState &m_state;
    RequestGate &m_gate;
    platform::Clock &m_clock;
    PanelServices m_services;

    QLineEdit *m_address = nullptr;
    QComboBox *m_systems = nullptr;
    QSlider *m_speed = nullptr;
    QLabel *m_speedText = nullptr;
    QCheckBox *m_light = nullptr;
    QCheckBox *m_direction = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_power = nullptr;
    std::array<QCheckBox *, 16> m_functions{};
    QPushButton *m_register = nullptr;
    QPushButton *m_release = nullptr;

    int m_lastSpeedSent = -1;
    FunctionBoxes m_boxes = FunctionBoxes::All;
    QTimer m_thaw;            // shows the slot once the panel's freeze is over
    int m_deferredSlot = -1;
};

} // namespace buswatch
