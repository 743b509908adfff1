// The bare-file-name rule: names that stay inside the directory they are
// joined to, and the ones that would leave it, match several files or
// cannot be a file's name at all.
#include "PathRules.h"

#include <gtest/gtest.h>

TEST(PathRulesBareFileName, AcceptsNamesInsideTheDirectoryAndRefusesTheRest) {
    struct Case {
        UnicodeString name;
        bool bare;
    };
    const Case cases[] = {
        {"Rotor", true},
        {"Rotor.rds", true},
        {"ROTOR.RDS", true},
        {"rotor 2 (alt).rds", true},
        {"..rds", true},
        {".hidden", true},
        {UnicodeString(u"Läufer.rds"), true},
        {"", false},
        {".", false},
        {"..", false},
        {"*.rds", false},
        {"Rotor?.rds", false},
        {"../Rotor.rds", false},
        {"sub/Rotor.rds", false},
        {"/tmp/Rotor.rds", false},
        {"..\\Rotor.rds", false},
        {"C:Rotor.rds", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"Rotor\t.rds", false},
        {"Rotor\n", false},
        {UnicodeString(u"Rotor\u007f"), false},
        {UnicodeString(u"Rotor\u0085"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathRules::IsBareFileName(c.name), c.bare) << c.name.ToUtf8();
}
