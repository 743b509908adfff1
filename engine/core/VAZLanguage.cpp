/*
 * Forwards a language code to UseLanguage, filtering out empty text beforehand.
 */
#include "VAZLanguage.h"

#include "Gettext.h"

void VAZSetLanguage(const UnicodeString& language) {
    if (language.IsEmpty())
        return;
    UseLanguage(language);
}
