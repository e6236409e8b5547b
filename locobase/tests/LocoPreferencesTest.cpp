#include "locobase/LocoPreferences.h"

#include <gtest/gtest.h>

using namespace locobase;

TEST(LocoPreferences, LanguageIsSetAndTheOtherGroupsStay)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(withLocoLanguage({}, 3), (Lines{"[Sprache]", "Sprache = 3"}));
    EXPECT_EQ(withLocoLanguage({"[Messen]", "Radius = 5", "[Sprache]", "sprache=1", "[X]"}, 2),
              (Lines{"[Messen]", "Radius = 5", "[Sprache]", "Sprache = 2", "[X]"}));
    EXPECT_EQ(withLocoLanguage({"[Sprache]", "[Messen]", "Bus = 1"}, 4),
              (Lines{"[Sprache]", "Sprache = 4", "[Messen]", "Bus = 1"}));
}

TEST(LocoPreferences, MissingOrBadLanguageReadsGerman)
{
    EXPECT_EQ(readLocoLanguage("/nonexistent/RorOD_V3.pref"), 1);
}
