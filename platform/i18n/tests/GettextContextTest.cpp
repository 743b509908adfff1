// Lookups with a context: the same German text translated differently by
// what it stands for, and the fallbacks when a pair has no entry.
#include "GettextContext.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A little-endian catalogue of the given (key, translation) pairs, laid out
// as msgfmt lays it out but without a hash table.
std::string CatalogueBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    const auto n = static_cast<std::uint32_t>(entries.size());
    std::vector<std::uint32_t> words = {0x950412de, 0, n, 28, 28 + 8 * n, 0, 0};
    std::string strings;
    const std::uint32_t stringsAt = 28 + 16 * n;
    for (bool translation : {false, true})
        for (const auto& entry : entries) {
            const std::string& text = translation ? entry.second : entry.first;
            words.push_back(static_cast<std::uint32_t>(text.size()));
            words.push_back(stringsAt + static_cast<std::uint32_t>(strings.size()));
            strings += text + '\0';
        }
    std::string bytes;
    for (std::uint32_t w : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((w >> shift) & 0xff);
    return bytes + strings;
}

// The key under which a catalogue keeps msgid with its context.
std::string Keyed(const char* context, const char* msgid) {
    return std::string(context) + '\x04' + msgid;
}

class GettextContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path messages = fs::path(dir.path()) / "en" / "LC_MESSAGES";
        fs::create_directories(messages);
        std::ofstream(messages / "PxContext.mo", std::ios::binary)
            << CatalogueBytes({{Keyed("Adresse", "An"), "To"},
                               {"An", "On"},
                               {Keyed("Zustand", "Aus"), ""},
                               {"Größe", "Size"}});
        BindTextDomain("PxContext", UnicodeString(dir.path()));
    }
    void TearDown() override {
        UseLanguage("de");
        BindTextDomain("PxContext", "");
    }

    TempDirT dir{"px_i18n_ctx"};
};

TEST_F(GettextContextTest, ContextSelectsItsOwnTranslation) {
    struct Case {
        const char* lang;
        const char* domain;
        const char* context;
        const char* msgid;
        const char* expected;
    } cases[] = {
        {"en", "PxContext", "Adresse", "An", "To"},
        {"en", "PxContext", nullptr, "An", "On"},    // without context: the plain entry
        {"en", "PxContext", "Schalter", "An", "An"}, // no entry for this pair: never the plain one
        {"en", "PxContext", "Adresse", "Größe", "Größe"},
        {"en", "PxContext", nullptr, "Größe", "Size"},
        {"en", "PxContext", "Zustand", "Aus", "Aus"}, // left untranslated
        {"en", "PxContext", "Adresse", "", ""},
        {"en", "PxNoSuchDomain", "Adresse", "An", "An"},
        {"en", nullptr, "Adresse", "An", "An"},
        {"de", "PxContext", "Adresse", "An", "An"},
        {"zh", "PxContext", "Adresse", "An", "An"}, // no catalogue for the language
    };
    for (const Case& c : cases) {
        UseLanguage(c.lang);
        EXPECT_EQ(PxPgettext(c.domain, c.context, c.msgid), UnicodeString(c.expected))
            << c.lang << " " << (c.context ? c.context : "(none)") << " " << c.msgid;
    }
    // The plain lookup does not see the entry that has a context.
    UseLanguage("en");
    EXPECT_EQ(dgettext("PxContext", "An"), UnicodeString("On"));
}

} // namespace
