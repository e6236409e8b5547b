#pragma once

#include "flasher/Message.h"

#include <QMessageBox>

namespace flasher::ui
{

// A modal message box of the tools: title, text and icon of the message, the buttons in
// German. Returns the button pressed.
int showMessageBox(QWidget *parent, const Message &message, QMessageBox::StandardButtons buttons);

} // namespace flasher::ui
