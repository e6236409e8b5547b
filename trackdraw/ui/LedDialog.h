#pragma once

#include "ElementDialog.h"

#include "trackdraw/LedDialogApply.h"

#include <QColor>

class QPushButton;

namespace trackdraw {

// The LED dialog: number, name and bus bit of one LED, or of a new one, with the two colour
// samples of the current circle. Learn takes the bus bit from the first change the bus link
// sees on the chosen line. The samples set the current LED colours, which stay chosen after
// Cancel.
class LedDialog : public ElementDialog {
    Q_OBJECT
public:
    using ChooseColour = std::function<QColor(const QColor &preset)>;

    // opened: the LED (0 = new); circle: the list position of the circle it was opened on.
    // offColour and onColour are the current LED colours.
    LedDialog(LedDialogContext &context, int opened, int circle, int32_t &offColour, int32_t &onColour,
              EditorBusLink *link, common::GeneralPreferences &general, Text text, Inform inform,
              ChooseColour chooseColour, QWidget *parent = nullptr);

    const LedDialogOutcome &outcome() const { return m_outcome; }

    void accept() override;

private:
    void fill();
    void chooseSample(bool on);
    void drawSamples();

    LedDialogContext &m_context;
    int m_opened;
    int m_circle;
    int32_t &m_offColour;
    int32_t &m_onColour;
    ChooseColour m_chooseColour;
    LedDialogOutcome m_outcome;

    QPushButton *m_offSample = nullptr;
    QPushButton *m_onSample = nullptr;
};

} // namespace trackdraw
