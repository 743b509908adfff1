#include "GettextContext.h"

UnicodeString PxPgettext(const char* domain, const char* context, const UnicodeString& msgid) {
    if (context == nullptr)
        return PxDgettext(domain, msgid);
    if (msgid.IsEmpty())
        return msgid;
    const UnicodeString key = UnicodeString(context) + u"\x04" + msgid;
    const UnicodeString translation = PxDgettext(domain, key);
    // Not found gives the key back, which is never shown.
    return translation == key ? msgid : translation;
}
