#pragma once

#include "trackdraw/RectangleSelection.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;

namespace trackdraw {

// Window 64: what is deleted with the selected track sections (turnouts, signals, push
// buttons, LEDs; all chosen at first) and the button that deletes them.
class DeleteSelectionDialog : public QDialog {
    Q_OBJECT
public:
    DeleteSelectionDialog(QWidget *parent, const std::function<QString(int)> &text);
    BlockDeleteOptions options() const;

    // Asks; nothing when the window was closed.
    static std::optional<BlockDeleteOptions> ask(QWidget *parent, const std::function<QString(int)> &text);

private:
    QCheckBox *m_turnouts, *m_signals, *m_buttons, *m_leds;
};

} // namespace trackdraw
