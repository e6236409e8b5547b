#pragma once

#include "flasher/DeviceImage.h"

#include <string>

namespace flasher
{

// What the firmware runs need of the window. The runs call it from their own thread; each
// call returns when the window has done it (a message when the operator closed it).
class FlasherHost
{
public:
    virtual ~FlasherHost() = default;
    virtual void showMessage(const Message &message) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const Message &message) = 0;
    // A failed wait that may be tried again: true to repeat, false to abandon.
    virtual bool askRetry(const Message &message) = 0;
    virtual void setProgress(Device device, int value) = 0;
    // Locks (or unlocks) the buttons, the "Details" toggle and the tabs.
    virtual void lockControls(bool locked) = 0;
    // The details window: whether it is open, and its text.
    virtual bool detailsOpen() = 0;
    virtual void clearDetails() = 0;
    virtual void appendDetails(const std::string &lines) = 0;
};

} // namespace flasher
