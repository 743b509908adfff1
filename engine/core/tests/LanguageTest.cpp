#include "VAZLanguage.h"

#include "Gettext.h"

#include <gtest/gtest.h>

namespace {

class VAZLanguageTest : public ::testing::Test {
protected:
    void TearDown() override { UseLanguage("de"); }
};

// The engine's catalogue is compiled beside the test executable.
TEST_F(VAZLanguageTest, SwitchesTheEngineCatalogue) {
    VAZSetLanguage("en");
    EXPECT_EQ(GetCurrentLanguage(), UnicodeString("en"));
    EXPECT_EQ(dgettext("VAZ", "K"), UnicodeString("Ch"));

    VAZSetLanguage("de");
    EXPECT_EQ(dgettext("VAZ", "K"), UnicodeString("K"));

    VAZSetLanguage("xx"); // not a language of ours: the German texts
    EXPECT_EQ(GetCurrentLanguage(), UnicodeString("de"));
    EXPECT_EQ(dgettext("VAZ", "K"), UnicodeString("K"));
}

TEST_F(VAZLanguageTest, EmptyTextKeepsTheLanguage) {
    VAZSetLanguage("en");
    VAZSetLanguage("");
    EXPECT_EQ(GetCurrentLanguage(), UnicodeString("en"));
    EXPECT_EQ(dgettext("VAZ", "K"), UnicodeString("Ch"));
}

} // namespace
