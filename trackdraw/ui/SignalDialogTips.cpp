/*
 * Gives the fields and buttons of the signal and track-section dialogs their tooltips. Each dialog
 * has a table that pairs object names with language text numbers, and setDialogToolTips() looks up
 * the widgets and applies it.
 */
#include "SignalDialogTips.h"

#include <QLabel>
#include <QWidget>

namespace trackdraw {

void setDialogToolTips(QWidget &dialog, std::initializer_list<DialogTip> tips, const std::function<QString(int)> &text)
{
    // A name without a widget in the dialog is skipped silently, so a misspelt or renamed field
    // simply has no tooltip.
    for (const DialogTip &t : tips) {
        QWidget *w = dialog.findChild<QWidget *>(QLatin1String(t.field));
        if (!w)
            continue;
        const QString body = text(t.text);
        // {"number", 306, 307} gives text 306, a line break and text 307; {"ok", 0, 314} gives
        // text 314 alone. The captions are matched through their buddy, which QFormLayout sets
        // when a row is added, so the rows must exist by now.
        w->setToolTip(t.title ? text(t.title) + QLatin1Char('\n') + body : body);
        // The caption of the field's row explains it as well: it is where the user looks.
        for (QLabel *label : dialog.findChildren<QLabel *>())
            if (label->buddy() == w)
                label->setToolTip(w->toolTip());
    }
}

// The names must match the object names that SignalDialog gives its fields.
void setSignalDialogToolTips(QWidget &dialog, const std::function<QString(int)> &text)
{
    setDialogToolTips(dialog,
                      {{"number", 306, 307}, {"name", 308, 309}, {"line", 104, 310}, {"address", 104, 311},
                       {"bit", 104, 312}, {"section1", 317, 318}, {"turnout", 317, 319}, {"section2", 317, 320},
                       {"partner1", 0, 362}, {"partner2", 0, 363}, {"ok", 0, 314}, {"cancel", 0, 315},
                       {"learn", 316, 128}},
                      text);
}

void setBlockDialogToolTips(QWidget &dialog, const std::function<QString(int)> &text)
{
    setDialogToolTips(dialog,
                      {{"number", 100, 101}, {"shortName", 102, 103}, {"line", 104, 142}, {"address", 104, 105},
                       {"bit", 104, 107}, {"firstNumber", 108, 109}, {"secondNumber", 108, 111},
                       {"description", 108, 113}, {"firstOption", 0, 711}, {"secondOption", 0, 713},
                       {"ok", 0, 123}, {"cancel", 0, 125}, {"learn", 127, 128}},
                      text);
}

} // namespace trackdraw
