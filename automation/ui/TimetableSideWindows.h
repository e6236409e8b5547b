#pragma once

#include "automation/Timetable.h"
#include "common/LanguageTexts.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace automation {

// The runnable-sequences panel (window 3): which sequences the interpreter may run. The boxes
// change nothing by themselves; Apply hands them over with the Ctrl state of the click.
class RunnableSequencesWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 3;

    // withLineOne: bit s set for each sequence that has a line 1; the others cannot be ticked.
    RunnableSequencesWindow(const common::LanguageTexts &texts, const QString &timetableFile,
                            const std::array<bool, kSequenceCount + 1> &runnable, int withLineOne,
                            QWidget *parent = nullptr);
    void setAll(bool on);
    // The title names the timetable's file (a timetable loaded while the window is open).
    void setTimetableFile(const QString &timetableFile);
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
    QString m_title;   // the window's name, before the file's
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

// The display-entry window (9): a text for a text display of the diagram, found by its
// number or else by its name.
class DisplayEntryWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 9;

    explicit DisplayEntryWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);
    QLineEdit *numberField() const { return m_number; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *valueField() const { return m_value; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // OK: the number field as a number (0 when it is empty), the name and the value. A number
    // field holding something else is refused with a message, and nothing is entered.
    void entered(int number, const QString &name, const QString &value);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *m_number, *m_name, *m_value;
    QPushButton *m_ok, *m_cancel;
};

// The counters window (22): counters 1..255, each field empty until its counter changes.
class CountersWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 22;

    explicit CountersWindow(const common::LanguageTexts &texts, QWidget *parent = nullptr);
    void setCounter(int counter, int value);
    QLineEdit *field(int counter) const;

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::array<QLineEdit *, 256> m_fields{};
};

} // namespace automation
