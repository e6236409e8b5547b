#pragma once

#include "LocoBaseController.h"

namespace locobase::ui {

// The prompts as dialogs over the program's active window.
LocoBaseController::Prompts dialogPrompts();

} // namespace locobase::ui
