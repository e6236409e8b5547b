#pragma once

#include "ElementDialog.h"

#include "trackdraw/SignalDialogApply.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace trackdraw {

// The signal dialog: number, name, bus bit, the two sections and the turnout, the two
// partners of a distant signal and the polarity of one signal, or of the new part being
// placed with the palette's type code. Learn takes the bus bit from the bus.
class SignalDialog : public ElementDialog {
    Q_OBJECT
public:
    // n = 0: a new part of type code typeCode; the bus line starts at `line`.
    SignalDialog(SignalDialogContext &context, int n, int typeCode, int line, EditorBusLink *link,
                 const common::GeneralPreferences &general, Text text, Inform inform, QWidget *parent = nullptr);

    // What OK applied: the signal stored or joined, 0 when nothing was.
    const SignalDialogOutcome &outcome() const { return m_outcome; }

    void accept() override;

private:
    void fill();

    SignalDialogContext &m_context;
    int m_number;
    int m_typeCode;
    SignalDialogOutcome m_outcome;

    QComboBox *m_section1 = nullptr;
    QComboBox *m_turnout = nullptr;
    QComboBox *m_section2 = nullptr;
    QLineEdit *m_partner1 = nullptr;
    QLineEdit *m_partner2 = nullptr;
    QRadioButton *m_normal = nullptr;
    QRadioButton *m_inverted = nullptr;
};

// The name of a signal type or palette type code.
int signalTypeNameText(int typeCode);

} // namespace trackdraw
