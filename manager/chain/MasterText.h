// The texts of the manager windows: one text domain, "Master", for the shell
// and the chain management windows alike.
#pragma once

#include "Gettext.h"

inline constexpr const char* MasterDomain = "Master";

namespace master {
// The translation of a German source text of the manager windows.
inline UnicodeString Tr(const char* text) {
    return dgettext(MasterDomain, UnicodeString(text));
}
} // namespace master
