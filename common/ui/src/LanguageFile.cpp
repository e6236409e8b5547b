/*
 * Picks a program's language file from its two folders and turns damage found in the chosen file
 * into a message. The lookup is hooked into a LanguageTexts object, whose own texts later word
 * that message.
 */
#include "common/ui/LanguageFile.h"

#include <mutex>
#include <set>
#include <string>

namespace common::ui {

LanguageFileChoice chooseProgramLanguageFile(const platform::DataFolder &folder, const std::string &name, int highest)
{
    return chooseLanguageFile(platform::findFileCaseInsensitive(folder.path(), name),
                              platform::findFileCaseInsensitive(folder.resourcePath(), name), highest);
}

QString languageDamageMessage(const LanguageFileChoice &choice, const LanguageDamageText &text)
{
    if (choice.damage == LanguageFileDamage::None || !choice.ok())
        return {};
    // Kept for the whole run and shared by all callers: the same path, damage and position give a
    // message once, then an empty string.
    static std::mutex toldLock;
    static std::set<std::string> told;
    {
        const std::lock_guard<std::mutex> lock(toldLock);
        if (!told.insert(choice.damagedPath + '\n' + std::to_string(int(choice.damage)) + '\n' +
                         std::to_string(choice.where))
                 .second)
            return {};
    }
    return text(choice.damage).arg(QString::fromStdString(choice.damagedPath), QString::number(choice.where));
}

void chooseLanguageFilesIn(LanguageTexts &texts, const platform::DataFolder &folder)
{
    // The lambda holds a reference, so the folder must outlive the chooser.
    texts.setFileChooser([&folder](const std::string &name, int highest) {
        return chooseProgramLanguageFile(folder, name, highest);
    });
}

QString languageDamageMessage(const LanguageTexts &texts, const LanguageLoadReport &report)
{
    return languageDamageMessage(report.file, [&texts](LanguageFileDamage d) {
        // Damage value 1 reads kLanguageFileDamageText itself, value 2 the number after it.
        return QString::fromStdString(texts.uiText(kLanguageFileDamageText + int(d) - 1));
    });
}

} // namespace common::ui
