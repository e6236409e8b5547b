#pragma once

#include "trackdraw/TurntableEditing.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace trackdraw {

// The property dialog of a turntable: bus line, address, the fixed number of positions
// and the colour with a preview. OK of a new turntable gives it its position buttons and
// its label; Cancel leaves a new turntable to be discarded.
class TurntableDialog : public QDialog {
    Q_OBJECT
public:
    using Text = std::function<QString(int)>;
    using ChooseColour = std::function<QColor(const QColor &preset)>;
    using Inform = std::function<void(const QString &title, const QString &text)>;

    // currentColour: the editor's current turntable colour, which the colour button changes;
    // background: the sheet's, behind the preview.
    TurntableDialog(TurntableDialogContext &context, int t, bool isNew, int32_t &currentColour, int32_t background,
                    Text text, ChooseColour chooseColour, Inform inform, QWidget *parent = nullptr);

    QComboBox *lineBox() const { return m_line; }
    QComboBox *addressBox() const { return m_address; }
    QComboBox *positionsBox() const { return m_positions; }
    QPushButton *colourButton() const { return m_colour; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *preview() const { return m_preview; }

private:
    void chooseColour();
    void showPreview(int32_t colour);
    void ok();

    TurntableDialogContext &m_context;
    int m_t;
    bool m_isNew;
    int32_t &m_currentColour;
    int32_t m_background;
    bool m_colourChosen = false;
    Text m_text;
    ChooseColour m_chooseColour;
    Inform m_inform;
    QComboBox *m_line;
    QComboBox *m_address;
    QComboBox *m_positions;
    QPushButton *m_colour;
    QPushButton *m_ok;
    QLabel *m_preview;
};

} // namespace trackdraw
