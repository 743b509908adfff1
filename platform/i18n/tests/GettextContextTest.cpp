// Lookups with a context: the same German text translated differently by
// what it stands for, and the fallbacks when a pair has no entry.
#include "GettextContext.h"

#include "MoCatalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The key under which a catalogue keeps msgid with its context.
std::string Keyed(const char* context, const char* msgid) {
    return std::string(context) + '\x04' + msgid;
}

class GettextContextTest : public ::testing::Test {
protected:
    ScopedCatalogue catalogue{"PxContext",
                              {{Keyed("Adresse", "An"), "To"},
                               {"An", "On"},
                               {Keyed("Zustand", "Aus"), ""},
                               {"Größe", "Size"}}};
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
