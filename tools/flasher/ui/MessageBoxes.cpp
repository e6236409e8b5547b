/*
 * Builds a modal QMessageBox from a Message, puts German labels on its buttons and blocks until it
 * is answered. Being a widget, it must be made in the GUI thread.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>

namespace flasher::ui
{

namespace
{

QMessageBox::Icon iconOf(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int showMessageBox(QWidget *parent, const Message &message, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(iconOf(message.icon), QString::fromStdString(message.title), QString::fromStdString(message.text),
        buttons, parent);
    const std::pair<QMessageBox::StandardButton, const char *> names[] = { { QMessageBox::Yes, "Ja" },
        { QMessageBox::No, "Nein" }, { QMessageBox::Retry, "Wiederholen" }, { QMessageBox::Cancel, "Abbrechen" } };
    // button() gives null for a button not asked for, so one table serves all combinations: Yes|No
    // relabels two entries, and Ok keeps Qt's text.
    for (const auto &[button, name] : names)
        if (QAbstractButton *b = box.button(button))
            b->setText(QString::fromUtf8(name));
    return box.exec();
}

} // namespace flasher::ui
