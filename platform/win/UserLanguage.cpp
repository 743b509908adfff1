#include "UserLanguage.h"

#include <cstdlib>
#include <string>

namespace {

struct LanguageT {
    const char* code;
    LANGID id;
};

// The main region of each language, as Windows numbers it.
constexpr LanguageT kLanguages[] = {
    {"de", MAKELANGID(LANG_GERMAN, 1)},  {"en", MAKELANGID(LANG_ENGLISH, 1)},
    {"zh", MAKELANGID(LANG_CHINESE, 2)}, {"fr", MAKELANGID(LANG_FRENCH, 1)},
    {"it", MAKELANGID(LANG_ITALIAN, 1)}, {"es", MAKELANGID(LANG_SPANISH, 3)},
    {"nl", MAKELANGID(LANG_DUTCH, 1)},   {"pl", MAKELANGID(LANG_POLISH, 1)},
};

} // namespace

LANGID GetUserDefaultLangID() {
    std::string locale;
    // LANGUAGE first: it is the user's list of message languages ("de:en").
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            locale = value;
            break;
        }
    }
    if (locale.empty() || locale == "C" || locale.rfind("C.", 0) == 0 || locale == "POSIX")
        return MAKELANGID(LANG_ENGLISH, 1);
    // The value's start names the language, whatever separates the region
    // or the next language from it.
    for (const LanguageT& language : kLanguages)
        if (locale.rfind(language.code, 0) == 0)
            return language.id;
    return LANG_NEUTRAL;
}
