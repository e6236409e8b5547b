/*
 * Checks that the language falls back to 1 when the preference file is missing.
 */
#include "locobase/LocoPreferences.h"

#include <gtest/gtest.h>

using namespace locobase;

TEST(LocoPreferences, MissingOrBadLanguageReadsGerman)
{
    EXPECT_EQ(readLocoLanguage("/nonexistent/RorOD_V3.pref"), 1);
}
