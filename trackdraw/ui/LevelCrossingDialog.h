#pragma once

#include "trackdraw/LevelCrossings.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace trackdraw {

// The level-crossing dialog: the crossing's number (a new crossing chooses among the free
// ones), whether it gets a barrier button, and the six track sections whose occupancy closes
// its barriers.
class LevelCrossingDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using Message = std::function<void(const QString &title, const QString &text)>;

    // opened: the crossing to edit, 0 for a new one whose bar is list position newBar.
    LevelCrossingDialog(diagram::Layout &layout, int opened, int newBar, Text text, Message message,
                        QWidget *parent = nullptr);

    const LevelCrossingOutcome &outcome() const { return m_outcome; }
    bool withButton() const;

    void accept() override;

private:
    diagram::Layout &m_layout;
    int m_opened;
    int m_newBar;
    Text m_text;
    Message m_message;
    LevelCrossingOutcome m_outcome;
    QComboBox *m_number = nullptr;
    QCheckBox *m_withButton = nullptr;
    std::array<QLineEdit *, 6> m_sections{};
};

} // namespace trackdraw
