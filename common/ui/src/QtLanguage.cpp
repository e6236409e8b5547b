/*
 * Switches the texts of Qt's own widgets by loading the matching qtbase translation. At most one
 * translator is kept, in a static pointer that is cleared before the next is loaded.
 */
#include "common/ui/QtLanguage.h"

#include "common/LanguageTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace common::ui {

namespace {

const char *qtLanguageName(int language)
{
    switch (language) {
    case LanguageGerman: return "de";
    case LanguageItalian: return "it";
    case LanguageFrench: return "fr";
    // No name means no file to load: Qt's built-in texts stay, and useQtLanguage counts that as
    // success.
    default: return nullptr;
    }
}

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool useQtLanguage(int language)
{
    std::unique_ptr<QTranslator> &current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    const char *name = qtLanguageName(language);
    if (!name)
        return true;
    auto translator = std::make_unique<QTranslator>();
    // The former translator is already gone here, so a failed load leaves the built-in texts.
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(name),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    current = std::move(translator);
    return true;
}

} // namespace common::ui
