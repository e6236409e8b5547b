#pragma once

#include "common/LanguageFileChoice.h"
#include "common/LanguageTexts.h"
#include "platform/DataFolder.h"

#include <QString>

#include <functional>

// A program's language file as every program reads it: the data folder's copy unless it is
// damaged, else the shipped one, with a message for the user about the damaged copy.
namespace common::ui {

// The copy of the language file `name` to read (see common::chooseLanguageFile): the data
// folder's copy, or the shipped copy in the folder's resources.
LanguageFileChoice chooseProgramLanguageFile(const platform::DataFolder &folder, const std::string &name, int highest);

// The program's texts of the three kinds of damage, each with %1 for the damaged file and
// %2 for the line or text number (taken from the copy read, which is whole).
using LanguageDamageText = std::function<QString(LanguageFileDamage)>;

// The message about a damaged copy, or an empty text when there is none to give: no damage,
// or the same damaged file was told about before in this run (a program loads its language
// file again when the language is chosen).
QString languageDamageMessage(const LanguageFileChoice &choice, const LanguageDamageText &text);

// Has texts read its program language file as chooseProgramLanguageFile chooses it. The
// folder must outlive the loads of texts.
void chooseLanguageFilesIn(LanguageTexts &texts, const platform::DataFolder &folder);

// The message about the damaged copy a load of texts gave way on (see the one above), in
// texts' own language: texts kLanguageFileDamageText and the two after it.
QString languageDamageMessage(const LanguageTexts &texts, const LanguageLoadReport &report);

} // namespace common::ui
