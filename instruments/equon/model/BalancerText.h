// Translation of the balancer's German texts (text domain "Balancer").
#pragma once

#include "Gettext.h"
#include "UnicodeString.h"

inline UnicodeString BalancerTr(const char* german) {
    return dgettext("Balancer", UnicodeString(german));
}
