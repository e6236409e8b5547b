#pragma once

#include "automation/Timetable.h"
#include "common/LanguageTexts.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QPushButton;

namespace automation {

// The runnable-sequences panel (window 3): which sequences the interpreter may run. The boxes
// change nothing by themselves; Apply hands them over with the Ctrl state of the click.
class RunnableSequencesWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 3;

    RunnableSequencesWindow(const common::LanguageTexts &texts, const QString &timetableFile,
                            const std::array<bool, kSequenceCount + 1> &runnable, QWidget *parent = nullptr);
    void setAll(bool on);
    QCheckBox *box(int sequence) const;
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *allOffButton() const { return m_allOff; }
    QPushButton *allOnButton() const { return m_allOn; }

Q_SIGNALS:
    // Bit s is set for each ticked sequence s.
    void applied(int boxes, bool ctrl);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::array<QCheckBox *, kSequenceCount + 1> m_boxes{};
    QPushButton *m_allOff, *m_allOn, *m_apply;
};

// The timers window (20): a button per timer 1..255 makes it run out at once.
class TimersWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 20;

    explicit TimersWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);
    QPushButton *button(int timer) const;

Q_SIGNALS:
    void timerClicked(int timer);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::array<QPushButton *, 256> m_buttons{};
};

} // namespace automation
