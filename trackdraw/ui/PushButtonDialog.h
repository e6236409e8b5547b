#pragma once

#include "ElementDialog.h"

#include "trackdraw/PushButtonDialogApply.h"

#include <QColor>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace trackdraw {

// The push-button dialog: number, text, bus bit or the three bit patterns, time, group and
// the colours of the box it was opened on, for a new button, an existing one or a level
// crossing's barrier button (which shows its crossing's number). Learn takes the address and
// bit from the first change the bus link sees on the chosen line. The colours chosen become
// the editor's current colours, also when the dialog is cancelled.
class PushButtonDialog : public ElementDialog {
    Q_OBJECT
public:
    using ChooseColour = std::function<QColor(const QColor &preset)>;

    PushButtonDialog(PushButtonDialogContext &context, int opened, EditorBusLink *link,
                     common::GeneralPreferences &general, Text text, Inform inform, ChooseColour chooseColour,
                     QWidget *parent = nullptr);

    // What OK applied; result 0 when the dialog was cancelled.
    const PushButtonDialogOutcome &outcome() const { return m_outcome; }

    void accept() override;

private:
    void fill();
    void chooseColour(bool on);
    void showColours();

    PushButtonDialogContext &m_context;
    int m_opened;
    common::GeneralPreferences &m_general;
    ChooseColour m_chooseColour;
    PushButtonDialogOutcome m_outcome;

    QLineEdit *m_patterns[3] = {};
    QComboBox *m_time = nullptr;
    QComboBox *m_group = nullptr;
    QPushButton *m_offColour = nullptr;
    QPushButton *m_onColour = nullptr;
};

} // namespace trackdraw
