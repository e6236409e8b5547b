#pragma once

namespace common::ui {

// Puts Qt's own texts (the Yes/No/Cancel/OK buttons of message boxes, the file and print
// dialogs) into the program's language, replacing the language set before. English needs
// no file. Returns false, and leaves Qt's English texts, when the language's Qt
// translation is not installed.
bool useQtLanguage(int language);

} // namespace common::ui
