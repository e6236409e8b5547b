#pragma once

#include "automation/TimetableRunner.h"
#include "common/LanguageTexts.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace automation {

// The sequence monitor (window 7): the actions the interpreter runs for one sequence,
// newest on top, the log switch and the program-counter field.
class SequenceMonitorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 7;
    static constexpr int kEmptyRows = 101;
    // The list keeps this many rows; older ones drop off the bottom.
    static constexpr int kMaxRows = 5000;

    SequenceMonitorWindow(const common::LanguageTexts &texts, const QString &timetablePath,
                          const std::array<std::string, kSequenceCount + 1> &titles, int sequence,
                          QWidget *parent = nullptr);

    // Inserts the rows at the top, in order.
    void addRows(const std::vector<TimetableHost::MonitorRow> &rows);
    int sequence() const;
    // The line of the selected row when it is all digits, else 0.
    int selectedLine() const;
    void setLogChecked(bool on);
    QTableWidget *list() const { return m_list; }
    QSpinBox *sequenceField() const { return m_spin; }
    QComboBox *sequenceCombo() const { return m_combo; }
    QCheckBox *logBox() const { return m_log; }
    QLineEdit *lineField() const { return m_line; }
    QPushButton *setLineButton() const { return m_setLine; }
    QPushButton *timetableButton() const { return m_open; }

Q_SIGNALS:
    void sequenceChosen(int sequence);
    void openTimetableWindow();
    void logSwitched(bool on);
    void programCounterSet(int sequence, int line);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QTableWidget *m_list = nullptr;
    QSpinBox *m_spin = nullptr;
    QComboBox *m_combo = nullptr;
    QCheckBox *m_log = nullptr;
    QLineEdit *m_line = nullptr;
    QPushButton *m_setLine = nullptr;
    QPushButton *m_open = nullptr;
};

// The timetable window (window 14): shows one field of one line and takes a new value.
class TimetableWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 14;

    TimetableWindow(const common::LanguageTexts &texts, const QString &timetablePath, int sequence, int line,
                    QWidget *parent = nullptr);

    int sequence() const;
    int line() const;
    int field() const;
    QString value() const;
    // The worker's answer to a show or an edit.
    void showField(const TimetableHost::FieldView &view);

    QComboBox *sequenceBox() const { return m_sequence; }
    QComboBox *lineBox() const { return m_line; }
    QComboBox *fieldBox() const { return m_field; }
    QLineEdit *valueField() const { return m_value; }
    QPushButton *showButton() const { return m_show; }
    QPushButton *applyButton() const { return m_apply; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *currentValue() const { return m_current; }

Q_SIGNALS:
    // apply false: show the chosen field; true: write the typed value into it.
    void fieldRequested(int sequence, int line, int field, bool apply, const QString &value);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    const common::LanguageTexts &m_texts;
    QComboBox *m_sequence = nullptr;
    QComboBox *m_line = nullptr;
    QComboBox *m_field = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_apply = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_command = nullptr;
    QLabel *m_label = nullptr;
    QLabel *m_current = nullptr;
    QLabel *m_newLabel = nullptr;
    QLineEdit *m_value = nullptr;
};

// The flags window (window 21): flags 1..255 as check boxes.
class FlagsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWindowNumber = 21;

    FlagsWindow(const common::LanguageTexts &texts, const std::array<int, 256> &flags, QWidget *parent = nullptr);
    void setFlag(int flag, bool set);
    QCheckBox *box(int flag) const { return flag >= 1 && flag <= 255 ? m_boxes[size_t(flag)] : nullptr; }

Q_SIGNALS:
    void flagClicked(int flag, bool set);
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::array<QCheckBox *, 256> m_boxes{};
};

} // namespace automation
