// The user's default language as a Windows language identifier. On this
// system it comes from the environment: the first set of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG.
#pragma once

#include <cstdint>

using LANGID = std::uint16_t;

constexpr LANGID LANG_NEUTRAL = 0x00;
constexpr LANGID LANG_CHINESE = 0x04;
constexpr LANGID LANG_GERMAN = 0x07;
constexpr LANGID LANG_ENGLISH = 0x09;
constexpr LANGID LANG_SPANISH = 0x0A;
constexpr LANGID LANG_FRENCH = 0x0C;
constexpr LANGID LANG_ITALIAN = 0x10;
constexpr LANGID LANG_DUTCH = 0x13;
constexpr LANGID LANG_POLISH = 0x15;

constexpr LANGID PRIMARYLANGID(LANGID id) {
    return static_cast<LANGID>(id & 0x3FF);
}
constexpr LANGID SUBLANGID(LANGID id) {
    return static_cast<LANGID>(id >> 10);
}
constexpr LANGID MAKELANGID(LANGID primary, LANGID sub) {
    return static_cast<LANGID>((sub << 10) | primary);
}

// The language of the first non-empty variable, told by how its value
// starts: "de_DE.UTF-8", "de-AT" and "de:en" give German (Germany), "en"
// English (United States); nothing set and the C and POSIX locales count as
// English, a language not listed above as neutral (0).
LANGID GetUserDefaultLangID();
