// Translation of the balancer's German texts (text domain "Balancer").
#pragma once

#include "Gettext.h"
#include "UnicodeString.h"

inline UnicodeString BalancerTr(const char* german) {
    return dgettext("Balancer", UnicodeString(german));
}

// A value of a result whose planes cannot be told apart: shown, but marked,
// never as a plain one.
inline UnicodeString MarkedUncertain(const UnicodeString& text) {
    return text + " (" + BalancerTr("unsicher") + ")";
}
