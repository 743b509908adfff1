// Message catalogues for tests: the bytes of a .mo file and an English
// catalogue of a text domain that is in force while the object lives.
#pragma once

#include "Gettext.h"
#include "TempDir.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// A catalogue of (original, translation) pairs without hash table, in
// either byte order. The entries are written in the order given.
inline std::string MoCatalogue(const std::vector<std::pair<std::string, std::string>>& entries,
                               bool bigEndian = false) {
    std::string out;
    auto put = [&out, bigEndian](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * n;
    const std::uint32_t pool = translations + 8 * n;
    for (std::uint32_t v : {0x950412deu, 0u, n, originals, translations, 0u, 0u})
        put(v);
    std::string texts;
    for (int side = 0; side < 2; ++side)
        for (const auto& e : entries) {
            const std::string& s = side == 0 ? e.first : e.second;
            put(static_cast<std::uint32_t>(s.size()));
            put(pool + static_cast<std::uint32_t>(texts.size()));
            texts += s;
            texts += '\0';
        }
    return out + texts;
}

// An English catalogue of a text domain in a temp folder, in force (language
// "en") while the object lives; afterwards the domain's default place and
// German again.
class ScopedCatalogue {
public:
    ScopedCatalogue(const char* domain,
                    const std::vector<std::pair<std::string, std::string>>& entries)
        : domain_(domain) {
        const auto folder = std::filesystem::path(dir_.path()) / "en" / "LC_MESSAGES";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / (domain_ + ".mo"), std::ios::binary) << MoCatalogue(entries);
        BindTextDomain(domain, UnicodeString(dir_.path()));
        UseLanguage("en");
    }
    ~ScopedCatalogue() {
        UseLanguage("de");
        BindTextDomain(domain_.c_str(), UnicodeString());
    }
    ScopedCatalogue(const ScopedCatalogue&) = delete;
    ScopedCatalogue& operator=(const ScopedCatalogue&) = delete;

private:
    TempDirT dir_{"pxcatalogue"};
    std::string domain_;
};
