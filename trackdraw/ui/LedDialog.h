#pragma once

#include "trackdraw/LedDialogApply.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace common {
struct GeneralPreferences;
}

namespace trackdraw {

class AddressLearning;
class EditorBusLink;

// The LED dialog: number, name and bus bit of one LED, or of a new one, with the two colour
// samples of the current circle. Learn takes the bus bit from the first change the bus link
// sees on the chosen line. The samples set the current LED colours, which stay chosen after
// Cancel.
class LedDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;
    using ChooseColour = std::function<QColor(const QColor &preset)>;

    // opened: the LED (0 = new); circle: the list position of the circle it was opened on.
    // offColour and onColour are the current LED colours.
    LedDialog(LedDialogContext &context, int opened, int circle, int32_t &offColour, int32_t &onColour,
              EditorBusLink *link, common::GeneralPreferences &general, Text text, Inform inform,
              ChooseColour chooseColour, QWidget *parent = nullptr);

    const LedDialogOutcome &outcome() const { return m_outcome; }

    void accept() override;
    void done(int r) override;

private:
    void fill();
    void chooseSample(bool on);
    void drawSamples();
    QWidget *field(LedDialogField f) const;

    LedDialogContext &m_context;
    int m_opened;
    int m_circle;
    int32_t &m_offColour;
    int32_t &m_onColour;
    Text m_text;
    ChooseColour m_chooseColour;
    LedDialogOutcome m_outcome;

    QComboBox *m_numberBox = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_line = nullptr;
    QComboBox *m_address = nullptr;
    QComboBox *m_bit = nullptr;
    QPushButton *m_offSample = nullptr;
    QPushButton *m_onSample = nullptr;
    AddressLearning *m_learning = nullptr;
};

} // namespace trackdraw
