#pragma once

#include "ElementDialog.h"

#include "trackdraw/TurnoutDialogApply.h"

class QComboBox;
class QRadioButton;

namespace trackdraw {

// The turnout dialog: number, name, bus line, address, bit, feedback address, drive and
// inversion of one turnout, or of a new one whose first part is being placed. Learn takes
// address and bit from the first change the bus link sees on the chosen line.
class TurnoutDialog : public ElementDialog {
    Q_OBJECT
public:
    TurnoutDialog(TurnoutDialogContext &context, int number, EditorBusLink *link,
                  const common::GeneralPreferences &general, Text text, Inform inform, QWidget *parent = nullptr);

    // The turnout number OK stored; 0 when nothing was.
    int outcome() const { return m_outcome; }

    void accept() override;

private:
    void fill();

    TurnoutDialogContext &m_context;
    int m_number;
    int m_outcome = 0;

    QComboBox *m_feedback = nullptr;
    QRadioButton *m_coil = nullptr;
    QRadioButton *m_motor = nullptr;
    QRadioButton *m_normal = nullptr;
    QRadioButton *m_inverted = nullptr;
};

} // namespace trackdraw
