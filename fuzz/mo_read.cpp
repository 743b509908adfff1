// Compiled message catalogues (.mo) through the translation lookup: the
// catalogue is bound as a text domain of its own, the language switched to
// English, and a few texts looked up, which makes the reader load it.
#include "FuzzFiles.h"

#include "Gettext.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string dir = [] {
        std::filesystem::create_directories(fuzz::Folder().file("locale/en/LC_MESSAGES"));
        UseLanguage("en");
        return fuzz::Folder().file("locale");
    }();
    fuzz::WriteFile("locale/en/LC_MESSAGES/PxFuzz.mo", data, size);
    // Binding again drops the catalogue read for the previous input.
    BindTextDomain("PxFuzz", UnicodeString::FromUtf8(dir));
    for (const char* text : {"Datei", "Abbrechen", "a", "\xc3\xa4"}) {
        PxDgettext("PxFuzz", UnicodeString(text));
    }
    return 0;
}
