// Translations told apart by a context: one German text can stand for two
// things (the address label "An", "To", and the switch state "An", "On").
// A catalogue keeps such an entry with its msgctxt, which the compiled file
// stores under the key context, "\x04", msgid.
#pragma once

#include "Gettext.h"

// The translation of msgid in the context in the current language; msgid
// itself when the catalogue has no entry for the pair, and always for "de".
// A null context looks msgid up without one.
UnicodeString PxPgettext(const char* domain, const char* context, const UnicodeString& msgid);
