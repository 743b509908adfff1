// Run-time translation from compiled gettext catalogues (.mo), one text domain
// per deliverable. Source texts are German; the language can be switched while
// the program runs and every later lookup of every domain follows it.
//
// Catalogues are found at <dir>/<lang>/LC_MESSAGES/<domain>.mo, where <dir> is
// the domain's bound directory or, when none was bound, the "locale" directory
// beside the running executable. All functions are safe to call from any
// thread.
#pragma once

#include "UnicodeString.h"

// The C library declares char* dgettext(const char*, const char*), which many
// standard headers pull in (through <locale>). For a call with a narrow
// literal it is the better overload and would silently bypass our catalogues,
// so the name dgettext is mapped onto ours below. Its header is included here
// first so that its include guard keeps it from being read after the mapping.
#include <libintl.h>

// The translation of the German source text msgid in the current language;
// msgid itself when the catalogue has no entry, when the domain has no usable
// catalogue, and always for "de". Called as dgettext(domain, msgid).
UnicodeString PxDgettext(const char* domain, const UnicodeString& msgid);
#define dgettext PxDgettext

// Switches to "de", "en" or "zh" (letter case ignored); any other code selects
// "de" (untranslated).
void UseLanguage(const UnicodeString& code);
// The code of the current language ("de" at start).
UnicodeString GetCurrentLanguage();

// Binds a domain to the directory that holds its catalogues. An empty
// directory restores the default. Catalogues already loaded for the domain are
// dropped, so the next lookup reads from the new place.
void BindTextDomain(const char* domain, const UnicodeString& localeDir);
