// Every sentence and field a reader's problem can name has its text in each shipped desk
// language, with the placeholders of its values; the English file holds the readers' wording.
#include "common/LanguageTexts.h"
#include "common/ReadProblem.h"
#include "opsdesk/OperationLog.h"

#include <gtest/gtest.h>

TEST(DeskReadProblemTexts, EveryProblemHasItsTextInEachLanguage)
{
    for (int language = common::LanguageGerman; language <= common::LanguageFrench; ++language) {
        common::LanguageTexts texts("opsdesk");
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR) + "/" + name; });
        ASSERT_TRUE(texts.setCurrentLanguage(language));
        ASSERT_TRUE(texts.LoadLanguageFile().loaded) << language;
        ASSERT_EQ(texts.currentLanguage(), language);
        const auto faults = common::readProblemTextFaults(
            [&](int offset) { return texts.uiText(opsdesk::kReadProblemTextBase + offset); },
            language == common::LanguageEnglish);
        EXPECT_TRUE(faults.empty()) << language << ": " << faults.size() << " faults, first: " << faults.front();
    }
}
