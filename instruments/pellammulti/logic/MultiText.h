// Translation of the meter's German texts (text domain "Multi").
#pragma once

#include "Gettext.h"
#include "UnicodeString.h"

inline UnicodeString MultiTr(const char* german) {
    return dgettext("Multi", UnicodeString(german));
}
