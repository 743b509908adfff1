#include "UserLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the three locale variables for one test and puts them back after.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* all, const char* messages, const char* lang) {
        const char* values[3] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (const char* old = std::getenv(kNames[i]))
                saved_[i] = old;
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

} // namespace

TEST(UserLanguage, TheFirstSetLocaleVariableNamesTheLanguage) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        LANGID id;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 0x0407},
        {nullptr, nullptr, "en_GB.UTF-8", 0x0409},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", 0x0409},
        {"", "de_AT", "en_US", 0x0407},
        {nullptr, nullptr, "zh_CN.UTF-8", 0x0804},
        {nullptr, nullptr, "fr_FR@euro", 0x040C},
        {nullptr, nullptr, "C.UTF-8", 0x0409},
        {nullptr, nullptr, "POSIX", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
        {nullptr, nullptr, "sv_SE.UTF-8", LANG_NEUTRAL},
    };
    for (const auto& c : cases) {
        LocaleEnvironment env(c.all, c.messages, c.lang);
        EXPECT_EQ(GetUserDefaultLangID(), c.id) << (c.lang ? c.lang : "(unset)");
    }
}

TEST(UserLanguage, ThePrimaryLanguageIsTheLowTenBits) {
    EXPECT_EQ(PRIMARYLANGID(0x0409), LANG_ENGLISH);
    EXPECT_EQ(PRIMARYLANGID(0x0807), LANG_GERMAN);
    EXPECT_EQ(SUBLANGID(0x0C0A), 3);
    EXPECT_EQ(MAKELANGID(LANG_CHINESE, 2), 0x0804);
}
