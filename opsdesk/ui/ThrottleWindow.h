#pragma once

#include "opsdesk/DeskThrottles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

namespace opsdesk {

// A throttle message of the language file: "@" starts a new line.
QString throttleMessage(const std::string &text);

// One throttle window: the loco field, step box and slider, the step and km/h displays, the
// direction, light, horn, stop and whistle buttons, the delay, the function keys, the loco
// picture and the speedometer. It shows what the worker reports (apply) and tells what the
// operator does through its signals; the modifiers held at a click travel with it.
class ThrottleWindow : public QWidget {
    Q_OBJECT
public:
    using TextLookup = std::function<std::string(int)>;
    // The picture file of a loco, found in the data folder; empty when none.
    using PictureFinder = std::function<QString(const std::string &)>;

    ThrottleWindow(int throttle, const TextLookup &uiText, PictureFinder pictures, QWidget *parent);

    int throttle() const { return m_throttle; }
    void setLocoNames(const QStringList &names);
    // The window's settings as the preferences keep them.
    void setSettings(const std::string &loco, int delay, bool delayActive, bool picture, bool keys, bool speedometer);
    QString locoField() const;
    void setLocoField(const QString &name);
    int delay() const { return m_delay->value(); }
    bool delayActive() const { return m_delayActive->isChecked(); }
    bool pictureShown() const { return m_pictureBox->isChecked(); }
    bool keysShown() const { return m_keysBox->isChecked(); }
    bool speedometerShown() const { return m_speedometerBox->isChecked(); }
    const ThrottleView &view() const { return m_view; }

    // What the worker reports.
    void apply(const ThrottleView &view);
    void setTitleText(const QString &title);

    // The parts, for tests and the screenshots.
    QComboBox *locoBox() const { return m_loco; }
    QSpinBox *stepBox() const { return m_stepBox; }
    QSlider *slider() const { return m_slider; }
    QLabel *kmhLabel() const { return m_kmhText; }
    QLabel *stepText() const { return m_stepText; }
    QLabel *kmhText() const { return m_kmhText; }
    QToolButton *button(int k) const;          // k 6..10
    QToolButton *functionKey(int number) const; // F1..F16
    QCheckBox *delayActiveBox() const { return m_delayActive; }
    QSpinBox *delayBox() const { return m_delay; }
    QCheckBox *pictureBox() const { return m_pictureBox; }
    QCheckBox *keysBox() const { return m_keysBox; }
    QCheckBox *speedometerBox() const { return m_speedometerBox; }
    QLabel *picture() const { return m_picture; }
    QLabel *speedometer() const { return m_speedometer; }
    const QImage &speedometerImage() const { return m_gauge; }
    // A click on the speedometer at a point of its picture.
    void speedometerClicked(QPoint at);
    // Lays the window out for the parts shown (picture, keys, speedometer).
    void ShowLocoPicture();

Q_SIGNALS:
    void command(const opsdesk::WorkerCommand &command);
    // The loco field lost the focus or a loco was chosen in it.
    void locoChosen(const QString &name);
    void closing(int throttle);
    // A right click with Ctrl: the run-time menu at the mouse.
    void runTimesWanted(int throttle, QPoint globalPos);
    // A left click outside the speed display: the block request window's loco field takes
    // the throttle's loco.
    void locoClicked(const QString &name);

protected:
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void post(int code, int a1 = 0, int a2 = 0, int a3 = 0, int a4 = 0, const std::string &s2 = {});
    void stepChosen(int step);
    void showStep(int step);
    void drawNeedle();
    void setStepControls(int step);
    void colourDisplays();

    int m_throttle;
    TextLookup m_text;
    PictureFinder m_pictures;
    ThrottleView m_view;
    std::string m_shownLoco;
    QImage m_gauge;
    QComboBox *m_loco = nullptr;
    QSpinBox *m_stepBox = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_stepText = nullptr;
    QLabel *m_kmhText = nullptr;
    std::array<QToolButton *, 5> m_buttons{};
    QCheckBox *m_delayActive = nullptr;
    QSpinBox *m_delay = nullptr;
    QCheckBox *m_pictureBox = nullptr;
    QCheckBox *m_keysBox = nullptr;
    QCheckBox *m_speedometerBox = nullptr;
    QLabel *m_picture = nullptr;
    std::array<QToolButton *, 16> m_keys{};
    QLabel *m_speedometer = nullptr;
};

} // namespace opsdesk
