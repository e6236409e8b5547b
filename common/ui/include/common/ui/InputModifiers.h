#pragma once

#include <QGuiApplication>

namespace common::ui {

// Whether Ctrl (Shift) was held with the key press or click being handled: the modifiers the
// last input event carried, not the keyboard as it is now. A Ctrl let go at once after the
// click is up by the time the click is handled; asking the keyboard then would miss it.
inline bool ctrlWithInput()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}
inline bool shiftWithInput()
{
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

} // namespace common::ui
