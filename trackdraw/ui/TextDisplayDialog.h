#pragma once

#include "trackdraw/TextDisplayEditing.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace diagram::ui {
class TextMetrics;
}

namespace trackdraw {

// The property dialog of a text-display box: the display number of the box, the
// display's name, text and linked timer, and the box's three colours with a sample.
class TextDisplayDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using ChooseColour = std::function<QColor(const QColor &preset)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;

    // defaults: the colours the next new box starts with, which OK sets; background: the
    // sheet's, behind the sample.
    TextDisplayDialog(diagram::Layout &layout, int box, bool isNew, DisplayColours &defaults, int32_t background,
                      const diagram::ui::TextMetrics &metrics, Text text, ChooseColour chooseColour, Inform inform,
                      QWidget *parent = nullptr);

    // The display number stored by OK, 0 otherwise.
    int storedNumber() const { return m_result; }

    QComboBox *numberBox() const { return m_number; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *textField() const { return m_text; }
    QLineEdit *timerField() const { return m_timer; }
    QPushButton *colourButton(int which) const { return m_colourButtons[size_t(which)]; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *sample() const { return m_sample; }

private:
    void chooseColour(int which);
    // Fills name, text and timer from display `number` when it has boxes, else with the
    // box's own texts.
    void showDisplayTexts(int number);
    void showSample();
    void ok();

    diagram::Layout &m_layout;
    int m_box;
    DisplayColours &m_defaults;
    DisplayColours m_colours;
    int32_t m_background;
    const diagram::ui::TextMetrics &m_metrics;
    Text m_say;
    ChooseColour m_chooseColour;
    Inform m_inform;
    int m_result = 0;
    // The name, text and timer the fields show.
    struct Texts {
        QString name, text, timer;
    };
    Texts shownTexts() const;
    // What the fields show for a number that names no display: the box's own texts, or
    // what the user typed last.
    Texts m_ownTexts;
    QComboBox *m_number;
    QLineEdit *m_name;
    QLineEdit *m_text;
    QLineEdit *m_timer;
    std::array<QPushButton *, 3> m_colourButtons{};
    QPushButton *m_ok;
    QLabel *m_sample;
};

} // namespace trackdraw
