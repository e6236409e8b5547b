#pragma once

#include "locobase/MeasureRun.h"

#include <QDialog>
#include <QTimer>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace locobase::ui {

class MeasureGauge;

// The speed measurement window: its settings (taken over into the settings as they are
// edited), the live picture of the two sensors, the result list and the run, which a timer
// steps while it lasts. Closing the window during a run ends the run as cancel does; the loco
// is still slowed down and its slot released.
class MeasureWindow : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const QString &title, const QString &text)> message;
        std::function<bool(const QString &title, const QString &text)> askYesNo;
        std::function<bool()> stationAnswering;
    };

    MeasureWindow(const LocoTexts &texts, int language, MeasureBus &bus, const platform::Clock &clock,
                  MeasureSettings &settings, Hooks hooks, QWidget *parent);
    ~MeasureWindow() override;

    // Shows the loco of the editor form and the stored settings.
    void showLoco(const QString &name, const QString &address, int format, const QString &formatName);
    // The start button.
    void startRun();
    void cancelRun();
    const MeasureRun &run() const { return m_run; }
    bool running() const { return m_run.active(); }
    // Ends a run at once at program exit: the loco gets step 0 and its slot is released.
    void stopNow();

    QLineEdit *field(MeasureField f) const;
    QLineEdit *warmUpEdit() const { return m_warmUp; }
    QComboBox *scaleCombo() const { return m_scale; }
    QComboBox *busCombo() const { return m_bus; }
    QTableWidget *results() const { return m_results; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *cancelButton() const { return m_cancel; }
    MeasureGauge *gauge() const { return m_gauge; }

Q_SIGNALS:
    // The user accepted the results: internal step 1..31 and its speed text.
    void speedsAccepted(const std::vector<std::pair<int, QString>> &speeds);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape hides the dialog without a close event.
    void done(int result) override;

private:
    void build(int language);
    void takeFields();
    void radiusEdited();
    void tick();
    void finishRun();
    void refreshGauge();
    void windowGone();
    QString confirmationText(const StepRange &range) const;
    QString t(int n) const;

    const LocoTexts &m_texts;
    MeasureBus &m_busLink;
    MeasureSettings &m_settings;
    Hooks m_hooks;
    MeasureRun m_run;
    QTimer m_runTimer;
    QTimer m_gaugeTimer;
    bool m_filling = false;
    bool m_slotQuestionAsked = false;
    size_t m_rowsShown = 0;
    int m_format = 0;
    QString m_formatName;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    QComboBox *m_scale = nullptr;
    QLineEdit *m_radius = nullptr;
    QLineEdit *m_length = nullptr;
    QLineEdit *m_feedback = nullptr;
    QComboBox *m_bus = nullptr;
    QLineEdit *m_bit1 = nullptr;
    QLineEdit *m_bit2 = nullptr;
    QTableWidget *m_results = nullptr;
    MeasureGauge *m_gauge = nullptr;
    QLineEdit *m_warmUp = nullptr;
    QLineEdit *m_startStep = nullptr;
    QLineEdit *m_endStep = nullptr;
    QLineEdit *m_highest = nullptr;
    QPushButton *m_start = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace locobase::ui
