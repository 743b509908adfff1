/*
 * Checks how the language id is derived from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, and how such
 * an id is split and put together. The tables pass their values to a LocaleEnvironment, which
 * changes the process environment for one loop round and restores it when the round ends. The
 * environment is shared by the whole process, so these tests must not run beside threads that read
 * or change it.
 */
#include "UserLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets the four language variables for one test and puts them back after.
class LocaleEnvironment {
public:
    // A null pointer unsets the variable while "" sets it to an empty value, two states the tables
    // tell apart.
    LocaleEnvironment(const char* all, const char* messages, const char* lang,
                      const char* language = nullptr) {
        const char* values[4] = {all, messages, lang, language};
        for (int i = 0; i < 4; ++i) {
            // The old value is copied into a string at once, because the pointer from getenv may
            // no longer be valid after the variable is changed.
            if (const char* old = std::getenv(kNames[i]))
                saved_[i] = old;
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment() {
        for (int i = 0; i < 4; ++i) {
            // An empty optional means the variable was not set before, so it is removed again and
            // not left behind as an empty value.
            if (saved_[i])
                setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // A copy would restore the same variables a second time.
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    // The order must match the values array in the constructor, which pairs the two by index.
    static constexpr const char* kNames[4] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::optional<std::string> saved_[4];
};

} // namespace

TEST(UserLanguage, TheFirstSetLocaleVariableNamesTheLanguage) {
    // An empty LC_ALL is passed over, so de_AT below it decides. The region does not matter: en_GB
    // gives the same id as en_US. C, POSIX and no value at all mean English, while an unsupported
    // language gives LANG_NEUTRAL.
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

// LANGUAGE, the user's list of message languages, comes before the locale
// variables; any value is read by how it starts.
TEST(UserLanguage, LanguageListComesFirstAndValuesAreReadByTheirStart) {
    // Just the first list entry counts: "sv:de" gives LANG_NEUTRAL although German follows. An
    // empty list falls through to the locale variables.
    const struct {
        const char* language;
        const char* all;
        const char* lang;
        LANGID id;
    } cases[] = {
        {"de:en", "en_US.UTF-8", "en_US.UTF-8", 0x0407},
        {"en_GB:de", nullptr, "de_DE.UTF-8", 0x0409},
        {"zh_CN", nullptr, "de_DE.UTF-8", 0x0804},
        {"", nullptr, "de_CH.UTF-8", 0x0407},
        {nullptr, "de-AT", nullptr, 0x0407},
        {nullptr, nullptr, "deu", 0x0407},
        {"sv:de", nullptr, "de_DE.UTF-8", LANG_NEUTRAL},
        {"C", nullptr, "de_DE.UTF-8", 0x0409},
    };
    for (const auto& c : cases) {
        LocaleEnvironment env(c.all, nullptr, c.lang, c.language);
        EXPECT_EQ(GetUserDefaultLangID(), c.id)
            << (c.language ? c.language : "(unset)") << " / " << (c.lang ? c.lang : "(unset)");
    }
}

TEST(UserLanguage, ThePrimaryLanguageIsTheLowTenBits) {
    EXPECT_EQ(PRIMARYLANGID(0x0409), LANG_ENGLISH);
    // 0x0807 is 2 * 1024 + 7: the low ten bits hold 7 for German, and the bits above them the
    // sublanguage 2. In the same way 0x0C0A has sublanguage 3, and 2 * 1024 + 4 makes 0x0804.
    EXPECT_EQ(PRIMARYLANGID(0x0807), LANG_GERMAN);
    EXPECT_EQ(SUBLANGID(0x0C0A), 3);
    EXPECT_EQ(MAKELANGID(LANG_CHINESE, 2), 0x0804);
}
