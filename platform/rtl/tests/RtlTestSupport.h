// Helpers shared by the runtime library tests.
#pragma once

#include "Classes.h"
#include "SysUtils.h"

#include <vector>

namespace rtl_test {

inline const TFormatSettings kEn = TFormatSettings::English();
inline const TFormatSettings kDe = TFormatSettings::German();

inline std::vector<UnicodeString> Lines(const TStringList& l) {
    return {l.begin(), l.end()};
}

} // namespace rtl_test
